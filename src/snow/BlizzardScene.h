#pragma once
// A heavy snow day on a 27-inch display (2560 × 1440 pt, one pixel a point), the yardstick of the
// snow's cost: eight overlapping windows heaped to 0.8 under a full blizzard, warmed for two
// seconds, with the pointer able to sweep back and forth over the tops of the upper windows. The
// snow check's cost line and the benchmarks run this same scene, so their figures compare.
#include "gfx/Layer.h"
#include "snow/Snow.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tw {

struct BlizzardScene {
    static constexpr double kFrame = 1.0 / 60;
    static constexpr std::uint32_t kDisplay = 9;

    LayerPtr root;
    Snow snow{5};
    std::vector<ScreenInfo> screens;
    std::map<std::uint32_t, LayerPtr> roots;
    std::vector<Snow::Surface> surfaces;   // front first
    WindowSnapshot snap;
    double now = 0;
    long sweeps = 0;
    bool falling = true;

    // Lays the scene in `into` (the display's root layer) and warms it.
    explicit BlizzardScene(LayerPtr into = Layer::make());

    // One frame at 60 a second, the pointer where given; what `Snow::update` answers.
    const std::vector<std::uint32_t>& frame(const std::optional<Snow::Pointer>& pointer);
    // One frame of the sweep: the pointer, no key held, a step further along its path.
    void sweepingFrame();
};

} // namespace tw
