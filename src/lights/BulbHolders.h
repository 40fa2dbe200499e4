#pragma once

#include "app/Look.h"
#include "gfx/Layer.h"

#include <QColor>

#include <limits>
#include <vector>

namespace tw {

struct BulbSprites;

// The bulbs of a chain or a strand as layers: per bulb a holder (a zero-size layer at the
// bulb's point on the cord, turned and scaled) holding, from bottom to top, the halo, the unlit
// base and the lit glass. The lists always have the same length.
//
// A bulb is drawn again only when that shows: its light by a level 8 bits show (the layers see
// to that, gfx/Layer.h), its place and turn by an eighth of a device pixel (placeBulb). A breeze
// that sways a bulb by fractions of a pixel so repaints it a few times a second, not every frame.
struct BulbHolders {
    std::vector<LayerPtr> holders;
    std::vector<LayerPtr> halos;
    std::vector<LayerPtr> bases;
    std::vector<LayerPtr> lits;

    // How far a bulb may move unseen: an eighth of a device pixel. Less moves no edge of its
    // glass or glow by more than an eighth of its step across a pixel, which the eye cannot tell
    // from a still bulb.
    static constexpr double unseenMove = 0.125;

    // Grows or shrinks to `count` bulbs in place: new holders go into `container` just below
    // `below` (on top when it is null), the last ones are taken out. Kept holders keep their
    // images and animations.
    void resizeBulbs(Layer& container, int count, double scale, const Layer* below = nullptr);
    // Gives bulb i its images at `scale`: base and lit hang below the holder's origin (the
    // socket end at the cord), the halo is centred on the glass.
    void dressBulb(std::size_t i, const BulbSprites& sprites, double scale);
    // Places bulb i's holder at `at` (its parent's points), turned by `angle` (radians,
    // counter-clockwise) and scaled by `size`, unless no point of the bulb would move by
    // unseenMove device pixels (`pixel`: points per device pixel) from where it was last placed,
    // or, without a beat of the slow pace in this frame (`beat`, SlowPace), by a whole pixel: a
    // sway of fractions of a pixel is shown on the beats, a drag at once. A bulb newly made or
    // dressed is always placed.
    void placeBulb(std::size_t i, QPointF at, double angle, double size, double pixel, bool beat = true);

private:
    struct Placed {
        QPointF at{std::numeric_limits<double>::quiet_NaN(), 0};
        double angle = 0, size = 0;
        double reach = 0;  // the farthest point of the bulb's images from the holder's origin, points
    };
    std::vector<Placed> placed_;
};

// The wire of a chain or a strand with these bulbs: its width in points and its colour, the
// palette's cord colour, darkened a tenth for the heavier wires so they read as wire against a
// light background, at the style's alpha.
struct CordLook {
    double width;
    QColor color;
};
CordLook cordLook(Palette palette, BulbStyle style);

} // namespace tw
