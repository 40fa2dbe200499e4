/*
 * Keeps a row of bulbs as layers and skips changes too small to show. resizeBulbs makes the
 * layers, dressBulb gives them images and works out how far a bulb reaches, and placeBulb weighs
 * each new pose against that reach, so a bulb is dressed before it is placed. On a draw, the body
 * reads the light its glass shows and takes the matching blended picture from a cache shared by
 * all bodies.
 */
#include "lights/BulbHolders.h"

#include "lights/BulbArt.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace tw {

namespace {

// Filled one level at a time as levels are asked for; slot 0 stays null because level 0 returns
// the plain body.
struct Composed {
    qint64 body = 0, glass = 0;
    std::array<QImage, 256> levels;
};

struct ComposedCache {
    std::vector<std::unique_ptr<Composed>> pairs;
    std::size_t bytes = 0;
};

ComposedCache& composedCache() {
    static ComposedCache cache;
    return cache;
}

} // namespace

void BulbGlass::setPicture(const QImage& picture) {
    if (picture.cacheKey() == picture_.cacheKey() && picture.isNull() == picture_.isNull()) return;
    picture_ = picture;
    changed();
}

void BulbBody::setPicture(const QImage& picture, std::shared_ptr<BulbGlass> glass) {
    // Taken before the early return, so a new glass is adopted even when the picture is the same.
    glass_ = glass;
    if (picture.cacheKey() == picture_.cacheKey() && picture.isNull() == picture_.isNull()) return;
    picture_ = picture;
    changed();
}

// The result refers to `body` itself or to a cache slot. A slot outlives the adding of further
// pairs, which are held by pointer, but not a later call that finds the cache over budget, so use
// it at once.
const QImage& BulbBody::composed(const QImage& body, const QImage& glass, int level) {
    level = std::clamp(level, 0, 255);
    if (level == 0 || glass.isNull()) return body;
    ComposedCache& cache = composedCache();
    if (cache.bytes > budget) {
        cache.pairs.clear();
        cache.bytes = 0;
    }
    Composed* found = nullptr;
    for (const auto& p : cache.pairs)
        if (p->body == body.cacheKey() && p->glass == glass.cacheKey()) found = p.get();
    if (!found) {
        cache.pairs.push_back(std::make_unique<Composed>());
        found = cache.pairs.back().get();
        found->body = body.cacheKey();
        found->glass = glass.cacheKey();
    }
    QImage& image = found->levels[std::size_t(level)];
    if (image.isNull()) {
        // As the two were drawn one over the other: the glass at the level's opacity.
        image = body.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The conversion may share pixels with `body` when the format already matches; painting
        // must not reach those.
        image.detach();
        QPainter p(&image);
        p.setOpacity(level / 255.0);
        p.drawImage(QRectF(image.rect()), glass, QRectF(glass.rect()));
        p.end();
        cache.bytes += std::size_t(image.sizeInBytes());
    }
    return image;
}

std::size_t BulbBody::composedBytes() { return composedCache().bytes; }

void BulbBody::drawContent(DrawContext& context) const {
    if (picture_.isNull()) return;
    const std::shared_ptr<BulbGlass> glass = glass_.lock();
    const double light = glass ? context.shownOpacity(*glass) : 0;
    const QImage& glassPicture = glass ? glass->picture() : picture_;
    context.drawImage(composed(picture_, glassPicture, visibleLevel(light)), bounds());
}

void BulbHolders::resizeBulbs(Layer& container, int count, double scale, const Layer* below) {
    while (int(holders.size()) < count) {
        auto holder = Layer::make();
        auto halo = RoundLayer::make();
        auto base = BulbBody::make();
        auto lit = BulbGlass::make();
        for (const LayerPtr& l : {LayerPtr(halo), LayerPtr(base), LayerPtr(lit)}) {
            l->setContentsScale(scale);
            l->setContentsGravity(Gravity::resize);
            holder->addSublayer(l);
        }
        if (below)
            container.insertSublayerBelow(holder, below);
        else
            container.addSublayer(holder);
        holders.push_back(std::move(holder));
        halos.push_back(std::move(halo));
        bases.push_back(std::move(base));
        lits.push_back(std::move(lit));
        placed_.emplace_back();
    }
    while (int(holders.size()) > count) {
        holders.back()->removeFromSuperlayer();
        holders.pop_back();
        halos.pop_back();
        bases.pop_back();
        lits.pop_back();
        placed_.pop_back();
    }
}

void BulbHolders::dressBulb(std::size_t i, const BulbSprites& s, double scale) {
    // y up: the bulb hangs at negative y below the socket at the origin.
    const QRectF body(-s.size.width() / 2, -s.size.height(), s.size.width(), s.size.height());
    const double r = s.haloRadius;
    for (const LayerPtr& l : {LayerPtr(halos[i]), LayerPtr(bases[i]), LayerPtr(lits[i])}) l->setContentsScale(scale);
    bases[i]->setPicture(s.base, lits[i]);
    bases[i]->setFrame(body);
    lits[i]->setPicture(s.lit);
    lits[i]->setFrame(body);
    halos[i]->setPicture(s.halo);
    halos[i]->setFrame(QRectF(-r, -s.glassCenter - r, 2 * r, 2 * r));
    placed_[i] = Placed{};
    const double corner = std::hypot(s.size.width() / 2, s.size.height());
    // With a 20 by 30 bulb, glassCenter 18 and haloRadius 25, the corner lies 31.6 out, so
    // turnReach is 31.6 and sizeReach is 43.
    placed_[i].turnReach = std::max(corner, s.glassCenter);
    placed_[i].sizeReach = std::max(corner, s.glassCenter + r);
}

void BulbHolders::placeBulb(std::size_t i, QPointF at, double angle, double size, double pixel, bool beat) {
    Placed& p = placed_[i];
    // The holder's origin moves by the offset; a point of the bulb by at most that plus the turn's
    // arc at the turn's reach and the change of size along the size's reach.
    const QPointF d = at - p.at;
    const double move = std::hypot(d.x(), d.y()) + p.turnReach * std::abs(angle - p.angle) * size +
                        p.sizeReach * std::abs(size - p.size);
    // A skipped pose is not stored, so slow drift adds up against the last one shown. At pixel
    // 0.5, a turn of 0.01 with reach 32 and size 1 moves 0.32 points: past the 0.0625 limit on a
    // beat, under the 0.5 limit off it.
    if (move < (beat ? unseenMove : 1.0) * pixel) return;  // (false for a first placement: not a number)
    p.at = at;
    p.angle = angle;
    p.size = size;
    Layer& holder = *holders[i];
    holder.setPosition(at);
    // With y up, a quarter turn carries a point at (0, -30) to (30, 0).
    const double c = std::cos(angle) * size, s = std::sin(angle) * size;
    holder.setTransform(QTransform(c, s, -s, c, 0, 0));
}

CordLook cordLook(Palette palette, BulbStyle style) {
    double darken = 0.1, alpha = 0.96, width = 1.6;
    switch (style) {
    case BulbStyle::classic: break;
    case BulbStyle::fairy:
        darken = 0, alpha = 0.9, width = 0.85;
        break;
    case BulbStyle::globe: width = 1.8; break;
    }
    const RGB c = cordColor(palette, style);
    // A channel of 0.5 becomes 0.45 at darken 0.1; fairy keeps the cord colour unchanged.
    const double k = 1 - darken;
    return {width, RGB{c.r * k, c.g * k, c.b * k}.color(alpha)};
}

} // namespace tw
