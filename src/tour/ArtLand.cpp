// The night landscape of the welcome stage: stars, moon, drifts and the fir trees with lights.
#include "app/Prefs.h"
#include "app/SplitMix.h"
#include "gfx/RoundedRect.h"
#include "tour/Art.h"

#include <cmath>

namespace tw::Art {

// Gives one star per 15 points of width, so a 600 point stage gets 40 and one narrower than 15
// gets none. The generator starts from the same seed on each call, and each star takes three draws
// in the order x, y, radius; an added or reordered draw would move the stars after it.
std::vector<Star> starList(QSizeF size) {
    const int n = int(size.width() / 15);
    std::vector<Star> out;
    if (n <= 0) return out;
    SplitMix rng(0x57A25);
    for (int i = 0; i < n; ++i) {
        const double x = rng.unit() * size.width();
        // The heights run from 6 to 6 + 0.62 of the stage: on a 300 point stage from 6 to 192,
        // which leaves the lower part free.
        const double y = 6 + rng.unit() * 0.62 * size.height();
        const double r = 0.5 + 0.7 * rng.unit();
        // Fixed: the sky is the same on every drawing and does not twinkle.
        out.push_back({{x, y}, r, 0.25 + 0.5 * (0.5 + 0.5 * std::sin(1.7 * i))});
    }
    return out;
}

void stars(QPainter& p, QSizeF size) {
    p.setPen(Qt::NoPen);
    for (const Star& s : starList(size)) {
        p.setBrush(QColor::fromRgbF(1, 1, 1, float(s.opacity)));
        p.drawEllipse(s.at, s.radius, s.radius);
    }
}

void moon(QPainter& p, QPointF at, double r) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(1, 1, 1, 0.035f));
    p.drawEllipse(at, 1.7 * r, 1.7 * r);
    p.setBrush(cream.color());
    p.drawEllipse(at, r, r);
    // The bite in the sky's colour leaves a crescent open to the lower left.
    p.setBrush(sky.color());
    // Has to come after the full disc, since it hides part of it. For r = 15 the bite is centred
    // 6.3 right and 4.2 up with radius 12.9, and it matches its surroundings only over plain sky.
    p.drawEllipse(at + QPointF(0.42 * r, -0.28 * r), 0.86 * r, 0.86 * r);
}

// Builds a closed shape whose ridge returns to `top` at the end of each bump. Bumps give their end
// as a fraction of the width, in rising order, and the last should end at 1 so that the ridge
// meets the right edge. The base lies one point below the stage, which keeps its soft edge out of
// sight.
QPainterPath drift(QSizeF size, double top, const std::vector<std::pair<double, double>>& bumps) {
    const double W = size.width(), H = size.height();
    QPainterPath path;
    path.moveTo(0, H + 1);
    path.lineTo(0, top);
    double lastX = 0;
    for (const auto& [at, height] : bumps) {
        const double x = at * W;
        // A quadratic curve rises only half-way to its control point, so a bump of height 16
        // stands 8 above `top`.
        path.quadTo((lastX + x) / 2, top - height, x, top);
        lastX = x;
    }
    path.lineTo(W, H + 1);
    path.closeSubpath();
    return path;
}

void backDrift(QPainter& p, QSizeF size, double k) {
    p.fillPath(drift(size, size.height() - 30 * k,
                     {{0.18, 16 * k}, {0.42, 9 * k}, {0.66, 18 * k}, {0.86, 8 * k}, {1, 14 * k}}),
               shade.color());
}

void frontDrift(QPainter& p, QSizeF size, double k) {
    p.fillPath(drift(size, size.height() - 14 * k,
                     {{0.12, 10 * k}, {0.34, 15 * k}, {0.58, 8 * k}, {0.8, 14 * k}, {1, 9 * k}}),
               Qt::white);
}

