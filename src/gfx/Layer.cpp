#include "gfx/Layer.h"

#include "gfx/LayerPaint.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

// The rotation and the signed scales of an affine transform built as scale-then-rotate (no
// shear): what rotation and scale animations replace.
struct Decomposed {
    double sx, sy, angle;
};

Decomposed decompose(const QTransform& t) {
    // A mirror is put on x, so a sprite flipped to face left keeps facing left when turned.
    const double sign = t.determinant() < 0 ? -1.0 : 1.0;
    const double sx = sign * std::hypot(t.m11(), t.m12());
    const double angle = std::atan2(sign * t.m12(), sign * t.m11());
    const double c = std::cos(angle), s = std::sin(angle);
    const double sy = t.m22() * c - t.m21() * s;
    return {sx, sy, angle};
}

QTransform compose(const Decomposed& d, const QTransform& model) {
    const double c = std::cos(d.angle), s = std::sin(d.angle);
    return QTransform(d.sx * c, d.sx * s, -d.sy * s, d.sy * c, model.dx(), model.dy());
}

// Adds boxes to a list of changed parts. Many changes before the list is taken come to their
// box: a layer that is not drawn for a while does not keep a growing list.
void addChangedParts(std::vector<QRectF>& list, std::span<const QRectF> parts) {
    constexpr std::size_t most = 32;
    if (list.size() + parts.size() <= most) {
        list.insert(list.end(), parts.begin(), parts.end());
        return;
    }
    QRectF all;
    for (const QRectF& r : list) all = all.united(r);
    for (const QRectF& r : parts) all = all.united(r);
    list.clear();
    list.push_back(all);
}

} // namespace

Layer::Layer() = default;

Layer::~Layer() {
    for (auto& child : sublayers_) child->superlayer_ = nullptr;
    if (mask_) mask_->maskOwner_ = nullptr;
    if (pendingCommit_) Transaction::forget(this);
}

// --- Geometry ---

void Layer::setBounds(const QRectF& r) {
    setShadowing(bounds_, r);
}
void Layer::setPosition(QPointF p) { set(position_, p); }
void Layer::setAnchorPoint(QPointF p) { set(anchor_, p); }
void Layer::setTransform(const QTransform& t) { set(transform_, t); }

void Layer::setZPosition(double z) {
    if (z_ == z) return;
    z_ = z;
    if (superlayer_) superlayer_->orderChanged();
    changed();
}

QTransform Layer::toSuperlayer() const {
    const double ax = bounds_.x() + anchor_.x() * bounds_.width();
    const double ay = bounds_.y() + anchor_.y() * bounds_.height();
    return QTransform::fromTranslate(-ax, -ay) * transform_ * QTransform::fromTranslate(position_.x(), position_.y());
}

QRectF Layer::frame() const { return toSuperlayer().mapRect(bounds_); }

void Layer::setFrame(const QRectF& r) {
    setBounds(QRectF(bounds_.topLeft(), r.size()));
    setPosition(QPointF(r.x() + anchor_.x() * r.width(), r.y() + anchor_.y() * r.height()));
}

// --- Appearance ---

void Layer::setOpacity(double o) { setPacedOpacity(o, true); }

void Layer::setPacedOpacity(double o, bool beat, int levels) {
    showOpacity(o, SlowPace::due(visibleLevel(shownOpacity_), visibleLevel(o), beat, levels));
}

void Layer::setHaloOpacity(double o, bool glowBeat, bool haloBeat) {
    showOpacity(o, SlowPace::haloDue(visibleLevel(shownOpacity_), visibleLevel(o), glowBeat, haloBeat));
}

void Layer::setRestingOpacity(double o, bool glowBeat, int beatLevel, int levels, int soon) {
    showOpacity(o, SlowPace::restingDue(visibleLevel(shownOpacity_), visibleLevel(o), beatLevel, glowBeat, levels, soon));
}

void Layer::showOpacity(double o, bool now) {
    opacity_ = o;
    if (!now) return;
    shownOpacity_ = o;
    changed();
}
void Layer::setHidden(bool h) { set(hidden_, h); }
void Layer::setMasksToBounds(bool m) { set(masksToBounds_, m); }

void Layer::setContents(const QImage& image) {
    if (image.cacheKey() == contents_.cacheKey() && image.isNull() == contents_.isNull()) return;
    contents_ = image;
    contentsPrepared_ = QImage();
    changed();
}

