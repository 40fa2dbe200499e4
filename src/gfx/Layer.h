#pragma once

// The retained layer tree: what overlays, snow, Santa and the offline renders draw with.
//
// Coordinates. Every layer has its own coordinate space, in points, with y growing UPWARDS (the
// bottom-left origin of a display inside an overlay). `bounds` is the layer's rectangle in its
// own space; its sublayers are placed in that space. In the superlayer's space the layer sits at
// `position`, which is where its anchor point lands; `anchorPoint` is a unit point in the bounds
// ((0.5, 0.5) = centre, (0, 0) = bottom-left); `transform` (a 2-D affine transform) turns the
// layer about its anchor point. So a point p of the layer lands at
//     position + transform(p - (bounds.origin + anchorPoint × bounds.size))
// in its superlayer. Rotation by a positive angle is counter-clockwise on screen. QTransform's
// member calls prepend, like the Core Graphics ones: QTransform().scale(dir, 1).rotateRadians(a)
// .scale(k, k) scales by k first, then rotates, then mirrors. Images (contents) and text are
// drawn upright: the first row of an image is at the top (maxY) of its rectangle. The one flip to
// a window's or image's top-left pixels happens in the Renderer (gfx/Renderer.h).
//
// Stacking. Sublayers are drawn back to front in order of `zPosition`; equal values keep the
// order of the sublayer list (insertion order), so plain addSublayer() stacks on top.
//
// Ownership. Layers are made with std::make_shared (Layer::make(), ShapeLayer::make(), ...) and
// held by std::shared_ptr. A superlayer owns its sublayers; a layer knows its superlayer through
// a plain pointer, which becomes null when it is removed or the superlayer dies. Callers keep
// their own shared_ptr to the layers they change each frame. Adding a layer that already has a
// superlayer moves it. A mask layer belongs to the layer it masks and has no superlayer.
//
// Changes and damage. Every setter that changes something visible (geometry, contents, colours,
// opacity, visibility, paths, text, sublayers, masks) records the change in the layer and flags
// its ancestors; setting a value equal to the current one records nothing. The Renderer turns
// the records into damage: the layer's old and new rectangles in the root's coordinates. A frame
// in which nothing changed repaints nothing. Group the changes of a frame in one `Transaction`
// scope: the root's change handler (setChangeHandler, e.g. a window's requestUpdate) then fires
// once, when the outermost scope ends. There are no implicit animations: a value set is shown at
// once.
//
// What 8 bits show. An opacity is seen in 256 levels (visibleLevel): a change of opacity within
// one level, set or animated, damages nothing, so a slow fade repaints once a level rather than
// every frame. Until its level changes the layer keeps showing the opacity it was last damaged
// with (opacity() still answers the value set), so a repaint for another reason paints the same
// bytes as before.
//
// Animating. Add an `Animation` (gfx/Animation.h) under a key with addAnimation(); the layer's
// model value stays as set, and every frame the renderer shows the presented value at the frame's
// media time (and damages the layer when that changes what it shows: a level of its opacity, its
// place). presentedOpacity(now) and friends give the value on screen; read them before removing
// the animation whose value you want to continue from. Finished animations are dropped by the
// renderer. Particle layers are advanced to the frame's time by the renderer, or by hand with
// step(dt) (gfx/ParticleLayer.h).
//
// A frame, as an overlay runs it (gfx/Renderer.h):
//     { Transaction t; holder->setPosition(p); lit->setOpacity(a); ... }  // the model
//     const PixelRegion& dirty = renderer.damage(now);       // animations, particles, damage
//     if (!dirty.isEmpty()) window->update(dirty.toQRegion());  // paintEvent: renderer.paint(painter)
// Offline pictures: renderImage(root, scale, now), or renderInContext(painter, layer, now) into a
// y-up Canvas (gfx/Canvas.h), where art drawn in code is made too.
//
// Masks. setMaskRects() (rectangles in the layer's space) is the cheap one: windows in front of
// a chain or a snow pile are cut out by it. A mask layer works too; a filled ShapeLayer whose
// path is rectangles costs the same as setMaskRects.
//
// Everything here is main-thread only.

#include "gfx/Animation.h"
#include "gfx/PixelRegion.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class QPainter;

