// The cabin's colours, its sleep glyph and the Z's.
#include "cabin/CabinArt.h"

#include "gfx/Canvas.h"
#include "ui/Bubble.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tw::CabinArt {
namespace {

QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

// The glyph drawn at 4 pixels a point in `colour`; a null image when nothing can be drawn.
QImage glyphImage(const QFont& font, const QColor& colour) {
    const QFontMetricsF m(font, ui::measuringDevice());
    const QRectF box = m.boundingRect(QStringLiteral("z"));
    const double w = std::ceil(m.horizontalAdvance(QStringLiteral("z"))), h = std::ceil(m.height());
    if (!(w > 0 && h > 0) || box.isEmpty()) return {};
    QImage image(QSize(int(w * 4), int(h * 4)), QImage::Format_ARGB32_Premultiplied);
    ui::textResolution(image);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(4, 4);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QPointF(0, m.ascent()), QStringLiteral("z"));
    p.end();
    return image;
}

} // namespace

QColor wall() { return rgb(184, 50, 47); }
QColor wallDark() { return rgb(151, 39, 42); }
QColor wood() { return rgb(110, 69, 38); }
QColor woodLight() { return rgb(154, 98, 56); }
QColor cream() { return rgb(246, 235, 221); }
QColor shade() { return rgb(195, 209, 229); }
QColor glow() { return rgb(255, 217, 138); }
QColor ink() { return rgb(46, 27, 20); }
QColor green() { return rgb(31, 122, 77); }
QColor greenDark() { return rgb(22, 92, 58); }
QColor gold() { return rgb(237, 185, 60); }
QColor stone() { return rgb(140, 123, 112); }

const std::optional<Glyph>& zGlyph() {
    static const std::optional<Glyph> glyph = []() -> std::optional<Glyph> {
        const QFont font = ui::roundedFont(19, QFont::Black);
        Glyph g;
        g.white = glyphImage(font, Qt::white);
        g.edge = glyphImage(font, QColor::fromRgbF(0.12f, 0.17f, 0.32f));
        if (g.white.isNull() || g.edge.isNull()) return std::nullopt;
        g.size = QSizeF(g.white.width() / 4.0, g.white.height() / 4.0);
        return g;
    }();
    return glyph;
}

void zs(QPainter& p, double time, QPointF at) {
    const std::optional<Glyph>& g = zGlyph();
    if (!g) return;
    // Put back by hand: save() and restore() cost an allocation a frame.
    const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double base = p.opacity();
    for (int i = 0; i < 3; ++i) {
        const double q = 0.3 * time + i / 3.0;
        const double f = q - std::floor(q);
        const double a = (1 - f) * std::min(5 * f, 1.0);
        if (!(a > 0)) continue;
        const double x = at.x() + 18 * f + 4 * std::sin(6 * f), y = at.y() - 34 * f;
        const double k = (11 + 8 * f) / 19;
        const double w = g->size.width() * k, h = g->size.height() * k;
        const QPointF edges[4] = {{x - w / 2 - 1, y - h / 2}, {x - w / 2 + 1, y - h / 2},
                                  {x - w / 2, y - h / 2 - 1}, {x - w / 2, y - h / 2 + 1}};
        // Each image at its own opacity: they do not multiply one another.
        p.setOpacity(base * 0.6 * a);
        for (const QPointF& e : edges) drawScaled(p, QRectF(e, QSizeF(w, h)), g->edge);
        p.setOpacity(base * a);
        drawScaled(p, QRectF(QPointF(x - w / 2, y - h / 2), QSizeF(w, h)), g->white);
    }
    p.setOpacity(base);
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

bool pixelAligned(const QPainter& p, double* scale, QPoint* shift) {
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() != t.m22() || !(t.m11() > 0) || t.dx() != std::round(t.dx()) ||
        t.dy() != std::round(t.dy()))
        return false;
    *scale = t.m11();
    *shift = QPoint(int(t.dx()), int(t.dy()));
    return true;
}

void blit(QPainter& p, QPoint at, const QImage& image, QRect source) {
    source &= image.rect();
    if (source.isEmpty()) return;
    const QTransform world = p.worldTransform();
    p.setWorldTransform(devicePixelTransform(p));
    drawImageInBands(p, at, image, source);
    p.setWorldTransform(world);
}

namespace {

// The most pieces of the paint's clip side by side in one row from `top` to `bottom` (device
// rows): a fill through it is cut into as many spans a row.
int clipPiecesPerRow(const QPainter& p, double top, double bottom) {
    const QPaintEngine* engine = p.paintEngine();
    if (!engine) return 1;
    // A copy shares the engine's region: nothing is made.
    const QRegion clip = engine->systemClip();
    int most = 1, count = 0, band = std::numeric_limits<int>::min();
    for (const QRect& r : clip) {
        if (r.bottom() + 1 <= top || r.top() >= bottom) continue;
        if (r.top() != band) {
            band = r.top();
            count = 0;
        }
        most = std::max(most, ++count);
    }
    return most;
}

} // namespace

void drawScaled(QPainter& p, const QRectF& target, const QImage& image) {
    // Qt hands a fill of 96 spans or more to its painting threads, one task object each. A
    // picture drawn antialiased and scaled comes out of Qt's rasterizer in a few spans a row (its
    // partly covered edges; up to six, as measured on the puffs), and each piece of the clip it
    // crosses cuts the middle one again: the bands are kept under that.
    // Cut at whole device rows, each band samples the picture as the whole draw would, as long
    // as the picture is drawn no larger than it is: enlarged, a band's edge row would blend with
    // a picture row beyond the band's part of the picture, which Qt does not reach for.
    const QTransform t = p.deviceTransform();
    const double top = target.top() * t.m22() + t.dy(), bottom = target.bottom() * t.m22() + t.dy();
    const double perRow = image.height() / (bottom - top);
    const int rows = std::max(1, 95 / (clipPiecesPerRow(p, top, bottom) + 5));
    if (t.type() > QTransform::TxScale || !(t.m22() > 0) || !(bottom - top > rows) || !(perRow >= 1) || target.isEmpty() ||
        image.isNull()) {
        p.drawImage(target, image);
        return;
    }
    for (double y = top; y < bottom;) {
        const double next = std::min(bottom, (std::floor(y / rows) + 1) * rows);
        const QRectF band(target.left(), (y - t.dy()) / t.m22(), target.width(), (next - y) / t.m22());
        p.drawImage(band, image, QRectF(0, (y - top) * perRow, image.width(), (next - y) * perRow));
        y = next;
    }
}

QPainterPath poly(const std::vector<QPointF>& points) {
    QPainterPath path;
    path.moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    path.closeSubpath();
    return path;
}

QPainterPath doorArch() {
    QPainterPath path;
    path.moveTo(152, 218);
    path.lineTo(152, 182);
    path.quadTo(152, 166, 170, 166);
    path.quadTo(188, 166, 188, 182);
    path.lineTo(188, 218);
    path.closeSubpath();
    return path;
}

} // namespace tw::CabinArt
