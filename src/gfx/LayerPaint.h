#pragma once

// Internal to gfx: how the Renderer reads and paints layers. Not for use outside src/gfx.

#include "gfx/Blit.h"
#include "gfx/Layer.h"

#include <QImage>
#include <QRect>
#include <QTransform>

#include <cstdint>
#include <deque>
#include <vector>

namespace tw {
class ShapeLayer;
}

namespace tw::detail {

struct ShadowCache {
    QImage image;
    QPointF origin;  // top-left of image relative to where the layer's origin lands, device px
    double m11 = 0, m12 = 0, m21 = 0, m22 = 0;
    std::uint64_t version = ~std::uint64_t(0);
    // What making it again takes, kept so that a shadow path that changes every frame (a pile
    // of snow being swept) reuses its buffers: the path's coverage, the whole of that buffer as
    // a clip, and the blurred alpha.
    QImage shape;
    PixelRegion shapeClip;
    QImage plane;
    // Where the shape was filled: the layer's origin on the device and the shape's rectangle
    // there. A path changed in parts (Layer::setShadowPath with parts) whose layer moved by
    // whole pixels since is filled and blurred again only in the columns those parts reach.
    QPointF madeAt;
    QRect box;
    double sigma = 0;
    QColor colour;
    int margin = 0;
    // Scratch for that: the columns, and they as a clip.
    std::vector<QRect> columns;
    PixelRegion columnsClip;
};

// Offscreen buffers for groups (opacity, masks, shadows of composites), one per nesting depth,
// kept between frames and only ever grown.
struct ScratchPool {
    // Held by pointer: a QPainter may be open on a buffer while a deeper one is added.
    std::vector<std::unique_ptr<QImage>> images;
    // A buffer at least `size` large whose top-left `size` area is transparent.
    QImage& acquire(std::size_t depth, QSize size);
    // Clips narrowed while painting (a layer's bounds or mask, a group's buffer), each in a
    // region kept from frame to frame. Taken in turn while a layer is painted and given back
    // when its painting is done (Painter::paint), so that narrowing allocates nothing once warm.
    // Held in a deque: a clip points to its region while more are added.
    std::deque<PixelRegion> regions;
    std::size_t regionsTaken = 0;
    PixelRegion& takeRegion() {
        if (regionsTaken == regions.size()) regions.emplace_back();
        return regions[regionsTaken++];
    }
};

// The map from a layer's space to its superlayer's, with presented values at `now`.
QTransform presentedToSuperlayer(const Layer& layer, double now);

// The boxes of layers that damage by parts (Layer::damageByParts), on a grid of tiles: thousands
// of dots make one region of tile runs, built in one go instead of rectangle by rectangle. Each
// such layer keeps the tiles it covered at the last frame it was walked (PartTiles), so that a
// frame repaints where a changed layer's things are and were, and nothing of a layer that did
// not change. 8-pixel tiles: a blizzard's 4- to 7-pixel dots then repaint about a seventh of a
// display a frame, where 16-pixel ones repainted a third (and the clearing and the pixels' trips
// to memory cost in proportion). A bit a tile, a row of 64-bit words a row of tiles, so that
// marking a box and finding the runs take a few word operations.
struct TileGrid {
    static constexpr int shift = 3, tile = 1 << shift;

    // A new frame: the target's pixel rectangle (at 0, 0) and the map from root points to it,
    // which only scales and moves (x' = sx x + dx, y' = sy y + dy, sx > 0, sy < 0).
    void begin(const QTransform& flip, const QRect& all);
    // One layer's boxes of this frame (root coordinates): marked on the frame's grid together
    // with its tiles of the last frame when `repaintOld`; the layer keeps them for the next.
    void take(PartTiles& kept, const std::vector<QRectF>& boxes, bool repaintOld);
    // Adds the tile runs marked this frame to `runs`.
    void addRuns(std::vector<QRect>& runs) const;

private:
    void mark(std::uint64_t* bits, const QRectF& box) const;

    double sx_ = 1, sy_ = -1, dx_ = 0, dy_ = 0;
    QRect all_;
    int cols_ = 0, rows_ = 0, words_ = 0;
    std::size_t cells_ = 0;
    std::vector<std::uint64_t> frame_, scratch_;
    bool any_ = false;
};

// Walks the tree for a frame: binds animations, drops finished ones, advances particle layers,
// refreshes each layer's painted extent (root coordinates) and collects the damage.
struct Walker {
    double now;
    bool beat;                    // a beat of the slow pace falls in this frame (SlowPace)
    bool glowBeat, haloBeat;      // and of the glow's clock, and of the halos' (SlowPace::haloDue)
    double pixel;                 // root points per target pixel
    std::vector<QRectF>& damage;  // root coordinates: changed rectangles, exact
    std::vector<QRectF>& parts;   // scratch: one layer's boxes from damageByParts
    TileGrid& tiles;
    QTransform device;      // root points to target pixels
    QTransform fromDevice;  // its inverse

