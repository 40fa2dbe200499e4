#pragma once

#include <cstdint>

namespace tw {

// SplitMix64. The state starts one step ahead of the seed, so the first output from seed 0 is
// 0x6E789E6AA1B965F4. Every seeded random choice draws from one of these, so a seed replays a
// scene exactly.
struct SplitMix {
    std::uint64_t s;

    explicit SplitMix(std::uint64_t seed) : s(seed + 0x9E3779B97F4A7C15ULL) {}

    std::uint64_t next() {
        s += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = s;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A double in [0, 1) from the top 53 bits.
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
};

} // namespace tw