namespace tw {

// The level of an opacity that 8 bits show: 0 ... 255 for 0 ... 1 (values beyond held to them),
// -1 for a value that is not a number.
inline int visibleLevel(double opacity) {
    if (std::isnan(opacity)) return -1;
    return int(std::lround(std::clamp(opacity, 0.0, 1.0) * 255));
}

// The pace of slow changes. A light that changes by less than `fastLevels` levels since it was
// last shown (the ends of a fade, a glow) waits for the next beat of a clock shared by everything
// drawn, `slowBeats` a second, so that all such changes land in the same frames: a frame then
// repaints many of them at once instead of every frame some. Between beats a light lags what it
// should show by at most two levels (less than 1 %), and at a beat it steps by a few levels at
// most, which the eye does not tell from a glide. Larger changes (a birth, a fade out, a
// twinkle's swift middle, a drag) show at once.
//
// A bulb's glow has a slower beat of its own, `glowBeats` a second (every other beat of the
// clock), and waits for it while it lags by fewer than `glowLevels` levels. The steady glow's
// halo moves by up to 20 levels a second at the default brightness, so at this beat it steps by
// at most four levels (under 2 %, where a glow changing by a level now and then steps by one
// or two), five times a second: a slow swell the eye follows as one. At ten beats a second
// some of a hundred and more bulbs in their own phases stepped at almost every beat; at five
// half the frames carry the steps, and each bulb is repainted about half as often.
struct SlowPace {
    static constexpr double slowBeats = 10;
    static constexpr int fastLevels = 3;
    static constexpr double glowBeats = 5;
    static constexpr int glowLevels = 5;
    // A breeze's sway by fractions of a pixel waits for the glow's beats too, so that a calm
    // chain's moves land in the frames that repaint its glow: a frame between two glow beats then
    // has nothing to draw. The breeze is slow: in 0.2 s it moves a rope point of a swag by at most
    // 0.02 points and of a hanging tail by 0.2, and turns a bulb by 0.0015 radians, under 0.1 of
    // a point at the farthest edge of its glass. So a swayed bulb or cord steps by a quarter of a
    // pixel at most, five times a second, on soft edges (glows, antialiased glass and wire), which
    // the eye follows as one slow drift. A move of a whole pixel (a drag, a birth, a swing by the
    // pointer) does not wait.
    static constexpr double swayBeats = glowBeats;
    // Whether a beat of a clock of `beats` a second falls in (previous, now].
    static bool beat(double previous, double now, double beats = slowBeats) {
        return std::floor(now * beats) != std::floor(previous * beats) || !(previous < now);
    }
    // Whether a light shown at level `shown` is shown again at `next` in this frame, when a
    // change of `levels` or more shows at once.
    static bool due(int shown, int next, bool beat, int levels = fastLevels) {
        if (shown == next) return false;
        return beat || shown < 0 || next < 0 || std::abs(next - shown) >= levels;
    }

    // Halos have a pace of their own. A halo is most of what a twinkle repaints (a bulb's glow is
    // about 75 pixels across, its glass 14 by 25), and its light moves by 60 to 100 levels a
    // second there, by a few a frame, so at the glass's pace it would be repainted 11 (a chain's)
    // to 20 (a strand's) times a second. But a halo is faint: over any background, a level of its
    // opacity moves the brightest pixel a viewer sees of it (beside the glass, which covers its
    // core) by at most 0.6 of a pixel's level. So a halo that lags its light by fewer than
    // `glowLevels` levels waits for the glow's beats, one by up to `haloLevels` - 1 for the next
    // beat of the halos' clock, `haloBeats` a second, and one by more shows at once. It never
    // trails its light by more than 5 levels, 3 pixel levels where it shows (the steady glow's own
    // steps on the halos come to 2.4, on the glass to 4), and it steps about ten times a second in
    // the twinkle, which the eye follows as one swell (the glass over it keeps its own pace).
    // Births, deaths and fades out move by more and show at once; so does a light from or to not
    // a number. A steady glow, which moves a halo by 4 levels at most between two glow beats,
    // keeps the glow's pace.
    static constexpr double haloBeats = 10;
    static constexpr int haloLevels = 6;
    // Whether a halo shown at level `shown` is shown again at `next` in this frame, given whether
    // a beat of the glow's clock (`glowBeat`) and of the halos' (`haloBeat`) falls in it.
    static bool haloDue(int shown, int next, bool glowBeat, bool haloBeat) {
        if (shown == next) return false;
        if (glowBeat || shown < 0 || next < 0) return true;
        const int lag = std::abs(next - shown);
        return lag >= haloLevels || (haloBeat && lag >= glowLevels);
    }

