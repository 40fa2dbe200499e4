#pragma once

#include <QWidget>
#include <functional>

namespace tw::ui {

// A normal, managed window of the program's own (the workshop, the welcome tour): only the title
// and the close button, kept when it is closed so that showing it again brings it back as it
// was, and never ending the program when it closes. Every way of closing it (the frame's button,
// the window manager's keys or a pager) runs `closing`; `changed` runs when it is shown, hidden,
// minimised or restored.
class KeptWindow final : public QWidget {
public:
    explicit KeptWindow(std::function<void()> closing, std::function<void()> changed = {});

    // Places it, at its present size, in the middle of the display under the pointer.
    void centreUnderPointer();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::function<void()> closing_, changed_;
};

} // namespace tw::ui
