#include "ui/Control.h"

#include <QFocusEvent>
#include <QPainter>

namespace tw::ui {

Control::Control(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
}

void Control::setTitle(const QString& title) {
    if (title == text()) return;
    setText(title);
    setAccessibleName(title);
    updateGeometry();
    update();
}

void Control::paintFocusRing(QPainter& painter, const QPainterPath& shape) const {
    if (!keyboardFocus()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors().tint, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

void Control::nextCheckState() {
    if (!modelChecked_) QAbstractButton::nextCheckState();
}

void Control::focusInEvent(QFocusEvent* event) {
    // Focus that a click, a window coming to the front or a popup gave is no keyboard focus; Tab,
    // a shortcut and the arrow keys moving through a group are.
    const Qt::FocusReason r = event->reason();
    keyboardFocus_ = r != Qt::MouseFocusReason && r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason &&
                     r != Qt::MenuBarFocusReason;
    QAbstractButton::focusInEvent(event);
    update();
}

void Control::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
    update();
}

void Control::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void Control::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace tw::ui
