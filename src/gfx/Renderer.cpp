#include "gfx/Renderer.h"

#include "gfx/Blit.h"
#include "gfx/Blur.h"
#include "gfx/Canvas.h"
#include "gfx/LayerPaint.h"
#include "gfx/Raster.h"
#include "gfx/RoundLayer.h"
#include "gfx/ShapeLayer.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <typeinfo>

namespace tw {

namespace detail {

namespace {

bool visibleColour(const QColor& c) { return c.isValid() && c.alpha() > 0; }

QRectF unite(const QRectF& a, const QRectF& b) {
    if (b.isNull()) return a;
    if (a.isNull()) return b;
    return a.united(b);
}

double scaleOf(const QTransform& t) { return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21())); }

QPointF mapVector(const QTransform& t, QPointF v) { return QPointF(t.m11() * v.x() + t.m21() * v.y(), t.m12() * v.x() + t.m22() * v.y()); }

// What the layer itself draws (background, contents, subclass content), in its own space.
QRectF ownExtent(const Layer& l, const QRectF& contentsRect, const QRectF& contentRect, bool background) {
    QRectF r;
    if (background) r = l.bounds();
    r = unite(r, contentsRect);
    return unite(r, contentRect);
}

const ShapeLayer* plainMask(const Layer& l) {
    const auto* shape = dynamic_cast<const ShapeLayer*>(l.mask().get());
    return shape && shape->isPlainFill() ? shape : nullptr;
}

bool hasShadow(const Layer& l) { return l.shadowOpacity() > 0 && visibleColour(l.shadowColor()); }

// The largest side of an offscreen picture (a group, a shadow's shape), in device pixels: twice
// an 8K display's width. Only a layer scaled or cast past all reason needs more; it is left out
// rather than asking for gigabytes.
constexpr int largestBuffer = 1 << 14;
bool fitsBuffer(const QRect& box) { return box.width() <= largestBuffer && box.height() <= largestBuffer; }

// Whether a layer's map to the device can be drawn: finite, affine, and stretching no direction
// more than 2^16 device pixels a point. Past that nothing of ours is meant to be seen, and
// QPainter itself fails (text sheared that far brings down its glyph cache).
bool drawable(const QTransform& t) {
    constexpr double steepest = 65536;
    auto within = [](double v) { return v >= -steepest && v <= steepest; };  // false for not a number
    return within(t.m11()) && within(t.m12()) && within(t.m21()) && within(t.m22()) && std::isfinite(t.dx()) &&
           std::isfinite(t.dy()) && t.m13() == 0 && t.m23() == 0 && t.m33() == 1;
}

} // namespace

// Friend access to the private state of layers: only here, the Walker and the Painter.
struct Access {
    static QRectF own(const Layer& l) {
        return ownExtent(l, l.contentsRectInBounds(), l.contentRect(), visibleColour(l.backgroundColor()));
    }
    static int parts(const Layer& l) {
        return int(visibleColour(l.backgroundColor())) + int(!l.contents().isNull()) + l.contentParts();
    }
    // A layer with nothing but an opaque background casts the shadow of its (rounded) bounds:
    // no need to render it offscreen to find its alpha.
    static bool implicitShadowPath(const Layer& l, QPainterPath& out) {
        if (!l.sublayers().empty() || !l.contents().isNull() || l.contentParts() > 0) return false;
        if (!l.backgroundColor().isValid() || l.backgroundColor().alpha() != 255) return false;
        out = QPainterPath();
        if (l.cornerRadius() > 0) out.addRoundedRect(l.bounds(), l.cornerRadius(), l.cornerRadius());
        else out.addRect(l.bounds());
        return true;
    }
    static bool shadowPathOf(const Layer& l, QPainterPath& out) {
        if (l.shadowPath()) {
            out = *l.shadowPath();
            return true;
        }
        return implicitShadowPath(l, out);
    }
    static bool compositeShadow(const Layer& l) {
        QPainterPath unused;
        return hasShadow(l) && !shadowPathOf(l, unused);
    }
    static bool needsGroup(const Layer& l, double opacity, const ShapeLayer* plain) {
        if (l.mask() && !plain) return true;
        if (compositeShadow(l)) return true;
        if (opacity < 1 && (!l.sublayers().empty() || parts(l) > 1)) return true;
        return false;
    }
    static void drawContent(const Layer& l, DrawContext& c) { l.drawContent(c); }
    static const std::vector<Layer*>& order(const Layer& l) { return l.paintOrder(); }
    static QRectF contentsRect(const Layer& l) { return l.contentsRectInBounds(); }
};

QTransform presentedToSuperlayer(const Layer& layer, double now) {
    if (!layer.hasAnimations()) return layer.toSuperlayer();
    const QRectF& b = layer.bounds();
    const QPointF a(b.x() + layer.anchorPoint().x() * b.width(), b.y() + layer.anchorPoint().y() * b.height());
    const QPointF pos = layer.presentedPosition(now);
    return QTransform::fromTranslate(-a.x(), -a.y()) * layer.presentedTransform(now) * QTransform::fromTranslate(pos.x(), pos.y());
}

namespace {

// Shadow and clips of a layer's subtree extent e, in a space that `toSpace` maps the layer to;
// `up` maps the root's (or base layer's) space to that space, and gives shadow offsets their
// y-up direction. pad: extra room around a blur, in space units.
QRectF decorate(const Layer& l, const QTransform& toSpace, QRectF e, double now, const QTransform& up, double pad);

QRectF extentIn(const Layer& l, const QTransform& toSpace, double now, const QTransform& up, double pad) {
    if (l.isHidden() || l.presentedOpacity(now) <= 0) return {};
    if (l.maskRects() && l.maskRects()->empty()) return {};
    QRectF e;
    const QRectF own = Access::own(l);
    if (!own.isNull()) e = toSpace.mapRect(own);
    for (const auto& child : l.sublayers()) e = unite(e, extentIn(*child, presentedToSuperlayer(*child, now) * toSpace, now, up, pad));
    return decorate(l, toSpace, e, now, up, pad);
}

QRectF decorate(const Layer& l, const QTransform& toSpace, QRectF e, double now, const QTransform& up, double pad) {
    if (hasShadow(l)) {
        QPainterPath path;
        const QRectF source = Access::shadowPathOf(l, path) ? toSpace.mapRect(path.boundingRect()) : e;
        if (!source.isEmpty()) {
            const double k = scaleOf(toSpace);
            const double ku = scaleOf(up);
            const double grow = 3 * (l.shadowRadius() / 2) * k + pad;
            const QPointF off = mapVector(up, l.shadowOffset()) * (ku > 0 ? k / ku : 0);
            e = unite(e, source.translated(off).adjusted(-grow, -grow, grow, grow));
        }
    }
    if (l.masksToBounds()) e = e.intersected(toSpace.mapRect(l.bounds()));
    if (l.maskRects()) {
        QRectF u;
        for (const QRectF& r : *l.maskRects()) u = unite(u, r);
        e = e.intersected(toSpace.mapRect(u));
    }
    if (l.mask()) e = e.intersected(extentIn(*l.mask(), presentedToSuperlayer(*l.mask(), now) * toSpace, now, up, pad));
    return e;
}

void clearFlags(Layer& l);

// Where a change of a layer inside `part` (its own space) shows, in the space `m` maps it to:
// the part, and its shadow's blur around where the shadow falls.
QRectF partShown(const Layer& l, const QTransform& m, const QRectF& part) {
    QRectF r = m.mapRect(part);
    if (hasShadow(l)) {
        const double k = scaleOf(m);
        const double grow = 3 * (l.shadowRadius() / 2) * k + 1;
        r = r.united(r.translated(l.shadowOffset() * k).adjusted(-grow, -grow, grow, grow));
    }
    return r;
}

} // namespace

