#pragma once

#include "ui/Colors.h"

#include <QPainter>
#include <QRectF>
#include <functional>

namespace tw {

// The round icon of the Home rows and the desk tiles: a circle of `size` points, `Brand.red`
// (the tint) while on and the primary colour at 0.1 while off, with its icon drawn at 0.45 of the
// size, white on a lit badge and in the secondary colour on an unlit one.
struct Badge {
    // Draws the icon into a box in a colour.
    using Icon = std::function<void(QPainter&, const QRectF& box, const QColor& ink)>;

    bool on = false;
    double size = 30;

    double iconSize() const { return size * 0.45; }
    // Paints the badge with its circle's top-left corner at `at`.
    void paint(QPainter& painter, QPointF at, const ui::Colors& colors, const Icon& icon) const;
    // The same, `lit` of the way from the unlit look (0) to the lit one (1), as while it changes.
    void paint(QPainter& painter, QPointF at, const ui::Colors& colors, const Icon& icon, double lit) const;
    // An icon that is one of the kit's symbols.
    static Icon symbol(const QString& name);
};

} // namespace tw
