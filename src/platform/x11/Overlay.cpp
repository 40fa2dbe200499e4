#include "platform/x11/Overlay.h"

#include "platform/x11/Compositor.h"
#include "platform/x11/Shape.h"

#include <QPaintEvent>
#include <QPainter>

namespace tw {

Overlay::Overlay(const QRect& frame)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(frame);
    connect(&Compositor::shared(), &Compositor::changed, this, [this] {
        applyShape();
        QWidget::update();
    });
}

void Overlay::setShapes(const QRegion& shapes) {
    if (shapes == shapes_) return;
    shapes_ = shapes;
    if (cut_) applyShape();
}

void Overlay::setVisible(bool visible) {
    if (visible && !testAttribute(Qt::WA_WState_Created)) {
        winId();
        applyShape();
    }
    QWidget::setVisible(visible);
}

void Overlay::applyShape() {
    if (!testAttribute(Qt::WA_WState_Created)) return;
    const bool cut = !Compositor::shared().running();
    if (cut)
        x11::cutTo(*this, shapes_);
    else if (cut_)
        x11::uncut(*this);
    cut_ = cut;
}

void Overlay::paintEvent(QPaintEvent* event) {
    if (!paint) return;
    QPainter painter(this);
    paint(painter, event->region());
}

} // namespace tw