// --- Walker ---

struct WalkerAccess {
    static void clear(Layer& l) {
        l.dirty_ = false;
        l.partsOnly_ = false;
        l.subtreeDirty_ = false;
        for (auto& child : l.sublayers_) clear(*child);
        if (l.mask_) clear(*l.mask_);
    }
};

namespace {
void clearFlags(Layer& l) { WalkerAccess::clear(l); }
} // namespace

QRectF Walker::visit(Layer& l, const QTransform& toRoot, bool covered, bool shownAbove, bool isRoot) {
    l.bindAnimations(now);
    const bool animated = l.hasAnimations();
    const bool live = l.isLive();
    if (live) l.advanceTo(now);
    bool self = covered || l.dirty_ || live || !l.painted_;
    if (!self && (l.subtreeDirty_ || l.subtreeLive_) && Access::compositeShadow(l)) self = true;
    if (!self && !l.subtreeDirty_ && !l.subtreeLive_) return l.extent_;

    if (animated) std::erase_if(l.animations_, [&](const auto& a) { return a.second.finishedAt(now); });
    const QTransform m = isRoot ? QTransform() : presentedToSuperlayer(l, now) * toRoot;
    // A round picture is a halo: its light keeps a pace of its own (SlowPace::haloDue) and is
    // repainted only where it changes (RoundLayer::relight).
    const bool halo = typeid(l) == typeid(RoundLayer);
    // An animated layer is damaged when what it shows changes: its opacity by a level that 8 bits
    // show, at the slow pace if only by a little (SlowPace), or its place. (A finished animation
    // is gone by now: its model value counts.)
    if (animated || l.shownLevel_ != -2) {
        const double opacity = l.presentedOpacity(now);
        const int level = visibleLevel(opacity);
        const bool still = l.hasAnimations();
        const bool due = halo ? SlowPace::haloDue(l.shownLevel_, level, glowBeat, haloBeat)
                                                         : SlowPace::due(l.shownLevel_, level, beat);
        if ((!still && level != l.shownLevel_) || due || m != l.shownMap_) self = true;
        if (self || !still) l.heldOpacity_ = still ? opacity : std::numeric_limits<double>::quiet_NaN();
        l.shownLevel_ = still ? visibleLevel(l.heldOpacity_) : -2;
        l.shownMap_ = m;
    }
    const bool shown = !l.hidden_ && l.presentedOpacity(now) > 0 && !(l.maskRects_ && l.maskRects_->empty());
    // A particle layer damages the boxes of its dots, old and new, rather than all it spans. Its
    // boxes are kept under an ancestor that damages itself whole too: the next frame repaints
    // where they were.
    parts.clear();
    const bool byParts = l.damageByParts(m, pixel, shown && shownAbove, parts);
    if (!parts.empty() || !l.partTiles_.bits.empty()) tiles.take(l.partTiles_, parts, byParts);
    const bool whole = self && !covered && !byParts;
    // A layer whose only change since the last frame lies in some parts of it (changedWithin),
    // shown before and now, with nothing moving it: only those parts are damaged.
    const bool inParts = whole && l.dirty_ && l.partsOnly_ && l.painted_ && shown && !live && !animated && l.shownLevel_ == -2 &&
                         !halo && !Access::compositeShadow(l);
    if (inParts)
        for (const QRectF& part : l.changedParts_) damage.push_back(partShown(l, m, part));
    // A round picture (a halo) whose only change is its light damages only the pixels the new
    // light draws differently, not the whole picture (RoundLayer::relight).
    bool relit = false;
    QRect relitPixels;
    if (self && halo) {
        const double opacity = std::isnan(l.heldOpacity_) ? l.presentedOpacity(now) : l.heldOpacity_;
        relit = static_cast<RoundLayer&>(l).relight(m * device, opacity, whole && shown && l.painted_, relitPixels);
        // (A hair inside the pixels' edges, so that the damage maps back to just those pixels.)
        constexpr double hair = 1.0 / 64;
        if (relit && !relitPixels.isEmpty())
            damage.push_back(fromDevice.mapRect(QRectF(relitPixels).adjusted(hair, hair, -hair, -hair)));
    }
    if (whole && !relit && !inParts && l.painted_ && !l.extent_.isEmpty()) damage.push_back(l.extent_);

    QRectF e;
    if (shown) {
        const QRectF own = Access::own(l);
        if (!own.isNull()) e = m.mapRect(own);
    }
    // Below an unchanged hidden layer nothing shows, so nothing below needs damage of its own.
    const bool coverChildren = (self && !byParts && !inParts) || !shown;
    bool liveBelow = false;
    for (auto& child : l.sublayers_) {
        const QRectF ce = visit(*child, m, coverChildren, shown && shownAbove, false);
        if (shown) e = unite(e, ce);
        liveBelow = liveBelow || child->subtreeLive_;
    }
    if (l.mask_) clearFlags(*l.mask_);
    e = shown ? decorate(l, m, e, now, QTransform(), 1.0) : QRectF();

    l.extent_ = e;
    l.painted_ = true;
    l.dirty_ = false;
    l.partsOnly_ = false;
    l.changedParts_.clear();
    l.subtreeDirty_ = false;
    l.subtreeLive_ = l.hasAnimations() || l.isLive() || liveBelow;
    if (whole && !relit && !inParts && !e.isEmpty()) damage.push_back(e);
    return e;
}

// --- Scratch buffers ---

QImage& ScratchPool::acquire(std::size_t depth, QSize size) {
    while (images.size() <= depth) images.push_back(std::make_unique<QImage>());
    QImage& img = *images[depth];
    if (img.width() < size.width() || img.height() < size.height()) {
        img = QImage(std::max(img.width(), size.width()), std::max(img.height(), size.height()), QImage::Format_ARGB32_Premultiplied);
        if (img.isNull()) return img;  // out of memory: the caller draws nothing
    }
    const std::size_t row = std::size_t(size.width()) * 4;
    for (int y = 0; y < size.height(); ++y) std::memset(img.scanLine(y), 0, row);
    return img;
}

// --- Painter ---

