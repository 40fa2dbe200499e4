#pragma once

#include "app/Look.h"
#include "lights/Strand.h"

#include <QPointF>
#include <QSizeF>

#include <vector>

namespace tw {

// A strand in display points (top-left origin, y down): its tie points, bulb style and sag,
// with the cord's curve, the places of its bulbs and the hit test on the cord.
//
// Each span from a to b is a quadratic Bézier curve whose control point is the span's midpoint
// lowered by 2 × |ab| × k, k = 0.03 + 0.3 × min(sag, 1) (0.03 for a negative sag), so the middle
// of a level span hangs |ab| × k below its chord.
struct StrandShape {
    std::vector<QPointF> points;
    BulbStyle style = BulbStyle::classic;
    double sag = 0.4;

    // A bulb's place on the cord, and the cord's direction there (radians, top-left terms).
    struct Bulb {
        QPointF at;
        double slope = 0;
    };
    struct Nearest {
        double distance = 0;
        int span = 0; // the tie point where the nearest stretch of cord starts
    };

    // At most this many bulbs on one strand: the rest of a longer cord has none.
    static constexpr int maxBulbs = 1000;
    // Samples of each span that the bulbs and the hit test walk.
    static constexpr int samples = 32;

    StrandShape() = default;
    StrandShape(std::vector<QPointF> points, BulbStyle style, double sag)
        : points(std::move(points)), style(style), sag(sag) {}
    // The strand's fractions times the display's size; its bulbs by name (classic for a name
    // that names no style).
    StrandShape(const Strand& strand, QSizeF size);

    // The depth factor k of the sag.
    double depth() const;
    // The control point of the span from a to b.
    QPointF control(QPointF a, QPointF b) const;

    // The cord sampled with n ≥ 1 steps a span: the first point, then n points a span
    // (1 + n × spans points); fewer than two tie points come back as they are.
    std::vector<QPointF> line(int n) const;
    // The same into `out` (cleared first, so its memory is reused).
    void line(int n, std::vector<QPointF>& out) const;
    // One bulb every spacing of the style along the sampled cord, the first at half a spacing.
    std::vector<Bulb> bulbs() const;
    void bulbs(std::vector<Bulb>& out, std::vector<QPointF>& scratch) const;
    // The distance from p to the sampled cord and the span of the nearest piece; the first
    // minimum wins. (infinity, 0) for fewer than two tie points.
    Nearest nearest(QPointF p) const;
    // The same when the nearest piece lies nearer than `within`; else (infinity, 0). Spans that
    // cannot come that near are not walked.
    Nearest nearest(QPointF p, double within) const;
};

} // namespace tw
