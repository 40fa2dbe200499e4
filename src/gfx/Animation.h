#pragma once

#include <QPointF>

#include <cmath>
#include <limits>
#include <optional>

namespace tw {

// The pacing of an animation between its from and to values. The curves are the usual cubic
// Béziers through (0, 0) and (1, 1): easeIn (0.42, 0) (1, 1), easeOut (0, 0) (0.58, 1) and
// easeInEaseOut (0.42, 0) (0.58, 1).
enum class Timing { linear, easeIn, easeOut, easeInEaseOut };

// Maps a fraction of an animation's duration (0 ... 1) to a fraction of its way (0 ... 1).
double timingCurve(Timing timing, double t);

// A damped spring of unit mass pulled from its start to its target and let go at rest, described
// as the user sees it: `response` is the period in seconds of the same spring without damping,
// `dampingFraction` how near it is to critical damping (below 1 it overshoots and bounces, 1 and
// above it creeps in without overshooting).
struct Spring {
    double response = 0.5;
    double dampingFraction = 0.825;

    // The way covered after `seconds` (0 at the start, 1 at the target; above 1 while it
    // overshoots). A response that is not a positive number gets there at once.
    double progress(double seconds) const;
    // How long it runs: until it stays within a thousandth of its way from the target (half a
    // pixel of a 500-pixel move), so the last frame's jump to the model value cannot be seen.
    // A damping fraction is held to 0.01 ... 100 (one that is not a number counts as 1), so every
    // spring comes to rest within seconds.
    double settlingDuration() const;
    bool operator==(const Spring&) const = default;
};

// A value an animation moves between: scalar keys use x alone, the position key both.
struct AnimValue {
    double x = 0;
    double y = 0;
    AnimValue() = default;
    AnimValue(double v) : x(v) {}
    AnimValue(QPointF p) : x(p.x()), y(p.y()) {}
    QPointF point() const { return {x, y}; }
    bool operator==(const AnimValue&) const = default;
};

// A basic animation of one layer property, attached to a layer under a key
// (Layer::addAnimation). It never changes the layer's model value: while it is active, the
// renderer shows the presented value instead, computed from the media time of the frame.
//
// Timing, in media seconds:
// - it starts at beginTime; when beginTime is none, the first frame that sees the animation
//   fixes it to that frame's time (as a commit would);
// - one cycle lasts duration, twice that when it autoreverses (there and back);
// - it runs repeatCount cycles (0 counts as 1; infinity runs forever; fractions are allowed);
// - timeOffset shifts where in its active span it starts, wrapping around (a forever-repeating
//   animation with an offset starts part-way through a cycle);
// - before it begins it has no effect; once its active span is over it is removed from its
//   layer and the model value shows again.
struct Animation {
    enum class Key {
        opacity,
        position,   // QPointF
        positionX,
        positionY,
        rotation,   // radians, replacing the rotation of the layer's transform
        scale,      // a uniform factor, replacing the scale of the layer's transform
    };

    Key key = Key::opacity;
    AnimValue from;
    AnimValue to;
    double duration = 0.25;
    std::optional<double> beginTime;
    double timeOffset = 0;
    double repeatCount = 0;
    bool autoreverses = false;
    Timing timing = Timing::linear;
    // When set, the spring paces the animation instead of `timing`, and `duration` is the
    // spring's settling time (set both with `setSpring`).
    std::optional<Spring> spring;

    void setSpring(const Spring& s) {
        spring = s;
        duration = s.settlingDuration();
    }

    static constexpr double repeatForever = std::numeric_limits<double>::infinity();

    // The length of the active span: duration × cycles × (2 when autoreversing).
    double activeDuration() const;
    // The presented value at `now`, or none before the start and after the end.
    std::optional<AnimValue> valueAt(double now) const;
    // True once `now` is past the active span (the layer then drops the animation).
    bool finishedAt(double now) const;
    double begin(double now) const { return beginTime.value_or(now); }
};

} // namespace tw