namespace {

bool axisAligned(const QTransform& t) { return t.type() <= QTransform::TxScale; }

bool clips(const Layer& l, const ShapeLayer* plain) { return l.masksToBounds() || l.maskRects() || plain; }

// Whether all a layer draws of its own goes through the pixel loops, which take a clip's cut
// (Clip::cut): plain layers' backgrounds, fills, strokes and shadows, but no contents picture (a
// large one scaled goes through QPainter) and no drawing of a subclass's.
bool drawsByLoops(const Layer& l) {
    return (typeid(l) == typeid(Layer) || typeid(l) == typeid(ShapeLayer)) && l.contents().isNull();
}

// The rectangles of a path made only of axis-aligned rectangles turning the same way (as
// QPainterPath::addRect makes them), whose non-zero fill is their union; false otherwise.
bool rectsOfPath(const QPainterPath& path, std::vector<QRectF>& out) {
    out.clear();
    const int n = path.elementCount();
    if (n == 0 || n % 5 != 0) return false;
    int turn = 0;
    for (int i = 0; i < n; i += 5) {
        const auto e0 = path.elementAt(i);
        if (!e0.isMoveTo()) return false;
        QPointF pts[5];
        for (int k = 0; k < 5; ++k) {
            const auto e = path.elementAt(i + k);
            if (k > 0 && !e.isLineTo()) return false;
            pts[k] = QPointF(e.x, e.y);
        }
        if (pts[4] != pts[0]) return false;
        for (int k = 0; k < 4; ++k)
            if (pts[k].x() != pts[k + 1].x() && pts[k].y() != pts[k + 1].y()) return false;
        double area = 0;
        for (int k = 0; k < 4; ++k) area += pts[k].x() * pts[k + 1].y() - pts[k + 1].x() * pts[k].y();
        if (area == 0) continue;  // a flat rectangle adds nothing
        const int t = area > 0 ? 1 : -1;
        if (turn && t != turn) return false;
        turn = t;
        out.push_back(QRectF(pts[0], pts[2]).normalized());
    }
    return true;
}

// A DrawContext for a layer's own content, drawing through the painter's fast path.
struct Context final : DrawContext {
    Painter& painter;
    const Clip& clip;
    QTransform world;
    double alpha;
    mutable std::optional<Pixels> direct;
    Context(Painter& p, const Clip& c, const QTransform& w, double a) : DrawContext(p.p), painter(p), clip(c), world(w), alpha(a) {}
    const Pixels* pixels() const override { return clip.cutting() ? nullptr : cutPixels(); }
    const Pixels* cutPixels() const override {
        if (!painter.target || !clip.exact) return nullptr;
        if (!direct)
            direct.emplace(Pixels{*painter.target, *clip.region, world * painter.deviceScale, alpha, clip.cutting() ? &clip.cut : nullptr});
        return &*direct;
    }
    void drawImage(const QImage& image, const QTransform& imageToLayer, double opacity) override {
        painter.drawImage(clip, image, image.rect(), imageToLayer * world, alpha * opacity);
        painter.p.setWorldTransform(world);
        painter.p.setOpacity(alpha);
    }
    using DrawContext::drawImage;
    void fillPath(const QPainterPath& path, Qt::FillRule rule, const QColor& colour) override {
        painter.fillPath(clip, path, rule, colour, world, alpha);
    }
    void strokePath(const QPainterPath& path, const QPen& pen) override { painter.strokePath(clip, path, pen, world, alpha); }
    double shownOpacity(const Layer& other) const override { return painter.shownOpacity(other); }
};

const QImage& premultiplied(const QImage& image, QImage& cache) {
    if (image.format() == QImage::Format_ARGB32_Premultiplied) return image;
    if (cache.isNull() || cache.size() != image.size()) cache = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return cache;
}

} // namespace

QPointF Painter::shadowOffsetOnDevice(const Layer& l, const QTransform& layerToDevice) const {
    const double ku = scaleOf(rootToDevice);
    return mapVector(rootToDevice, l.shadowOffset()) * (ku > 0 ? scaleOf(layerToDevice) / ku : 0);
}

QRectF Painter::extentOnDevice(const Layer& l, const QTransform& layerToDevice) const {
    if (useExtents && l.painted_) return rootToDevice.mapRect(l.extent_);
    return extentIn(l, layerToDevice, now, rootToDevice, 1.0);
}

void Painter::drawImage(const Clip& clip, const QImage& image, const QRect& source, const QTransform& imageToWorld, double alpha,
                        const blit::Footprint* footprint) {
    if (!(alpha > 0) || image.isNull() || source.isEmpty()) return;  // (and not a number)
    const QTransform toDevice = imageToWorld * deviceScale;
    const QRectF box = toDevice.mapRect(QRectF(0, 0, source.width(), source.height()));
    // Sprites, halos and whole-pixel copies go through the pixel loops; QPainter's vectorised
    // sampling pays off only for pictures far larger than a sprite turned or scaled.
    const bool copy = toDevice.type() <= QTransform::TxTranslate;
    if (target && clip.exact && blit::usable(image) && (copy || box.width() * box.height() <= 256 * 256)) {
        blit::image(*target, *clip.region, image, source, toDevice, int(std::lround(std::min(alpha, 1.0) * 256)), footprint,
                    clip.cutting() ? &clip.cut : nullptr);
        return;
    }
    needClip();
    if (clip.cutting()) {
        p.save();
        drawImage(flatten(clip), image, source, imageToWorld, alpha, footprint);
        p.restore();
        return;
    }
    // QPainter without antialiasing (its antialiased image path is many times slower), in bands
    // of rows short enough that Qt paints them on this thread: it hands fills of 96 spans or
    // more to its thread pool, and the hand-over costs more than the pixels. (32 rows: a damage
    // region may cut a row in two spans.)
    const bool aa = p.testRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setOpacity(alpha);
    const QRectF target(0, 0, source.width(), source.height());
    constexpr int band = 32;
    const QRect columns = blit::alignedRect(box);
    const int top = columns.top(), bottom = columns.bottom() + 1;
    if (bottom - top <= band) {
        p.setWorldTransform(imageToWorld);
        p.drawImage(target, image, QRectF(source));
    } else {
        const QTransform deviceToLogical = deviceScale.inverted();
        // The bands start from the picture's top whatever the clip, but only those that meet
        // the clip are drawn: a picture scaled far beyond the target costs no more than one
        // that fills it.
        const QRect reach = clip.region->boundingRect();
        const int first = top + std::max(0, (reach.top() - top) / band) * band;
        const int last = std::min(bottom, reach.bottom() + 1);
        for (int y = first; y < last; y += band) {
            p.save();
            p.setWorldTransform(deviceToLogical);
            p.setClipRect(QRect(columns.left(), y, columns.width(), band), Qt::IntersectClip);
            p.setWorldTransform(imageToWorld);
            p.drawImage(target, image, QRectF(source));
            p.restore();
        }
    }
    p.setRenderHint(QPainter::Antialiasing, aa);
}

void Painter::fillPath(const Clip& clip, const QPainterPath& path, Qt::FillRule rule, const QColor& colour, const QTransform& world,
                       double alpha) {
    if (path.isEmpty() || alpha <= 0) return;
    if (target && clip.exact) {
        raster::fill(*target, *clip.region, path, world * deviceScale, rule, colour, alpha, clip.cutting() ? &clip.cut : nullptr);
        return;
    }
    needClip();
    p.setWorldTransform(world);
    p.setOpacity(alpha);
    if (path.fillRule() == rule) {
        p.fillPath(path, colour);
    } else {
        QPainterPath copy = path;
        copy.setFillRule(rule);
        p.fillPath(copy, colour);
    }
}

