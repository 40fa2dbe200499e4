#include "gfx/Animation.h"

#include <algorithm>

namespace tw {

namespace {

// One coordinate of a cubic Bézier from 0 to 1 with inner control values a and b.
double bezier(double a, double b, double s) {
    const double u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
}

double bezierSlope(double a, double b, double s) {
    const double u = 1 - s;
    return 3 * u * u * a + 6 * u * s * (b - a) + 3 * s * s * (1 - b);
}

// y for x on the curve (0,0) (x1,y1) (x2,y2) (1,1): Newton's method from a good start, with
// bisection as the fallback where the slope is too flat to trust.
double cubicTiming(double x1, double y1, double x2, double y2, double x) {
    double s = x;
    for (int i = 0; i < 8; ++i) {
        const double err = bezier(x1, x2, s) - x;
        if (std::abs(err) < 1e-9) return bezier(y1, y2, s);
        const double slope = bezierSlope(x1, x2, s);
        if (std::abs(slope) < 1e-6) break;
        s -= err / slope;
    }
    double lo = 0, hi = 1;
    s = x;
    for (int i = 0; i < 60; ++i) {
        const double v = bezier(x1, x2, s);
        if (std::abs(v - x) < 1e-9) break;
        (v < x ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return bezier(y1, y2, s);
}

} // namespace

double timingCurve(Timing timing, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (timing) {
    case Timing::linear: return t;
    case Timing::easeIn: return cubicTiming(0.42, 0, 1, 1, t);
    case Timing::easeOut: return cubicTiming(0, 0, 0.58, 1, t);
    case Timing::easeInEaseOut: return cubicTiming(0.42, 0, 0.58, 1, t);
    }
    return t;
}

double Animation::activeDuration() const {
    const double cycles = repeatCount > 0 ? repeatCount : 1;
    return std::max(duration, 0.0) * cycles * (autoreverses ? 2 : 1);
}

bool Animation::finishedAt(double now) const {
    const double span = activeDuration();
    if (std::isinf(span)) return false;
    return now - begin(now) >= span;
}

std::optional<AnimValue> Animation::valueAt(double now) const {
    const double elapsed = now - begin(now);
    const double span = activeDuration();
    if (elapsed < 0 || (!std::isinf(span) && elapsed >= span)) return std::nullopt;
    if (duration <= 0) return to;

    double local = elapsed + timeOffset;
    if (!std::isinf(span)) {
        local = std::fmod(local, span);
        if (local < 0) local += span;
    }
    const double period = autoreverses ? 2 * duration : duration;
    double inCycle = std::fmod(local, period);
    if (inCycle < 0) inCycle += period;
    double t = inCycle / duration;
    if (autoreverses && t > 1) t = 2 - t;

    const double k = timingCurve(timing, t);
    AnimValue v;
    v.x = from.x + (to.x - from.x) * k;
    v.y = from.y + (to.y - from.y) * k;
    return v;
}

} // namespace tw
