#pragma once

#include "app/DockEdge.h"
#include "app/Look.h"
#include "app/ScreenInfo.h"
#include "gfx/Layer.h"
#include "gfx/ShapeLayer.h"
#include "lights/BulbHolders.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <optional>
#include <span>
#include <vector>

namespace tw {

class Lumvine;

// The layers that draw one bulb chain inside an overlay's root layer:
//
//     container          the fade (opacity) and the mask
//       boughBack        the Dock bough's band of needles, behind everything (bough chains only)
//       cord             the wire, a stroked path through the rope
//       boughFront       the bough's sparse needles, holly and bows, over the wire (bough chains only)
//       holder × bulbs   at the bulb's rope point, turned by its swing and scaled by its style
//         halo, base, lit
//
// The chain lives in top-left screen points; these layers in the display's bottom-left points
// (see toLayer). The bulb images come from the sprite cache and are assigned only when the style,
// palette, scale or bulb count changes, and the bough's art only when the Dock's rounded size,
// the palette or the scale changes, so a normal frame only moves, turns and dims layers and
// rebuilds the cord's path.
class LumvineLayer : public BulbHolders {
public:
    // Makes the container (the parent's bounds as its frame) with the cord inside, and adds it to
    // `parent`.
    explicit LumvineLayer(Layer& parent);
    // Takes the container out of its parent.
    ~LumvineLayer();
    LumvineLayer(const LumvineLayer&) = delete;
    LumvineLayer& operator=(const LumvineLayer&) = delete;

    // Draws `chain` on `screen` in `palette`, at the brightness setting (0.2 ... 1.4; anything
    // lower, or no number, counts as 0.2), at media time `now`. `offset` is where the overlay's
    // root sits within the display (zero for a display's own overlay). Called every frame the
    // chain is drawn, inside the frame's Transaction.
    void render(const Lumvine& chain, const ScreenInfo& screen, Palette palette, double brightness, double now,
                QPointF offset = {});

    // Shows the chain only inside the union of `rects` (container coordinates); none shows all
    // of it, an empty list nothing. The same rectangles as last time change nothing.
    void setMask(std::optional<std::span<const QRectF>> rects);

    // A top-left screen point in the layers' space: the display's bottom-left points, less the
    // root's offset within the display.
    static QPointF toLayer(QPointF point, const ScreenInfo& screen, QPointF offset) {
        return QPointF(point.x() - screen.quartz.left() - offset.x(),
                       screen.quartz.height() - (point.y() - screen.quartz.top()) - offset.y());
    }

    // The cord's path for a chain: through each point list, a quadratic curve from midpoint to
    // midpoint with the rope points as control points, ending in a straight line to the last
    // point, so the wire runs smoothly through a rope of straight links. Into `path` (cleared
    // first, so its memory is reused).
    static void cordPath(const Lumvine& chain, const ScreenInfo& screen, QPointF offset, QPainterPath& path);

    // The layers, for the overlay that hosts them and for tests.
    const LayerPtr container;
    const std::shared_ptr<ShapeLayer> cord;
    // holders, halos, bases, lits: the bulbs (BulbHolders).
    // The visible rectangles of the current mask; none when unmasked.
    std::optional<std::vector<QRectF>> maskRects;
    // Whether the chain's lights follow the steady rhythm's slow glow: a bough's then keep the
    // resting pace (SlowPace::restingDue), any other's the glow's.
    bool steadyGlow = false;
    // The bough's two images; made when a bough chain is first drawn, dropped (null) when the
    // chain is drawn as any other kind.
    LayerPtr boughBack;
    LayerPtr boughFront;

private:
    // What the bulb images and the cord's look were last made for.
    struct SpriteKey {
        BulbStyle style = BulbStyle::classic;
        Palette palette = Palette::classic;
        double scale = 0;
        int count = -1;
        bool operator==(const SpriteKey&) const = default;
    };

    // What the bough's images were last made for: the Dock's length and depth rounded to whole
    // points (the art is drawn for those), the palette (its bows) and the scale.
    struct BoughKey {
        long length = -1;
        long depth = -1;
        Palette palette = Palette::classic;
        double scale = 0;
        bool operator==(const BoughKey&) const = default;
    };

    void dressSprites(const Lumvine& chain, Palette palette, double scale);
    // Whether a rope point moved by `still` points or more since the cord was last laid, or the
    // display, the offset or the rope's links changed; if so, takes the rope as laid now.
    bool cordMoved(const Lumvine& chain, const ScreenInfo& screen, QPointF offset, double still);
    // Places the bough's images round the Dock rectangle of a bough chain on `edge`.
    void dressBough(const Lumvine& chain, DockEdge edge, const ScreenInfo& screen, Palette palette, QPointF offset);
    void dropBough();

    SpriteKey spriteKey_;
    BoughKey boughKey_;
    // Two paths taken in turn: the cord keeps the one it was given (paths share their data), so
    // the other is free to be cleared and refilled without allocating.
    QPainterPath paths_[2];
    int nextPath_ = 0;
    // The rope as the cord was last laid from it (top-left screen points), and where.
    std::vector<double> cordX_, cordY_;
    // The media time of the last render, for the beats of the slow pace.
    double renderedAt_ = -1;
    // A bough's glass lights as they were at the last glow beat (visible levels).
    std::vector<int> beatLevels_;
    std::vector<std::vector<int>> cordChains_;
    QRectF cordQuartz_;
    QPointF cordOffset_;
};

} // namespace tw
