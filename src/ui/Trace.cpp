/*
 * Writes the controls showing under a widget to standard error as lines of text, and writes them
 * again as the widget changes. Events on the root or its window, and calls from the owner, end in
 * one queued request, so a burst of them gives one trace. That request first delivers pending
 * layout events and then reads the rectangles.
 */
#include "ui/Trace.h"

#include "platform/MainQueue.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>
#include <cmath>
#include <cstdio>

namespace tw::ui {

QString controlLines(const QWidget& root, const QString& prefix) {
    QString out;
    if (!root.isVisible()) return out;
    const double ratio = root.devicePixelRatioF();
    for (QWidget* w : root.findChildren<QWidget*>()) {
        const auto* button = qobject_cast<QAbstractButton*>(w);
        if (!button && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QAbstractSlider*>(w))
            continue;
        // Hidden, or scrolled out of its column.
        if (!w->isVisible() || w->visibleRegion().isEmpty()) continue;
        const QPoint at = w->mapToGlobal(QPoint(0, 0));
        // Positions and sizes are rounded separately, halves away from zero: at a ratio of 1.5,
        // 101 becomes 152 and a width of 33 becomes 50.
        const auto px = [ratio](int v) { return long(std::lround(v * ratio)); };
        out += QStringLiteral("%1 control %2 %3 %4 %5 %6 %7\n")
                   .arg(prefix)
                   .arg(px(at.x()))
                   .arg(px(at.y()))
                   .arg(px(w->width()))
                   .arg(px(w->height()))
                   .arg(button && button->isChecked() ? QStringLiteral("on") : QStringLiteral("off"))
                   .arg(w->accessibleName().replace(u'\n', u' ').replace(u'\r', u' '));
    }
    return out;
}

void traceControls(const QWidget& root, const QString& prefix) {
    const QByteArray text = controlLines(root, prefix).toUtf8();
    if (text.isEmpty()) return;
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

ControlTrace::ControlTrace(QWidget& root, QString prefix) : QObject(&root), root_(root), prefix_(std::move(prefix)) {
    root.installEventFilter(this);
}

void ControlTrace::soon() {
    if (queued_) return;
    queued_ = true;
    // The trace is a child of the root and may be deleted with it before the queued call runs, so
    // the call holds a guarded pointer.
    QPointer<ControlTrace> self(this);
    MainQueue::shared().async([self] {
        if (!self) return;
        // Cleared before the layouts run, so a resize they cause can queue another trace.
        self->queued_ = false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        traceControls(self->root_, self->prefix_);
    });
}

// Moving the window shifts the controls on the screen without a move event for a root inside it,
// so the window is watched too. Returning false lets the event go on to its widget.
bool ControlTrace::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == &root_ && type == QEvent::Show && root_.window() != window_) {
        // The window the root shows in (it may have been put into one since it was made).
        if (window_) window_->removeEventFilter(this);
        window_ = root_.window();
        if (window_ != &root_) window_->installEventFilter(this);
    }
    if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) soon();
    return false;
}

} // namespace tw::ui
