#pragma once

#include "gfx/Blit.h"
#include "gfx/Layer.h"
#include "gfx/Sprites.h"

#include <cstdint>
#include <vector>

namespace tw {

// A layer that draws a list of small square images, each with its own centre, side, turn and
// opacity: a few thousand things that move every frame (the flakes and lumps of the snow) for the
// cost of one layer, where a layer each would cost a walk of the tree per thing.
//
// The owner keeps the list index by index with its own arrays (edit() hands out the list and
// counts as one change), so a thing removed is swapped with the last, as the owner's arrays are.
//
// Drawing and damage are the snowfall's (gfx/ParticleLayer.h): upright sprites drawn by the
// renderer straight into its bitmap are copied from pre-scaled sprites; turned ones sample an
// averaged image; the renderer repaints only the boxes of the sprites, where they were and where
// they are.
class SpriteListLayer : public Layer {
public:
    struct Sprite {
        float x = 0, y = 0;   // centre, layer points (y up)
        float side = 0;       // the square the image fills, points
        float turn = 0;       // radians, counter-clockwise; 0 is upright
        float opacity = 1;
        std::uint32_t image = 0;  // index into images()
    };

    static std::shared_ptr<SpriteListLayer> make() { return std::make_shared<SpriteListLayer>(); }

    // The images the sprites name by index (each square; its pixels fill the sprite's side).
    void setImages(std::vector<QImage> images);
    std::size_t imageCount() const { return looks_.size(); }

    const std::vector<Sprite>& sprites() const { return sprites_; }
    // The list for changing: counts as a change of the layer whether or not anything changes.
    std::vector<Sprite>& edit();

protected:
    void drawContent(DrawContext& context) const override;
    // (Sprites are copied into the target, or drawn through the context's drawImage.)
    bool drawsThroughContext() const override { return true; }
    QRectF contentRect() const override;
    int contentParts() const override { return sprites_.empty() ? 0 : 1; }
    bool damageByParts(const QTransform& toRoot, double pixel, bool shown, std::vector<QRectF>& out) override;

private:
    struct Look {
        QImage image;
        double pixels = 1;  // the image's side, pixels
        SpriteSheet sheet;
    };
    // Half the width and height of the box a sprite draws in, points.
    double half(const Sprite& s) const;

    std::vector<Sprite> sprites_;
    mutable std::vector<Look> looks_;
    mutable blit::RegionRows clipRows_;
    mutable QRectF reach_;
    mutable bool reachValid_ = true;
    bool boxesValid_ = false;
    double pad_ = 0;
};

} // namespace tw
