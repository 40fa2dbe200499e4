#include "lights/DockBough.h"

#include "app/SplitMix.h"
#include "gfx/Canvas.h"

#include <QLineF>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QString>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace tw::DockBough {
namespace {


// The images reach this far beyond each end of the Dock, and the Dock's top edge lies this far
// below their top: room for the needles and the bows that stand out from the outline.
constexpr double endMargin = 22;
constexpr double topMargin = 15;

// How far the bough is laid outside the Dock's usable area, which starts 1.5 pt inside the
// panel's edges: the outline's top then runs 7 pt outside the panel's inner edge, and its ends
// as far beyond the panel's ends. The band and the needles that point outwards stay outside the
// panel; only the tips of the needles that point inwards (fewer than one in five pixels deep,
// thinning to none 3 pt further) and the band's shadow reach over its first rows. A panel that
// spans its whole edge has its ends at the screen's edges, and the corners and their bows turn
// down mostly off the screen there.
constexpr double lift = 7.5;

// Fixed seeds: the bough is part of the Dock's look and must not change from run to run.
constexpr std::uint64_t backSeed = 37246;
constexpr std::uint64_t frontSeed = 61959;

RGB scaled(const RGB& c, double k) { return {c.r * k, c.g * k, c.b * k}; }
RGB lightened(const RGB& c, double k) { return {c.r + k * (1 - c.r), c.g + k * (1 - c.g), c.b + k * (1 - c.b)}; }

QPen pen(const RGB& c, double alpha, double width, Qt::PenCapStyle cap) {
    return QPen(c.color(alpha), width, Qt::SolidLine, cap, Qt::RoundJoin);
}

// The outline in the art plane (y downwards): a shape point (X, Y) lands at (X + 22, 15 - Y), so
// the shape's direction (dx, dy) becomes (dx, -dy) and its outward normal (-dy, dx) becomes
// (-dy, -dx).
struct Outline {
    const DockShape& shape;
    double T = shape.total();

    struct Point {
        QPointF p, t, n;
    };

