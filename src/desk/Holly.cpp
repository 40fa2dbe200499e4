/*
 * Draws the sprig from one leaf outline turned two ways, with three berries painted last where the
 * leaves meet. paint() works in the 44 × 34 design box and scales by width alone, so the frame's
 * height has no effect.
 */
#include "desk/Holly.h"

#include "app/Look.h"

#include <QPainterPath>

namespace tw::Holly {
namespace {

// The stem end is at (0, 0) and the tip at (21, 0), with the lower edge mirroring the upper, so a
// rotation about the origin swings the leaf around its stem.
QPainterPath leaf() {
    QPainterPath p(QPointF(0, 0));
    p.quadTo(1, -6, 6, -6);
    p.quadTo(8, -3, 11, -5);
    p.quadTo(14, -9, 18, -6);
    p.quadTo(19, -2, 21, 0);
    p.quadTo(19, 2, 18, 6);
    p.quadTo(14, 9, 11, 5);
    p.quadTo(8, 3, 6, 6);
    p.quadTo(1, 6, 0, 0);
    p.closeSubpath();
    return p;
}

} // namespace

void paint(QPainter& painter, const QRectF& frame) {
    static const QPainterPath shape = leaf();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(frame.topLeft());
    const double s = frame.width() / width;
    painter.scale(s, s);
    const struct {
        double angle;
        QColor color;
    } leaves[] = {{-150, QColor(31, 122, 77)}, {-30, QColor(42, 143, 92)}};
    for (const auto& l : leaves) {
        painter.save();
        // Both stems start at (22, 20). y runs down, so −150 points a leaf up and left and −30 up
        // and right.
        painter.translate(22, 20);
        painter.rotate(l.angle);
        painter.setPen(Qt::NoPen);
        painter.setBrush(l.color);
        painter.drawPath(shape);
        QColor vein(22, 92, 58);
        vein.setAlphaF(0.7f);
        painter.setPen(QPen(vein, 0.9));
        painter.drawLine(QPointF(2, 0), QPointF(18, 0));
        painter.restore();
    }
    painter.setPen(Qt::NoPen);
    QColor shine(Qt::white);
    shine.setAlphaF(0.7f);
    for (const QPointF c : {QPointF(20, 21), QPointF(25, 20), QPointF(22.5, 25)}) {
        painter.setBrush(Brand::red());
        painter.drawEllipse(c, 3, 3);
        painter.setBrush(shine);
        painter.drawEllipse(QRectF(c.x() - 1.6, c.y() - 1.8, 1.4, 1.4));
    }
    painter.restore();
}

} // namespace tw::Holly
