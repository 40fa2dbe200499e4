#pragma once

#include "app/Look.h"
#include "gfx/Layer.h"
#include "gfx/ShapeLayer.h"
#include "lights/BulbHolders.h"
#include "lights/StrandShape.h"

#include <QPainterPath>
#include <QRectF>

#include <cstdint>
#include <memory>
#include <vector>

namespace tw {

class Prefs;

// How every strand is drawn: twinkling (any rhythm but steady: strands twinkle under the music
// rhythm too, without following the sound) and how bright (0 ... 1).
struct StrandLook {
    bool twinkle = true;
    double brightness = 1;

    // The look of the current settings.
    static StrandLook now();
    // The look of these settings; a brightness outside 0 ... 1 counts as its nearest end.
    static StrandLook of(const Prefs& prefs);

    friend bool operator==(const StrandLook&, const StrandLook&) = default;
};

// The layers of one strand inside a parent layer (y up; points placed at (x, height − y)):
//
//     container
//       cord               the stroked curve through the tie points
//       holder × bulbs     at the bulb's place, leaning with the cord, alternately left and right
//         halo, base, lit
//       tack × points      round pins with a shadow and a highlight, on top
//
// The bulb images and twinkle animations are made only when the style, palette, scale, bulb
// count, brightness or twinkle change; a strand that only moves keeps them, and its twinkle
// goes on where it was.
class StrandLayer : public BulbHolders {
public:
    // Makes the container (the parent's bounds, not clipping) with the cord inside, and adds it
    // to `parent`.
    explicit StrandLayer(Layer& parent);
    // Takes the container out of its parent.
    ~StrandLayer();
    StrandLayer(const StrandLayer&) = delete;
    StrandLayer& operator=(const StrandLayer&) = delete;

    // Draws the strand, in one Transaction. `height`: of the display or view the points refer
    // to; `scale`: its pixels per point; `seed`: the strand's (Strands::seed), which fixes its
    // twinkle pattern.
    void show(const StrandShape& shape, Palette palette, double height, double scale, const StrandLook& look,
              std::uint64_t seed);

    // What a palette's tacks are painted in (sRGB, opaque).
    static RGB tackColor(Palette palette);
    // The twinkle's animation key on the lit and halo layers.
    static const QString twinkleKey;

    const LayerPtr container;
    const std::shared_ptr<ShapeLayer> cord;
    std::vector<LayerPtr> tacks;

    // Where the last drawing may paint, in the points the shape was given in (top-left): the
    // cord, the bulbs with their halos and the tacks. Empty when nothing is drawn.
    QRectF extent;
    // Whether the last drawing holds twinkle animations.
    bool twinkling() const { return artKey_.twinkle && artKey_.count > 0; }

private:
    // What the bulb art was last made for.
    struct ArtKey {
        BulbStyle style = BulbStyle::classic;
        Palette palette = Palette::classic;
        double scale = 0;
        int count = -1;
        double brightness = -1;
        bool twinkle = false;
        bool operator==(const ArtKey&) const = default;
    };

    void rebuildArt(Palette palette, double scale, const StrandLook& look, std::uint64_t seed, BulbStyle style);
    void placeTacks(const StrandShape& shape, Palette palette, double height, double scale);

    ArtKey artKey_;
    // Kept between calls, so a redraw reuses their memory.
    std::vector<StrandShape::Bulb> bulbs_;
    std::vector<QPointF> line_;
    // Two paths taken in turn: the cord keeps the one it was given (paths share their data), so
    // the other is free to be refilled.
    QPainterPath paths_[2];
    int nextPath_ = 0;
};

} // namespace tw