void Painter::strokePath(const Clip& clip, const QPainterPath& path, const QPen& pen, const QTransform& world, double alpha) {
    if (path.isEmpty() || alpha <= 0) return;
    if (target && clip.exact) {
        QPainterPathStroker stroker(pen);
        if (pen.widthF() <= 0) stroker.setWidth(1 / std::max(scaleOf(world * deviceScale), 1e-9));  // a cosmetic pen: one pixel
        raster::fill(*target, *clip.region, stroker.createStroke(path), world * deviceScale, Qt::WindingFill, pen.color(), alpha,
                     clip.cutting() ? &clip.cut : nullptr);
        return;
    }
    needClip();
    p.setWorldTransform(world);
    p.setOpacity(alpha);
    p.strokePath(path, pen);
}

void Painter::applyClips(const Layer& l, const QTransform& world, bool boundsOnly, Clip& clip) {
    needClip();
    const QTransform toDevice = world * deviceScale;
    const QTransform deviceToLogical = deviceScale.inverted();
    // The clip's region narrowed, in a region of the pool's (the one it had may be shared).
    auto narrowed = [&]() -> PixelRegion& {
        PixelRegion& region = pool.takeRegion();
        region = *clip.region;
        clip.region = &region;
        return region;
    };
    auto clipRegion = [&](const PixelRegion& r) {
        p.setWorldTransform(deviceToLogical);
        p.setClipRegion(r.toQRegion(), Qt::IntersectClip);
        narrowed().intersect(r);
    };
    auto clipPath = [&](const QPainterPath& path, const QTransform& pathToWorld) {
        p.setWorldTransform(pathToWorld);
        p.setClipPath(path, Qt::IntersectClip);
        narrowed().intersect(blit::alignedRect((pathToWorld * deviceScale).mapRect(path.boundingRect())));
        clip.exact = false;
    };
    if (l.masksToBounds()) {
        if (l.cornerRadius() <= 0 && axisAligned(toDevice)) {
            clipRegion(PixelRegion(blit::roundedRect(toDevice.mapRect(l.bounds()))));
        } else {
            QPainterPath path;
            if (l.cornerRadius() > 0) path.addRoundedRect(l.bounds(), l.cornerRadius(), l.cornerRadius());
            else path.addRect(l.bounds());
            clipPath(path, world);
        }
    }
    if (boundsOnly) return;
    auto clipRects = [&](const std::vector<QRectF>& rects, const QTransform& rectsToWorld) {
        const QTransform m = rectsToWorld * deviceScale;
        if (axisAligned(m)) {
            clipRegion(rectsRegion(rects, m));
        } else {
            QPainterPath path;
            path.setFillRule(Qt::WindingFill);
            for (const QRectF& rect : rects) path.addRect(rect);
            clipPath(path, rectsToWorld);
        }
    };
    if (l.maskRects()) clipRects(*l.maskRects(), world);
    if (const ShapeLayer* plain = plainMask(l)) {
        const QTransform maskToWorld = plain->toSuperlayer() * world;
        static thread_local std::vector<QRectF> rects;
        if (plain->fillRule() == Qt::WindingFill && rectsOfPath(plain->path(), rects)) {
            clipRects(rects, maskToWorld);
        } else {
            QPainterPath path = plain->path();
            path.setFillRule(plain->fillRule());
            clipPath(path, maskToWorld);
        }
    }
}

bool Painter::clipsToRect(const Layer& l, const QTransform& world, const ShapeLayer* plain, const Clip& clip, QRect& cut) const {
    if (!target || !clip.exact || !drawsByLoops(l)) return false;
    // (Beyond those the cut is given to the painter when met.)
    for (const Layer* child : Access::order(l))
        if (typeid(*child) != typeid(Layer) && typeid(*child) != typeid(ShapeLayer)) return false;
    const QTransform toDevice = world * deviceScale;
    if (!axisAligned(toDevice)) return false;
    cut = clip.cutting() ? clip.cut : blit::alignedRect(QRectF(clip.region->boundingRect()));
    if (l.masksToBounds()) {
        if (l.cornerRadius() > 0) return false;
        cut &= blit::roundedRect(toDevice.mapRect(l.bounds()));
    }
    auto one = [&](const std::vector<QRectF>& rects, const QTransform& m) {
        if (!axisAligned(m) || rects.size() > 1) return false;
        cut = rects.empty() ? QRect() : cut & blit::roundedRect(m.mapRect(rects.front()));
        return true;
    };
    if (l.maskRects() && !one(*l.maskRects(), toDevice)) return false;
    if (plain) {
        static thread_local std::vector<QRectF> rects;
        if (plain->fillRule() != Qt::WindingFill || !rectsOfPath(plain->path(), rects)) return false;
        if (!one(rects, plain->toSuperlayer() * toDevice)) return false;
    }
    return true;
}

PixelRegion& Painter::rectsRegion(const std::vector<QRectF>& rects, const QTransform& toDevice) {
    // In one go: a region grown rectangle by rectangle is copied at each.
    static thread_local std::vector<QRect> pieces;
    pieces.clear();
    for (const QRectF& rect : rects) {
        const QRect piece = blit::roundedRect(toDevice.mapRect(rect));
        if (!piece.isEmpty()) pieces.push_back(piece);
    }
    PixelRegion& region = pool.takeRegion();
    region.setUnion(pieces);
    return region;
}

bool Painter::clipsToRegion(const Layer& l, const QTransform& world, const ShapeLayer* plain, const Clip& clip, Clip& out) {
    if (!target || !clip.exact || clip.cutting()) return false;
    const QTransform toDevice = world * deviceScale;
    if (!axisAligned(toDevice) || (l.masksToBounds() && l.cornerRadius() > 0)) return false;
    static thread_local std::vector<QRectF> maskRects;
    if (plain && (plain->fillRule() != Qt::WindingFill || !rectsOfPath(plain->path(), maskRects) ||
                  !axisAligned(plain->toSuperlayer() * toDevice)))
        return false;
    // The clip narrowed in a region of the pool's, as applyClips narrows it. The painter is
    // given it only if something under the layer draws through the painter (needClip).
    PixelRegion& region = pool.takeRegion();
    region = *clip.region;
    if (l.masksToBounds()) region.intersect(blit::roundedRect(toDevice.mapRect(l.bounds())));
    if (l.maskRects()) region.intersect(rectsRegion(*l.maskRects(), toDevice));
    if (plain) region.intersect(rectsRegion(maskRects, plain->toSuperlayer() * toDevice));
    out = Clip{&region, true, QRect()};
    return true;
}

void Painter::needClip() {
    if (pendingClip) {
        const PixelRegion& region = *pendingClip;
        pendingClip = nullptr;
        p.save();
        clipSaved = true;
        const QTransform world = p.worldTransform();
        p.setWorldTransform(clipWorld);
        p.setClipRegion(region.toQRegion());
        p.setWorldTransform(world);
    }
    if (owed && !owed->given) {
        // Inside the repaint's clip: the region owed is a part of it.
        owed->given = true;
        p.save();
        const QTransform world = p.worldTransform();
        p.setWorldTransform(deviceScale.inverted());
        p.setClipRegion(owed->region->toQRegion(), Qt::IntersectClip);
        p.setWorldTransform(world);
    }
}

Clip Painter::flatten(const Clip& clip) {
    needClip();
    p.setWorldTransform(deviceScale.inverted());
    p.setClipRect(clip.cut, Qt::IntersectClip);
    PixelRegion& region = pool.takeRegion();
    region = *clip.region;
    region.intersect(clip.cut);
    return Clip{&region, clip.exact, QRect()};
}

