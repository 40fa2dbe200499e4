/*
 * Runs a range of doubles on Qt's integer slider and paints it. A press or drag goes through
 * valueAt to setValue, and the resulting valueChanged, which keys cause too, is turned into moved
 * by the constructor's connection. setValueF takes the other way in, with signals blocked.
 * Painting and valueAt share knobRadius and the same inset track, so the knob's centre lands under
 * the pointer wherever it can reach.
 */
#include "ui/Slider.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tw::ui {

namespace {
constexpr double trackHeight = 4;
} // namespace

Slider::Slider(QWidget* parent) : Slider(0, 1, parent) {}

// A high end below the low one is raised to it: 5 and 2 give the empty range 5 to 5, where
// setValueF stays at position 0.
Slider::Slider(double low, double high, QWidget* parent)
    : QAbstractSlider(parent), low_(low), high_(std::max(low, high)) {
    setOrientation(Qt::Horizontal);
    setRange(0, steps);
    setSingleStep(steps / 100);
    setPageStep(steps / 10);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Every change the user makes, by pointer or key, is reported as it happens; a value set by
    // the program (setValueF) is not.
    connect(this, &QAbstractSlider::valueChanged, this, [this] { Q_EMIT moved(valueF()); });
}

double Slider::valueF() const {
    // The ends come out exactly, with no rounding of the span in between.
    if (value() <= 0) return low_;
    if (value() >= steps) return high_;
    return low_ + (high_ - low_) * fraction();
}

// The value is kept as the nearest position, so it may read back slightly changed: over 0 to 1,
// 0.12344 becomes position 1234 and reads as 0.1234.
void Slider::setValueF(double v) {
    const double span = high_ - low_;
    // Held before any conversion to the integer position: a huge stored number must not
    // overflow it.
    const double f = !std::isfinite(v) || !(span > 0) ? 0.0 : std::clamp((v - low_) / span, 0.0, 1.0);
    // This silences valueChanged for every listener, not just the one that emits moved.
    const QSignalBlocker quiet(this);
    setValue(int(std::lround(f * steps)));
    update();
}

void Slider::wheelEvent(QWheelEvent* event) { event->ignore(); }

QSize Slider::sizeHint() const { return QSize(96, 18); }

double Slider::knobRadius() const { return std::min(7.0, height() / 2.0); }

int Slider::valueAt(double x) const {
    // The knob's centre travels from r to width - r. At 96 by 18, r is 7 and the span 82, so x =
    // 48 gives 41 / 82, position 5000. The floor of 1 avoids dividing by zero in a very narrow
    // widget.
    const double r = knobRadius(), span = std::max(1.0, width() - 2 * r);
    return int(std::lround(std::clamp((x - r) / span, 0.0, 1.0) * steps));
}

void Slider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractSlider::mousePressEvent(event);
    dragging_ = true;
    setSliderDown(true);
    setValue(valueAt(event->position().x()));
}

void Slider::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    setValue(valueAt(event->position().x()));
}

void Slider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) return QAbstractSlider::mouseReleaseEvent(event);
    dragging_ = false;
    setSliderDown(false);
}

void Slider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors c = Colors::of(*this);
    const double r = knobRadius(), mid = height() / 2.0;
    const double x = r + fraction() * std::max(0.0, width() - 2 * r);
    const QRectF track(r, mid - trackHeight / 2, std::max(0.0, width() - 2 * r), trackHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(c.primaryAt(c.dark() ? 0.22 : 0.14));
    p.drawRoundedRect(track, trackHeight / 2, trackHeight / 2);
    p.setBrush(isEnabled() ? c.tint : c.primaryAt(0.3));
    p.drawRoundedRect(QRectF(track.left(), track.top(), x - track.left(), trackHeight), trackHeight / 2, trackHeight / 2);
    // The knob: white with a soft edge.
    const QRectF knob(x - r, mid - r, 2 * r, 2 * r);
    p.setBrush(c.primaryAt(0.25));
    p.drawEllipse(knob.translated(0, 0.5));
    p.setBrush(c.dark() ? QColor(220, 220, 224) : QColor(Qt::white));
    p.drawEllipse(knob.adjusted(0.5, 0.5, -0.5, -0.5));
    if (hasFocus()) {
        p.setPen(QPen(c.tint, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(knob.adjusted(-1, -1, 1, 1));
    }
}

} // namespace tw::ui
