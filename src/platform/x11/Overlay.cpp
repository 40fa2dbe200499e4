#include "platform/x11/Overlay.h"

#include "platform/x11/Compositor.h"
#include "platform/x11/DeskPanel.h"
#include "platform/x11/Shape.h"

#include <QPaintEvent>
#include <QPainter>

namespace tw {

namespace {

Qt::WindowFlags flagsFor(Overlay::Stacking stacking) {
    if (stacking == Overlay::Stacking::edit)
        return Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint;
    const Qt::WindowFlags always =
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus;
    if (stacking == Overlay::Stacking::desk) return always | Qt::WindowStaysOnBottomHint;
    return always | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint;
}

} // namespace

Overlay::Overlay(const QRect& frame, Stacking stacking) : QWidget(nullptr, flagsFor(stacking)), stacking_(stacking) {
    setAttribute(Qt::WA_TranslucentBackground);
    if (stacking == Stacking::edit) {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    } else {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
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
    const bool showing = visible && !isVisible();
    if (visible && !testAttribute(Qt::WA_WState_Created)) {
        winId();
        applyShape();
        // Only a desk window is managed, and so framed.
        if (stacking_ == Stacking::desk) x11::passClicksThroughFrame(*this);
    }
    // A desk window's workspace and states are read by the window manager when it is mapped.
    if (showing && stacking_ == Stacking::desk) x11::prepareDeskWindow(*this);
    QWidget::setVisible(visible);
    // Kept-below windows stack in the order they were mapped: a restack without a sibling puts
    // this one under the desk panels (the window manager keeps it within its layer).
    if (showing && stacking_ == Stacking::desk) lower();
}

void Overlay::applyShape() {
    if (!testAttribute(Qt::WA_WState_Created)) return;
    const bool cut = stacking_ != Stacking::edit && !Compositor::shared().running();
    if (cut)
        x11::cutTo(*this, shapes_);
    else if (cut_)
        x11::uncut(*this);
    cut_ = cut;
}

bool Overlay::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
        if (input && input(*event)) return true;
        break;
    default: break;
    }
    return QWidget::event(event);
}

void Overlay::paintEvent(QPaintEvent* event) {
    if (!paint) return;
    QPainter painter(this);
    paint(painter, event->region());
}

} // namespace tw
