#pragma once

// Small drawing steps shared by the snow's and Santa's art: fills and strokes in one colour on a
// y-up Canvas painter (gfx/Canvas.h), antialiased, with round ends where lines are stroked.

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>

#include <initializer_list>

namespace tw::artpaint {

// An sRGB colour from its bytes, with an alpha from 0 to 1.
inline QColor rgb(int r, int g, int b, double alpha = 1) {
    QColor c(r, g, b);
    c.setAlphaF(float(alpha));
    return c;
}

inline void fill(QPainter& p, const QPainterPath& path, const QColor& colour) { p.fillPath(path, colour); }

inline void ellipse(QPainter& p, const QRectF& r, const QColor& colour) {
    QPainterPath path;
    path.addEllipse(r);
    p.fillPath(path, colour);
}

inline void rect(QPainter& p, const QRectF& r, const QColor& colour) {
    QPainterPath path;
    path.addRect(r);
    p.fillPath(path, colour);
}

inline void roundedRect(QPainter& p, const QRectF& r, double radius, const QColor& colour) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, colour);
}

inline QPen roundPen(const QColor& colour, double width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

inline void stroke(QPainter& p, const QPainterPath& path, const QColor& colour, double width) {
    p.strokePath(path, roundPen(colour, width));
}

inline QPainterPath polyline(std::initializer_list<QPointF> points) {
    QPainterPath path;
    bool first = true;
    for (const QPointF& pt : points) {
        if (first) path.moveTo(pt);
        else path.lineTo(pt);
        first = false;
    }
    return path;
}

inline void polyline(QPainter& p, std::initializer_list<QPointF> points, const QColor& colour, double width) {
    stroke(p, polyline(points), colour, width);
}

} // namespace tw::artpaint
