// The cabin's animated front: the open door, the smoke, the roof lights, the candle, the Z's.
#include "cabin/CabinArt.h"

#include "lights/LightShow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tw::CabinArt {
namespace {

constexpr double pi = std::numbers::pi;

double frac(double v) { return v - std::floor(v); }

QColor rgbF(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }

} // namespace

QPointF bulb(int k) {
    const int run = k / 8, c = k % 8;
    const double L = run == 0 ? 76 : 264, D = 170 - L;
    const double t = 0.118 * c + 0.07;
    return QPointF(L + D * t, 153 - 84 * t + 2.4 * std::sin(1.9 * c));
}

void front(QPainter& p, double time, bool night, bool lightsOn, Palette palette, bool asleep, double door) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    if (door > 0.01) {
        const QPainterPath arch = doorArch();
        p.fillPath(arch, night ? QColor(233, 164, 74) : QColor(90, 52, 24));
        p.fillRect(QRectF(152, 211, 36, 7), night ? QColor(201, 130, 50) : QColor(67, 38, 15));
        // The leaf turns on its left hinge: seen edge-on it narrows to a quarter of the door.
        const double s = std::cos(door * 0.42 * pi);
        QTransform leaf;
        leaf.translate(152, 0);
        leaf.scale(s, 1);
        leaf.translate(-152, 0);
        const QPainterPath shape = leaf.map(arch);
        p.fillPath(shape, wood());
        p.strokePath(shape, QPen(QColor(85, 51, 27), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const double m = std::max(s, 0.4);
        p.setBrush(gold());
        p.drawEllipse(QRectF(152 + 30 * s - 2.1 * m, 197.9, 4.2 * m, 4.2));
    }

    const double base = 0.22 * time;
    for (int k = 0; k < 4; ++k) {
        const double f = frac(base + 0.25 * k);
        const double r = 4.5 + 8 * f;
        const QPointF c(215 + 9 * std::sin(5 * f + k) + 8 * f, 58 - 50 * f);
        p.setOpacity((1 - f) * 0.55);
        p.setBrush(Qt::white);
        p.drawEllipse(c, r, r);
    }
    p.setOpacity(1);

    const std::span<const RGB> colours = colors(palette);
    const int n = std::max<int>(1, int(colours.size()));
    QPainterPath wire;
    const LightShow& show = LightShow::shared();
    for (int k = 0; k < 16; ++k) {
        const QPointF at = bulb(k);
        if (k % 8 == 0)
            wire.moveTo(at.x(), at.y() - 2);
        else
            wire.lineTo(at.x(), at.y() - 2);
        const RGB c = colours.empty() ? RGB{1, 1, 1} : colours[std::size_t(k % n)];
        double b = 0.12;
        if (lightsOn) {
            const double level = show.level(k, k % n, n, 1.9 * k, 0.8 + 0.3 * (k % 4));
            b = std::isnan(level) ? 0 : std::clamp(level, 0.0, 1.1);
        }
        p.setOpacity(0.3 * b);
        p.setBrush(rgbF(c.r, c.g, c.b));
        p.drawEllipse(QPointF(at.x(), at.y() + 1.5), 6.4, 6.4);
        p.setOpacity(1);
        const double V = std::min(b, 1.0), W = (1 - V) * 0.45;
        const auto lit = [&](double ch) {
            const double c1 = ch * (1 - W);
            return c1 + (1 - c1) * 0.3 * V;
        };
        p.setBrush(rgbF(lit(c.r), lit(c.g), lit(c.b)));
        p.drawEllipse(QRectF(at.x() - 2.7, at.y() + 1.5 - 3.3, 5.4, 6.6));
    }
    p.setBrush(Qt::NoBrush);
    p.strokePath(wire, QPen(QColor(28, 58, 38), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    if (night) {
        const double f = 0.5 + 0.5 * std::sin(9 * time) * std::sin(3.7 * time);
        p.fillRect(QRectF(129, 186, 3, 8), cream());
        p.setBrush(QColor(255, 157, 46));
        p.drawEllipse(QRectF(128.9, 180.9 - 2 * f, 3.2, 5.2 + 2 * f));
    }
    p.restore();
    if (asleep) zs(p, time, QPointF(236, 164));
}

} // namespace tw::CabinArt
