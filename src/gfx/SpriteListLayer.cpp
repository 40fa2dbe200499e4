#include "gfx/SpriteListLayer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tw {

namespace {

// Sprites are drawn at the nearest of their scale steps: at most 2^(1/32) larger than asked.
constexpr double stepGrowth = 1.0220;
static_assert(SpriteSheet::stepsPerOctave == 16);

} // namespace

void SpriteListLayer::setImages(std::vector<QImage> images) {
    looks_.clear();
    looks_.resize(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        QImage& image = images[i];
        if (!image.isNull() && image.format() != QImage::Format_ARGB32_Premultiplied)
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        looks_[i].image = image;
        looks_[i].pixels = std::max(1, std::max(image.width(), image.height()));
        looks_[i].sheet.setImage(image);
    }
    changed();
}

std::vector<SpriteListLayer::Sprite>& SpriteListLayer::edit() {
    reachValid_ = false;
    changed();
    return sprites_;
}

double SpriteListLayer::half(const Sprite& s) const {
    // A turned square reaches out to its half diagonal.
    return s.turn != 0 ? double(s.side) * M_SQRT1_2 : double(s.side) / 2 * stepGrowth;
}

QRectF SpriteListLayer::contentRect() const {
    if (!reachValid_) {
        reachValid_ = true;
        reach_ = QRectF();
        bool any = false;
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
        for (const Sprite& s : sprites_) {
            if (!(s.side > 0) || !(s.opacity > 0)) continue;
            const double h = half(s);
            if (!any) {
                minX = s.x - h, maxX = s.x + h, minY = s.y - h, maxY = s.y + h;
                any = true;
                continue;
            }
            minX = std::min(minX, s.x - h);
            maxX = std::max(maxX, s.x + h);
            minY = std::min(minY, s.y - h);
            maxY = std::max(maxY, s.y + h);
        }
        if (any) reach_ = QRectF(minX - pad_, minY - pad_, maxX - minX + 2 * pad_, maxY - minY + 2 * pad_);
    }
    return reach_;
}

bool SpriteListLayer::damageByParts(const QTransform& toRoot, double pixel, bool shown, std::vector<QRectF>& out) {
    // Only sprites: anything else the layer draws changes with its extent as a whole.
    const bool partsOnly = sublayers().empty() && contents().isNull() &&
                           !(backgroundColor().isValid() && backgroundColor().alpha() > 0) && shadowOpacity() <= 0 &&
                           !mask() && !maskRects();
    if (partsOnly && shown) {
        const double unit = std::sqrt(std::abs(toRoot.m11() * toRoot.m22() - toRoot.m12() * toRoot.m21()));
        const double target = unit > 0 ? pixel / unit : 0;  // a target pixel in layer points
        if (pad_ != 2 * target) {
            pad_ = 2 * target;
            reachValid_ = false;
        }
        const bool plain = toRoot.type() <= QTransform::TxTranslate;
        for (const Sprite& s : sprites_) {
            if (!(s.side > 0) || !(s.opacity > 0) || s.image >= looks_.size()) continue;
            // Upright sprites sit on the nearest quarter pixel; turned ones fade out within two.
            const double w = half(s) + (s.turn != 0 ? 2 * target : target / 8);
            QRectF box(s.x - w, s.y - w, 2 * w, 2 * w);
            if (masksToBounds()) box = box.intersected(bounds());
            if (box.isEmpty()) continue;
            if (plain) out.push_back(box.translated(toRoot.dx(), toRoot.dy()));
            else out.push_back(toRoot.mapRect(box));
        }
    }
    const bool report = partsOnly && boxesValid_;
    boxesValid_ = partsOnly;
    return report;
}

void SpriteListLayer::drawContent(DrawContext& context) const {
    if (sprites_.empty()) return;

    // Upright sprites are copied straight into the target when the layer's map to it only
    // scales, evenly, and turns y down (as a root's does).
    const DrawContext::Pixels* pixels = context.pixels();
    double unit = 0;  // device pixels per point on the fast path; 0: no fast path
    double dx = 0, dy = 0;
    std::optional<blit::Target> target;
    if (pixels) {
        const QTransform& m = pixels->layerToDevice;
        if (m.type() <= QTransform::TxScale && m.m11() > 0 && std::abs(m.m22() + m.m11()) <= 1e-9 * m.m11()) {
            target.emplace(pixels->target);
            if (target->bits) {
                unit = m.m11();
                dx = m.dx();
                dy = m.dy();
                clipRows_.reset(pixels->clip);
            }
        }
    }
    const QTransform& world = context.painter.deviceTransform();
    const double generalUnit = std::sqrt(std::abs(world.m11() * world.m22() - world.m12() * world.m21()));

    // In list order: later sprites lie over earlier ones.
    for (const Sprite& s : sprites_) {
        if (!(s.side > 0) || !(s.opacity > 0) || s.image >= looks_.size()) continue;
        Look& look = looks_[s.image];
        if (look.image.isNull()) continue;
        const double k = double(s.side) / look.pixels;  // points per image pixel
        if (unit > 0 && s.turn == 0) {
            const double x = unit * s.x + dx, y = dy - unit * s.y;
            QPoint at;
            if (const SpriteSheet::Sprite* sp = look.sheet.upright(k * unit, x, y, at)) {
                // What a sprite draws must stay inside the box the damage reported.
                const double w = half(s) * unit + 0.125 - 1e-6;
                const int left = at.x() + sp->x, top = at.y() + sp->y;
                if (left > x - w - 1 && left + sp->width < x + w + 1 && top > y - w - 1 && top + sp->height < y + w + 1) {
                    const int a = int(std::min(pixels->opacity * std::min(double(s.opacity), 1.0), 1.0) * 256 + 0.5);
                    if (sp->width > 0 && a > 0)
                        blit::pixels(*target, clipRows_, sp->pixels.data(), sp->stride, sp->width, sp->height, left, top, a);
                    continue;
                }
            }
        }
        double scale = 0;
        const QImage* averaged = s.turn != 0 ? look.sheet.turned(k * generalUnit, scale) : nullptr;
        int shift = 0;
        const QImage& level = averaged ? *averaged : look.sheet.level(k * generalUnit, shift, s.turn != 0);
        const double kl = averaged ? k / scale : k * double(1 << shift);
        const double cs = std::cos(s.turn) * kl, sn = std::sin(s.turn) * kl;
        const double hx = level.width() / 2.0, hy = level.height() / 2.0;
        const QTransform t(cs, sn, sn, -cs, s.x - hx * cs - hy * sn, s.y - hx * sn + hy * cs);
        context.drawImage(level, t, std::min(double(s.opacity), 1.0));
    }
}

} // namespace tw