void Painter::drawOwn(const Layer& l, const QTransform& world, double alpha, const Clip& clip) {
    if (visibleColour(l.backgroundColor())) {
        static thread_local QPainterPath shape;  // cleared, not freed: no allocation per frame
        shape.clear();
        if (l.cornerRadius() > 0) shape.addRoundedRect(l.bounds(), l.cornerRadius(), l.cornerRadius());
        else shape.addRect(l.bounds());
        fillPath(clip, shape, Qt::WindingFill, l.backgroundColor(), world, alpha);
    }
    p.setWorldTransform(world);
    p.setOpacity(alpha);
    if (!l.contents().isNull()) {
        const QRectF r = Access::contentsRect(l);
        if (!r.isEmpty()) {
            const QImage& image = premultiplied(l.contents(), l.contentsPrepared_);
            const double sx = r.width() / image.width(), sy = r.height() / image.height();
            // Upright: the first row at the top (maxY) of the rectangle.
            drawImage(clip, image, image.rect(), QTransform(sx, 0, 0, -sy, r.left(), r.top() + r.height()) * world, alpha,
                      &blit::footprint(image));
            p.setWorldTransform(world);
            p.setOpacity(alpha);
        }
    }
    // (A plain layer draws nothing of its own.)
    if (typeid(l) != typeid(Layer) && !l.drawsThroughContext()) needClip();
    Context context(*this, clip, world, alpha);
    Access::drawContent(l, context);
}

void Painter::drawPathShadow(const Layer& l, const QPainterPath& path, const QTransform& toDevice, double alpha, const Clip& clip) {
    if (path.isEmpty()) return;
    auto& cache = l.shadowCache_;
    if (!cache) cache = std::make_unique<ShadowCache>();
    const QPointF origin = toDevice.map(QPointF(0, 0));
    const bool sameMap = cache->m11 == toDevice.m11() && cache->m12 == toDevice.m12() && cache->m21 == toDevice.m21() &&
                         cache->m22 == toDevice.m22();
    if (cache->version != l.shadowVersion_ || !sameMap) {
        // Rendered once per shape, scale and turn; moving the layer reuses it.
        const QRect exact = blit::alignedRect(toDevice.mapRect(path.boundingRect())).adjusted(-1, -1, 1, 1);
        // Changed only in parts since it was made, on the same map, moved by whole pixels: the
        // shape's rectangle where it lies now.
        const QPointF moved = origin - cache->madeAt;
        // (A move as far as a layer can be placed does not fit a pixel rectangle's coordinates.)
        constexpr double farthest = 1 << 24;
        const bool inParts = sameMap && cache->version != ~std::uint64_t(0) && cache->version >= l.shadowPartsFrom_ &&
                             !l.shadowParts_.empty() && moved == QPointF(std::round(moved.x()), std::round(moved.y())) &&
                             std::abs(moved.x()) < farthest && std::abs(moved.y()) < farthest;
        const QRect kept = inParts ? cache->box.translated(int(moved.x()), int(moved.y())) : QRect();
        if (inParts && kept.contains(exact)) {
            remakeShadowParts(l, path, toDevice, kept);
        } else {
            // Grown on the right and at the bottom to whole steps of 16 pixels (transparent ones
            // change nothing), so that a path that changes a little keeps the sizes of its
            // buffers. A shape changed in parts that outgrew its rectangle gets room on the sides
            // it outgrew, so that it is not made whole again at each pixel it grows.
            constexpr int step = 16;
            QRect grown = exact;
            if (inParts) {
                grown = exact.united(kept);
                if (exact.left() < kept.left()) grown.setLeft(grown.left() - step);
                if (exact.top() < kept.top()) grown.setTop(grown.top() - step);
                if (exact.right() > kept.right()) grown.setRight(grown.right() + step);
                if (exact.bottom() > kept.bottom()) grown.setBottom(grown.bottom() + step);
            }
            const QRect box(grown.topLeft(), QSize((grown.width() + step - 1) / step * step, (grown.height() + step - 1) / step * step));
            if (exact.isEmpty() || !fitsBuffer(box)) return;
            QImage& shape = cache->shape;
            if (shape.size() != box.size()) {
                shape = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
                cache->shapeClip.setRect(shape.rect());
            }
            shape.fill(Qt::transparent);
            raster::fill(shape, cache->shapeClip, path, toDevice * QTransform::fromTranslate(-box.x(), -box.y()), path.fillRule(),
                         QColor(0, 0, 0), 1);
            cache->sigma = l.shadowRadius() / 2 * scaleOf(toDevice);
            cache->colour = l.shadowColor();
            cache->colour.setAlphaF(float(std::clamp(cache->colour.alphaF() * l.shadowOpacity(), 0.0, 1.0)));
            shadowInto(shape, shape.rect(), cache->sigma, cache->colour, cache->plane, cache->image, &cache->margin);
            cache->origin = QPointF(box.x() - cache->margin, box.y() - cache->margin) - origin;
            cache->box = box;
            cache->madeAt = origin;
        }
        cache->version = l.shadowVersion_;
        cache->m11 = toDevice.m11();
        cache->m12 = toDevice.m12();
        cache->m21 = toDevice.m21();
        cache->m22 = toDevice.m22();
        l.shadowParts_.clear();
        l.shadowPartsFrom_ = l.shadowVersion_;
    }
    const QPointF at = origin + cache->origin + shadowOffsetOnDevice(l, toDevice);
    drawImage(clip, cache->image, cache->image.rect(), QTransform::fromTranslate(at.x(), at.y()) * deviceScale.inverted(), alpha);
}

