#pragma once

#include "app/Look.h"
#include "gfx/ParticleLayer.h"

#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace tw {

// The background snowfall of one display: two layers of small soft dots, "far" and "mid", that
// drift down across the whole display behind the simulated flakes, with a density, speed and
// wind that follow the snow amount, and a five-second fade when the snow stops.
//
// The dots are a ParticleLayer's (gfx/ParticleLayer.h) born on a line 16 pt above the display's
// top edge that reaches 300 pt beyond each side, so wind can carry dots in from the sides. A dot
// lives while it is on or above the display: once it has fallen below the bottom edge it is
// dropped, so the work follows what is seen. The layer is seeded once and moved only to the frame
// times given to update(), so two snowfalls with the same seed and the same frames draw the same
// pictures.
//
// The owner (the display's snow field) calls update() and setMask() every frame. Main thread only.
class SnowFall {
public:
    // Builds the snowfall, switched off, and adds its container to the display's root layer at
    // stacking position 900. Without a seed the particles' seed comes from the system's random
    // source.
    explicit SnowFall(Layer& root, std::optional<std::uint64_t> seed = {});
    ~SnowFall() = default;
    SnowFall(const SnowFall&) = delete;
    SnowFall& operator=(const SnowFall&) = delete;

    // One frame: the root layer's bounds, the amount, the calm factor (1 normally, lower to
    // quieten motion), whether snow should fall, and the frame's media time. A change of size
    // rebuilds the dots' cells; a change of amount or calm retunes them in place (the dots in the
    // air keep falling); switching off fades the dots out over 5 s, switching on shows them again
    // at full opacity at once. The wind is written at most every 0.3 s.
    void update(const QRectF& bounds, SnowAmount amount, double calm, bool on, double now);

    // Rectangles in the container's coordinates: none removes the mask, an empty list hides the
    // whole snowfall, otherwise only the rectangles show. The same rectangles again change nothing.
    void setMask(const std::optional<std::vector<QRectF>>& rects);

    // The speed factor of the falling snow at an amount (the flakes use it too).
    static double hurry(SnowAmount amount);
    // Dots per second of "far" and "mid" for each 1000 pt of the emitter line, at calm 1.
    static float farRate(SnowAmount amount);
    static float midRate(SnowAmount amount);
    // The wind's strength at an amount, in points per second².
    static double windStrength(SnowAmount amount);

    // The snowfall's root (carries the mask) and the particle layer inside it.
    const LayerPtr& container() const { return container_; }
    const std::shared_ptr<ParticleLayer>& layer() const { return layer_; }

    // The bounds size the cells were last built for; (0, 0) before the first update.
    QSizeF size() const { return size_; }
    // The amount and calm factor the cells were last tuned for.
    std::optional<SnowAmount> amount() const { return amount_; }
    double calm() const { return calm_; }
    const std::optional<std::vector<QRectF>>& maskRects() const { return maskRects_; }
    // Emitting; the snow model counts the snowfall as snow in the air while on and for a moment
    // after stoppedAt (the media time it was last switched off; minus infinity before that).
    bool on() const { return on_; }
    double stoppedAt() const { return stoppedAt_; }
    // The media time of the last wind update.
    double windAt() const { return windAt_; }

private:
    void build(const QRectF& bounds, double hurry);
    void retune(double hurry);
    float widthFactor() const;

    const LayerPtr container_;
    const std::shared_ptr<ParticleLayer> layer_;
    QSizeF size_{0, 0};
    std::optional<SnowAmount> amount_;
    double calm_ = 1;
    std::optional<std::vector<QRectF>> maskRects_;
    bool on_ = false;
    double stoppedAt_ = -std::numeric_limits<double>::infinity();
    double windAt_ = -std::numeric_limits<double>::infinity();
};

} // namespace tw
