#pragma once

// A layer showing a picture that looks the same however it is turned (a round glow), stretched
// to its bounds. Where the renderer draws straight into a bitmap, the picture is copied upright
// from pre-scaled sprites: the picture brought once to the size it has on the device, at each
// quarter-pixel phase in x and y, so that a frame copies pixels instead of sampling a turned,
// scaled picture. Only the centre follows the layer's turn; the drawn size follows its scale
// (a different size makes other sprites). Placed to the nearest quarter pixel, the picture lies
// at most an eighth of a pixel from where sampling would put it.
//
// Elsewhere (a painter's clip of another shape, a mirrored map, a picture larger than
// RoundSprites::largestSide on the device) it is drawn the general way, turned with the layer.
//
// A new light repaints only the pixels it changes. A sprite's channel c is copied as
// c × alpha >> 8, so between two alphas only the pixels with some channel whose product crosses a
// whole number come out differently: for a step of a few levels most of a halo's faint rim comes
// out the same. The renderer damages a layer whose only change is its light by the box of those
// pixels (relight), when the layer was last drawn from a sprite with nothing else about it
// changed; otherwise it damages the whole layer as any other.
//
// A round picture is a halo to the renderer: an animation of its opacity is shown at the halos'
// pace (SlowPace::haloDue in gfx/Layer.h), not every level as it comes.

#include "gfx/Layer.h"

#include <QImage>
#include <QPoint>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tw {

namespace RoundSprites {
struct Sprite;
}

class RoundLayer : public Layer {
public:
    static std::shared_ptr<RoundLayer> make() { return std::make_shared<RoundLayer>(); }

    // The picture, stretched to the bounds (as contents with Gravity::resize). A null image
    // draws nothing.
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

    // For the renderer, at each frame that walks the layer as changed: `toDevice` maps the
    // layer's space to the target's pixels, `opacity` is what a repaint shows it at, and
    // `lightOnly` whether the renderer would damage the layer whole. True when the only change
    // since the last such frame is the light, and the layer was drawn since from a sprite at that
    // frame's light with nothing over its own (ancestors at full opacity, nothing but the
    // picture): `changed` is then the target's pixels the new light draws differently, empty
    // when none. False otherwise: the layer is damaged whole.
    bool relight(const QTransform& toDevice, double opacity, bool lightOnly, QRect& changed);
    // Whether the layer draws its picture alone: no background, contents, shadow, mask or
    // sublayers.
    bool drawsPictureAlone() const;

protected:
    void drawContent(DrawContext& context) const override;
    bool drawsThroughContext() const override { return true; }
    QRectF contentRect() const override;
    int contentParts() const override { return picture_.isNull() ? 0 : 1; }

private:
    // Where the sprite of a frame is copied (what drawContent draws from a sprite).
    struct Placement {
        const RoundSprites::Sprite* sprite = nullptr;
        std::uint64_t generation = 0;  // RoundSprites::generation() when it was found
        QPoint at;                     // the sprite's first pixel on the device
        QRect reach;                   // the device pixels the copy may touch
        bool operator==(const Placement&) const = default;
    };
    bool place(const QTransform& toDevice, Placement& out) const;

    QImage picture_;
    // The last draw from a sprite with nothing over it, and its alpha (0 ... 256); sprite null
    // when the last draw was not such a one or is forgotten.
    mutable Placement drawn_;
    mutable int drawnAlpha_ = -1;
    // The map and alpha of the last frame that walked the layer as changed (relight).
    QTransform walkedMap_;
    int walkedAlpha_ = -1;
};

// The pre-scaled sprites of round pictures, shared by every RoundLayer: per picture and device
// size, up to 16 phase copies made on first use. They are kept until they come to `budget`
// bytes; then all are forgotten at once and made again as they are drawn (a palette's bulbs
// at two pixels a point need about 12 MB).
namespace RoundSprites {

constexpr std::size_t budget = std::size_t(32) << 20;
// The largest side a sprite is made for, in device pixels (a glow at 4 pixels a point).
constexpr int largestSide = 512;
constexpr int phases = 4;

struct Sprite {
    QImage image;  // premultiplied, trimmed to its visible pixels
    QPoint offset; // of its first pixel from the placement's pixel
    // The channel values the image holds, each with the box of the pixels that have a channel
    // of that value (left, top, right, bottom, inclusive), widest boxes first, and the box of
    // its own and all later values' pixels; made by the first changedPixels() of the sprite.
    struct ValueBox {
        int value;
        int left, top, right, bottom;
        int restLeft, restTop, restRight, restBottom;
    };
    mutable std::unique_ptr<std::vector<ValueBox>> byValue;
};

// The sprite of `picture` drawn `width` × `height` device pixels large with its top-left corner
// at device (x, y), to the nearest quarter pixel; `at` receives the placement's pixel. Null when
// the size is past largestSide or not a positive number, or the place is far off any device.
const Sprite* upright(const QImage& picture, double width, double height, double x, double y, QPoint& at);

// The box of the sprite's pixels (its image's coordinates) that come out differently copied at
// alpha `from` and at alpha `to` (0 ... 256, as blit::image takes it); empty when none does.
QRect changedPixels(const Sprite& sprite, int from, int to);

// The bytes the sprites hold now.
std::size_t bytes();
// Counts the times all sprites were forgotten: a sprite found at another count is gone.
std::uint64_t generation();

} // namespace RoundSprites
} // namespace tw
