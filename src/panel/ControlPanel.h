#pragma once

#include "app/Signal.h"

#include <QWidget>

namespace tw {

namespace ui {
class Button;
class CheckBox;
}

// The control panel shown under the tray icon (or as a window where there is no tray). So far it
// offers the workshop's button, "Design" and the elf's name (renamed the moment he is), the
// hanging lights' switch and "Hang" (which opens the strand editor; disabled while the switch is
// off), and the way out: the Quit button, which fills the panel's lower part.
//
// With TINDLEWICK_PANEL_TRACE set, each showing writes the panel's controls to standard error
// (ui::traceControls), so that the desktop tests can click them by name.
class ControlPanel : public QWidget {
    Q_OBJECT
public:
    explicit ControlPanel(QWidget* parent = nullptr);
    ~ControlPanel() override;

    ui::Button& designButton() const { return *design_; }

private:
    void retitle(const QString& name);

    ui::Button* design_;
    ui::CheckBox* strandsOn_;
    ui::Button* hang_;
    QString name_;
    Bag subscriptions_;
};

} // namespace tw