void Layer::setContentsScale(double s) { set(contentsScale_, s > 0 ? s : 1.0); }
void Layer::setContentsGravity(Gravity g) { set(gravity_, g); }
void Layer::setBackgroundColor(const QColor& c) {
    setShadowing(background_, c);
}
void Layer::setCornerRadius(double r) {
    setShadowing(cornerRadius_, std::max(r, 0.0));
}
void Layer::setShadowColor(const QColor& c) {
    setShadowing(shadowColor_, c);
}
void Layer::setShadowOpacity(double o) {
    setShadowing(shadowOpacity_, o);
}
void Layer::setShadowRadius(double r) {
    setShadowing(shadowRadius_, std::max(r, 0.0));
}
void Layer::setShadowOffset(QPointF o) { set(shadowOffset_, o); }
void Layer::setShadowPath(std::optional<QPainterPath> p) {
    setShadowing(shadowPath_, p);
}

void Layer::setShadowPath(const QPainterPath& p, std::span<const QRectF> parts) {
    if (parts.empty() || !shadowPath_) {
        setShadowPath(std::optional<QPainterPath>(p));
        return;
    }
    if (*shadowPath_ == p) return;
    ++shadowVersion_;
    addChangedParts(shadowParts_, parts);
    shadowPath_ = p;
    changedWithin(parts);
}

void Layer::shadowChanged() {
    ++shadowVersion_;
    shadowPartsFrom_ = shadowVersion_;
    shadowParts_.clear();
}

QRectF Layer::contentsRectInBounds() const {
    if (contents_.isNull() || bounds_.isEmpty()) return {};
    const QRectF b = bounds_;
    const double iw = contents_.width() / contentsScale_;
    const double ih = contents_.height() / contentsScale_;
    double w = iw, h = ih;
    switch (gravity_) {
    case Gravity::resize: return b;
    case Gravity::resizeAspect:
    case Gravity::resizeAspectFill: {
        const double kx = b.width() / iw, ky = b.height() / ih;
        const double k = gravity_ == Gravity::resizeAspect ? std::min(kx, ky) : std::max(kx, ky);
        w = iw * k;
        h = ih * k;
        return QRectF(b.center().x() - w / 2, b.center().y() - h / 2, w, h);
    }
    default: break;
    }
    // Natural size, pinned: x from the left/right part of the name, y from top (maxY)/bottom.
    double x = b.center().x() - w / 2;
    double y = b.center().y() - h / 2;
    switch (gravity_) {
    case Gravity::left:
    case Gravity::topLeft:
    case Gravity::bottomLeft: x = b.left(); break;
    case Gravity::right:
    case Gravity::topRight:
    case Gravity::bottomRight: x = b.right() - w; break;
    default: break;
    }
    switch (gravity_) {
    case Gravity::top:
    case Gravity::topLeft:
    case Gravity::topRight: y = b.bottom() - h; break;  // QRectF::bottom() is maxY: the top here
    case Gravity::bottom:
    case Gravity::bottomLeft:
    case Gravity::bottomRight: y = b.top(); break;
    default: break;
    }
    return QRectF(x, y, w, h);
}

void Layer::drawContent(DrawContext&) const {}

void DrawContext::drawImage(const QImage& image, const QRectF& rect, double opacity) {
    if (image.isNull() || rect.isEmpty()) return;
    // Pixel (0, 0)'s corner goes to the rectangle's top-left: (minX, maxY) in y-up space.
    const double sx = rect.width() / image.width(), sy = rect.height() / image.height();
    drawImage(image, QTransform(sx, 0, 0, -sy, rect.left(), rect.top() + rect.height()), opacity);
}

// --- Masks ---

void Layer::setMask(LayerPtr m) {
    if (m == mask_ || m.get() == this) return;
    if (m) {
        if (m->superlayer_) m->removeFromSuperlayer();
        if (m->maskOwner_) m->maskOwner_->setMask(nullptr);
    }
    if (mask_) mask_->maskOwner_ = nullptr;
    mask_ = std::move(m);
    if (mask_) {
        mask_->maskOwner_ = this;
        // The mask may have changed since it was last drawn elsewhere: its flags start over.
        mask_->dirty_ = false;
        mask_->subtreeDirty_ = false;
    }
    changed();
}

void Layer::setMaskRects(std::optional<std::vector<QRectF>> rects) {
    if (rects == maskRects_) return;
    maskRects_ = std::move(rects);
    changed();
}

// --- Tree ---

void Layer::addSublayer(LayerPtr layer) { attach(std::move(layer), sublayers_.size()); }