    Point at(double d) const {
        const DockShape::Point q = shape.at(d);
        return {QPointF(q.x + endMargin, topMargin - q.y), QPointF(q.dx, -q.dy), QPointF(-q.dy, -q.dx)};
    }
    // Thinner and shorter towards the two ends.
    double taper(double d) const { return std::min(std::min(T - d, d) / 26 + 0.45, 1.0); }
    // Needles point away from the middle.
    double away(double d) const { return d < T / 2 ? -1.0 : 1.0; }
};

QImage back(const Outline& o, QSizeF size, double scale) {
    Canvas canvas(size, scale, Canvas::Origin::topLeft);
    canvas.layer(
        [&](QPainter& p) {
            // The band: a wavy strip that stands mostly outside the outline.
            QPolygonF outer, inner;
            for (int k = 0; 2.0 * k <= o.T; ++k) {
                const double d = 2.0 * k;
                const Outline::Point q = o.at(d);
                const double w = 3.8 * o.taper(d);
                const double wave = 0.5 * std::sin(0.21 * d) + 0.3 * std::sin(0.53 * d);
                outer << q.p + (wave + w) * q.n;
                inner << q.p + (wave - 0.85 * w) * q.n;
            }
            QPolygonF band = outer;
            for (qsizetype i = inner.size() - 1; i >= 0; --i) band << inner[i];
            QPainterPath bandPath;
            bandPath.setFillRule(Qt::WindingFill);
            bandPath.addPolygon(band);
            bandPath.closeSubpath();
            p.fillPath(bandPath, RGB::bytes(18, 50, 31).color());

            // The needles, in three groups of shades; the light and mid ones point outwards,
            // the dark ones into the band, and a few light ones carry frost at their tips.
            // Opaque needles are drawn as separate lines rather than one stroked path per shade:
            // Qt strokes a path of thousands of pieces about six times slower, and the two
            // differ only in the soft rims where opaque needles cross. The frost is translucent,
            // so it stays one path and its crossings do not double up.
            enum Group { dark, mid, light };
            static const std::array<std::array<RGB, 3>, 3> shades{{
                {RGB::bytes(15, 45, 28), RGB::bytes(21, 59, 37), RGB::bytes(28, 74, 47)},
                {RGB::bytes(35, 92, 56), RGB::bytes(43, 107, 66), RGB{}},
                {RGB::bytes(55, 125, 77), RGB::bytes(70, 144, 92), RGB::bytes(91, 164, 110)},
            }};
            constexpr std::array<int, 3> shadeCount{3, 2, 3};
            constexpr std::array<double, 3> width{1.1, 1.0, 0.9};
            std::array<std::array<std::vector<QLineF>, 3>, 3> needles;
            QPainterPath frost;

            SplitMix rng(backSeed);
            for (int i = 0;; ++i) {
                const double d = 0.4 + 1.05 * i;
                if (!(d < o.T - 0.4)) break;
                const Outline::Point q = o.at(d);
                const double taper = o.taper(d);
                for (int k = 0; k < 4; ++k) {
                    // The draws keep this order whatever they are used for: it is the bough.
                    const double a = rng.unit();
                    const double angle = 0.32 + 0.93 * rng.unit();
                    const double length = (4.2 + 4 * rng.unit()) * taper;
                    const double offset = 4.2 * rng.unit() - 2.1;
                    const double slide = 1.4 * rng.unit() - 0.7;
                    const double pick = rng.unit();
                    const bool outwards = a < 0.55;
                    const Group group = outwards ? (pick < 0.55 ? light : mid) : (pick < 0.6 ? dark : mid);
                    const int shade = int(rng.next() % std::uint64_t(shadeCount[group]));
                    const std::optional<double> frosty = outwards ? std::optional(rng.unit()) : std::nullopt;

                    const QPointF start = q.p + slide * q.t + offset * taper * q.n;
                    const QPointF direction =
                        o.away(d) * std::cos(angle) * q.t + (outwards ? 1.0 : -1.0) * std::sin(angle) * q.n;
                    const QPointF end = start + length * direction;
                    needles[group][shade].emplace_back(start, end);
                    if (frosty && *frosty < 0.06) {
                        frost.moveTo(start + 0.55 * length * direction);
                        frost.lineTo(end);
                    }
                }
            }
            for (int g = dark; g <= light; ++g) {
                for (int s = 0; s < shadeCount[g]; ++s) {
                    p.setPen(pen(shades[g][s], 1, width[g], Qt::RoundCap));
                    p.drawLines(needles[g][s].data(), int(needles[g][s].size()));
                }
            }
            if (!frost.isEmpty()) p.strokePath(frost, pen(RGB::bytes(244, 248, 251), 0.72, 0.9, Qt::FlatCap));
        },
        Shadow{QPointF(0, -1.4), 3, QColor::fromRgbF(0, 0, 0, 0.36f)});
    return canvas.image();
}

// The holly sprig, centred on `at` (points, y downwards), `k` times its size.
void holly(QPainter& p, QPointF at, double k) {
    p.save();
    p.translate(at);
    p.scale(k, k);

    QPolygonF leaf;
    constexpr std::array<std::pair<double, double>, 6> edge{
        {{0.16, 0.7}, {0.3, 1.25}, {0.44, 0.75}, {0.58, 1.25}, {0.72, 0.7}, {0.86, 1.05}}};
    auto bulge = [](double t, double w) { return 2.5 * w * std::sin(std::min(t + 0.08, 0.92) * std::numbers::pi); };
    leaf << QPointF(0, 0);
    for (const auto& [t, w] : edge) leaf << QPointF(9.5 * t, -bulge(t, w));
    leaf << QPointF(9.5, 0);
    for (auto it = edge.rbegin(); it != edge.rend(); ++it) leaf << QPointF(9.5 * it->first, bulge(it->first, it->second));
    QPainterPath leafPath;
    leafPath.addPolygon(leaf);
    leafPath.closeSubpath();
    QPainterPath midrib;
    midrib.moveTo(0.8, 0);
    midrib.lineTo(7.79, 0);

    // Two leaves in a V, opening upwards.
    for (const double turn : {std::numbers::pi + 0.42, -0.42}) {
        p.save();
        p.translate(0, -0.6);
        p.rotate(turn * 180 / std::numbers::pi);
        p.fillPath(leafPath, RGB::bytes(31, 110, 60).color());
        p.strokePath(midrib, pen(RGB::bytes(86, 160, 107), 0.9, 0.6, Qt::FlatCap));
        p.restore();
    }

    const RGB berry = RGB::bytes(210, 32, 47);
    p.setPen(Qt::NoPen);
    for (const QPointF c : {QPointF(-2.1, -1), QPointF(2, -1.4), QPointF(0, 1.3)}) {
        const QRectF disc(c.x() - 1.9, c.y() - 1.9, 3.8, 3.8);
        p.setBrush(scaled(berry, 0.75).color());
        p.drawEllipse(disc);
        p.setBrush(berry.color());
        p.drawEllipse(disc.adjusted(0.35, 0.35, -0.35, -0.35).translated(-0.25, -0.25));
        p.setBrush(QColor::fromRgbF(1, 1, 1, 0.75f));
        p.drawEllipse(QRectF(c + QPointF(-0.95, -1.05), QSizeF(0.75, 0.75)));
    }
    p.restore();
}

// A ribbon bow in `c`, its knot on `at` (points, y downwards), `k` times its size.
void bow(QPainter& p, QPointF at, const RGB& c, double k) {
    p.save();
    p.translate(at);
    p.scale(k, k);
    const RGB shade = scaled(c, 0.64);
    const RGB shine = lightened(c, 0.38);

    // `m` is 1 for the left half and -1 for its mirror on the right.
    for (const double m : {1.0, -1.0}) {
        QPainterPath tail;
        tail.addPolygon(QPolygonF{QPointF(-0.6 * m, 1), QPointF(-5.6 * m, 9.4), QPointF(-4.1 * m, 8.5),
                                  QPointF(-2.8 * m, 10.5), QPointF(1 * m, 2)});
        tail.closeSubpath();
        p.fillPath(tail, shade.color());
    }
    for (const double m : {1.0, -1.0}) {
        QPainterPath loop;
        loop.moveTo(0, -0.6);
        loop.cubicTo(-3.2 * m, -8.6, -10.8 * m, -8, -10.2 * m, -2.2);
        loop.cubicTo(-9.6 * m, 3.6, -3.6 * m, 3, 0, 1);
        loop.closeSubpath();
        p.fillPath(loop, c.color());

        QPainterPath inside;
        inside.moveTo(0, -0.4);
        inside.cubicTo(-2.2 * m, -4.8, -5.8 * m, -4.4, -6.2 * m, -1.6);
        inside.cubicTo(-5 * m, 0.9, -2.2 * m, 1.2, 0, 0.6);
        inside.closeSubpath();
        p.fillPath(inside, shade.color(0.85));

        QPainterPath gleam;
        gleam.moveTo(-2.8 * m, -4.7);
        gleam.cubicTo(-4.9 * m, -7.3, -8.6 * m, -6.9, -9.3 * m, -4);
        p.strokePath(gleam, pen(shine, 0.75, 0.9, Qt::RoundCap));
    }
    QPainterPath knot;
    knot.addRoundedRect(QRectF(-2.3, -2.7, 4.6, 5), 1.7, 1.7);
    p.fillPath(knot, scaled(c, 0.86).color());
    QPainterPath knotGleam;
    knotGleam.moveTo(-1.2, -1.9);
    knotGleam.lineTo(1.2, -1.9);
    p.strokePath(knotGleam, pen(shine, 0.6, 0.7, Qt::RoundCap));
    p.restore();
}

QImage front(const Outline& o, const RGB& ribbon, QSizeF size, double scale) {
    Canvas canvas(size, scale, Canvas::Origin::topLeft);
    QPainter& p = canvas.painter();

    // A sparse layer of needles over the wire, so the wire seems to run through the bough.
    std::vector<QLineF> needles;
    SplitMix rng(frontSeed);
    for (int i = 0;; ++i) {
        const double d = 3 + 3.4 * i;
        if (!(d < o.T - 3)) break;
        const double side = rng.unit() < 0.5 ? 1.0 : -1.0;
        const double angle = 0.35 + 0.65 * rng.unit();
        const double length = (3.2 + 2.2 * rng.unit()) * o.taper(d);
        const double across = 2.6 * rng.unit() - 1.3;
        const double along = 2 * rng.unit() - 1;
        const Outline::Point q = o.at(d);
        const QPointF start = q.p + across * q.n + along * q.t;
        const QPointF direction = o.away(d) * std::cos(angle) * q.t + side * std::sin(angle) * q.n;
        needles.emplace_back(start, start + length * direction);
    }
    p.setPen(pen(RGB::bytes(47, 113, 70), 1, 1, Qt::RoundCap));
    p.drawLines(needles.data(), int(needles.size()));

    // The holly in the middle, a bow on the middle of each corner.
    const DockShape& s = o.shape;
    const double startCorner = s.side() + s.arc() / 2;
    const double endCorner = s.side() + 1.5 * s.arc() + s.straight();
    canvas.layer(
        [&](QPainter& q) {
            holly(q, o.at(o.T / 2).p, 1.45);
            bow(q, o.at(startCorner).p, ribbon, 1.25);
            bow(q, o.at(endCorner).p, ribbon, 1.25);
        },
        Shadow{QPointF(0, -1.1), 2.2, QColor::fromRgbF(0, 0, 0, 0.34f)});
    return canvas.image();
}

QString keyFor(const DockShape& shape, const RGB& ribbon, double scale) {
    auto exact = [](double v) { return QString::number(v, 'g', 17); };
    return QStringList{QString::number(std::lround(shape.length)), QString::number(std::lround(shape.depth)),
                       exact(ribbon.r), exact(ribbon.g), exact(ribbon.b), exact(scale)}
        .join(u'-');
}

// The last art drawn and its key.
struct Cache {
    QString key;
    Art art;
};
Cache& cache() {
    static Cache c;
    return c;
}

} // namespace

