#pragma once

#include "app/Published.h"
#include "app/Signal.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>

namespace tw {

namespace ui {
class Label;
class Switch;
} // namespace ui

// The title bar above every page but Home: a "Back" capsule, the page's title in 16-point bold,
// and, for a page with a master setting of its own, a switch bound to it (named by the title).
// Escape runs `back` as the capsule does (the panel hands the key to it).
class PageTitle : public QWidget {
    Q_OBJECT
public:
    // `title` arrives translated; `isOn` may be null (no switch).
    PageTitle(const QString& title, Published<bool>* isOn, std::function<void()> back, QWidget* parent = nullptr);

    QAbstractButton& backButton() const { return *backButton_; }
    ui::Switch* pageSwitch() const { return switch_; }
    // Shows the bound setting's value again (the panel calls it after a change).
    void refresh();

private:
    QAbstractButton* backButton_;
    ui::Label* title_;
    ui::Switch* switch_ = nullptr;
    Published<bool>* isOn_;
};

} // namespace tw