QPainterPath star(QPointF centre, double radius) {
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        // The ten corners are 36 degrees apart, starting at -90, which is straight up because y
        // grows downwards. Even corners are tips and odd ones notches at 0.45 of the radius.
        const double a = (-90 + 36 * i) * M_PI / 180;
        const double r = i % 2 == 0 ? radius : 0.45 * radius;
        const QPointF pt = centre + QPointF(r * std::cos(a), r * std::sin(a));
        if (i == 0) path.moveTo(pt);
        else path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

namespace {
// For h = 100 the three feet lie 12, 34 and 56 above the base, with half widths of 33, 25.08 and
// 17.16. The rows in treeLights repeat the foot's formula, so a change here must be made there
// too.
double tierFoot(double y, double h, int i) { return y - 0.12 * h - 0.22 * h * i; }
double tierHalfWidth(double h, int i) { return (1 - 0.24 * i) * 0.33 * h; }
} // namespace

void tree(QPainter& p, QPointF base, double h) {
    const double x = base.x(), y = base.y();
    p.fillPath(continuousRoundedRect(QRectF(x - 0.05 * h, y - 0.16 * h, 0.1 * h, 0.16 * h), 1.5), trunk.color());
    // Painted from the bottom up: each tier is 0.38 h tall but the feet are only 0.22 h apart, so
    // each upper tier covers the tip of the one below.
    for (int i = 0; i < 3; ++i) {
        const double w = tierFoot(y, h, i), hw = tierHalfWidth(h, i);
        QPainterPath tier;
        tier.moveTo(x, w - 0.38 * h);
        tier.lineTo(x + hw, w);
        tier.quadTo(x, w + 0.06 * h, x - hw, w);
        tier.closeSubpath();
        p.fillPath(tier, (i == 1 ? pine : pineDark).color());
        QPainterPath snow;
        snow.moveTo(x - 0.92 * hw, w - 1);
        snow.quadTo(x, w + 0.05 * h, x + 0.92 * hw, w - 1);
        QPen pen(QColor::fromRgbF(1, 1, 1, 0.9f), std::max(0.025 * h, 1.2));
        pen.setCapStyle(Qt::RoundCap);
        p.strokePath(snow, pen);
    }
    // This is the tip of the top tier: 0.56 h to its foot and 0.38 h more.
    p.fillPath(star({x, y - 0.94 * h}, 0.085 * h), gold.color());
}

std::vector<int> treeBulbColors(int seed, int colorCount) {
    std::vector<int> out;
    // A palette of no colours counts as one here, which avoids a division by zero.
    for (int j = 0; j < 8; ++j) out.push_back((j + seed) % std::max(colorCount, 1));
    return out;
}

void treeLights(QPainter& p, QPointF base, double h, double time, int seed) {
    const auto palette = colors(Prefs::shared().palette());
    const int m = int(palette.size());
    const double x = base.x(), y = base.y();
    const double b = std::max(0.026 * h, 1.6);
    const int perTier[3] = {3, 3, 2};
    int j = 0;
    for (int e = 0; e < 3; ++e) {
        const double row = y - 0.12 * h - 0.22 * h * e - 0.07 * h;
        const double hw = tierHalfWidth(h, e);
        for (int o = 0; o < perTier[e]; ++o, ++j) {
            // Spreads the bulbs evenly about the trunk: three stand at -0.5, 0 and 0.5 of the half
            // width, two at -0.375 and 0.375.
            const double tt = (o + 0.5) / perTier[e] * 1.5 - 0.75;
            const QPointF at(x + tt * hw, row - 0.02 * h * std::abs(tt));
            const int color = (j + seed) % m;
            // Seed 0 gives 60 to 67 and seed 3 gives 81 to 88, so the two trees of the night scene
            // do not blink in step.
            const int q = j + 7 * seed + 60;
            const double phase = 1.9 * q, speed = 0.8 + 0.3 * (q % 4);
            const double f = bulbLevel(q, color, m, phase, speed, time);
            const RGB& c = palette[std::size_t(color)];
            // From 0.45 f at the centre to clear at the edge: 0.225 f half-way.
            glow(p, at, 3.2 * b, c, f, 0.45, 0.225);
            p.setPen(Qt::NoPen);
            const double w = 0.3 * std::min(f, 1.0);
            p.setBrush(QColor::fromRgbF(float(c.r + (1 - c.r) * w), float(c.g + (1 - c.g) * w), float(c.b + (1 - c.b) * w)));
            p.drawEllipse(at, b, b);
        }
    }
}

} // namespace tw::Art