    // A steady glow that lights a long row of bulbs side by side (the Dock's bough) keeps a
    // coarser pace still. There a glow beat repainted nearly every halo, and the halos side by
    // side overlap into one strip as wide as the row: the pace that costs least repaints them
    // all together, and fewer times. So the halos wait for a clock of their own,
    // `restingHaloBeats` a second (every other glow beat), and show at once only from
    // `restingHaloSoon` levels. The steady glow moves a halo by up to 20 levels a second: at this
    // beat it steps by up to 9 levels, where a level of a halo's opacity moves the brightest
    // pixel a viewer sees of it (beside the glass, which covers its core) by at most 0.6 of a
    // pixel's level: steps of at most 5.4 pixel levels, a few per cent of a faint, soft-edged
    // glow, 2.5 times a second, in a swell that takes 2.4 s each way. The glass over it goes on
    // stepping at every glow beat by its four levels at most, and the eye, which follows the
    // glass, reads the pair as one slow swell. (Halving the glass's pace too was visible.)
    //
    // The glass waits at a glow beat until it lags by `restingGlassLevels`, or until its light
    // has come to rest (it is at the level it had at the glow beat before: `beatLevel`), so
    // that it never stays off what it should show; from `restingGlassSoon` it shows at once.
    // The steady glow moves it by up to 15 levels a second, three a beat, so it still steps by
    // four levels at most, and one beat in five has no step for it.
    //
    // Neither soon threshold is reached by the steady glow between two of its beats, so a steady
    // bough is drawn only on the glow's beats however often frames come; a birth, a fade or a
    // twinkle's swift middle moves by more and shows at once.
    static constexpr double restingHaloBeats = glowBeats / 2;
    static constexpr int restingHaloSoon = 10;
    static constexpr int restingGlassLevels = 2;
    static constexpr int restingGlassSoon = 6;
    // Whether a light shown at level `shown` is shown again at `next` in this frame at the
    // resting pace, given whether a glow beat falls in it.
    static bool restingDue(int shown, int next, int beatLevel, bool glowBeat, int levels, int soon) {
        if (shown == next) return false;
        if (shown < 0 || next < 0) return true;
        const int lag = std::abs(next - shown);
        return lag >= soon || (glowBeat && (lag >= levels || next == beatLevel));
    }
};

class Layer;
using LayerPtr = std::shared_ptr<Layer>;
class Renderer;
namespace detail {
struct Painter;
struct Walker;
struct ShadowCache;
struct Access;
struct WalkerAccess;
struct TileGrid;
// The tiles a layer's parts covered at the last frame (see TileGrid); empty when none.
struct PartTiles {
    std::vector<std::uint64_t> bits;
};
}

// What a layer draws its own content with (Layer::drawContent).
class DrawContext {
public:
    // Maps the layer's space (y up) to the target; its opacity is the layer's on screen.
    QPainter& painter;

    // Draws an image through imageToLayer (from the image's pixel space, first row at y = 0,
    // to the layer's space), at `opacity` times the layer's. Prefer this to painter.drawImage:
    // it takes the renderer's fast path.
    virtual void drawImage(const QImage& image, const QTransform& imageToLayer, double opacity = 1) = 0;
    // Draws an image upright (first row at the top, maxY) stretched into a layer rectangle.
    void drawImage(const QImage& image, const QRectF& rect, double opacity = 1);
    // Fills or strokes a path of the layer's space, antialiased, at the layer's opacity.
    virtual void fillPath(const QPainterPath& path, Qt::FillRule rule, const QColor& colour) = 0;
    virtual void strokePath(const QPainterPath& path, const QPen& pen) = 0;

    // The target's pixels, when the renderer paints straight into an ARGB32 premultiplied bitmap
    // through a clip it knows exactly: a layer that draws thousands of small things (particles)
    // may composite them itself (gfx/Blit.h) instead of calling drawImage for each. Null when the
    // drawing goes through the painter (another kind of device, a clip of another shape).
    struct Pixels {
        QImage& target;
        const PixelRegion& clip;   // target pixels; nothing outside it may change
        QTransform layerToDevice;  // the layer's space to target pixels
        double opacity;            // the layer's on screen
        // Device pixels, or null: only the clip's pixels inside it may change (a layer's mask of
        // one rectangle, kept beside the clip: see cutPixels()).
        const QRect* cut = nullptr;
    };
    virtual const Pixels* pixels() const { return nullptr; }
    // The same also under a mask of one rectangle that the renderer keeps beside the clip (a
    // pile of snow's): for a layer that keeps to `cut` as well.
    virtual const Pixels* cutPixels() const { return nullptr; }

