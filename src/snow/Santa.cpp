#include "snow/Santa.h"

#include "app/Geometry.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

// The first flight after Santa is switched on waits this long.
constexpr double firstWait = 75;
// With no display to fly over, a planned flight is tried again this much later.
constexpr double retry = 30;

const ScreenInfo* listed(const std::vector<ScreenInfo>& screens, std::uint32_t id) {
    for (const ScreenInfo& s : screens)
        if (s.id == id) return &s;
    return nullptr;
}

} // namespace

void Santa::land() {
    if (!ride) return;
    ride->rig()->removeFromSuperlayer();
    ride.reset();
}

std::optional<std::uint32_t> Santa::update(bool on, const std::vector<ScreenInfo>& screens,
                                           const std::set<std::uint32_t>& fullscreen,
                                           const std::map<std::uint32_t, LayerPtr>& roots,
                                           std::optional<std::uint32_t> prefer, double now, double dt) {
    if (!on) {
        Transaction t;
        land();
        nextAt = std::numeric_limits<double>::infinity();
        sent = false;
        return std::nullopt;
    }
    if (!std::isfinite(now)) return ride ? std::optional(ride->screen().id) : std::nullopt;
    if (std::isinf(nextAt)) nextAt = now + firstWait;

    // A display that went, shows a full-screen window, or changed its frame or scale under the
    // flight ends it: the ride flies across the copy of the frame it started with.
    if (ride) {
        const ScreenInfo& flown = ride->screen();
        const ScreenInfo* current = listed(screens, flown.id);
        if (!current || fullscreen.count(flown.id) || current->quartz != flown.quartz || current->scale != flown.scale) {
            Transaction t;
            land();
        }
    }

    if (!ride && (sent || now >= nextAt)) {
        const ScreenInfo* chosen = nullptr;
        for (const ScreenInfo& s : screens) {
            const auto root = roots.find(s.id);
            if (fullscreen.count(s.id) || root == roots.end() || !root->second || !finite(s.quartz) ||
                s.quartz.width() <= 0 || s.quartz.height() <= 0)
                continue;
            if (!chosen) chosen = &s;
            if (prefer && s.id == *prefer) {
                chosen = &s;
                break;
            }
        }
        if (chosen) {
            flights += 1;
            // The integer part of the time in milliseconds, in the range of the seed's type.
            const double ms = std::clamp(std::trunc(now * 1000), 0.0, 0x1p63);
            const std::uint64_t seed = static_cast<std::uint64_t>(ms) + static_cast<std::uint64_t>(flights);
            Transaction t;
            ride.emplace(*chosen, leftToRight, roots.at(chosen->id), seed);
            ride->onGift = [this, display = chosen->id](QPointF at, QPointF velocity) { onGift(at, velocity, display); };
            leftToRight = !leftToRight;
            sent = false;
            nextAt = now + QRandomGenerator::global()->bounded(900.0) + 1200;
        } else {
            nextAt = now + retry;
        }
    }

    if (!ride) return std::nullopt;
    Transaction t;
    ride->step(now, dt);
    if (ride->done()) {
        land();
        return std::nullopt;
    }
    return ride->screen().id;
}

} // namespace tw
