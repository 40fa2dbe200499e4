#pragma once

#include "app/L10n.h"
#include "panel/PanelPages.h"

#include <QString>
#include <functional>

namespace tw {

namespace ui {
class Button;
class Label;
class PopUpMenu;
class SegmentedControl;
} // namespace ui

class ControlPanel;
class SwitchRow;

// The Settings page under its title bar: the language of every text, the clock card's face,
// opening at login, the way back to the welcome tour and the version line.
class SettingsPage : public PageBody {
    Q_OBJECT
public:
    explicit SettingsPage(ControlPanel& panel);
    void refresh() override;

    // "Tindlewick " and the build's version; "Tindlewick" alone for none.
    static QString versionLine(const QString& version);
    // The line of this build.
    static QString version();
    // The language menu's first item: the system decides, and which language it names now.
    static QString systemItem(Language current);

    ui::PopUpMenu& language() const { return *language_; }
    ui::SegmentedControl& clock() const { return *clock_; }
    SwitchRow& login() const { return *login_; }
    ui::Button& welcome() const { return *welcome_; }
    // What "Show the welcome again" opens: the welcome tour, which comes after the panel and is
    // given here at start-up. Nothing until then.
    static std::function<void()>& showWelcome();
    ui::Label& versionLabel() const { return *version_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    ui::PopUpMenu* language_;
    ui::SegmentedControl* clock_;
    SwitchRow* login_;
    ui::Button* welcome_;
    ui::Label* version_;
};

} // namespace tw