void Painter::remakeShadowParts(const Layer& l, const QPainterPath& path, const QTransform& toDevice, const QRect& box) {
    ShadowCache& cache = *l.shadowCache_;
    QImage& shape = cache.shape;
    // The shape's columns where the path changed, each a pixel wider for the antialiased edge.
    std::vector<QRect>& columns = cache.columns;
    columns.clear();
    for (const QRectF& part : l.shadowParts_) {
        const QRect r = blit::alignedRect(toDevice.mapRect(part)).adjusted(-1, 0, 1, 0).translated(-box.x(), 0);
        const int x0 = std::max(r.left(), 0), x1 = std::min(r.right(), shape.width() - 1);
        if (x0 <= x1) columns.push_back(QRect(x0, 0, x1 - x0 + 1, shape.height()));
    }
    if (columns.empty()) return;
    // Joined where they meet or overlap, left to right.
    std::sort(columns.begin(), columns.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    std::size_t n = 0;
    for (std::size_t i = 1; i < columns.size(); ++i) {
        if (columns[i].left() <= columns[n].right() + 1) columns[n].setRight(std::max(columns[n].right(), columns[i].right()));
        else columns[++n] = columns[i];
    }
    columns.resize(n + 1);
    for (const QRect& c : columns)
        for (int y = 0; y < shape.height(); ++y) std::fill_n(reinterpret_cast<uint*>(shape.scanLine(y)) + c.left(), c.width(), 0u);
    cache.columnsClip.setUnion(columns);
    raster::fill(shape, cache.columnsClip, path, toDevice * QTransform::fromTranslate(-box.x(), -box.y()), path.fillRule(), QColor(0, 0, 0), 1);
    // The shadow's columns those reach, joined again once grown by the blur: shape column x is
    // the shadow's x + margin, and the blur spreads it a margin either way.
    const int m = cache.margin;
    int first = 0, last = -1;
    for (const QRect& c : columns) {
        const int a = c.left(), b = c.right() + 2 * m;
        if (last >= first && a <= last + 1) {
            last = std::max(last, b);
            continue;
        }
        if (last >= first) shadowColumnsInto(shape, shape.rect(), cache.sigma, cache.colour, first, last, cache.image);
        first = a;
        last = b;
    }
    if (last >= first) shadowColumnsInto(shape, shape.rect(), cache.sigma, cache.colour, first, last, cache.image);
}

double Painter::shownOpacity(const Layer& l) const {
    if (l.isHidden()) return 0;
    // A window's repaint shows an animated layer as it was last damaged (see the Walker).
    return useExtents && !std::isnan(l.heldOpacity_) ? l.heldOpacity_ : l.presentedOpacity(now);
}

void Painter::paint(Layer& l, const QTransform& parentWorld, double acc, const Clip& clip, bool isRoot) {
    if (l.isHidden()) return;
    // The clips narrowed from here on are done with when this layer is.
    struct GiveBack {
        ScratchPool& pool;
        std::size_t taken;
        ~GiveBack() { pool.regionsTaken = taken; }
    } giveBack{pool, pool.regionsTaken};
    const double opacity = shownOpacity(l);
    if (!(opacity > 0)) return;  // (and not a number)
    if (l.maskRects() && l.maskRects()->empty()) return;
    const ShapeLayer* plain = plainMask(l);
    if (plain && plain->path().isEmpty()) return;

    const QTransform world = isRoot ? parentWorld : presentedToSuperlayer(l, now) * parentWorld;
    const QTransform toDevice = world * deviceScale;
    // A place, scale or turn that is no number, or a scale past all reason, puts the layer and
    // what it holds nowhere.
    if (!drawable(toDevice)) return;
    if (useExtents && l.painted_) {
        if (!blit::alignedRect(rootToDevice.mapRect(l.extent_)).intersects(clip.bounds())) return;
    }
    const bool group = Access::needsGroup(l, opacity, plain);
    if (clip.cutting() && (group || !drawsByLoops(l))) {
        // Beyond what the loops draw under a cut by themselves: the painter takes the cut.
        needClip();
        p.save();
        paint(l, parentWorld, acc, flatten(clip), isRoot);
        p.restore();
        return;
    }
    if (group) {
        paintGroup(l, world, acc, opacity, clip);
        return;
    }

    const double alpha = acc * opacity;
    const bool clipped = clips(l, plain);
    Clip local;
    QRect cut;
    const bool byCut = clipped && clipsToRect(l, world, plain, clip, cut);
    const bool byRegion = clipped && !byCut && clipsToRegion(l, world, plain, clip, local);
    if (byCut) {
        if (cut.isEmpty()) return;
        local = clip;
        local.cut = cut;
    } else if (byRegion) {
        if (local.region->isEmpty()) return;
    } else if (clipped) {
        needClip();
        p.save();
        local = clip.cutting() ? flatten(clip) : clip;
        applyClips(l, world, false, local);
    }
    const Clip& inner = clipped ? local : clip;
    // Narrowed by region alone: the painter owes the layer that clip until the layer is done.
    struct Owing {
        Painter& painter;
        OwedClip here;
        OwedClip* before;
        bool active;
        Owing(Painter& pt, const PixelRegion* region, bool on) : painter(pt), here{region}, before(pt.owed), active(on) {
            if (active) painter.owed = &here;
        }
        ~Owing() {
            if (!active) return;
            if (here.given) painter.p.restore();
            painter.owed = before;
        }
    } owing(*this, local.region, byRegion);
    QPainterPath shadow;
    if (hasShadow(l) && Access::shadowPathOf(l, shadow)) drawPathShadow(l, shadow, toDevice, alpha, inner);
    drawOwn(l, world, alpha, inner);
    for (Layer* child : Access::order(l)) paint(*child, world, alpha, inner, false);
    if (clipped && !byCut && !byRegion) p.restore();
}

void Painter::paintGroup(Layer& l, const QTransform& world, double acc, double opacity, const Clip& clip) {
    const QTransform toDevice = world * deviceScale;
    const ShapeLayer* plain = plainMask(l);
    QPainterPath shadowPath;
    const bool shadow = hasShadow(l);
    const bool pathShadow = shadow && Access::shadowPathOf(l, shadowPath);
    QPointF offset;
    QRect reach = clip.region->boundingRect();
    double sigma = 0;
    if (shadow && !pathShadow) {
        // What lies just outside the clip casts shadow into it: draw that much more.
        sigma = l.shadowRadius() / 2 * scaleOf(toDevice);
        offset = shadowOffsetOnDevice(l, toDevice);
        const int g = blurMargin(sigma) + blit::pixelsIn(std::ceil(std::max(std::abs(offset.x()), std::abs(offset.y()))), 0, largestBuffer);
        reach.adjust(-g, -g, g, g);
    }
    const QRect box = blit::alignedRect(extentOnDevice(l, toDevice)).intersected(reach);
    if (box.isEmpty() || !fitsBuffer(box)) return;

    QImage& buffer = pool.acquire(depth, box.size());
    if (buffer.isNull()) return;
    {
        QPainter q(&buffer);
        q.setRenderHints(p.renderHints());
        const QTransform shift = QTransform::fromTranslate(-box.x(), -box.y());
        const QTransform qWorld = toDevice * shift;
        Painter inner{q, now, pool, depth + 1, useExtents, rootToDevice * shift, QTransform(), &buffer};
        PixelRegion& whole = pool.takeRegion();
        whole.setRect(QRect(0, 0, box.width(), box.height()));
        Clip innerClip{&whole, true};
        if (clips(l, plain)) inner.applyClips(l, qWorld, false, innerClip);
        inner.drawOwn(l, qWorld, 1.0, innerClip);
        for (Layer* child : Access::order(l)) inner.paint(*child, qWorld, 1.0, innerClip, false);
        if (l.mask() && !plain) {
            QImage& maskBuffer = pool.acquire(depth + 1, box.size());
            {
                QPainter mq(&maskBuffer);
                mq.setRenderHints(p.renderHints());
                Painter maskPainter{mq, now, pool, depth + 2, false, rootToDevice * shift, QTransform(), &maskBuffer};
                maskPainter.paint(*l.mask(), qWorld, 1.0, Clip{&whole, true}, false);
            }
            q.setClipping(false);
            q.setWorldTransform(QTransform());
            q.setOpacity(1);
            q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            q.drawImage(QPoint(0, 0), maskBuffer, QRect(QPoint(0, 0), box.size()));
        }
    }

    const double alpha = acc * opacity;
    needClip();
    p.save();
    Clip outer = clip;
    // The bounds clip the layer's shadow too.
    if (l.masksToBounds()) applyClips(l, world, true, outer);
    const QTransform deviceToLogical = deviceScale.inverted();
    if (pathShadow) drawPathShadow(l, shadowPath, toDevice, alpha, outer);
    if (shadow && !pathShadow) {
        QColor c = l.shadowColor();
        c.setAlphaF(float(std::clamp(c.alphaF() * l.shadowOpacity(), 0.0, 1.0)));
        int margin = 0;
        const QImage s = shadowImage(buffer, QRect(QPoint(0, 0), box.size()), sigma, c, &margin);
        const QPointF at = QPointF(box.x() - margin, box.y() - margin) + offset;
        drawImage(outer, s, s.rect(), QTransform::fromTranslate(at.x(), at.y()) * deviceToLogical, alpha);
    }
    drawImage(outer, buffer, QRect(QPoint(0, 0), box.size()), QTransform::fromTranslate(box.x(), box.y()) * deviceToLogical, alpha);
    p.restore();
}

} // namespace detail

