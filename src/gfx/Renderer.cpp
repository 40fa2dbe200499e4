#include "gfx/Renderer.h"

#include "gfx/Blur.h"
#include "gfx/Canvas.h"
#include "gfx/LayerPaint.h"
#include "gfx/ShapeLayer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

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

} // namespace

// Friend access to Layer's private state lives in these three structs only.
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
    static void drawContent(const Layer& l, QPainter& p) { l.drawContent(p); }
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

} // namespace

// --- Walker ---

struct WalkerAccess {
    static void clear(Layer& l) {
        l.dirty_ = false;
        l.subtreeDirty_ = false;
        for (auto& child : l.sublayers_) clear(*child);
        if (l.mask_) clear(*l.mask_);
    }
};

namespace {
void clearFlags(Layer& l) { WalkerAccess::clear(l); }
} // namespace

QRectF Walker::visit(Layer& l, const QTransform& toRoot, bool covered, bool isRoot) {
    l.bindAnimations(now);
    const bool animated = l.hasAnimations();
    const bool live = l.isLive();
    if (live) l.advanceTo(now);
    bool self = covered || l.dirty_ || animated || live || !l.painted_;
    if (!self && (l.subtreeDirty_ || l.subtreeLive_) && Access::compositeShadow(l)) self = true;
    if (!self && !l.subtreeDirty_ && !l.subtreeLive_) return l.extent_;

    if (self && !covered && l.painted_ && !l.extent_.isEmpty()) damage.push_back(l.extent_);
    if (animated) std::erase_if(l.animations_, [&](const auto& a) { return a.second.finishedAt(now); });

    const QTransform m = isRoot ? QTransform() : presentedToSuperlayer(l, now) * toRoot;
    const bool shown = !l.hidden_ && l.presentedOpacity(now) > 0 && !(l.maskRects_ && l.maskRects_->empty());
    QRectF e;
    if (shown) {
        const QRectF own = Access::own(l);
        if (!own.isNull()) e = m.mapRect(own);
    }
    // Below an unchanged hidden layer nothing shows, so nothing below needs damage of its own.
    const bool coverChildren = self || !shown;
    bool liveBelow = false;
    for (auto& child : l.sublayers_) {
        const QRectF ce = visit(*child, m, coverChildren, false);
        if (shown) e = unite(e, ce);
        liveBelow = liveBelow || child->subtreeLive_;
    }
    if (l.mask_) clearFlags(*l.mask_);
    e = shown ? decorate(l, m, e, now, QTransform(), 1.0) : QRectF();

    l.extent_ = e;
    l.painted_ = true;
    l.dirty_ = false;
    l.subtreeDirty_ = false;
    l.subtreeLive_ = l.hasAnimations() || l.isLive() || liveBelow;
    if (self && !covered && !e.isEmpty()) damage.push_back(e);
    return e;
}

// --- Scratch buffers ---

QImage& ScratchPool::acquire(std::size_t depth, QSize size) {
    while (images.size() <= depth) images.push_back(std::make_unique<QImage>());
    QImage& img = *images[depth];
    if (img.width() < size.width() || img.height() < size.height()) {
        img = QImage(std::max(img.width(), size.width()), std::max(img.height(), size.height()), QImage::Format_ARGB32_Premultiplied);
    }
    const std::size_t row = std::size_t(size.width()) * 4;
    for (int y = 0; y < size.height(); ++y) std::memset(img.scanLine(y), 0, row);
    return img;
}

// --- Painter ---

namespace {

void applyClips(QPainter& q, const Layer& l, const ShapeLayer* plain) {
    if (l.masksToBounds()) {
        if (l.cornerRadius() > 0) {
            QPainterPath rr;
            rr.addRoundedRect(l.bounds(), l.cornerRadius(), l.cornerRadius());
            q.setClipPath(rr, Qt::IntersectClip);
        } else {
            q.setClipRect(l.bounds(), Qt::IntersectClip);
        }
    }
    if (l.maskRects()) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (const QRectF& r : *l.maskRects()) path.addRect(r);
        q.setClipPath(path, Qt::IntersectClip);
    }
    if (plain) {
        QPainterPath path = plain->toSuperlayer().map(plain->path());
        path.setFillRule(plain->fillRule());
        q.setClipPath(path, Qt::IntersectClip);
    }
}

