#include "gfx/Animation.h"

#include <algorithm>
#include <cmath>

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

constexpr double settled = 1e-3;

// The damping fraction held to where a spring still comes to rest in a few seconds: below 0.01
// it would ring for minutes, far above critical damping it would creep for as long (the springs
// named for the cards and toys lie between 0.22 and 0.85).
double damping(double fraction) { return std::isfinite(fraction) ? std::clamp(fraction, 0.01, 100.0) : 1.0; }

} // namespace

double Spring::progress(double seconds) const {
    if (!(response > 0) || !std::isfinite(response)) return 1;
    if (!(seconds > 0)) return 0;
    const double zeta = damping(dampingFraction);
    const double w0 = 2 * M_PI / response;
    double left = 0; // the share of the way still to go
    if (zeta < 1) {
        const double wd = w0 * std::sqrt(1 - zeta * zeta);
        left = std::exp(-zeta * w0 * seconds) * (std::cos(wd * seconds) + zeta * w0 / wd * std::sin(wd * seconds));
    } else if (zeta == 1) {
        left = (1 + w0 * seconds) * std::exp(-w0 * seconds);
    } else {
        // Two creeping modes, r1 the slower: x = (r2 e^(r1 t) − r1 e^(r2 t)) / (r2 − r1).
        const double root = w0 * std::sqrt(zeta * zeta - 1);
        const double r1 = -zeta * w0 + root, r2 = -zeta * w0 - root;
        left = (r2 * std::exp(r1 * seconds) - r1 * std::exp(r2 * seconds)) / (r2 - r1);
    }
    return 1 - left;
}

double Spring::settlingDuration() const {
    if (!(response > 0) || !std::isfinite(response)) return 0;
    const double zeta = damping(dampingFraction);
    const double w0 = 2 * M_PI / response;
    // Each case bounds the distance from the target by a decaying envelope and solves for the
    // time it falls to `settled`; the bound holds for every later moment too.
    if (zeta < 1) {
        const double wd = w0 * std::sqrt(1 - zeta * zeta);
        const double amplitude = std::sqrt(1 + (zeta * w0 / wd) * (zeta * w0 / wd));
        return std::log(amplitude / settled) / (zeta * w0);
    }
    // At or above critical damping the way left falls steadily: find where it reaches the bound.
    double lo = 0, hi = response;
    for (int i = 0; i < 64 && 1 - progress(hi) > settled; ++i) hi *= 2;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (1 - progress(mid) > settled ? lo : hi) = mid;
    }
    return hi;
}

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

    const double k = spring ? spring->progress(t * duration) : timingCurve(timing, t);
    AnimValue v;
    v.x = from.x + (to.x - from.x) * k;
    v.y = from.y + (to.y - from.y) * k;
    return v;
}

} // namespace tw
