#pragma once

#include "snow/Snow.h"

#include <cstdint>

namespace tw::test {

// How full the pile on window `id` is: its snow over its capacity.
inline double pileFill(const Snow& snow, std::uint32_t id) {
    const SnowPile& p = snow.piles.at(id);
    double lying = 0, room = 0;
    for (std::size_t i = 0; i < p.count(); ++i) {
        lying += p.heights[i];
        room += p.capacity(i);
    }
    return lying / room;
}

} // namespace tw::test