    // The opacity this repaint shows `other` at, by itself (without its ancestors'): what it
    // would be drawn with, held as the Walker last damaged it (see "What 8 bits show"); 0 when
    // it is hidden. For a layer that draws another's light together with its own.
    virtual double shownOpacity(const Layer& other) const = 0;

protected:
    explicit DrawContext(QPainter& p) : painter(p) {}
    ~DrawContext() = default;
};

// Where a layer's contents image goes inside its bounds. `resize` stretches it to the bounds;
// the aspect ones scale it keeping its shape (fit inside, or fill and overflow); the others keep
// its natural size (pixels / contentsScale) and pin it to a side or corner. top is the maxY side.
enum class Gravity {
    resize,
    resizeAspect,
    resizeAspectFill,
    center,
    top,
    bottom,
    left,
    right,
    topLeft,
    topRight,
    bottomLeft,
    bottomRight,
};

class Layer : public std::enable_shared_from_this<Layer> {
public:
    Layer();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    static LayerPtr make() { return std::make_shared<Layer>(); }

    // --- Geometry (points, y up) ---
    const QRectF& bounds() const { return bounds_; }
    void setBounds(const QRectF& r);
    QPointF position() const { return position_; }
    void setPosition(QPointF p);
    QPointF anchorPoint() const { return anchor_; }
    void setAnchorPoint(QPointF p);
    double zPosition() const { return z_; }
    void setZPosition(double z);
    const QTransform& transform() const { return transform_; }
    void setTransform(const QTransform& t);
    // The bounding box of the bounds in the superlayer's space. Setting it keeps the transform
    // and the bounds' origin: size = the frame's size, position = where the anchor falls.
    QRectF frame() const;
    void setFrame(const QRectF& r);
    // Maps this layer's space to its superlayer's (model values).
    QTransform toSuperlayer() const;

