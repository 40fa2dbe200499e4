#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace tw {

// Runs an action each time the window holding `host` stops being the panel the user works in:
// a popup when it hides (under its grab, hiding is the moment it stops being key, whichever way
// it closed), an ordinary window when it is closed. Showing runs nothing. It follows `host` into
// another window and watches only the window it is in now.
class WhenClosed final : public QObject {
public:
    WhenClosed(QWidget& host, std::function<void()> action);
    // A redrawn owner's newest action is the one that runs.
    void setAction(std::function<void()> action) { action_ = std::move(action); }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();

    QWidget& host_;
    QPointer<QWidget> window_;
    std::function<void()> action_;
};

} // namespace tw
