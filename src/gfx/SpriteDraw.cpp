#include "gfx/SpriteDraw.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tw::spritedraw {

Direct::Direct(const DrawContext& context, blit::RegionRows& clipRows) {
    const DrawContext::Pixels* pixels = context.pixels();
    if (!pixels) return;
    const QTransform& m = pixels->layerToDevice;
    if (!(m.type() <= QTransform::TxScale && m.m11() > 0 && std::abs(m.m22() + m.m11()) <= 1e-9 * m.m11())) return;
    target.emplace(pixels->target);
    if (!target->bits) return;
    unit = m.m11();
    dx = m.dx();
    dy = m.dy();
    opacity = pixels->opacity;
    clipRows.reset(pixels->clip);
}

bool Direct::upright(const blit::RegionRows& clipRows, SpriteSheet& sheet, double k, double px, double py, double halfW,
                     double halfH, double alpha) const {
    if (!(unit > 0)) return false;
    const double x = unit * px + dx, y = dy - unit * py;
    QPoint at;
    const SpriteSheet::Sprite* s = sheet.upright(k * unit, x, y, at);
    if (!s) return false;
    // What a sprite draws must stay inside the box the damage reported (the half box and an
    // eighth of a pixel around it, to whole pixels): nothing else is repainted when it moves. For
    // a whole number n, n >= floor(v) is n > v - 1.
    const double w = halfW * unit + 0.125 - 1e-6, h = halfH * unit + 0.125 - 1e-6;
    const int left = at.x() + s->x, top = at.y() + s->y;
    if (!(left > x - w - 1 && left + s->width < x + w + 1 && top > y - h - 1 && top + s->height < y + h + 1)) return false;
    const int a = int(std::min(opacity * std::min(alpha, 1.0), 1.0) * 256 + 0.5);
    if (s->width > 0 && a > 0) blit::pixels(*target, clipRows, s->pixels.data(), s->stride, s->width, s->height, left, top, a);
    return true;
}

bool drawsOnlyParts(const Layer& l) {
    return l.sublayers().empty() && l.contents().isNull() && !(l.backgroundColor().isValid() && l.backgroundColor().alpha() > 0) &&
           l.shadowOpacity() <= 0 && !l.mask() && !l.maskRects();
}

double targetPixel(const QTransform& toRoot, double pixel) {
    const double unit = std::sqrt(std::abs(toRoot.m11() * toRoot.m22() - toRoot.m12() * toRoot.m21()));
    return unit > 0 ? pixel / unit : 0;
}

void addBox(const Layer& l, const QTransform& toRoot, QRectF box, std::vector<QRectF>& out) {
    if (l.masksToBounds()) box = box.intersected(l.bounds());
    if (box.isEmpty()) return;
    if (toRoot.type() <= QTransform::TxTranslate) out.push_back(box.translated(toRoot.dx(), toRoot.dy()));
    else out.push_back(toRoot.mapRect(box));
}

double deviceUnit(const DrawContext& context) {
    const QTransform& world = context.painter.deviceTransform();
    return std::sqrt(std::abs(world.m11() * world.m22() - world.m12() * world.m21()));
}

void sampled(DrawContext& context, SpriteSheet& sheet, double k, double unit, double angle, double x, double y,
             double opacity) {
    // Turned: the image averaged to about the size drawn, sampled at about a pixel a pixel;
    // upright: the level averaged down to about the size drawn.
    double scale = 0;
    const QImage* averaged = angle != 0 ? sheet.turned(k * unit, scale) : nullptr;
    int shift = 0;
    const QImage& level = averaged ? *averaged : sheet.level(k * unit, shift, angle != 0);
    const double kl = averaged ? k / scale : k * double(1 << shift);
    const double cs = std::cos(angle) * kl, sn = std::sin(angle) * kl;
    const double hx = level.width() / 2.0, hy = level.height() / 2.0;
    // Image pixels to layer points: centred, scaled, turned, and upright (the first row at the
    // top of y-up space).
    const QTransform t(cs, sn, sn, -cs, x - hx * cs - hy * sn, y - hx * sn + hy * cs);
    context.drawImage(level, t, opacity);
}

} // namespace tw::spritedraw
