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

#include "gfx/Layer.h"

#include <QImage>
#include <QPoint>

#include <array>
#include <cstddef>
#include <memory>

namespace tw {

class RoundLayer : public Layer {
public:
    static std::shared_ptr<RoundLayer> make() { return std::make_shared<RoundLayer>(); }

    // The picture, stretched to the bounds (as contents with Gravity::resize). A null image
    // draws nothing.
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

protected:
    void drawContent(DrawContext& context) const override;
    QRectF contentRect() const override;
    int contentParts() const override { return picture_.isNull() ? 0 : 1; }

private:
    QImage picture_;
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
};

// The sprite of `picture` drawn `width` × `height` device pixels large with its top-left corner
// at device (x, y), to the nearest quarter pixel; `at` receives the placement's pixel. Null when
// the size is past largestSide or not a positive number, or the place is far off any device.
const Sprite* upright(const QImage& picture, double width, double height, double x, double y, QPoint& at);

// The bytes the sprites hold now.
std::size_t bytes();

} // namespace RoundSprites
} // namespace tw