bool clips(const Layer& l, const ShapeLayer* plain) { return l.masksToBounds() || l.maskRects() || plain; }

} // namespace

QPointF Painter::shadowOffsetOnDevice(const Layer& l, const QTransform& layerToDevice) const {
    const double ku = scaleOf(rootToDevice);
    return mapVector(rootToDevice, l.shadowOffset()) * (ku > 0 ? scaleOf(layerToDevice) / ku : 0);
}

QRectF Painter::extentOnDevice(const Layer& l, const QTransform& layerToDevice) const {
    if (useExtents && l.painted_) return rootToDevice.mapRect(l.extent_);
    return extentIn(l, layerToDevice, now, rootToDevice, 1.0);
}

void Painter::drawOwn(QPainter& q, const Layer& l, const QTransform& world, double opacity) {
    q.setWorldTransform(world);
    q.setOpacity(opacity);
    if (visibleColour(l.backgroundColor())) {
        if (l.cornerRadius() > 0) {
            QPainterPath rr;
            rr.addRoundedRect(l.bounds(), l.cornerRadius(), l.cornerRadius());
            q.fillPath(rr, l.backgroundColor());
        } else {
            q.fillRect(l.bounds(), l.backgroundColor());
        }
    }
    if (!l.contents().isNull()) {
        const QRectF r = Access::contentsRect(l);
        if (!r.isEmpty()) Layer::drawImageUpright(q, r, l.contents());
    }
    Access::drawContent(l, q);
}

