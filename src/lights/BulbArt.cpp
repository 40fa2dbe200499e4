/*
 * Paints the pictures of a light bulb in code: an unlit bulb, a lit one of the same size and a
 * square halo. A call to sprites() looks for the style, colours and scale in a cache, and on a
 * miss runs classic(), globe() or fairy(). Each of these draws the unlit and lit pictures on two
 * canvases with the same coordinates, so the two line up when laid over each other, and gets its
 * glow from halo(). Shapes are given in points with y running down, and the scale enters only
 * through Canvas.
 */
#include "lights/BulbArt.h"

#include <QGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <initializer_list>
#include <unordered_map>

namespace tw::BulbArt {
namespace {

// Moves each component the fraction k of the way to 1: 0.2 lightened by 0.5 gives 0.6. A k of 0
// changes nothing and 1 gives white.
RGB lighten(const RGB& x, double k) { return {x.r + k * (1 - x.r), x.g + k * (1 - x.g), x.b + k * (1 - x.b)}; }
RGB darken(const RGB& x, double k) { return {x.r * (1 - k), x.g * (1 - k), x.b * (1 - k)}; }
const RGB white{1, 1, 1};
const RGB black{0, 0, 0};

struct Stop {
    RGB color;
    double alpha;
    double at;
};

void addStops(QGradient& g, std::initializer_list<Stop> stops) {
    for (const Stop& s : stops) g.setColorAt(s.at, s.color.color(s.alpha));
}

// An image of `w` by `h` points at the display's scale, drawn in points from the top left.
struct Canvas {
    // Declared before the painter, so it is destroyed after it: a painter must not outlive the
    // image it paints on.
    QImage image;
    QPainter painter;
    // Sizes round up so that a fractional scale cuts nothing off: 21 points at 1.25 are 26.25
    // pixels, so the image gets 27. A new QImage holds undefined pixels, hence the transparent
    // fill before painting starts.
    Canvas(double w, double h, double scale)
        : image(int(std::ceil(w * scale)), int(std::ceil(h * scale)), QImage::Format_ARGB32_Premultiplied) {
        image.fill(Qt::transparent);
        painter.begin(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.scale(scale, scale);
        painter.setPen(Qt::NoPen);
    }
    QImage finish() {
        // Ending the painter first lets the returned image share its pixels; a QImage copied while
        // being painted on is copied in full. Nothing can be drawn on this canvas afterwards.
        painter.end();
        return image;
    }
    // The rectangle takes the pixel size as points, so at a scale of 1 or more it covers the
    // canvas and the clip alone shapes the fill. Save and restore keep the clip from cutting later
    // drawing.
    void fillInside(const QPainterPath& clip, const QBrush& brush) {
        painter.save();
        painter.setClipPath(clip);
        painter.fillRect(QRectF(0, 0, image.width(), image.height()), brush);
        painter.restore();
    }
    void ellipse(const QRectF& r, const RGB& c, double alpha) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.color(alpha));
        painter.drawEllipse(r);
    }
    // The width is in points and grows with the scale. The empty brush keeps the path from being
    // filled, and the pen is put back to none so that later shapes get no outline.
    void stroke(const QPainterPath& path, const RGB& c, double alpha, double width) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(c.color(alpha), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.drawPath(path);
        painter.setPen(Qt::NoPen);
    }
};

// The halo profile 0.93, 0.54, 0.21, 0.0675, 0, scaled per style.
QImage halo(const RGB& c, double side, double alphaScale, double scale) {
    Canvas canvas(side, side, scale);
    const double r = side / 2;
    QRadialGradient g(QPointF(r, r), r);
    const RGB h = lighten(c, 0.12);
    // The last stop must have alpha 0: the gradient carries its end colour on past the radius,
    // which would otherwise tint the square's corners.
    addStops(g, {{h, 0.93 * alphaScale, 0}, {h, 0.54 * alphaScale, 0.16}, {c, 0.21 * alphaScale, 0.45},
                 {c, 0.0675 * alphaScale, 0.72}, {c, 0, 1}});
    canvas.painter.fillRect(QRectF(0, 0, side, side), g);
    return canvas.finish();
}

// The threaded metal socket shared by classic and globe bulbs.
void socket(Canvas& canvas, const RGB& s, const QRectF& box, double firstRidge, double ridgeStep, double ridgeEnd) {
    QLinearGradient g(QPointF(box.left(), 0), QPointF(box.right(), 0));
    addStops(g, {{darken(s, 0.35), 1, 0}, {lighten(s, 0.28), 1, 0.38}, {s, 1, 0.62}, {darken(s, 0.35), 1, 1}});
    QPainterPath body;
    body.addRoundedRect(box, 1.1, 1.1);
    canvas.painter.fillPath(body, g);
    QPainterPath ridges;
    // For the globe bulb this gives ridges at 2.244 and 4.224; the next, 6.204, is past its end of
    // 5.8.
    for (double y = firstRidge; y < ridgeEnd; y += ridgeStep) {
        ridges.moveTo(box.left(), y);
        ridges.lineTo(box.right(), y);
    }
    canvas.stroke(ridges, darken(darken(s, 0.35), 0.3), 0.7, 0.45);
}

BulbSprites classic(const RGB& c, const RGB& s, double scale) {
    QPainterPath glass;
    glass.moveTo(3.5, 5.4);
    glass.cubicTo(0.8, 8.6, 2.5, 16.2, 6, 20.4);
    glass.cubicTo(9.5, 16.2, 11.2, 8.6, 8.5, 5.4);
    glass.closeSubpath();
    const QRectF highlight(3.4, 7.6, 1.3, 6.2);

    Canvas base(12, 21, scale);
    const RGB d = darken(c, 0.5);
    QLinearGradient shade(QPointF(6, 5), QPointF(6, 21));
    addStops(shade, {{lighten(d, 0.1), 0.96, 0}, {d, 0.96, 0.6}, {darken(d, 0.3), 0.96, 1}});
    base.fillInside(glass, shade);
    base.stroke(glass, black, 0.22, 0.4);
    base.ellipse(highlight, white, 0.28);
    // Ridges at 2.176 and 4.096: the loop bound sits between the second and a third.
    socket(base, s, QRectF(3.5, 0, 5, 6.4), 2.176, 1.92, 5.6);

    Canvas lit(12, 21, scale);
    QRadialGradient glow(QPointF(5.6, 11.5), 10);
    addStops(glow, {{lighten(c, 0.85), 1, 0}, {lighten(c, 0.42), 1, 0.3}, {lighten(c, 0.08), 1, 0.7}, {c, 1, 1}});
    lit.fillInside(glass, glow);
    lit.ellipse(highlight, white, 0.55);

    // The 32 is half the halo's side of 64, as 38 is of 76 in globe() and 15 of 30 in fairy(); the
    // size repeats that of the canvases. Change them together.
    return {base.finish(), lit.finish(), halo(c, 64, 14.0 / 15.0, scale), QSizeF(12, 21), 32, 12.5};
}

BulbSprites globe(const RGB& c, const RGB& s, double scale) {
    QPainterPath glass;
    // The neck overlaps the ball between 7.4 and 9.7; the default odd-even rule would leave a hole
    // there.
    glass.setFillRule(Qt::WindingFill);
    glass.addEllipse(QRectF(1.2, 7.4, 13.6, 13.6));
    glass.addRect(QRectF(5.6, 5.2, 4.8, 4.5));
    const QRectF highlight(3.2, 9.6, 2.2, 4.6);
    // Repeats the curve in the middle of the unlit filament below, so the glow lies exactly over
    // the wire; keep the two alike.
    QPainterPath loop; // the filament's glowing loop
    loop.moveTo(6.2, 13.6);
    loop.cubicTo(7, 15, 9, 12.2, 9.8, 13.6);

    Canvas base(16, 23, scale);
    const RGB grey = RGB::bytes(110, 106, 100);
    // Goes 45% of the way to grey; with the darkening below, the glass is 0.4125 of the bulb's
    // colour plus 0.3375 of the grey.
    const RGB g{c.r + 0.45 * (grey.r - c.r), c.g + 0.45 * (grey.g - c.g), c.b + 0.45 * (grey.b - c.b)};
    base.fillInside(glass, darken(g, 0.25).color(0.62));
    QPainterPath filament;
    filament.moveTo(6.5, 7);
    filament.lineTo(6.2, 13.6);
    filament.cubicTo(7, 15, 9, 12.2, 9.8, 13.6);
    filament.lineTo(9.5, 7);
    base.stroke(filament, RGB::bytes(122, 74, 34), 0.85, 0.5);
    base.ellipse(highlight, white, 0.3);
    socket(base, s, QRectF(4.9, 0, 6.2, 6.6), 2.244, 1.98, 5.8);

    Canvas lit(16, 23, scale);
    QRadialGradient glow(QPointF(8, 13.2), 8);
    addStops(glow, {{lighten(c, 0.9), 1, 0}, {lighten(c, 0.45), 1, 0.25}, {lighten(c, 0.1), 0.95, 0.65}, {c, 0.9, 1}});
    lit.fillInside(glass, glow);
    lit.stroke(loop, white, 0.9, 0.6);
    lit.ellipse(highlight, white, 0.5);

    return {base.finish(), lit.finish(), halo(c, 76, 13.0 / 15.0, scale), QSizeF(16, 23), 38, 14.2};
}

BulbSprites fairy(const RGB& c, double scale) {
    const QRectF lamp(0.8, 0.4, 4.4, 4.4);
    Canvas base(6, 6, scale);
    base.ellipse(lamp, darken(c, 0.55), 0.9);
    base.ellipse(QRectF(1.9, 1.2, 1.2, 1), white, 0.35);

    Canvas lit(6, 6, scale);
    QPainterPath glass;
    glass.addEllipse(lamp);
    // The radius equals the lamp's, half of 4.4, so the full colour is reached about at its rim.
    QRadialGradient glow(QPointF(3, 2.5), 2.2);
    addStops(glow, {{white, 1, 0}, {lighten(c, 0.55), 1, 0.45}, {c, 1, 1}});
    lit.fillInside(glass, glow);

    return {base.finish(), lit.finish(), halo(c, 30, 0.9, scale), QSizeF(6, 6), 15, 2.5};
}

QString key(BulbStyle style, const RGB& c, const RGB& s, double scale) {
    QStringList parts{rawValue(style)};
    // 17 significant digits tell any two different doubles apart, so nearly equal colours or
    // scales never share an entry.
    for (double v : {c.r, c.g, c.b, s.r, s.g, s.b, scale}) parts << QString::number(v, 'g', 17);
    return parts.join(u'-');
}

} // namespace

// Entries are never removed, so each new colour or scale keeps three more images until the program
// ends. No lock guards the cache: calls must not overlap on different threads.
const BulbSprites& sprites(BulbStyle style, const RGB& color, const RGB& socketColor, double scale) {
    // Node-based, so the references handed out stay valid as the cache grows.
    static std::unordered_map<QString, BulbSprites> cache;
    const QString k = key(style, color, socketColor, scale);
    if (auto it = cache.find(k); it != cache.end()) return it->second;
    BulbSprites drawn;
    switch (style) {
    case BulbStyle::classic: drawn = classic(color, socketColor, scale); break;
    case BulbStyle::globe: drawn = globe(color, socketColor, scale); break;
    case BulbStyle::fairy: drawn = fairy(color, scale); break;
    }
    return cache.emplace(k, std::move(drawn)).first->second;
}

} // namespace tw::BulbArt
