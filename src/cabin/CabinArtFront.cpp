// The cabin's animated front: the open door, the smoke, the roof lights, the candle, the Z's.
#include "cabin/CabinArt.h"

#include "lights/LightShow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <cmath>
#include <numbers>

namespace tw::CabinArt {
namespace {

constexpr double pi = std::numbers::pi;

double frac(double v) { return v - std::floor(v); }

QColor rgbF(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }

// The front is drawn ten to twenty-four times a second, so it makes nothing it can keep: a brush
// or a pen made from a colour is a heap object, and so is a path. The fixed ones are made once;
// those whose colour changes each frame are kept and recoloured in place, which allocates
// nothing while no painter holds them any more (a painter lets go of a brush once another is set
// or it ends).
struct FrontInk {
    QBrush white{Qt::white};
    QBrush gold{CabinArt::gold()};
    QBrush wood{CabinArt::wood()};
    QBrush doorwayDay{QColor(90, 52, 24)}, doorwayNight{QColor(233, 164, 74)};
    QBrush flame{QColor(255, 157, 46)};
    std::array<QBrush, 16> glows, bulbs;
    QPen wire{QColor(28, 58, 38), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin};
    QPen leafEdge{QColor(85, 51, 27), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin};
    QPainterPath arch = doorArch();
    // The wire from bulb to bulb along each run, 2 units above the bulbs.
    QPainterPath wirePath = [] {
        QPainterPath path;
        for (int k = 0; k < 16; ++k) {
            const QPointF at = bulb(k);
            if (k % 8 == 0)
                path.moveTo(at.x(), at.y() - 2);
            else
                path.lineTo(at.x(), at.y() - 2);
        }
        return path;
    }();

    FrontInk() {
        // Each its own, so that recolouring one never touches another.
        for (QBrush& b : glows) b = QBrush(Qt::black);
        for (QBrush& b : bulbs) b = QBrush(Qt::black);
        // The leaf is drawn narrowed by the painter's transform; its edge keeps its width.
        leafEdge.setCosmetic(true);
    }
};

FrontInk& frontInk() {
    static FrontInk ink;
    return ink;
}

// The roof lights and the smoke as kept pictures, for a painter that lands on whole device
// pixels: drawing their antialiased ellipses and the wire is most of a frame's cost, copying
// pictures a small part. A bulb's picture (its glow and its glass) is kept for its place, its
// colour and its brightness in 64 steps; the wire's and the largest puff's for the scale.
struct RoofPictures {
    static constexpr double puffRadius = 12.5;
    static constexpr int puffMargin = 1; // pixels
    double scale = 0;
    QImage puff;
    QImage wire;
    QPoint wireAt; // its top-left device pixel at no shift
    struct Bulb {
        QImage image;
        QPoint at;
    };
    std::unordered_map<quint64, Bulb> bulbs;

