#pragma once

// One image prepared for being drawn small and many times over (the dots of a snowfall).
//
// Sampling a 32-pixel image down to 4 pixels with bilinear taps skips most of its pixels, so a
// dot's total brightness would change with where it falls between pixels. Here the image is
// averaged instead:
//
// - Upright copies come from sprites: the image scaled once per scale step (2^(1/16) apart, so
//   a drawn size is at most 2.2% off the asked one) and per quarter-pixel phase in x and y (4 × 4
//   phases, so a position is at most 1/8 pixel off), each device pixel the exact average of the
//   image over the area it covers. A sprite's pixels add up to the image's times the area scale
//   whatever its phase: a dot is equally bright wherever it falls. Sprites are built on first use
//   and kept; drawing one is a copy loop (blit::pixels).
// - Turned copies sample, bilinearly at about one device pixel a pixel, the image averaged down
//   to the nearest scale step in a transparent frame (turned()).
// - Copies through other maps, or drawn through a painter, sample a mip level: the image
//   averaged over 2^n × 2^n blocks, so that bilinear taps skip hardly any of its pixels.
//
// Only scaling down goes through sprites (area averaging of a magnified image would show its
// pixels as blocks; bilinear sampling suits it better).

#include <QImage>
#include <QPoint>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tw {

class SpriteSheet {
public:
    // A small premultiplied bitmap, trimmed to its visible pixels.
    struct Sprite {
        int x = 0, y = 0;  // where its first pixel lies from the placement's pixel
        int width = 0, height = 0;
        // Rows of `stride` pixels, transparent past `width`, and a row's worth of transparent
        // pixels after the last: the pixel loops may read whole vectors (blit::pixels).
        int stride = 0;
        std::vector<std::uint32_t> pixels;
    };

    // Phases per pixel along each axis, and scale steps per octave.
    static constexpr int phases = 4;
    static constexpr int stepsPerOctave = 16;
    // The largest sprite side, in device pixels: larger copies are drawn the general way.
    static constexpr int maxSide = 64;

    // Forgets every sprite and level when the image is a different one (by cache key).
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }

    // The sprite that draws the image upright, about `k` device pixels per image pixel (the
    // nearest scale step), centred on device (x, y) (to the nearest quarter pixel); `at` receives
    // the device pixel of the placement (the sprite's x, y are from there). Null when the image
    // must be drawn the general way: no image, k above 1 or so small that no scale step is kept,
    // or a sprite larger than maxSide.
    const Sprite* upright(double k, double x, double y, QPoint& at);

    // For drawing the image turned (or mirrored), about k device pixels per image pixel: the
    // image averaged down to the nearest scale step (its device pixels per image pixel in
    // `scale`), centred in a transparent frame at least a pixel wide all round. Sampled at one
    // device pixel a pixel, its edge fades out within two device pixels past the image. Null
    // where upright() would give no sprite.
    const QImage* turned(double k, double& scale);

    // The image averaged for sampling through a map of about k device pixels per image pixel:
    // the coarsest level n with k 2^n at least 2^(-1/4) (0 when k is): a device pixel then
    // steps at most 1.19 pixels of the level, and a level pixel covers less than 1.7 device
    // pixels. `shift` receives n, a pixel of the level being 2^n × 2^n pixels of the image.
    // Levels stop where a side would not halve exactly. `bordered`: levels from 1 on come with a
    // transparent pixel all round (centred on the same point), so that sampling fades their edge
    // out instead of cutting it where a device pixel's centre leaves the image; what is drawn
    // then reaches up to a level pixel (less than two device pixels) past the image.
    const QImage& level(double k, int& shift, bool bordered = false);

    // The scale step nearest to k: lround(stepsPerOctave × log2(k)), for k > 0.
    static int stepOf(double k);

private:
    // The sprites of one scale step.
    struct Step {
        double scale = 0;           // device pixels per image pixel
        double halfWidth = 0, halfHeight = 0;  // the scaled image's, device pixels
        bool fits = false;          // within maxSide
        std::array<std::unique_ptr<Sprite>, phases * phases> sprites;
        QImage turned;
    };
    Step* step(double k);
    static constexpr int minStep = -6 * stepsPerOctave;  // k = 1/64

    QImage image_;
    qint64 key_ = 0;
    std::vector<std::unique_ptr<Step>> steps_;  // by step - minStep, for steps minStep ... 0
    std::vector<QImage> levels_;                  // levels_[n - 1] is level n
    std::vector<QImage> bordered_;                // the same with their transparent border
};

namespace sprite {

// The image (ARGB32 premultiplied) scaled by k (device pixels per image pixel, at most 1) with
// its top-left corner at (ox, oy) in the sprite's pixels, each pixel the average of the image
// over the square it covers; trimmed to the pixels that are not transparent. (Exposed for tests.)
SpriteSheet::Sprite render(const QImage& image, double k, double ox, double oy);

} // namespace sprite

} // namespace tw
