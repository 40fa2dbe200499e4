/*
 * Watches two objects with one filter: the host, whose ParentChange makes `attach` move to the new
 * window, and that window, whose Hide or Close runs the action.
 */
#include "panel/WhenClosed.h"

#include <QEvent>
#include <QWidget>

namespace tw {

WhenClosed::WhenClosed(QWidget& host, std::function<void()> action)
    : QObject(&host), host_(host), action_(std::move(action)) {
    host.installEventFilter(this);
    attach();
}

void WhenClosed::attach() {
    QWidget* window = host_.window();
    if (window == window_) return;
    // The host's own filter must stay even when it was itself the window, or later moves would go
    // unheard.
    if (window_ && window_ != &host_) window_->removeEventFilter(this);
    window_ = window;
    if (window_ != &host_) window_->installEventFilter(this);
}

bool WhenClosed::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &host_ && event->type() == QEvent::ParentChange) attach();
    if (watched != window_) return false;
    const bool popup = window_->windowType() == Qt::Popup;
    if ((popup && event->type() == QEvent::Hide) || (!popup && event->type() == QEvent::Close)) {
        if (action_) action_();
    }
    // The event is only observed; false lets it carry on.
    return false;
}

} // namespace tw
