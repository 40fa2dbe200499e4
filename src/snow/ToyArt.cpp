/*
 * Paints the plough and its lit lamp as two transparent images of one size, so the lamp can be
 * laid straight over the plough. Both go through a Canvas layer measured in points with y upward,
 * where a later shape covers an earlier one. The plough is painted for the colours passed in; the
 * lamp has nothing to vary, so it is kept in a static. sheet() gathers both.
 */
#include "snow/ToyArt.h"

#include "gfx/Canvas.h"
#include "snow/ArtPaint.h"

#include <QPainterPath>

#include <algorithm>

namespace tw::ToyArt {
namespace {

using namespace artpaint;

// A corner radius never exceeds half the shorter side.
QPainterPath rounded(const QRectF& r, double radius) {
    // The snow on the roof, 3.6 high, asks for 1.8, exactly half, and so gets semicircular ends;
    // asking for 3 would give the same shape.
    const double k = std::min(radius, std::min(r.width(), r.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(r, k, k);
    return path;
}

void roundFill(QPainter& p, const QRectF& r, double radius, const QColor& colour) { p.fillPath(rounded(r, radius), colour); }

QPainterPath curve(QPointF from, QPointF control, QPointF to) {
    QPainterPath path;
    path.moveTo(from);
    path.quadTo(control, to);
    return path;
}

const QColor& cabRed() {
    static const QColor c(196, 43, 51);
    return c;
}

} // namespace

QImage plow(const RGB& hat, const RGB& skin) {
    Canvas c(plowSize, scale);
    c.layer(
        [&](QPainter& p) {
            const QColor steel(91, 100, 112), ink(42, 37, 35);
            roundFill(p, QRectF(8, 34, 2.6, 10), 1.2, steel);                  // exhaust pipe
            roundFill(p, QRectF(9, 20, 20, 19), 4, cabRed());                  // cab
            roundFill(p, QRectF(7.5, 37.5, 23, 3), 1.5, rgb(158, 26, 34));     // roof
            roundFill(p, QRectF(8.5, 39.6, 21, 3.6), 1.8, Qt::white);          // snow on the roof
            const QPainterPath window = rounded(QRectF(13, 24.5, 13, 11), 2.4);
            p.fillPath(window, rgb(207, 228, 245));
            // The driver shows through the window only.
            p.save();
            // The face starts at y 24.3, just under the window's lower edge at 24.5, and is
            // trimmed there. Without the restore below, the body and all later shapes would be
            // clipped to the window too.
            p.setClipPath(window);
            ellipse(p, QRectF(16.9, 24.3, 6.2, 6.2), skin.color());
            QPainterPath hatShape;
            hatShape.moveTo(16.4, 28.6);
            hatShape.lineTo(23.8, 28.6);
            hatShape.lineTo(18.6, 35.5);
            hatShape.closeSubpath();
            p.fillPath(hatShape, hat.color());
            ellipse(p, QRectF(20.6, 26.6, 1.2, 1.2), ink);
            p.restore();
            roundFill(p, QRectF(6, 10.5, 36, 13), 3.2, cabRed());              // body
            rect(p, QRectF(8, 14, 32, 1.8), rgb(246, 235, 221));               // stripe
            ellipse(p, QRectF(38.4, 16.8, 3.6, 3.6), rgb(255, 224, 138));      // headlight
            // Comes after the body, which it overlaps between y 10.5 and 12.5, and before the
            // wheels, which it would otherwise hide.
            roundFill(p, QRectF(5, 2, 37, 10.5), 5.2, ink);                    // track
            for (double x : {8.3, 16.3, 24.3, 32.8}) ellipse(p, QRectF(x, 4.5, 5.4, 5.4), rgb(138, 148, 163));
            polyline(p, {QPointF(40, 12), QPointF(51, 12)}, steel, 2.8);      // blade arm
            p.strokePath(curve({49, 27}, {47.5, 9}, {57, 2.6}), QPen(rgb(154, 167, 181), 4.2, Qt::SolidLine, Qt::FlatCap));   // blade
            p.strokePath(curve({50.4, 26}, {49.2, 10}, {57.6, 4}), QPen(rgb(211, 219, 228), 1.3, Qt::SolidLine, Qt::FlatCap)); // its edge
            // drawPlowLamp() fills this same rectangle, so the lit lamp covers the base exactly;
            // move both together.
            roundFill(p, QRectF(17, 42.6, 5, 3.6), 1.8, rgb(216, 154, 30));    // lamp base
        },
        Shadow{{0, -0.6}, 2.2, rgb(27, 42, 74, 0.42)});
    return c.image();
}

QImage drawPlowLamp() {
    Canvas c(plowSize, scale);
    c.layer([](QPainter& p) {
        ellipse(p, QRectF(13.5, 39, 12, 9), rgb(255, 212, 90, 0.4));   // glow
        roundFill(p, QRectF(17, 42.6, 5, 3.6), 1.8, rgb(255, 233, 160));
    });
    return c.image();
}

const QImage& plowLamp() {
    static const QImage image = drawPlowLamp();
    return image;
}

std::vector<SheetGroup> sheet() {
    return {{QStringLiteral("plough"), {plow(RGB::bytes(31, 122, 77), RGB::bytes(242, 201, 165)), plowLamp()}, plowSize}};
}

} // namespace tw::ToyArt
