#include "snow/Snow.h"

#include "platform/Clock.h"

#include <cmath>

namespace tw {

Snow::Snow(std::optional<std::uint64_t> seed)
    : seed_(seed ? *seed : static_cast<std::uint64_t>(std::llround(Clock::shared().wall() * 1000.0))) {}

std::set<std::uint32_t> Snow::update(bool, bool, bool, SnowAmount, const std::vector<Surface>&, const WindowSnapshot&,
                                     const std::vector<ScreenInfo>&, const std::map<std::uint32_t, LayerPtr>&,
                                     const std::optional<Pointer>&, const std::vector<AirWake>&, bool, double, double) {
    return {};
}

void Snow::reset() {
    piles.clear();
    ++resets;
}

bool Snow::hasSnow(std::uint32_t id) const {
    const auto it = piles.find(id);
    if (it == piles.end()) return false;
    for (float h : it->second.heights)
        if (h > 0) return true;
    return false;
}

} // namespace tw