// --- Renderer ---

struct Renderer::Scratch {
    detail::ScratchPool pool;
};

namespace {

QTransform rootFlip(const QRectF& bounds, double scale) {
    // (x, y) → ((x - minX) s, (maxY - y) s)
    return QTransform(scale, 0, 0, -scale, -bounds.x() * scale, (bounds.y() + bounds.height()) * scale);
}

QSize targetSize(const QRectF& bounds, double scale) {
    return QSize(blit::pixelsIn(std::ceil(bounds.width() * scale - 1e-9), 0, 1 << 28),
                 blit::pixelsIn(std::ceil(bounds.height() * scale - 1e-9), 0, 1 << 28));
}

// pendingClip: the region the painter is still to be clipped to when it draws by itself
// (Painter::pendingClip), in the painter's coordinates as it stands. Returns whether that took a
// save of the painter, which the caller undoes.
bool paintTree(QPainter& painter, Layer& root, double now, const QTransform& rootToWorld, bool useExtents, detail::ScratchPool& pool,
               const detail::Clip& clip, const PixelRegion* pendingClip = nullptr) {
    QPaintDevice* device = painter.device();
    const double dpr = device ? device->devicePixelRatio() : 1.0;
    const QTransform deviceScale = QTransform::fromScale(dpr, dpr);
    QImage* target = nullptr;
    if (device && device->devType() == QInternal::Image && blit::usable(*static_cast<QImage*>(device)) &&
        painter.compositionMode() == QPainter::CompositionMode_SourceOver)
        target = static_cast<QImage*>(device);
    // (Set only where missing: setting a hint replays the painter's clip operations.)
    constexpr QPainter::RenderHints hints = QPainter::Antialiasing | QPainter::SmoothPixmapTransform;
    if ((painter.renderHints() & hints) != hints) painter.setRenderHints(hints);
    detail::Painter p{painter, now, pool, 0, useExtents, rootToWorld * deviceScale, deviceScale, target};
    p.pendingClip = pendingClip;
    p.clipWorld = painter.worldTransform();
    p.paint(root, rootToWorld, 1.0, clip, true);
    return p.clipSaved;
}

} // namespace

Renderer::Renderer(LayerPtr root, double scale) : root_(std::move(root)), scale_(scale > 0 ? scale : 1), scratch_(std::make_unique<Scratch>()),
      tiles_(std::make_unique<detail::TileGrid>()) {}

Renderer::~Renderer() = default;

void Renderer::setScale(double scale) {
    scale = scale > 0 ? scale : 1;
    if (scale == scale_) return;
    scale_ = scale;
    full_ = true;
}

QSize Renderer::size() const { return targetSize(root_->bounds(), scale_); }

namespace {

// Joins each rectangle to the one before it (as the walk found them: a chain's bulbs one after
// another along it) while the box of the joined ones stays within an eighth more than they
// cover. Every rectangle is one more piece of the region: one more put to the window and one
// more composite for the compositor and the server, each costing more than a few pixels more.
void coalesce(std::vector<QRect>& rects) {
    auto area = [](const QRect& r) { return std::int64_t(r.width()) * r.height(); };
    // Per box so far, at most the area its rectangles cover (all of a rectangle's overlap with
    // the box counts as covered already): the box is never more than an eighth larger.
    static thread_local std::vector<std::int64_t> covered;
    covered.clear();
    std::size_t n = 0;
    for (const QRect& r : rects) {
        if (n > 0) {
            QRect& last = rects[n - 1];
            const QRect box = last | r;
            const std::int64_t both = covered.back() + area(r) - area(last & r);
            if (area(box) * 8 <= both * 9) {
                last = box;
                covered.back() = both;
                continue;
            }
        }
        rects[n++] = r;
        covered.push_back(area(r));
    }
    rects.resize(n);
}

} // namespace

const PixelRegion& Renderer::damage(double now) {
    const double previous = now_;
    now_ = now;
    Layer& root = *root_;
    const QRectF bounds = root.bounds();
    if (bounds != lastBounds_) {
        full_ = true;
        lastBounds_ = bounds;
    }
    const QSize target = size();
    const QRect all(QPoint(0, 0), target);
    const QTransform flip = rootFlip(bounds, scale_);
    damage_.clear();
    // The parts' tiles are kept on every frame, a full one too: the next frame repaints where
    // they are now.
    tiles_->begin(flip, all);
    detail::Walker walker{now, SlowPace::beat(previous, now), SlowPace::beat(previous, now, SlowPace::glowBeats),
                          SlowPace::beat(previous, now, SlowPace::haloBeats), 1 / scale_, damage_, parts_, *tiles_, flip, flip.inverted()};
    for (const QRectF& r : root.lost_) damage_.push_back(r);
    root.lost_.clear();
    walker.visit(root, QTransform(), false, true, true);
    if (full_) {
        full_ = false;
        pending_.setRect(all);
        return pending_;
    }
    static thread_local std::vector<QRect> rects;
    rects.clear();
    for (const QRectF& r : damage_) {
        const QRect t = blit::alignedRect(flip.mapRect(r)).intersected(all);
        if (!t.isEmpty()) rects.push_back(t);
    }
    coalesce(rects);
    // The tile runs join the rectangles: one region made in one go, not two then their union.
    tiles_->addRuns(rects);
    if (rects.empty()) return pending_;
    if (pending_.isEmpty()) {
        pending_.setUnion(rects);
    } else {
        fresh_.setUnion(rects);
        pending_.unite(fresh_);
    }
    return pending_;
}

