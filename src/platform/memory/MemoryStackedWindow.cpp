/*
 * Records window orders as text lines in `calls` and holds the window's state for tests to read.
 * `render` and `send` stand in for the screen and the pointer.
 */
#include "platform/memory/MemoryStackedWindow.h"

#include <QPainter>

namespace tw {

void MemoryStackedWindow::moveTo(QPoint origin) {
    // A move to the current place adds no line, while repeated top, desk or above orders each add
    // one.
    if (origin == origin_) return;
    origin_ = origin;
    calls << QStringLiteral("move %1,%2").arg(origin.x()).arg(origin.y());
}

void MemoryStackedWindow::orderOut() {
    if (!shown_) return;
    shown_ = false;
    calls << QStringLiteral("out");
}

void MemoryStackedWindow::orderTop() {
    shown_ = true;
    calls << QStringLiteral("top");
}

void MemoryStackedWindow::orderDesk() {
    shown_ = true;
    calls << QStringLiteral("desk");
}

void MemoryStackedWindow::orderAbove(std::uint32_t window) {
    shown_ = true;
    calls << QStringLiteral("above %1").arg(window);
}

QImage MemoryStackedWindow::render() {
    // A 100 by 50 window at ratio 2 gives 200 by 100 pixels, still painted in window points.
    QImage image(size_ * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    if (paint) {
        QPainter painter(&image);
        paint(painter, QRegion(QRect(QPoint(0, 0), size_)));
    }
    damaged = QRegion();
    return image;
}

void MemoryStackedWindow::send(StackedPointerEvent::Kind kind, QPointF position, unsigned buttons) {
    if (!input) return;
    // With the origin at 10,20, position 5,5 becomes 15,25 globally.
    input(StackedPointerEvent{kind, position, position + QPointF(origin_), buttons});
}

std::unique_ptr<StackedWindow> MemoryStackedWindows::make(QSize size) {
    auto window = std::make_unique<MemoryStackedWindow>(size);
    made.push_back(window.get());
    return window;
}

} // namespace tw
