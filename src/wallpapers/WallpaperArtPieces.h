#pragma once

// Shared pieces of the paintings: skies, firs, hills, glows and scatters, all in design units.

#include "app/SplitMix.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

namespace tw::WallpaperArt {

// A colour from 0xRRGGBB and an alpha in [0, 1].
inline QColor rgb(unsigned hex, double alpha = 1.0) {
    QColor c((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}
inline double between(SplitMix& r, double lo, double hi) { return lo + (hi - lo) * r.unit(); }

struct Stop {
    double at;
    QColor colour;
};
// A vertical gradient over `area`, stops from its top (0) to its bottom (1).
void verticalFill(QPainter& p, const QRectF& area, std::initializer_list<Stop> stops);
// A round glow: `colour` in the middle fading to nothing at `radius`.
void glow(QPainter& p, QPointF centre, double radius, QColor colour, double core = 0.0);
// An elliptical glow: as `glow`, stretched to the rectangle.
void glowEllipse(QPainter& p, const QRectF& box, QColor colour);
// A rolling ridge from the left edge to the right: its crest passes through `crest` (x, y pairs
// joined smoothly), and it is filled down to `bottom` with `fill`.
QPainterPath ridge(std::initializer_list<QPointF> crest, double bottom);
// A fir standing at `base` (the bottom of its trunk), `height` tall, in tiers; with `snow` set,
// each tier carries a snowy upper edge.
void fir(QPainter& p, QPointF base, double height, QColor body, QColor snow = Qt::transparent, double width = 0.42);
// Stars in `area`: `count` dots of radius up to `size`, a few with a faint glow.
void stars(QPainter& p, SplitMix& r, const QRectF& area, int count, double size, QColor colour = QColor(255, 250, 235));
// Falling flakes: soft dots of radius between `small` and `large`.
void flakes(QPainter& p, SplitMix& r, const QRectF& area, int count, double small, double large, double alpha);

} // namespace tw::WallpaperArt
