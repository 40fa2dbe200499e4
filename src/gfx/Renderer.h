#pragma once

#include "gfx/Layer.h"
#include "gfx/PixelRegion.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

class QPainter;

namespace tw {

// Paints a layer tree (gfx/Layer.h) into a window's backing store or an image, and keeps track
// of what must be repainted.
//
// The target has a top-left origin; the root layer's bounds (y up, points) fill it at `scale`
// target units per point: a root point (x, y) lands at ((x - minX) × scale,
// (maxY - y) × scale). This is the one y-flip of the whole tree. Use scale 1 for a backing
// store that applies the display's pixel ratio itself, the pixels per point for a bare QImage.
//
// A frame: damage(now) brings the tree to the media time `now` (animations, particle layers)
// and returns the region that changed since the last frame, in target units; paint() then
// repaints only that region, clearing it first. The first frame and a change of scale or root
// bounds damage the whole target. A frame in which nothing changed returns an empty region.
// Call damage() before every paint (an expose too: paint(painter, exposed) then repaints that
// region as the tree stands). One Renderer per tree: the damage bookkeeping lives in the layers.
//
// Drawing is done on the calling thread. Into an ARGB32 premultiplied image (a QImage, or the
// backing store of a translucent window) images and fills go through gfx's own pixel loops
// (gfx/Blit.h, gfx/Raster.h) wherever the clip is made of rectangles; text, turned or scaled
// images larger than 256 × 256 pixels on screen and shapes under rounded or turned clips go
// through QPainter.
//
// Any number may reach a layer (a damaged setting, a runaway animation): a layer whose map to the
// target is not finite, or stretches a point over more than 2^16 pixels, draws nothing, nor do its
// sublayers; whatever else is far off is cut to the target before it becomes a pixel number.
//
// Damage is gathered as rectangles (a layer's old and new extents; the pieces of particle layers
// and of bare strokes, see Layer::damageByParts) and merged into one region per frame. Rectangles
// found one after another are joined into their box where it adds at most an eighth to what they
// cover: fewer, larger pieces, each of which costs a put and a composite on the screen's side.
class Renderer {
public:
    explicit Renderer(LayerPtr root, double scale = 1);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    const LayerPtr& root() const { return root_; }
    double scale() const { return scale_; }
    void setScale(double scale);
    // The target's size: the root's bounds times the scale, rounded up.
    QSize size() const;

    // Brings the tree to `now` and adds what changed to the pending region, which it returns.
    const PixelRegion& damage(double now);
    const PixelRegion& pending() const { return pending_; }
    // The next damage() covers the whole target.
    void invalidate() { full_ = true; }

    // Repaints the pending region (or the given one) as of the last damage() time: clears it to
    // transparent and draws the tree inside it. The painted region is no longer pending.
    void paint(QPainter& painter);
    void paint(QPainter& painter, const PixelRegion& region);

    // The last damage() time.
    double time() const { return now_; }

private:
    struct Scratch;

    LayerPtr root_;
    double scale_;
    double now_ = 0;
    bool full_ = true;
    QRectF lastBounds_;
    // Refilled in place at every frame (a QRegion's data is made anew by every change).
    PixelRegion pending_, fresh_, deviceClip_;
    std::unique_ptr<Scratch> scratch_;
    // Kept between frames so that a frame allocates nothing once warm.
    std::vector<QRectF> damage_, parts_;
    std::unique_ptr<detail::TileGrid> tiles_;
};

// Paints a layer and its sublayers into a painter whose current coordinates are taken as the
// layer's own space (y up: a Canvas, for instance), as presented at `now`. The layer's own
// position and transform are ignored, as for a root. Animations are shown at `now`; particle
// layers are drawn where they are (step them first). No damage bookkeeping is touched, so a
// tree shown in a window can be rendered this way too.
void renderInContext(QPainter& painter, Layer& layer, double now);

// The whole tree as an image of its root's bounds at `scale` pixels per point (ARGB32
// premultiplied, transparent where nothing is drawn), as presented at `now`.
QImage renderImage(Layer& root, double scale, double now);

} // namespace tw
