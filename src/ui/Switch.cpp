#include "ui/Switch.h"

#include "gfx/RoundedRect.h"

#include <QPainter>

namespace tw::ui {

namespace {
// The capsule's size by control size, and the room kept around it for the focus ring.
constexpr QSizeF smallTrack(32, 18);
constexpr QSizeF regularTrack(40, 22);
constexpr double inset = 2;
} // namespace

Switch::Switch(const QString& title, QWidget* parent) : Control(parent) {
    setCheckable(true);
    setTitle(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Switch::nextCheckState() {
    // A click does not always pass through checkStateSet (Qt holds that back inside a click), so
    // the move is asked for here as well.
    flipping_ = true;
    Control::nextCheckState();
    flipping_ = false;
    knob_.moveTo(isChecked() ? 1 : 0, true);
}

void Switch::checkStateSet() {
    Control::checkStateSet();
    knob_.moveTo(isChecked() ? 1 : 0, flipping_);
}

void Switch::setControlSize(Size size) {
    size_ = size;
    updateGeometry();
    update();
}

QSize Switch::sizeHint() const {
    const QSizeF track = size_ == Size::small ? smallTrack : regularTrack;
    return QSize(int(track.width() + 2 * inset), int(track.height() + 2 * inset));
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors c = colors();
    const QSizeF size = size_ == Size::small ? smallTrack : regularTrack;
    const QRectF track(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    const double radius = size.height() / 2;
    const QPainterPath capsule = continuousRoundedRect(track, radius);
    const double on = knob_.value();
    QColor fill = mix(c.primaryAt(c.dark() ? 0.22 : 0.12), c.tint, on);
    if (isDown()) fill = fill.darker(112);
    p.fillPath(capsule, fill);
    // The knob, with a faint edge so that it shows on a light track too.
    const double knob = size.height() - 4;
    const double x = lerp(track.left() + 2, track.right() - 2 - knob, on);
    const QRectF knobRect(x, track.top() + 2, knob, knob);
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    p.setBrush(Qt::white);
    p.drawEllipse(knobRect);
    paintFocusRing(p, continuousRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5));
}

} // namespace tw::ui
