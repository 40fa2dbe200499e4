/*
 * Draws a filled circle with an icon centred in it, both coloured by one blend factor, which the
 * shorter paint() sets to 0 or 1 from `on`.
 */
#include "panel/Badge.h"

#include "ui/SpringValue.h"
#include "ui/Symbols.h"

namespace tw {

void Badge::paint(QPainter& painter, QPointF at, const ui::Colors& colors, const Icon& icon) const {
    paint(painter, at, colors, icon, on ? 1 : 0);
}

void Badge::paint(QPainter& painter, QPointF at, const ui::Colors& colors, const Icon& icon, double lit) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui::mix(colors.primaryAt(0.1), colors.tint, lit));
    const QRectF circle(at, QSizeF(size, size));
    painter.drawEllipse(circle);
    // A size of 30 gives a 13.5-point box, 8.25 points in from each edge; an empty `icon` leaves
    // the circle bare.
    const double s = iconSize();
    const QRectF box(circle.center() - QPointF(s / 2, s / 2), QSizeF(s, s));
    if (icon) icon(painter, box, ui::mix(colors.secondary, Qt::white, lit));
    painter.restore();
}

Badge::Icon Badge::symbol(const QString& name) {
    return [name](QPainter& p, const QRectF& box, const QColor& ink) { ui::Symbols::draw(p, name, box, ink); };
}

} // namespace tw
