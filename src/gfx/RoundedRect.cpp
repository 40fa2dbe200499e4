#include "gfx/RoundedRect.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tw {

namespace {

// How far from the corner a continuous rounding starts, in radii.
constexpr double reach = 1.528665;

// One corner as two cubic curves meeting on the diagonal, in a frame whose corner is the origin
// and whose edges run along +x (where the corner is entered) and +y (where it is left), in radii.
// The continuous corner keeps its first three control points on the edge, so the curvature
// starts at zero; the circular one is a quarter circle split at 45°. Both meet the diagonal at the
// same point with the same tangent, so any blend of them is smooth there too.
struct Corner {
    std::array<QPointF, 4> first; // from the entering edge to the diagonal
};

constexpr double mid = 1 - 0.70710678118654752; // where a quarter circle crosses the diagonal

const Corner continuous{{QPointF(reach, 0), QPointF(1.08849, 0), QPointF(2 * mid, 0), QPointF(mid, mid)}};
// A 45° arc's handles are 4/3·tan(45°/4) radii long.
constexpr double handle = 0.26521648;
const Corner circular{{QPointF(1, 0), QPointF(1 - handle, 0),
                       QPointF(mid + handle * 0.70710678118654752, mid - handle * 0.70710678118654752),
                       QPointF(mid, mid)}};

void addCorner(QPainterPath& path, QPointF corner, QPointF along, QPointF across, double r, double blend) {
    auto at = [&](QPointF local) { return corner + along * (local.x() * r) + across * (local.y() * r); };
    std::array<QPointF, 4> c;
    for (std::size_t i = 0; i < 4; ++i) c[i] = circular.first[i] + (continuous.first[i] - circular.first[i]) * blend;
    // The second half mirrors the first about the diagonal and runs the other way.
    auto mirror = [](QPointF q) { return QPointF(q.y(), q.x()); };
    path.lineTo(at(c[0]));
    path.cubicTo(at(c[1]), at(c[2]), at(c[3]));
    path.cubicTo(at(mirror(c[2])), at(mirror(c[1])), at(mirror(c[0])));
}

} // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const QRectF r = rect.normalized();
    const double half = std::min(r.width(), r.height()) / 2;
    if (!(radius > 0) || !(half > 0) || !std::isfinite(radius)) {
        path.addRect(r);
        return path;
    }
    // The rounding reaches `reach` radii along each edge while that fits; beyond, it shortens
    // toward a circular corner, which needs only one radius.
    const double rad = std::min(radius, half);
    const double k = std::clamp(half / rad, 1.0, reach);
    const double blend = (k - 1) / (reach - 1);
    const double e = k * rad;

    // Clockwise on a y-down screen, starting on the top edge.
    path.moveTo(r.left() + e, r.top());
    addCorner(path, r.topRight(), QPointF(-1, 0), QPointF(0, 1), rad, blend);
    addCorner(path, r.bottomRight(), QPointF(0, -1), QPointF(-1, 0), rad, blend);
    addCorner(path, r.bottomLeft(), QPointF(1, 0), QPointF(0, -1), rad, blend);
    addCorner(path, r.topLeft(), QPointF(0, 1), QPointF(1, 0), rad, blend);
    path.closeSubpath();
    return path;
}

} // namespace tw
