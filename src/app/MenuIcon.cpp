#include "app/MenuIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>

namespace tw::MenuIcon {

namespace {
// The outline is merged into one shape (the stroker's pieces overlap), which flattens its curves;
// doing that on a 64-times larger copy keeps them smooth at any size the icon is shown.
constexpr double fine = 64.0;
} // namespace

void draw(QPainter& painter, const QColor& ink) {
    QPainterPath centre;
    centre.moveTo(6.4 * fine, 16.3 * fine);
    centre.lineTo(6.4 * fine, 6.9 * fine);
    centre.cubicTo(6.4 * fine, 4.6 * fine, 8.1 * fine, 2.8 * fine, 10.3 * fine, 2.8 * fine);
    centre.cubicTo(12.5 * fine, 2.8 * fine, 14.2 * fine, 4.6 * fine, 14.2 * fine, 6.9 * fine);
    centre.lineTo(14.2 * fine, 8.7 * fine);

    QPainterPathStroker stroker;
    stroker.setWidth(3.8 * fine);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setMiterLimit(4);
    QPainterPath outline = QTransform::fromScale(1 / fine, 1 / fine).map(stroker.createStroke(centre).simplified());
    outline.setFillRule(Qt::WindingFill);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink, 1.15, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(outline);

    painter.setClipPath(outline, Qt::IntersectClip);
    painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    QPainterPath stripes;
    for (int k = 0; k <= 12; ++k) {
        const double x = -20.0 + 3.2 * k;
        stripes.moveTo(x, 18);
        stripes.lineTo(x + 18, 0);
    }
    painter.drawPath(stripes);
    painter.restore();
}

QImage image(int pixels, const QColor& ink) {
    QImage img(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.scale(pixels / size, pixels / size);
    draw(p, ink);
    return img;
}

} // namespace tw::MenuIcon
