/*
 * Tells a callback whether the host widget's window can be seen. The object filters the events of
 * the host, its top-level window and the native window; those that may alter visibility lead to
 * look, which compares a fresh answer from visible with last_ and reports only a difference.
 * Attaching to a window queues a first look instead of calling back at once.
 */
#include "panel/OnScreen.h"

#include "desk/DeskWidget.h"
#include "platform/MainQueue.h"
#include "platform/WindowList.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace tw {

namespace {
constexpr double secondLook = 0.4; // s
} // namespace

OnScreen::OnScreen(QWidget& host, std::function<void(bool)> changed)
    : QObject(&host), host_(host), changed_(std::move(changed)) {
    host.installEventFilter(this);
    attach();
}

bool OnScreen::visible(const QWidget& host) {
    const QWidget* window = host.window();
    if (!window->isVisible() || window->isMinimized()) return false;
    if (const QWindow* handle = window->windowHandle(); !handle || !handle->isExposed()) return false;
    if (window->windowType() == Qt::Popup || window->isActiveWindow()) return true;
    // An ordinary window behind others: seen unless every part of it lies under the windows the
    // list holds in front of it (the list runs front to back and holds this window too).
    static std::vector<WindowRecord> records;
    // A window list that cannot be read counts as seen, so a failure leaves the host running.
    if (!WindowList::shared().read(records)) return true;
    const auto self = static_cast<std::uint32_t>(window->winId());
    std::vector<QRectF> above;
    for (const WindowRecord& r : records) {
        if (r.number == self) break;
        above.push_back(r.bounds);
    }
    return DeskWidget::seenPast(QRectF(window->frameGeometry()), above);
}

void OnScreen::attach() {
    QWidget* window = host_.window();
    if (window == window_) return;
    if (window_ && window_ != &host_) window_->removeEventFilter(this);
    window_ = window;
    // Forgetting the last answer makes the next look report even an unchanged state.
    last_.reset();
    if (window_ != &host_) window_->installEventFilter(this);
    QPointer<OnScreen> self(this);
    MainQueue::shared().async([self] {
        if (self) self->look();
    });
}

bool OnScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &host_ && event->type() == QEvent::ParentChange) attach();
    // The window system's expose comes to the native window, not to the widget.
    if (window_ && watched == window_->windowHandle() && event->type() == QEvent::Expose) lookTwice();
    if (watched != window_) return false;
    switch (event->type()) {
    case QEvent::Show:
        // The native window may not exist before the first show, so the filter goes on here; Qt
        // does not add it twice when the window is shown again.
        if (QWindow* handle = window_->windowHandle()) handle->installEventFilter(this);
        lookTwice();
        break;
    case QEvent::Hide:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::WindowStateChange:
        lookTwice();
        break;
    default:
        break;
    }
    return false;
}

void OnScreen::lookTwice() {
    look();
    QPointer<OnScreen> self(this);
    // The second look catches a state that settles only after the event. The probe may be gone by
    // then, hence the QPointer.
    MainQueue::shared().after(secondLook, [self] {
        if (self) self->look();
    });
}

void OnScreen::look() {
    if (!window_) return;
    const bool now = visible(host_);
    if (last_ == now) return;
    // Stored before the callback runs, so a look started from within it does not report the same
    // state again.
    last_ = now;
    if (changed_) changed_(now);
}

} // namespace tw
