/*
 * Keeps a list of small images and paints them in order, so later ones cover earlier ones. Each
 * sprite is tried first as a direct copy into the target bitmap and otherwise sampled through the
 * context. Damage boxes, the content rectangle and the direct copy share one half size, so they
 * must change together. Editing the list drops the cached rectangle, which is rebuilt at the next
 * query.
 */
#include "gfx/SpriteListLayer.h"

#include "gfx/SpriteDraw.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tw {

namespace {

// Sprites are drawn at the nearest of their scale steps: at most 2^(1/32) larger than asked.
constexpr double stepGrowth = 1.0220;
// Half of a sixteenth of an octave is 2^(1/32), about 1.0219, rounded up above; another step count
// needs another growth.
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
        // At least 1, because drawContent divides by it.
        looks_[i].pixels = std::max(1, std::max(image.width(), image.height()));
        looks_[i].sheet.setImage(image);
    }
    changed();
}

std::vector<SpriteListLayer::Sprite>& SpriteListLayer::edit() {
    // Both happen before the caller writes, so call edit() again for each round of changes rather
    // than keeping the reference.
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
            // The first visible sprite seeds the bounds; otherwise they would always take in the
            // origin.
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
    const bool partsOnly = spritedraw::drawsOnlyParts(*this);
    if (partsOnly && shown) {
        const double target = spritedraw::targetPixel(toRoot, pixel);
        if (pad_ != 2 * target) {
            // The widest margin used below, so the content rectangle holds each box; at two pixels
            // per point it is 1 point.
            pad_ = 2 * target;
            reachValid_ = false;
        }
        for (const Sprite& s : sprites_) {
            if (!(s.side > 0) || !(s.opacity > 0) || s.image >= looks_.size()) continue;
            // Upright sprites sit on the nearest quarter pixel; turned ones fade out within two.
            const double w = half(s) + (s.turn != 0 ? 2 * target : target / 8);
            spritedraw::addBox(*this, toRoot, QRectF(s.x - w, s.y - w, 2 * w, 2 * w), out);
        }
    }
    // Boxes count only if the previous call could use them too, since they must also cover where
    // sprites were.
    const bool report = partsOnly && boxesValid_;
    boxesValid_ = partsOnly;
    return report;
}

void SpriteListLayer::drawContent(DrawContext& context) const {
    if (sprites_.empty()) return;

    // Also loads clipRows_, which the copies below read.
    const spritedraw::Direct direct(context, clipRows_);
    const double generalUnit = spritedraw::deviceUnit(context);

    // In list order: later sprites lie over earlier ones.
    for (const Sprite& s : sprites_) {
        if (!(s.side > 0) || !(s.opacity > 0) || s.image >= looks_.size()) continue;
        Look& look = looks_[s.image];
        if (look.image.isNull()) continue;
        // A 64-pixel image on a side of 16 gives 0.25.
        const double k = double(s.side) / look.pixels;  // points per image pixel
        const double alpha = std::min(double(s.opacity), 1.0);
        if (s.turn == 0 && direct.upright(clipRows_, look.sheet, k, s.x, s.y, half(s), half(s), alpha)) continue;
        spritedraw::sampled(context, look.sheet, k, generalUnit, s.turn, s.x, s.y, alpha);
    }
}

} // namespace tw
