#pragma once

#include "app/ScreenInfo.h"
#include "gfx/Layer.h"
#include "snow/Snow.h"

#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tw {

// Santa's flight scheduler as the engine drives it. For now no sleigh ever takes off: there is
// never a ride in the air and no flight is planned. A request (`send`) is taken and dropped at the
// next update, so it never keeps the engine waiting for a flight. The flights and their art come
// with Santa himself.
class Santa {
public:
    // Asks for a flight at the next frame in which Santa may fly.
    void send() { sent = true; }

    // One frame: `on` whether Santa may fly; answers the display a ride is drawn on, if any.
    std::optional<std::uint32_t> update(bool on, const std::vector<ScreenInfo>& screens,
                                        const std::set<std::uint32_t>& fullscreen,
                                        const std::map<std::uint32_t, LayerPtr>& roots,
                                        std::optional<std::uint32_t> prefer, double now, double dt);

    // A sleigh is in the air.
    bool flying() const { return false; }
    // The air the current ride stirs; none without a ride.
    const std::vector<AirWake>& wakes() const { return wakes_; }

    bool sent = false;                                   // a flight was asked for
    double next = std::numeric_limits<double>::infinity(); // media time of the next planned flight
    // The sleigh's box as a snowball target (top-left points); none without a ride.
    std::optional<QRectF> target() const { return std::nullopt; }
    // A present dropped at a top-left point with a velocity (points per second) on a display.
    std::function<void(QPointF at, QPointF velocity, std::uint32_t display)> onGift = [](QPointF, QPointF, std::uint32_t) {};

private:
    std::vector<AirWake> wakes_;
};

} // namespace tw