namespace detail {

void TileGrid::begin(const QTransform& flip, const QRect& all) {
    sx_ = flip.m11();
    sy_ = flip.m22();
    dx_ = flip.dx();
    dy_ = flip.dy();
    all_ = all;
    const int cols = (all.width() + tile - 1) / tile, rows = (all.height() + tile - 1) / tile;
    if (cols != cols_ || rows != rows_) {
        // A new size repaints everything: the layers' tiles of the last frame are dropped as
        // they are met (their size no longer matches).
        cols_ = std::max(cols, 0);
        rows_ = std::max(rows, 0);
        words_ = (cols_ + 63) / 64;
        cells_ = std::size_t(words_) * std::size_t(rows_);
        frame_.assign(cells_, 0);
        any_ = false;
    }
    if (any_) std::fill(frame_.begin(), frame_.end(), 0);
    any_ = false;
}

void TileGrid::mark(std::uint64_t* bits, const QRectF& r) const {
    // Whole pixels touched (as QRectF::toAlignedRect), cut to the target: with the ends cut to
    // 0 ... width first, floor is a truncation and ceil one more where it cut a fraction off.
    auto ceil = [](double v) {
        const int i = int(v);
        return i + (double(i) < v);
    };
    const double x0 = std::max(sx_ * r.left() + dx_, 0.0), x1 = std::min(sx_ * r.right() + dx_, double(all_.width()));
    const double y0 = std::max(sy_ * r.bottom() + dy_, 0.0), y1 = std::min(sy_ * r.top() + dy_, double(all_.height()));
    if (!(x0 < x1) || !(y0 < y1)) return;  // outside, or empty, or not a number
    const int left = int(x0), right = ceil(x1) - 1, top = int(y0), bottom = ceil(y1) - 1;
    if (left > right || top > bottom) return;
    const int tx0 = left >> shift, tx1 = right >> shift, w0 = tx0 >> 6, w1 = tx1 >> 6;
    std::uint64_t* row = bits + std::size_t(top >> shift) * std::size_t(words_);
    std::uint64_t* const end = bits + std::size_t(bottom >> shift) * std::size_t(words_);
    if (w0 == w1) {
        // A small box: one word a row.
        const std::uint64_t mask = (~std::uint64_t(0) >> (63 - (tx1 & 63))) & (~std::uint64_t(0) << (tx0 & 63));
        for (; row <= end; row += words_) row[w0] |= mask;
        return;
    }
    for (; row <= end; row += words_) {
        for (int w = w0; w <= w1; ++w) {
            const int from = std::max(tx0 - w * 64, 0), to = std::min(tx1 - w * 64, 63);
            row[w] |= (~std::uint64_t(0) >> (63 - to)) & (~std::uint64_t(0) << from);
        }
    }
}

void TileGrid::take(PartTiles& kept, const std::vector<QRectF>& boxes, bool repaintOld) {
    if (cells_ == 0) {
        kept.bits.clear();
        return;
    }
    const bool old = repaintOld && kept.bits.size() == cells_;
    if (boxes.empty()) {
        if (old) {
            for (std::size_t i = 0; i < cells_; ++i) frame_[i] |= kept.bits[i];
            any_ = true;
        }
        kept.bits.clear();
        return;
    }
    scratch_.assign(cells_, 0);
    for (const QRectF& r : boxes) mark(scratch_.data(), r);
    if (old) {
        for (std::size_t i = 0; i < cells_; ++i) frame_[i] |= scratch_[i] | kept.bits[i];
    } else {
        for (std::size_t i = 0; i < cells_; ++i) frame_[i] |= scratch_[i];
    }
    any_ = true;
    std::swap(kept.bits, scratch_);
}

void TileGrid::addRuns(std::vector<QRect>& runs) const {
    if (!any_) return;
    const std::uint64_t* bits = frame_.data();
    for (int ty = 0; ty < rows_; ++ty, bits += words_) {
        const int y = ty * tile, bottom = std::min(y + tile, all_.height()) - 1;
        auto word = [&](int w) { return w < words_ ? bits[w] : 0; };
        // Runs of set bits: from a set bit to the next clear one, either perhaps some words on.
        for (int t = 0; t < cols_;) {
            int w = t >> 6;
            std::uint64_t b = word(w) & (~std::uint64_t(0) << (t & 63));
            while (!b && ++w < words_) b = word(w);
            if (!b) break;
            const int start = w * 64 + std::countr_zero(b);
            std::uint64_t c = ~word(w) & (~std::uint64_t(0) << (start & 63));
            while (!c && ++w < words_) c = ~word(w);
            const int end = c ? w * 64 + std::countr_zero(c) : words_ * 64;  // the first clear tile
            runs.push_back(QRect(QPoint(start * tile, y), QPoint(std::min(end * tile, all_.width()) - 1, bottom)));
            t = end;
        }
    }
}

} // namespace detail

void Renderer::paint(QPainter& painter) { paint(painter, pending_); }

void Renderer::paint(QPainter& painter, const PixelRegion& region) {
    if (region.isEmpty()) return;
    // The painter's state as it came, put back at the end. No save: a save, and a clip set on
    // the painter, cost allocations at every frame, and while everything is drawn by the pixel
    // loops the painter needs no clip (it is given one when it draws by itself).
    const QTransform entry = painter.worldTransform();
    const double entryOpacity = painter.opacity();
    const QPainter::RenderHints entryHints = painter.renderHints();
    const QPainter::CompositionMode entryMode = painter.compositionMode();
    const double dpr = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const QTransform toDevice = entry * QTransform::fromScale(dpr, dpr);
    // The region in device pixels: itself as it comes (the usual case: a picture of the target's
    // size and pixel ratio 1), as QTransform maps a region otherwise.
    detail::Clip clip{&region, true};
    if (toDevice.type() == QTransform::TxTranslate) {
        deviceClip_ = region;
        deviceClip_.translate(qRound(toDevice.dx()), qRound(toDevice.dy()));
        clip.region = &deviceClip_;
    } else if (toDevice.type() == QTransform::TxScale) {
        deviceClip_ = PixelRegion(toDevice.map(region.toQRegion()));
        clip.region = &deviceClip_;
    } else if (toDevice.type() > QTransform::TxScale) {
        deviceClip_.setRect(blit::alignedRect(toDevice.mapRect(QRectF(region.boundingRect()))));
        clip.region = &deviceClip_;
        clip.exact = false;
    }
    QPaintDevice* device = painter.device();
    bool saved = false;
    if (clip.exact && device && device->devType() == QInternal::Image && blit::usable(*static_cast<QImage*>(device))) {
        blit::clear(*static_cast<QImage*>(device), *clip.region);
    } else {
        painter.save();
        saved = true;
        painter.setClipRegion(region.toQRegion());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : region) painter.fillRect(r, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    saved |= paintTree(painter, *root_, now_, rootFlip(root_->bounds(), scale_) * entry, true, scratch_->pool, clip, saved ? nullptr : &region);
    if (saved) painter.restore();
    painter.setWorldTransform(entry);
    painter.setOpacity(entryOpacity);
    if (painter.renderHints() != entryHints) {
        painter.setRenderHints(painter.renderHints(), false);
        painter.setRenderHints(entryHints);
    }
    if (painter.compositionMode() != entryMode) painter.setCompositionMode(entryMode);
    pending_.subtract(region);
}

void renderInContext(QPainter& painter, Layer& layer, double now) {
    static detail::ScratchPool pool;
    painter.save();
    PixelRegion region(devicePixelRect(painter));
    detail::Clip clip{&region, true};
    if (painter.hasClipping()) {
        // A clip of the caller's: the pixel loops cannot follow its shape.
        region.intersect(blit::alignedRect(painter.deviceTransform().mapRect(painter.clipBoundingRect())));
        clip.exact = false;
    }
    paintTree(painter, layer, now, painter.worldTransform(), false, pool, clip);
    painter.restore();
}

QImage renderImage(Layer& root, double scale, double now) {
    const QSize size = targetSize(root.bounds(), scale);
    QImage image(std::max(1, size.width()), std::max(1, size.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setWorldTransform(rootFlip(root.bounds(), scale));
    renderInContext(painter, root, now);
    painter.end();
    return image;
}

} // namespace tw