void Layer::insertSublayer(LayerPtr layer, std::size_t index) { attach(std::move(layer), index); }

void Layer::insertSublayerAbove(LayerPtr layer, const Layer* sibling) {
    if (layer.get() == sibling) return;
    Layer* moving = layer.get();
    if (moving && moving->superlayer_ == this) detachChild(moving);
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](const LayerPtr& l) { return l.get() == sibling; });
    attach(std::move(layer), it == sublayers_.end() ? sublayers_.size() : std::size_t(it - sublayers_.begin()) + 1);
}

void Layer::insertSublayerBelow(LayerPtr layer, const Layer* sibling) {
    if (layer.get() == sibling) return;
    Layer* moving = layer.get();
    if (moving && moving->superlayer_ == this) detachChild(moving);
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](const LayerPtr& l) { return l.get() == sibling; });
    attach(std::move(layer), it == sublayers_.end() ? 0 : std::size_t(it - sublayers_.begin()));
}

void Layer::attach(LayerPtr layer, std::size_t index) {
    if (!layer || layer.get() == this) return;
    for (const Layer* a = this; a; a = a->superlayer_ ? a->superlayer_ : a->maskOwner_)
        if (a == layer.get()) return;  // would make a cycle
    if (layer->superlayer_ == this) {
        detachChild(layer.get());
    } else {
        if (layer->superlayer_) layer->removeFromSuperlayer();
        if (layer->maskOwner_) layer->maskOwner_->setMask(nullptr);
    }
    index = std::min(index, sublayers_.size());
    Layer* l = layer.get();
    sublayers_.insert(sublayers_.begin() + std::ptrdiff_t(index), std::move(layer));
    l->superlayer_ = this;
    orderChanged();
    // The layer starts afresh here: what it painted before (in another tree, or in this one
    // before a move) is damaged by its removal, and its new place by this change.
    l->painted_ = false;
    l->dirty_ = true;
    l->partsOnly_ = false;
    l->lost_.clear();
    l->propagateUp(false);
    if (l->subtreeLive_) l->propagateUp(true);
}

void Layer::detachChild(Layer* child) {
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](const LayerPtr& l) { return l.get() == child; });
    if (it == sublayers_.end()) return;
    // Whatever the child painted at the last frame must be repainted without it: the top of the
    // tree keeps that rectangle until the next frame.
    const bool lost = child->painted_ && !child->extent_.isEmpty();
    if (lost) {
        Layer* top = this;
        while (top->superlayer_) top = top->superlayer_;
        top->lost_.push_back(child->extent_);
    }
    child->painted_ = false;
    child->superlayer_ = nullptr;
    LayerPtr keep = std::move(*it);  // keeps the child alive until the list is consistent
    sublayers_.erase(it);
    orderChanged();
    // Only now that the child is gone may the root hear of it: its handler may paint at once.
    if (lost && !subtreeDirty_) {
        subtreeDirty_ = true;
        propagateUp(false);
    }
}

void Layer::removeFromSuperlayer() {
    if (superlayer_) superlayer_->detachChild(this);
}

void Layer::removeAllSublayers() {
    while (!sublayers_.empty()) sublayers_.back()->removeFromSuperlayer();
}

void Layer::orderChanged() { orderValid_ = false; }

const std::vector<Layer*>& Layer::paintOrder() const {
    if (orderValid_) return order_;
    order_.clear();
    order_.reserve(sublayers_.size());
    for (const auto& l : sublayers_) order_.push_back(l.get());
    // Insertion sort: stable (equal z keeps list order) and allocation-free; the list is almost
    // always sorted already.
    for (std::size_t i = 1; i < order_.size(); ++i) {
        Layer* v = order_[i];
        std::size_t j = i;
        while (j > 0 && order_[j - 1]->z_ > v->z_) {
            order_[j] = order_[j - 1];
            --j;
        }
        order_[j] = v;
    }
    orderValid_ = true;
    return order_;
}

// --- Changes ---

void Layer::changed() {
    partsOnly_ = false;
    changedParts_.clear();
    if (dirty_) return;
    dirty_ = true;
    propagateUp(false);
}

void Layer::changedWithin(std::span<const QRectF> parts) {
    if (parts.empty()) {
        changed();
        return;
    }
    if (!dirty_) {
        partsOnly_ = true;
        changedParts_.clear();
    }
    if (partsOnly_) addChangedParts(changedParts_, parts);
    if (dirty_) return;
    dirty_ = true;
    propagateUp(false);
}

