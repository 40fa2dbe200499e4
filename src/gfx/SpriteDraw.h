#pragma once

// What the layers that draw many small images (ParticleLayer, SpriteListLayer) share: the fast
// path straight into the renderer's bitmap, and the general path that samples an averaged image.

#include "gfx/Blit.h"
#include "gfx/Layer.h"
#include "gfx/Sprites.h"

#include <optional>
#include <vector>

namespace tw::spritedraw {

// The renderer's bitmap, when the layer's map to it only scales, evenly, and turns y down (as a
// root's does): upright things are then copied from pre-scaled sprites.
struct Direct {
    double unit = 0;  // device pixels per point; 0: no fast path
    double dx = 0, dy = 0;
    double opacity = 1;  // the layer's on screen
    std::optional<blit::Target> target;

    Direct(const DrawContext& context, blit::RegionRows& clipRows);

    // Copies the image upright from a sprite: k points per image pixel, centred on (x, y) of the
    // layer's space, inside the box of half sides (halfW, halfH) that the damage reported. False
    // when it must be drawn the general way (no fast path, no sprite for that size, or a sprite
    // that would pass the box).
    bool upright(const blit::RegionRows& clipRows, SpriteSheet& sheet, double k, double x, double y, double halfW,
                 double halfH, double alpha) const;
};

// Draws `sheet`'s image through the general path: k points per image pixel, turned by `angle`
// (counter-clockwise), centred on (x, y) of the layer's space; `deviceUnit` is the painter's
// device pixels per point.
void sampled(DrawContext& context, SpriteSheet& sheet, double k, double deviceUnit, double angle, double x, double y,
             double opacity);

// Damage by parts (Layer::damageByParts): whether the layer draws nothing but its small things,
// a target pixel in the layer's points, and one thing's box (layer points) added to `out` in the
// root's space, cut to the bounds when the layer clips to them.
bool drawsOnlyParts(const Layer& layer);
double targetPixel(const QTransform& toRoot, double pixel);
void addBox(const Layer& layer, const QTransform& toRoot, QRectF box, std::vector<QRectF>& out);

// The painter's device pixels per point.
double deviceUnit(const DrawContext& context);

} // namespace tw::spritedraw