    void forScale(double s) {
        if (s == scale) return;
        scale = s;
        bulbs.clear();
        const QRectF area = frontInk().wirePath.boundingRect().adjusted(-1, -1, 1, 1);
        const QRect pixels = QRectF(area.topLeft() * s, area.size() * s).toAlignedRect();
        wire = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        wire.fill(Qt::transparent);
        QPainter q(&wire);
        q.setRenderHint(QPainter::Antialiasing);
        q.setTransform(QTransform(s, 0, 0, s, -pixels.left(), -pixels.top()));
        FrontInk& ink = frontInk();
        q.strokePath(ink.wirePath, ink.wire);
        q.end();
        wireAt = pixels.topLeft();

        const int side = int(std::ceil(2 * puffRadius * s)) + 2 * puffMargin;
        puff = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        puff.fill(Qt::transparent);
        QPainter d(&puff);
        d.setRenderHint(QPainter::Antialiasing);
        d.setPen(Qt::NoPen);
        d.setBrush(Qt::white);
        d.drawEllipse(QPointF(side / 2.0, side / 2.0), puffRadius * s, puffRadius * s);
    }
};

RoofPictures& roofPictures() {
    static RoofPictures pictures;
    return pictures;
}

constexpr int brightnessSteps = 64;

// Bulb `k` at `at` lit to `b` in colour `c`, drawn live.
void drawBulb(QPainter& p, FrontInk& ink, int k, QPointF at, const RGB& c, double b) {
    QBrush& glow = ink.glows[std::size_t(k)];
    glow.setColor(rgbF(c.r, c.g, c.b));
    p.setOpacity(0.3 * b);
    p.setBrush(glow);
    p.drawEllipse(QPointF(at.x(), at.y() + 1.5), 6.4, 6.4);
    p.setOpacity(1);
    const double V = std::min(b, 1.0), W = (1 - V) * 0.45;
    const auto lit = [&](double ch) {
        const double c1 = ch * (1 - W);
        return c1 + (1 - c1) * 0.3 * V;
    };
    QBrush& glass = ink.bulbs[std::size_t(k)];
    glass.setColor(rgbF(lit(c.r), lit(c.g), lit(c.b)));
    p.setBrush(glass);
    p.drawEllipse(QRectF(at.x() - 2.7, at.y() + 1.5 - 3.3, 5.4, 6.6));
}

} // namespace

QPointF bulb(int k) {
    // Asked for each bulb every tick and every paint: worked out once.
    static const std::array<QPointF, 16> places = [] {
        std::array<QPointF, 16> out;
        for (int i = 0; i < 16; ++i) {
            const int run = i / 8, c = i % 8;
            const double L = run == 0 ? 76 : 264, D = 170 - L;
            const double t = 0.118 * c + 0.07;
            out[std::size_t(i)] = QPointF(L + D * t, 153 - 84 * t + 2.4 * std::sin(1.9 * c));
        }
        return out;
    }();
    return places[std::size_t(k & 15)];
}

void front(QPainter& p, double time, bool night, bool lightsOn, Palette palette, bool asleep, double door) {
    FrontInk& ink = frontInk();
    // The painter's state is put back by hand: save() and restore() cost an allocation a frame.
    const bool antialiased = p.testRenderHint(QPainter::Antialiasing);
    const QPen pen = p.pen();
    const QBrush brush = p.brush();
    const double opacity = p.opacity();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    if (door > 0.01) {
        p.fillPath(ink.arch, night ? ink.doorwayNight : ink.doorwayDay);
        p.fillRect(QRectF(152, 211, 36, 7), night ? QColor(201, 130, 50) : QColor(67, 38, 15));
        // The leaf turns on its left hinge: seen edge-on it narrows to a quarter of the door.
        const double s = std::cos(door * 0.42 * pi);
        const QTransform world = p.worldTransform();
        const double unitPixels = std::sqrt(std::abs(p.deviceTransform().determinant()));
        QTransform leaf;
        leaf.translate(152, 0);
        leaf.scale(s, 1);
        leaf.translate(-152, 0);
        p.setWorldTransform(leaf * world);
        p.fillPath(ink.arch, ink.wood);
        // One unit wide whatever the narrowing: the device's pixels a unit, drawn cosmetic.
        ink.leafEdge.setWidthF(unitPixels);
        p.strokePath(ink.arch, ink.leafEdge);
        p.setWorldTransform(world);
        const double m = std::max(s, 0.4);
        p.setBrush(ink.gold);
        p.drawEllipse(QRectF(152 + 30 * s - 2.1 * m, 197.9, 4.2 * m, 4.2));
    }

    double device = 0;
    QPoint shift;
    const bool kept = pixelAligned(p, &device, &shift);
    RoofPictures& roof = roofPictures();
    if (kept) roof.forScale(device);

    const double base = 0.22 * time;
    p.setBrush(ink.white);
    const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int k = 0; k < 4; ++k) {
        const double f = frac(base + 0.25 * k);
        const double r = 4.5 + 8 * f;
        const QPointF c(215 + 9 * std::sin(5 * f + k) + 8 * f, 58 - 50 * f);
        p.setOpacity((1 - f) * 0.55);
        if (kept) {
            // The largest puff's picture, drawn down to this one's size with its margin.
            const double outer = r * (roof.puff.width() / 2.0) / (RoofPictures::puffRadius * device);
            drawScaled(p, QRectF(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer), roof.puff);
        } else {
            p.drawEllipse(c, r, r);
        }
    }
    p.setOpacity(1);
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);

    const std::span<const RGB> colours = colors(palette);
    const int n = std::max<int>(1, int(colours.size()));
    const LightShow& show = LightShow::shared();
    const double when = show.time();
    for (int k = 0; k < 16; ++k) {
        const QPointF at = bulb(k);
        const RGB c = colours.empty() ? RGB{1, 1, 1} : colours[std::size_t(k % n)];
        double b = 0.12;
        if (lightsOn) {
            const double level = show.levelAt(when, k, k % n, n, 1.9 * k, 0.8 + 0.3 * (k % 4));
            b = std::isnan(level) ? 0 : std::clamp(level, 0.0, 1.1);
        }
        if (!kept) {
            drawBulb(p, ink, k, at, c, b);
            continue;
        }
        const int step = int(std::lround(b * brightnessSteps));
        const QRgb rgb = qRgb(int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255)));
        const quint64 key = quint64(k) | quint64(step) << 8 | quint64(rgb & 0xffffff) << 16;
        auto found = roof.bulbs.find(key);
        if (found == roof.bulbs.end()) {
            // Bounded: the sixteen bulbs in a few palettes at every brightness.
            if (roof.bulbs.size() > 4096) roof.bulbs.clear();
            const QRectF area(at.x() - 6.4, at.y() + 1.5 - 6.4, 12.8, 12.8);
            const QRect pixels = QRectF(area.topLeft() * device, area.size() * device).toAlignedRect().adjusted(-1, -1, 1, 1);
            QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter q(&image);
                q.setRenderHint(QPainter::Antialiasing);
                q.setPen(Qt::NoPen);
                q.setTransform(QTransform(device, 0, 0, device, -pixels.left(), -pixels.top()));
                drawBulb(q, ink, k, at, c, double(step) / brightnessSteps);
                q.setBrush(Qt::NoBrush);
            }
            found = roof.bulbs.emplace(key, RoofPictures::Bulb{std::move(image), pixels.topLeft()}).first;
        }
        const RoofPictures::Bulb& picture = found->second;
        blit(p, shift + picture.at, picture.image, picture.image.rect());
    }
    p.setBrush(Qt::NoBrush);
    if (kept)
        blit(p, shift + roof.wireAt, roof.wire, roof.wire.rect());
    else
        p.strokePath(ink.wirePath, ink.wire);

    if (night) {
        const double f = 0.5 + 0.5 * std::sin(9 * time) * std::sin(3.7 * time);
        p.fillRect(QRectF(129, 186, 3, 8), cream());
        p.setBrush(ink.flame);
        p.drawEllipse(QRectF(128.9, 180.9 - 2 * f, 3.2, 5.2 + 2 * f));
    }
    // Before the Z's, which draw on the state the caller gave.
    p.setBrush(brush);
    p.setPen(pen);
    p.setOpacity(opacity);
    p.setRenderHint(QPainter::Antialiasing, antialiased);
    if (asleep) zs(p, time, QPointF(236, 164));
}

} // namespace tw::CabinArt
