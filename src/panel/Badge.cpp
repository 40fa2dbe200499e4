#include "panel/Badge.h"

#include "ui/Symbols.h"

namespace tw {

void Badge::paint(QPainter& painter, QPointF at, const ui::Colors& colors, const Icon& icon) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? colors.tint : colors.primaryAt(0.1));
    const QRectF circle(at, QSizeF(size, size));
    painter.drawEllipse(circle);
    const double s = iconSize();
    const QRectF box(circle.center() - QPointF(s / 2, s / 2), QSizeF(s, s));
    if (icon) icon(painter, box, on ? QColor(Qt::white) : colors.secondary);
    painter.restore();
}

Badge::Icon Badge::symbol(const QString& name) {
    return [name](QPainter& p, const QRectF& box, const QColor& ink) { ui::Symbols::draw(p, name, box, ink); };
}

} // namespace tw