    // covered: an ancestor damages its whole extent this frame; shown: every ancestor shows.
    QRectF visit(Layer& layer, const QTransform& toRoot, bool covered, bool shown, bool isRoot);
};

// The clip in force while painting: device pixels. When exact, the painter's clip is this very
// region, so the pixel loops (gfx/Blit.h) may draw by it; otherwise it only bounds what shows.
// The region is not copied with the clip: it is the repaint's own, or one of the ScratchPool's.
struct Clip {
    const PixelRegion* region = nullptr;
    bool exact = true;
    // Device pixels, or null: a layer's mask of one rectangle (a pile's) met on an exact clip,
    // kept beside the region instead of cut out of it, so that painting under it builds no
    // region and sets no painter clip; the clip is then the region within `cut`. The painter's
    // clip lacks the cut: what draws through QPainter under it sets it first.
    QRect cut{};
    bool cutting() const { return !cut.isNull(); }
    QRect bounds() const { return cutting() ? region->boundingRect() & cut : region->boundingRect(); }
};

// Paints a tree into a QPainter.
struct Painter {
    QPainter& p;
    double now;
    ScratchPool& pool;
    std::size_t depth;
    bool useExtents;           // cull with the extents the Walker stored
    QTransform rootToDevice;   // root space → device pixels of p's device
    QTransform deviceScale;    // p's logical units → device pixels (its device pixel ratio)
    QImage* target;            // p's device, when the pixel loops can draw into it
    // The repaint's region in p's logical coordinates (mapped by `clipWorld`) while p has not
    // been given it as its clip: everything up to here drew straight into `target` by the clip
    // as it stands, and setting a painter's clip costs a save and a few allocations. Given at
    // the first thing p itself draws or clips (needClip), inside a save the Renderer undoes.
    const PixelRegion* pendingClip = nullptr;
    QTransform clipWorld = QTransform();
    bool clipSaved = false;
    // The same for a layer's clip narrowed by region alone (clipsToRegion), while it is painted:
    // given at the first thing p draws or clips under it, inside a save undone when the layer is
    // done. Device pixels.
    struct OwedClip {
        const PixelRegion* region;
        bool given = false;
    };
    OwedClip* owed = nullptr;

    // Paints `layer` with `world` mapping its superlayer's space (its own, for the root) to p's
    // logical coordinates. acc: the opacity of the ancestors.
    void paint(Layer& layer, const QTransform& world, double acc, const Clip& clip, bool isRoot);
    // Gives p the repaint's clip if it has not had it yet: before anything p draws, clips or
    // saves itself.
    void needClip();
    // Draws the `source` part of an image through imageToWorld (image pixels → p's logical
    // coordinates), source-over at alpha; the image's footprint lets the pixel loops pass over
    // its clear parts.
    void drawImage(const Clip& clip, const QImage& image, const QRect& source, const QTransform& imageToWorld, double alpha,
                   const blit::Footprint* footprint = nullptr);
    // Fills a path given in a space that `world` maps to p's logical coordinates.
    void fillPath(const Clip& clip, const QPainterPath& path, Qt::FillRule rule, const QColor& colour, const QTransform& world,
                  double alpha);
    void strokePath(const Clip& clip, const QPainterPath& path, const QPen& pen, const QTransform& world, double alpha);
    // The opacity a layer is drawn with, by itself (DrawContext::shownOpacity).
    double shownOpacity(const Layer& layer) const;

private:
    void paintGroup(Layer& layer, const QTransform& world, double acc, double opacity, const Clip& clip);
    void drawOwn(const Layer& layer, const QTransform& world, double alpha, const Clip& clip);
    void drawPathShadow(const Layer& layer, const QPainterPath& path, const QTransform& toDevice, double alpha, const Clip& clip);
    // Fills the kept shadow's shape again where its path changed (the layer's shadowParts_) and
    // blurs again the shadow's columns those reach; `box` is the shape's rectangle on the device.
    void remakeShadowParts(const Layer& layer, const QPainterPath& path, const QTransform& toDevice, const QRect& box);
    void applyClips(const Layer& layer, const QTransform& world, bool boundsOnly, Clip& clip);
    // The device rectangle that the layer's clips come to, when they are rectangles that come to
    // one and only plain layers would be painted under it (see Clip::cut).
    bool clipsToRect(const Layer& layer, const QTransform& world, const ShapeLayer* plain, const Clip& clip, QRect& cut) const;
    // The same for clips of any number of rectangles: `out` is the clip narrowed to them, exact;
    // the painter gets it only when needed (owed).
    bool clipsToRegion(const Layer& layer, const QTransform& world, const ShapeLayer* plain, const Clip& clip, Clip& out);
    // The device pixels of a union of rectangles (toDevice: axis-aligned), in a region of the
    // pool's.
    PixelRegion& rectsRegion(const std::vector<QRectF>& rects, const QTransform& toDevice);
    // Sets a cut clip's rectangle on the painter (inside a save) and returns it as a region.
    Clip flatten(const Clip& clip);
    QPointF shadowOffsetOnDevice(const Layer& layer, const QTransform& layerToDevice) const;
    QRectF extentOnDevice(const Layer& layer, const QTransform& layerToDevice) const;
};

} // namespace tw::detail