    // --- Appearance ---
    double opacity() const { return opacity_; }
    // Damages the layer only when the opacity's visible level changes from the one shown (see
    // above).
    void setOpacity(double o);
    // The same at the slow pace (SlowPace): a change of fewer than `levels` levels is shown only
    // on a beat (`beat`: one falls in this frame), a larger one at once. opacity() answers `o`
    // either way.
    void setPacedOpacity(double o, bool beat, int levels = SlowPace::fastLevels);
    // The same at a halo's pace (SlowPace::haloDue), given whether a beat of the glow's clock
    // and of the halos' falls in this frame.
    void setHaloOpacity(double o, bool glowBeat, bool haloBeat);
    // The same at a resting glow's pace (SlowPace::restingDue): `beatLevel` is the visible level
    // of the light as it was set at the glow beat before this frame's.
    void setRestingOpacity(double o, bool glowBeat, int beatLevel, int levels, int soon);
    bool isHidden() const { return hidden_; }
    void setHidden(bool h);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool m);
    // The image shown in the bounds (shared, never copied: QImage is implicitly shared). Its
    // size in points is its pixel size / contentsScale.
    const QImage& contents() const { return contents_; }
    void setContents(const QImage& image);
    double contentsScale() const { return contentsScale_; }
    void setContentsScale(double s);
    Gravity contentsGravity() const { return gravity_; }
    void setContentsGravity(Gravity g);
    // An invalid or fully transparent colour draws nothing.
    const QColor& backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& c);
    // Rounds the background, and with masksToBounds the clip of contents and sublayers.
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r);

    // Shadow under the layer, drawn when shadowOpacity > 0: of shadowPath (local space) when
    // given, else of everything the layer and its sublayers draw. shadowRadius is a blur radius
    // (a Gaussian of standard deviation radius / 2), shadowOffset is y-up: (0, -3) falls below.
    const QColor& shadowColor() const { return shadowColor_; }
    void setShadowColor(const QColor& c);
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double o);
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double r);
    QPointF shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(QPointF o);
    const std::optional<QPainterPath>& shadowPath() const { return shadowPath_; }
    void setShadowPath(std::optional<QPainterPath> p);
    // The same for a shadow path that differs from the one before only inside `parts` (local
    // boxes; none: anywhere): its blurred shadow is made again only around them, and the layer is
    // repainted only there when nothing else about it changed.
    void setShadowPath(const QPainterPath& p, std::span<const QRectF> parts);

    // --- Masks ---
    // A mask layer: only where it draws (its alpha) does this layer show. Its geometry is in
    // this layer's space. A filled ShapeLayer mask is applied as a clip path, without an
    // offscreen pass.
    const LayerPtr& mask() const { return mask_; }
    void setMask(LayerPtr m);
    // A list of rectangles in this layer's space: only inside their union does the layer show;
    // an empty list hides it, none removes this mask. Both masks may be set; both then apply.
    const std::optional<std::vector<QRectF>>& maskRects() const { return maskRects_; }
    void setMaskRects(std::optional<std::vector<QRectF>> rects);

    // --- Tree ---
    Layer* superlayer() const { return superlayer_; }
    const std::vector<LayerPtr>& sublayers() const { return sublayers_; }
    void addSublayer(LayerPtr layer);
    // index is clamped to the sublayer count.
    void insertSublayer(LayerPtr layer, std::size_t index);
    // Directly above / below a sublayer in the list; on top / at the bottom when the sibling is
    // not a sublayer of this layer.
    void insertSublayerAbove(LayerPtr layer, const Layer* sibling);
    void insertSublayerBelow(LayerPtr layer, const Layer* sibling);
    void removeFromSuperlayer();
    void removeAllSublayers();

    // --- Animations ---
    // Replaces any animation under the same key.
    void addAnimation(const Animation& animation, const QString& key);
    void removeAnimation(const QString& key);
    void removeAllAnimations();
    const Animation* animation(const QString& key) const;
    bool hasAnimations() const { return !animations_.empty(); }

    // Presented values at a media time: the model value with any running animation applied (the
    // opacity as shown: see "What 8 bits show").
    double presentedOpacity(double now) const;
    QPointF presentedPosition(double now) const;
    QTransform presentedTransform(double now) const;

    // --- Notification (roots) ---
    // Called when the tree below this layer (a root: no superlayer) first changes after a
    // frame, or when an animation or particle layer starts running in it; at most once per
    // Transaction. Overlays use it to ask for a frame.
    void setChangeHandler(std::function<void()> handler) { changeHandler_ = std::move(handler); }

protected:
    // Subclasses call this from their setters.
    void changed();
    // A change of what the layer draws inside `parts` (local boxes) alone: until the next frame
    // walks the layer, and while nothing else about it changes (changed()), the frame repaints
    // only those boxes, grown by the reach of the layer's shadow, instead of all the layer
    // covered and covers. No parts: a change anywhere, as changed().
    void changedWithin(std::span<const QRectF> parts);
    // Subclasses whose drawing moves by itself (particle layers) call this when they start.
    void becameLive();

    // What a subclass draws over the background and contents, in its own space (see
    // DrawContext).
    virtual void drawContent(DrawContext& context) const;
    // Whether drawContent draws only through the context's drawImage, fillPath, strokePath and
    // pixels(), never through its painter: the renderer then gives the painter the repaint's
    // clip only when it draws through it (setting a painter's clip costs allocations).
    virtual bool drawsThroughContext() const { return false; }
    // The local rectangle that drawContent may touch (beyond the bounds, e.g. a stroke).
    virtual QRectF contentRect() const { return {}; }
    // How many separately composited things drawContent draws (a stroke over a fill is 2): with
    // an opacity below 1, more than one thing in the layer needs an offscreen pass.
    virtual int contentParts() const { return 0; }
    // Particle layers: running by themselves, and how to bring them to a time.
    virtual bool isLive() const { return false; }
    virtual void advanceTo(double now) {}
    // Layers that draw many small separate things may report their damage as the rectangles
    // those things cover now, mapped by toRoot, instead of their whole extent (a snowfall then
    // repaints around its dots, not the whole display): the renderer repaints them now and again
    // at the next frame that walks the layer, where the things were. Add the rectangles to `out`
    // whenever the layer draws only such things, and return whether they were also added at the
    // last frame that walked it (a layer that starts reporting damages itself whole once). `pixel`: the root's points
    // per target pixel (what may be drawn past an exact box by placing things on fractions of a
    // pixel); `shown`: whether the layer shows at all this frame.
    virtual bool damageByParts(const QTransform& toRoot, double pixel, bool shown, std::vector<QRectF>& out) { return false; }

