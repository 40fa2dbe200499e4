/*
 * Supplies the shared brushwork of the paintings: gradient skies, soft lights, rolling ground,
 * snow-laden firs, stars and falling snow. Everything is painted straight onto the caller's
 * painter, except the ground outline, which is returned as a path for the caller to fill. Soft
 * light is built on one radial fade, reused for stretched lights and for the halo of bright stars.
 * Several helpers leave the pen off and their last brush in place, so callers set their own brush
 * afterwards. Scattered items advance the caller's random sequence, which makes the order of calls
 * part of the result.
 */
#include "wallpapers/WallpaperArtPieces.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>
#include <vector>

namespace tw::WallpaperArt {

void verticalFill(QPainter& p, const QRectF& area, std::initializer_list<Stop> stops) {
    QLinearGradient g(area.topLeft(), area.bottomLeft());
    for (const Stop& s : stops) g.setColorAt(s.at, s.colour);
    p.fillRect(area, g);
}

void glow(QPainter& p, QPointF centre, double radius, QColor colour, double core) {
    QRadialGradient g(centre, radius);
    QColor clear = colour;
    // The fade is full strength out to `core`, 35 percent two fifths of the way from there to the
    // rim, and nothing at the rim. With radius 48 and core 0.5 those points lie at 24, 33.6 and
    // 48. `core` has to stay below 1.
    clear.setAlpha(0);
    g.setColorAt(0.0, colour);
    if (core > 0.0) g.setColorAt(core, colour);
    QColor half = colour;
    half.setAlphaF(colour.alphaF() * 0.35f);
    g.setColorAt(core + (1.0 - core) * 0.4, half);
    g.setColorAt(1.0, clear);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

void glowEllipse(QPainter& p, const QRectF& box, QColor colour) {
    p.save();
    p.translate(box.center());
    // Stretches a circle as high as the box to the box's width: 700 by 110 becomes radius 55
    // scaled about 6.4 times sideways. The box needs a height above zero. The restore also brings
    // back the caller's pen and brush.
    p.scale(box.width() / box.height(), 1.0);
    glow(p, QPointF(0, 0), box.height() / 2, colour);
    p.restore();
}

QPainterPath ridge(std::initializer_list<QPointF> crest, double bottom) {
    // The crest must hold at least one point, and its points should run from left to right.
    // Because each join is level, the curve never rises above or sinks below the two points it
    // connects.
    const std::vector<QPointF> pts(crest);
    QPainterPath path;
    path.moveTo(pts.front().x(), bottom);
    path.lineTo(pts.front());
    for (size_t i = 1; i < pts.size(); ++i) {
        // Smooth joins: control points level with each end, a third of the way across.
        const QPointF a = pts[i - 1], b = pts[i];
        const double dx = (b.x() - a.x()) / 3.0;
        path.cubicTo(a.x() + dx, a.y(), b.x() - dx, b.y(), b.x(), b.y());
    }
    path.lineTo(pts.back().x(), bottom);
    path.closeSubpath();
    return path;
}

void fir(QPainter& p, QPointF base, double height, QColor body, QColor snow, double width) {
    const double trunk = height * 0.1;
    p.setPen(Qt::NoPen);
    p.setBrush(body.darker(160));
    p.drawRect(QRectF(base.x() - height * 0.03, base.y() - trunk, height * 0.06, trunk));
    const int tiers = 4;
    const double top = base.y() - height;
    for (int i = 0; i < tiers; ++i) {
        // Tiers overlap downward, each wider than the one above.
        const double t0 = top + (height - trunk) * (i * 0.22);
        const double t1 = top + (height - trunk) * (0.34 + i * 0.22);
        const double half = height * width * (0.32 + 0.68 * (i + 1) / tiers) / 2.0;
        QPainterPath tier;
        tier.moveTo(base.x(), t0);
        tier.quadTo(base.x() + half * 0.35, t0 + (t1 - t0) * 0.55, base.x() + half, t1);
        tier.quadTo(base.x(), t1 - (t1 - t0) * 0.12, base.x() - half, t1);
        tier.quadTo(base.x() - half * 0.35, t0 + (t1 - t0) * 0.55, base.x(), t0);
        p.setBrush(body);
        p.drawPath(tier);
        if (snow.alpha() > 0) {
            // A cap of snow on each tier's upper half, its lower edge drooping between the tips.
            QPainterPath cap;
            const double mid = t0 + (t1 - t0) * 0.62;
            const double w = half * 0.62;
            cap.moveTo(base.x(), t0);
            cap.quadTo(base.x() + w * 0.4, t0 + (mid - t0) * 0.5, base.x() + w, mid);
            cap.quadTo(base.x() + w * 0.5, mid - (t1 - t0) * 0.02, base.x() + w * 0.2, mid + (t1 - t0) * 0.06);
            cap.quadTo(base.x(), mid - (t1 - t0) * 0.06, base.x() - w * 0.3, mid + (t1 - t0) * 0.04);
            cap.quadTo(base.x() - w * 0.6, mid - (t1 - t0) * 0.02, base.x() - w, mid);
            cap.quadTo(base.x() - w * 0.4, t0 + (mid - t0) * 0.5, base.x(), t0);
            p.setBrush(snow);
            p.drawPath(cap);
        }
    }
}

void stars(QPainter& p, SplitMix& r, const QRectF& area, int count, double size, QColor colour) {
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF at(between(r, area.left(), area.right()), between(r, area.top(), area.bottom()));
        const double k = r.unit();
        // Squaring k favours small stars: k = 0.5 gives 0.475 of `size`, not 0.65. Only those with
        // k above 0.9 get a halo, drawn first because it replaces the brush.
        const double radius = size * (0.3 + 0.7 * k * k);
        QColor c = colour;
        c.setAlphaF(static_cast<float>(0.45 + 0.55 * r.unit()));
        if (k > 0.9) glow(p, at, radius * 5, QColor(c.red(), c.green(), c.blue(), 60));
        p.setBrush(c);
        p.drawEllipse(at, radius, radius);
    }
}

void flakes(QPainter& p, SplitMix& r, const QRectF& area, int count, double small, double large, double alpha) {
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF at(between(r, area.left(), area.right()), between(r, area.top(), area.bottom()));
        const double radius = between(r, small, large);
        // Each flake gets between half and all of `alpha`, so 0.8 yields 0.4 to 0.8.
        p.setBrush(QColor::fromRgbF(1, 1, 1, static_cast<float>(alpha * (0.5 + 0.5 * r.unit()))));
        p.drawEllipse(at, radius, radius);
    }
}

} // namespace tw::WallpaperArt
