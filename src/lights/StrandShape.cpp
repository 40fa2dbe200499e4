#include "lights/StrandShape.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tw {

StrandShape::StrandShape(const Strand& strand, QSizeF size)
    : style(fromRaw<BulbStyle>(strand.bulbs).value_or(BulbStyle::classic)), sag(strand.sag) {
    points.reserve(strand.points.size());
    for (const QPointF& p : strand.points) points.emplace_back(p.x() * size.width(), p.y() * size.height());
}

double StrandShape::depth() const {
    // Also for a sag that is not a number: the least depth.
    return sag >= 0 ? 0.03 + 0.3 * std::min(sag, 1.0) : 0.03;
}

QPointF StrandShape::control(QPointF a, QPointF b) const {
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    return (a + b) / 2 + QPointF(0, 2 * length * depth());
}

void StrandShape::line(int n, std::vector<QPointF>& out) const {
    out.clear();
    if (points.size() < 2) {
        out = points;
        return;
    }
    n = std::max(n, 1);
    out.reserve(1 + std::size_t(n) * (points.size() - 1));
    out.push_back(points.front());
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const QPointF a = points[i], b = points[i + 1], c = control(a, b);
        for (int j = 1; j <= n; ++j) {
            const double t = double(j) / n, u = 1 - t;
            out.push_back(a * (u * u) + c * (2 * u * t) + b * (t * t));
        }
    }
}

std::vector<QPointF> StrandShape::line(int n) const {
    std::vector<QPointF> out;
    line(n, out);
    return out;
}

void StrandShape::bulbs(std::vector<Bulb>& out, std::vector<QPointF>& line) const {
    out.clear();
    this->line(samples, line);
    if (line.size() < 2) return;
    const double s = spacing(style);
    double next = s / 2;   // the length along the cord of the next bulb
    double walked = 0;     // the length before the current piece
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const QPointF q = line[i], r = line[i + 1];
        const double g = std::hypot(r.x() - q.x(), r.y() - q.y());
        if (!(g > 0)) continue;
        const double slope = std::atan2(r.y() - q.y(), r.x() - q.x());
        while (next <= walked + g) {
            if (int(out.size()) == maxBulbs) return;
            out.push_back({q + (r - q) * ((next - walked) / g), slope});
            next += s;
        }
        walked += g;
    }
}

std::vector<StrandShape::Bulb> StrandShape::bulbs() const {
    std::vector<Bulb> out;
    std::vector<QPointF> scratch;
    bulbs(out, scratch);
    return out;
}

StrandShape::Nearest StrandShape::nearest(QPointF p) const { return nearest(p, std::numeric_limits<double>::infinity()); }

StrandShape::Nearest StrandShape::nearest(QPointF p, double within) const {
    Nearest best{std::numeric_limits<double>::infinity(), 0};
    if (points.size() < 2) return best;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const QPointF a = points[i], b = points[i + 1], c = control(a, b);
        // A span's curve, and so every sample of it and every piece between two, lies inside the
        // triangle of its ends and its control point: a span whose triangle's box lies no nearer
        // than the nearest piece so far (or than `within`) has nothing nearer.
        const double gapX = std::max({std::min({a.x(), b.x(), c.x()}) - p.x(), 0.0, p.x() - std::max({a.x(), b.x(), c.x()})});
        const double gapY = std::max({std::min({a.y(), b.y(), c.y()}) - p.y(), 0.0, p.y() - std::max({a.y(), b.y(), c.y()})});
        if (std::hypot(gapX, gapY) >= std::min(best.distance, within)) continue;
        // The samples as line() makes them, the span's first being the end of the one before.
        QPointF q = a;
        for (int j = 1; j <= samples; ++j) {
            const double t = double(j) / samples, u = 1 - t;
            const QPointF r = a * (u * u) + c * (2 * u * t) + b * (t * t), d = r - q;
            const double length2 = QPointF::dotProduct(d, d);
            const double k = length2 > 0 ? std::clamp(QPointF::dotProduct(p - q, d) / length2, 0.0, 1.0) : 0.0;
            const QPointF at = q + d * k;
            const double distance = std::hypot(p.x() - at.x(), p.y() - at.y());
            if (distance < best.distance) best = {distance, int(i)};
            q = r;
        }
    }
    if (!(best.distance < within)) return {std::numeric_limits<double>::infinity(), 0};
    return best;
}

} // namespace tw