void Layer::becameLive() {
    if (subtreeLive_) return;
    subtreeLive_ = true;
    propagateUp(true);
}

void Layer::propagateUp(bool live) {
    Layer* l = this;
    while (true) {
        Layer* up = l->superlayer_;
        if (!up) {
            // A mask reports to the layer it masks, as a change of that layer. (Animations and
            // particles inside a mask are not run: nothing walks a mask on its own.)
            if (l->maskOwner_) {
                if (!live) l->maskOwner_->changed();
                return;
            }
            l->notifyRoot();
            return;
        }
        bool& flag = live ? up->subtreeLive_ : up->subtreeDirty_;
        if (flag) return;  // the rest of the way up is flagged already
        flag = true;
        l = up;
    }
}

void Layer::notifyRoot() {
    if (!changeHandler_) return;
    if (Transaction::active()) {
        Transaction::defer(this);
    } else {
        changeHandler_();
    }
}

// --- Animations ---

void Layer::addAnimation(const Animation& animation, const QString& key) {
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](const auto& a) { return a.first == key; });
    if (it != animations_.end()) {
        animations_.erase(it);
    }
    animations_.emplace_back(key, animation);
    changed();
    becameLive();
}

void Layer::removeAnimation(const QString& key) {
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](const auto& a) { return a.first == key; });
    if (it == animations_.end()) return;
    animations_.erase(it);
    changed();
}

void Layer::removeAllAnimations() {
    if (animations_.empty()) return;
    animations_.clear();
    changed();
}

const Animation* Layer::animation(const QString& key) const {
    for (const auto& a : animations_)
        if (a.first == key) return &a.second;
    return nullptr;
}

void Layer::bindAnimations(double now) {
    for (auto& a : animations_)
        if (!a.second.beginTime) a.second.beginTime = now;
}

double Layer::presentedOpacity(double now) const {
    double v = shownOpacity_;
    for (const auto& [key, a] : animations_)
        if (a.key == Animation::Key::opacity)
            if (auto value = a.valueAt(now)) v = value->x;
    return v;
}

QPointF Layer::presentedPosition(double now) const {
    QPointF p = position_;
    for (const auto& [key, a] : animations_) {
        if (a.key != Animation::Key::position && a.key != Animation::Key::positionX && a.key != Animation::Key::positionY)
            continue;
        auto value = a.valueAt(now);
        if (!value) continue;
        if (a.key == Animation::Key::position) p = value->point();
        else if (a.key == Animation::Key::positionX) p.setX(value->x);
        else p.setY(value->x);
    }
    return p;
}

QTransform Layer::presentedTransform(double now) const {
    bool touched = false;
    Decomposed d{};
    for (const auto& [key, a] : animations_) {
        if (a.key != Animation::Key::rotation && a.key != Animation::Key::scale) continue;
        auto value = a.valueAt(now);
        if (!value) continue;
        if (!touched) d = decompose(transform_);
        touched = true;
        if (a.key == Animation::Key::rotation) {
            d.angle = value->x;
        } else {
            d.sx = std::copysign(value->x, d.sx == 0 ? 1.0 : d.sx);
            d.sy = std::copysign(value->x, d.sy == 0 ? 1.0 : d.sy);
        }
    }
    return touched ? compose(d, transform_) : transform_;
}

// --- Transactions ---

namespace {
int transactionDepth = 0;
std::vector<Layer*>& deferredRoots() {
    static std::vector<Layer*> roots;
    return roots;
}
} // namespace

Transaction::Transaction() { ++transactionDepth; }

Transaction::~Transaction() {
    if (--transactionDepth > 0) return;
    auto& roots = deferredRoots();
    // By index: a handler may change layers again (outside any transaction now, so at once), and
    // a root destroyed meanwhile leaves a null entry (forget) rather than shifting the list.
    for (std::size_t i = 0; i < roots.size(); ++i) {
        Layer* root = roots[i];
        if (!root) continue;
        root->pendingCommit_ = false;
        if (root->changeHandler_) root->changeHandler_();
    }
    roots.clear();
}

bool Transaction::active() { return transactionDepth > 0; }

void Transaction::defer(Layer* root) {
    if (root->pendingCommit_) return;
    root->pendingCommit_ = true;
    deferredRoots().push_back(root);
}

void Transaction::forget(Layer* root) {
    auto& roots = deferredRoots();
    std::replace(roots.begin(), roots.end(), root, static_cast<Layer*>(nullptr));
}

} // namespace tw