void Painter::drawPathShadow(QPainter& q, const Layer& l, const QPainterPath& path, const QTransform& world,
                             const QTransform& toDevice, double opacity) {
    if (path.isEmpty()) return;
    auto& cache = l.shadowCache_;
    if (!cache) cache = std::make_unique<ShadowCache>();
    const QPointF origin = toDevice.map(QPointF(0, 0));
    if (cache->version != l.shadowVersion_ || cache->m11 != toDevice.m11() || cache->m12 != toDevice.m12() ||
        cache->m21 != toDevice.m21() || cache->m22 != toDevice.m22()) {
        // Rendered once per shape, scale and turn; moving the layer reuses it.
        const double sigma = l.shadowRadius() / 2 * scaleOf(toDevice);
        const QRect box = toDevice.mapRect(path.boundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
        QImage shape(box.size(), QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter s(&shape);
            s.setRenderHint(QPainter::Antialiasing);
            s.setWorldTransform(toDevice * QTransform::fromTranslate(-box.x(), -box.y()));
            s.fillPath(path, Qt::black);
        }
        QColor c = l.shadowColor();
        c.setAlphaF(float(std::clamp(c.alphaF() * l.shadowOpacity(), 0.0, 1.0)));
        int margin = 0;
        cache->image = shadowImage(shape, sigma, c, &margin);
        cache->origin = QPointF(box.x() - margin, box.y() - margin) - origin;
        cache->version = l.shadowVersion_;
        cache->m11 = toDevice.m11();
        cache->m12 = toDevice.m12();
        cache->m21 = toDevice.m21();
        cache->m22 = toDevice.m22();
    }
    q.save();
    q.setWorldTransform(deviceScale.inverted());
    q.setOpacity(opacity);
    q.drawImage(origin + cache->origin + shadowOffsetOnDevice(l, toDevice), cache->image);
    q.restore();
    (void)world;
}

void Painter::paint(Layer& l, const QTransform& parentWorld, double acc, const QRect& clip, bool isRoot) {
    if (l.isHidden()) return;
    const double opacity = l.presentedOpacity(now);
    if (opacity <= 0) return;
    if (l.maskRects() && l.maskRects()->empty()) return;
    const ShapeLayer* plain = plainMask(l);
    if (plain && plain->path().isEmpty()) return;

    const QTransform world = isRoot ? parentWorld : presentedToSuperlayer(l, now) * parentWorld;
    const QTransform toDevice = world * deviceScale;
    if (useExtents && l.painted_) {
        if (!rootToDevice.mapRect(l.extent_).toAlignedRect().intersects(clip)) return;
    }
    if (Access::needsGroup(l, opacity, plain)) {
        paintGroup(l, world, acc, opacity, clip);
        return;
    }

    const double alpha = acc * opacity;
    QRect inner = clip;
    const bool clipped = clips(l, plain);
    if (clipped) {
        p.save();
        p.setWorldTransform(world);
        applyClips(p, l, plain);
        if (l.masksToBounds()) inner = inner.intersected(toDevice.mapRect(l.bounds()).toAlignedRect());
    }
    QPainterPath shadow;
    if (hasShadow(l) && Access::shadowPathOf(l, shadow)) drawPathShadow(p, l, shadow, world, toDevice, alpha);
    drawOwn(p, l, world, alpha);
    for (Layer* child : Access::order(l)) paint(*child, world, alpha, inner, false);
    if (clipped) p.restore();
}

void Painter::paintGroup(Layer& l, const QTransform& world, double acc, double opacity, const QRect& clip) {
    const QTransform toDevice = world * deviceScale;
    const ShapeLayer* plain = plainMask(l);
    QPainterPath shadowPath;
    const bool shadow = hasShadow(l);
    const bool pathShadow = shadow && Access::shadowPathOf(l, shadowPath);
    QPointF offset;
    QRect reach = clip;
    double sigma = 0;
    if (shadow && !pathShadow) {
        // What lies just outside the clip casts shadow into it: draw that much more.
        sigma = l.shadowRadius() / 2 * scaleOf(toDevice);
        offset = shadowOffsetOnDevice(l, toDevice);
        const int g = blurMargin(sigma) + int(std::ceil(std::max(std::abs(offset.x()), std::abs(offset.y()))));
        reach = clip.adjusted(-g, -g, g, g);
    }
    const QRect box = extentOnDevice(l, toDevice).toAlignedRect().intersected(reach);
    if (box.isEmpty()) return;

    QImage& buffer = pool.acquire(depth, box.size());
    {
        QPainter q(&buffer);
        q.setRenderHints(p.renderHints());
        const QTransform shift = QTransform::fromTranslate(-box.x(), -box.y());
        const QTransform qWorld = toDevice * shift;
        Painter inner{q, now, pool, depth + 1, useExtents, rootToDevice * shift, QTransform()};
        QRect innerClip(QPoint(0, 0), box.size());
        if (clips(l, plain)) {
            q.setWorldTransform(qWorld);
            applyClips(q, l, plain);
            if (l.masksToBounds()) innerClip = innerClip.intersected(qWorld.mapRect(l.bounds()).toAlignedRect());
        }
        drawOwn(q, l, qWorld, 1.0);
        for (Layer* child : Access::order(l)) inner.paint(*child, qWorld, 1.0, innerClip, false);
        if (l.mask() && !plain) {
            QImage& maskBuffer = pool.acquire(depth + 1, box.size());
            {
                QPainter mq(&maskBuffer);
                mq.setRenderHints(p.renderHints());
                Painter maskPainter{mq, now, pool, depth + 2, false, rootToDevice * shift, QTransform()};
                maskPainter.paint(*l.mask(), qWorld, 1.0, QRect(QPoint(0, 0), box.size()), false);
            }
            q.setClipping(false);
            q.setWorldTransform(QTransform());
            q.setOpacity(1);
            q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            q.drawImage(QPoint(0, 0), maskBuffer, QRect(QPoint(0, 0), box.size()));
        }
    }

    const double alpha = acc * opacity;
    p.save();
    if (l.masksToBounds()) {
        // The bounds clip the layer's shadow too.
        p.setWorldTransform(world);
        applyClips(p, l, nullptr);
    }
    if (pathShadow) {
        drawPathShadow(p, l, shadowPath, world, toDevice, alpha);
    }
    p.setWorldTransform(deviceScale.inverted());
    p.setOpacity(alpha);
    if (shadow && !pathShadow) {
        QColor c = l.shadowColor();
        c.setAlphaF(float(std::clamp(c.alphaF() * l.shadowOpacity(), 0.0, 1.0)));
        int margin = 0;
        const QImage s = shadowImage(buffer, QRect(QPoint(0, 0), box.size()), sigma, c, &margin);
        p.drawImage(QPointF(box.x() - margin, box.y() - margin) + offset, s);
    }
    p.drawImage(box.topLeft(), buffer, QRect(QPoint(0, 0), box.size()));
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
    return QSize(int(std::ceil(bounds.width() * scale - 1e-9)), int(std::ceil(bounds.height() * scale - 1e-9)));
}

void paintTree(QPainter& painter, Layer& root, double now, const QTransform& rootToWorld, bool useExtents, detail::ScratchPool& pool,
               const QRect& clip) {
    const double dpr = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const QTransform deviceScale = QTransform::fromScale(dpr, dpr);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    detail::Painter p{painter, now, pool, 0, useExtents, rootToWorld * deviceScale, deviceScale};
    p.paint(root, rootToWorld, 1.0, clip, true);
}

} // namespace

