#pragma once

#include "app/Look.h"
#include "gfx/Layer.h"

#include <QColor>

#include <vector>

namespace tw {

struct BulbSprites;

// The bulbs of a chain or a strand as layers: per bulb a holder (a zero-size layer at the
// bulb's point on the cord, turned and scaled) holding, from bottom to top, the halo, the unlit
// base and the lit glass. The four lists always have the same length.
struct BulbHolders {
    std::vector<LayerPtr> holders;
    std::vector<LayerPtr> halos;
    std::vector<LayerPtr> bases;
    std::vector<LayerPtr> lits;

    // Grows or shrinks to `count` bulbs in place: new holders go into `container` just below
    // `below` (on top when it is null), the last ones are taken out. Kept holders keep their
    // images and animations.
    void resizeBulbs(Layer& container, int count, double scale, const Layer* below = nullptr);
    // Gives bulb i its images at `scale`: base and lit hang below the holder's origin (the
    // socket end at the cord), the halo is centred on the glass.
    void dressBulb(std::size_t i, const BulbSprites& sprites, double scale);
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
