/*
 * Animates a number without storing its progress: value() computes it from the start time, the two
 * ends and the spring. The display link merely requests repaints and invalidates itself once the
 * spring has settled. A valid link is what marks a move as running, so stopping it by any path
 * makes value() return the target.
 */
#include "ui/SpringValue.h"

#include "platform/Clock.h"
#include "platform/DisplayLink.h"
#include "platform/Workspace.h"

#include <QEvent>

#include <algorithm>

namespace tw::ui {

SpringValue::SpringValue(QWidget& owner, Spring spring, double value)
    : QObject(&owner), owner_(owner), spring_(spring), from_(value), to_(value) {
    owner_.installEventFilter(this);
}

// Defined here because the header only forward declares DisplayLink, which unique_ptr needs
// complete to delete.
SpringValue::~SpringValue() = default;

bool SpringValue::moving() const { return link_ && link_->valid(); }

double SpringValue::value() const {
    if (!moving()) return to_;
    const double t = Clock::shared().media() - start_;
    if (t >= spring_.settlingDuration()) return to_;
    return from_ + (to_ - from_) * spring_.progress(t);
}

void SpringValue::moveTo(double target, bool animated) {
    if (target == to_) return;
    // Read before stop(), after which value() would give the old target. Turned back at 0.4 on the
    // way from 0 to 1, the new move starts from 0.4 without a jump.
    const double now = value();
    stop();
    from_ = now;
    to_ = target;
    owner_.update();
    if (!animated || !owner_.isVisible() || spring_.settlingDuration() <= 0 || Workspace::shared().reduceMotion()) return;
    start_ = Clock::shared().media();
    link_ = DisplayLink::make(0, [this](DisplayLink& link) {
        owner_.update();
        // The last frame paints the target itself; the link ends with it. (It is dropped at the
        // next move, never inside its own call.)
        if (Clock::shared().media() - start_ >= spring_.settlingDuration()) link.invalidate();
    });
}

void SpringValue::jumpTo(double value) {
    stop();
    from_ = to_ = value;
    owner_.update();
}

void SpringValue::stop() {
    if (link_) link_->invalidate();
}

bool SpringValue::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &owner_ && event->type() == QEvent::Hide && moving()) {
        stop();
        owner_.update();
    }
    return false;
}

double lerp(double a, double b, double t) {
    if (t <= 0) return a;
    if (t >= 1) return b;
    return a + (b - a) * t;
}

QColor mix(const QColor& a, const QColor& b, double t) {
    if (t <= 0) return a;
    if (t >= 1) return b;
    const QColor x = a.toRgb(), y = b.toRgb();
    const double alpha = lerp(x.alphaF(), y.alphaF(), t);
    if (alpha <= 0) return QColor::fromRgbF(0, 0, 0, 0);
    // Opaque red mixed halfway with fully transparent blue has alpha 0.5 and red 0.5 / 0.5 = 1, so
    // it stays pure red.
    const auto channel = [&](double p, double q) {
        return float(std::clamp(lerp(p * x.alphaF(), q * y.alphaF(), t) / alpha, 0.0, 1.0));
    };
    return QColor::fromRgbF(channel(x.redF(), y.redF()), channel(x.greenF(), y.greenF()), channel(x.blueF(), y.blueF()),
                            float(alpha));
}

} // namespace tw::ui