Renderer::Renderer(LayerPtr root, double scale) : root_(std::move(root)), scale_(scale > 0 ? scale : 1), scratch_(std::make_unique<Scratch>()) {}

Renderer::~Renderer() = default;

void Renderer::setScale(double scale) {
    scale = scale > 0 ? scale : 1;
    if (scale == scale_) return;
    scale_ = scale;
    full_ = true;
}

QSize Renderer::size() const { return targetSize(root_->bounds(), scale_); }

QRegion Renderer::damage(double now) {
    now_ = now;
    Layer& root = *root_;
    const QRectF bounds = root.bounds();
    if (bounds != lastBounds_) {
        full_ = true;
        lastBounds_ = bounds;
    }
    detail::Walker walker{now, {}};
    for (const QRectF& r : root.lost_) walker.damage.push_back(r);
    root.lost_.clear();
    walker.visit(root, QTransform(), false, true);
    const QSize target = size();
    if (full_) {
        full_ = false;
        pending_ = QRegion(QRect(QPoint(0, 0), target));
        return pending_;
    }
    const QTransform flip = rootFlip(bounds, scale_);
    const QRect all(QPoint(0, 0), target);
    for (const QRectF& r : walker.damage) {
        const QRect t = flip.mapRect(r).toAlignedRect().intersected(all);
        if (!t.isEmpty()) pending_ += t;
    }
    return pending_;
}

void Renderer::paint(QPainter& painter) {
    const QRegion region = pending_;
    paint(painter, region);
}

void Renderer::paint(QPainter& painter, const QRegion& region) {
    if (region.isEmpty()) return;
    painter.save();
    painter.setClipRegion(region);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : region) painter.fillRect(r, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QTransform entry = painter.worldTransform();
    const double dpr = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const QRect clip = (entry * QTransform::fromScale(dpr, dpr)).mapRect(QRectF(region.boundingRect())).toAlignedRect();
    paintTree(painter, *root_, now_, rootFlip(root_->bounds(), scale_) * entry, true, scratch_->pool, clip);
    painter.restore();
    pending_ -= region;
}

void renderInContext(QPainter& painter, Layer& layer, double now) {
    static detail::ScratchPool pool;
    painter.save();
    QRect clip = devicePixelRect(painter);
    if (painter.hasClipping()) clip = clip.intersected(painter.deviceTransform().mapRect(painter.clipBoundingRect()).toAlignedRect());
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