Art art(const DockShape& shape, const RGB& ribbon, double scale) {
    Cache& stored = cache();
    const QString key = keyFor(shape, ribbon, scale);
    if (!stored.art.back.isNull() && stored.key == key) return stored.art;

    const QSizeF size(shape.length + 2 * endMargin, 25 - shape.bottom);
    const Outline outline{shape};
    QImage backImage = back(outline, size, scale);
    QImage frontImage = front(outline, ribbon, size, scale);
    // The images take whole pixels (the drawing from their top-left corner, a part of a pixel
    // of nothing more at the right and the bottom): shown at exactly that size they are copied
    // pixel for pixel, where a size of a fraction of a pixel less would have every repaint
    // of the bough resample them.
    const QSizeF whole(backImage.width() / scale, backImage.height() / scale);
    Art made{std::move(backImage), std::move(frontImage), whole,
             QPointF(endMargin / whole.width(), 1 - topMargin / whole.height())};
    stored = {key, made};
    return made;
}

QRectF outside(const QRectF& dock, DockEdge edge) {
    switch (edge) {
    case DockEdge::bottom: return dock.adjusted(-lift, -lift, lift, -lift);
    case DockEdge::left: return dock.adjusted(lift, -lift, lift, lift);
    case DockEdge::right: return dock.adjusted(-lift, -lift, -lift, lift);
    }
    return dock;
}

double shelfTop(const QRectF& dock) { return outside(dock, DockEdge::bottom).top() - 6; }

} // namespace tw::DockBough
