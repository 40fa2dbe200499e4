#include "snow/Santa.h"

namespace tw {

std::optional<std::uint32_t> Santa::update(bool, const std::vector<ScreenInfo>&, const std::set<std::uint32_t>&,
                                           const std::map<std::uint32_t, LayerPtr>&, std::optional<std::uint32_t>,
                                           double, double) {
    // A request is answered (or refused) at the first frame after it: with no flights to make,
    // it is simply done.
    sent = false;
    return std::nullopt;
}

} // namespace tw