private:
    friend class Renderer;
    friend class Transaction;
    friend struct detail::Painter;
    friend struct detail::Walker;
    friend struct detail::Access;
    friend struct detail::WalkerAccess;
    friend struct detail::TileGrid;

    template <class T> void set(T& field, const T& value) {
        if (field == value) return;
        field = value;
        changed();
    }
    // The same for what the shadow depends on: a shadow kept for the old value is made again.
    template <class T> void setShadowing(T& field, const T& value) {
        if (field == value) return;
        shadowChanged();
        field = value;
        changed();
    }
    void attach(LayerPtr layer, std::size_t index);
    void detachChild(Layer* child);
    void orderChanged();
    // Sets the opacity, and shows it from this frame on when `now` (else frames keep the one shown).
    void showOpacity(double o, bool now);
    void propagateUp(bool live);
    void notifyRoot();
    void forgetPainted();
    void bindAnimations(double now);
    // Sublayers in drawing order (z, then list order), rebuilt only after a change.
    const std::vector<Layer*>& paintOrder() const;
    QRectF contentsRectInBounds() const;

    QRectF bounds_;
    QPointF position_;
    QPointF anchor_{0.5, 0.5};
    double z_ = 0;
    QTransform transform_;
    double opacity_ = 1;
    double shownOpacity_ = 1;  // the opacity set that frames show: the last one of a new level
    bool hidden_ = false;
    bool masksToBounds_ = false;
    QImage contents_;
    mutable QImage contentsPrepared_;  // contents_ in ARGB32 premultiplied, when it is not already
    double contentsScale_ = 1;
    Gravity gravity_ = Gravity::resize;
    QColor background_;
    double cornerRadius_ = 0;
    QColor shadowColor_{0, 0, 0};
    double shadowOpacity_ = 0;
    double shadowRadius_ = 3;
    QPointF shadowOffset_{0, -3};
    std::optional<QPainterPath> shadowPath_;
    LayerPtr mask_;
    std::optional<std::vector<QRectF>> maskRects_;

    Layer* superlayer_ = nullptr;
    Layer* maskOwner_ = nullptr;
    std::vector<LayerPtr> sublayers_;
    mutable std::vector<Layer*> order_;
    mutable bool orderValid_ = true;

    std::vector<std::pair<QString, Animation>> animations_;
    std::function<void()> changeHandler_;

    // Damage bookkeeping (the Renderer's): this layer changed; something below changed; an
    // animation or particle layer runs at or below it; the subtree's painted rectangle in the
    // root's space at the last frame (valid once painted).
    bool dirty_ = true;
    // The layer's changes since the last frame walked it all lie in changedParts_ (local space).
    bool partsOnly_ = false;
    std::vector<QRectF> changedParts_;
    bool subtreeDirty_ = true;
    bool subtreeLive_ = false;
    bool painted_ = false;
    bool pendingCommit_ = false;
    QRectF extent_;
    // What an animated layer showed at the last frame that walked it: its presented opacity's
    // level and its map to the root. A frame in which its animations change neither does not
    // damage it.
    int shownLevel_ = -2;
    QTransform shownMap_;
    // The presented opacity an animated layer was last damaged with, which a window's repaints
    // show until the next damage (not a number while no animation runs).
    double heldOpacity_ = std::numeric_limits<double>::quiet_NaN();
    detail::PartTiles partTiles_;
    // At a root: the painted rectangles of layers removed since the last frame.
    std::vector<QRectF> lost_;
    // The last blurred shadow of a shadow path, kept while its inputs stay the same.
    std::uint64_t shadowVersion_ = 0;
    mutable std::unique_ptr<detail::ShadowCache> shadowCache_;
    // Where the shadow path changed since version shadowPartsFrom_ (local boxes): a shadow made
    // at that version or later is made again only around them. Taken when the shadow is made.
    mutable std::uint64_t shadowPartsFrom_ = 0;
    mutable std::vector<QRectF> shadowParts_;
    void shadowChanged();
};

// Groups the layer changes of one frame: the change handlers of the roots touched inside it fire
// once, when the outermost scope ends. Nesting is allowed. Main thread only.
class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    static bool active();

private:
    friend class Layer;
    static void defer(Layer* root);
    static void forget(Layer* root);
};

} // namespace tw
