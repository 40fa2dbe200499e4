#include "app/MenuIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace tw::MenuIcon {

namespace {
// The outline is merged into one shape (the stroker's pieces overlap), which flattens its curves;
// doing that on a 64-times larger copy keeps them smooth at any size the icon is shown.
constexpr double fine = 64.0;

// The cane's width, and the outline's, which is centred on the cane's edge.
constexpr double caneWidth = 3.8;
constexpr double outlineWidth = 1.15;
// Where the shank's centre line stands.
constexpr double shankX = 6.4;

// The cane's shape: its centre line stroked `width` wide with round ends.
QPainterPath cane(double width) {
    QPainterPath centre;
    centre.moveTo(shankX * fine, 16.3 * fine);
    centre.lineTo(shankX * fine, 6.9 * fine);
    centre.cubicTo(6.4 * fine, 4.6 * fine, 8.1 * fine, 2.8 * fine, 10.3 * fine, 2.8 * fine);
    centre.cubicTo(12.5 * fine, 2.8 * fine, 14.2 * fine, 4.6 * fine, 14.2 * fine, 6.9 * fine);
    centre.lineTo(14.2 * fine, 8.7 * fine);

    QPainterPathStroker stroker;
    stroker.setWidth(width * fine);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setMiterLimit(4);
    QPainterPath shape = QTransform::fromScale(1 / fine, 1 / fine).map(stroker.createStroke(centre).simplified());
    shape.setFillRule(Qt::WindingFill);
    return shape;
}

// Thirteen stripes rising at 45 degrees across the whole square, to be clipped to the cane.
QPainterPath stripes() {
    QPainterPath path;
    for (int k = 0; k <= 12; ++k) {
        const double x = -20.0 + 3.2 * k;
        path.moveTo(x, 18);
        path.lineTo(x + 18, 0);
    }
    return path;
}

// The colours of the icon in the application's packaging.
const QColor cream = QColor::fromRgb(0xff, 0xfb, 0xf4);
const QColor red = QColor::fromRgb(0xc4, 0x2b, 0x33);
const QColor darkOutline = QColor::fromRgb(0x2e, 0x1b, 0x14);
// Greyer than the cream, so that the cane's edge still shows inside it.
const QColor lightOutline = QColor::fromRgb(0xd2, 0xcc, 0xc4);
} // namespace

void draw(QPainter& painter, const QColor& ink) {
    const QPainterPath outline = cane(caneWidth);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink, outlineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(outline);

    painter.setClipPath(outline, Qt::IntersectClip);
    painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(stripes());
    painter.restore();
}

bool darkBehind(const QColor& behind) { return behind.isValid() && behind.lightnessF() < 0.5f; }

QImage tray(int pixels, const QColor& behind) {
    QImage img(std::max(pixels, 1), std::max(pixels, 1), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    if (pixels < 1) return img;

    // The outline's outer edge is the cane stroked as wide as the cane and the outline's outer
    // half; the cream body is what the outline's inner half leaves of the cane.
    const QPainterPath outer = cane(caneWidth + outlineWidth);
    const QPainterPath body = cane(caneWidth - outlineWidth);
    const QRectF bounds = outer.boundingRect();

    // Whole, with half a pixel (at least) free all round, the height deciding the scale: the
    // cane is taller than it is wide, so a sixth of the width or more stays free at each side.
    const double margin = std::max(0.5, pixels / 32.0);
    const double k = (pixels - 2 * margin) / bounds.height();
    // Centred, then moved by less than a pixel so that the shank's outer edge falls on a pixel's
    // edge, which keeps the long straight sides sharp at small sizes.
    double x = (pixels - bounds.width() * k) / 2 - bounds.left() * k;
    const double edge = x + (shankX - (caneWidth + outlineWidth) / 2) * k;
    x += std::round(edge) - edge;
    const double y = (pixels - bounds.height() * k) / 2 - bounds.top() * k;

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(x, y);
    p.scale(k, k);
    p.fillPath(outer, darkBehind(behind) ? lightOutline : darkOutline);
    p.fillPath(body, cream);
    p.setClipPath(body, Qt::IntersectClip);
    p.strokePath(stripes(), QPen(red, 1.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    return img;
}

} // namespace tw::MenuIcon
