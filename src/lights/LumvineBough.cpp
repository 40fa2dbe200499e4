#include "lights/Lumvine.h"

#include "app/SplitMix.h"

namespace tw {

// The bough's wire and bulbs follow the outline of the Dock's evergreen bough. That outline and
// its layout are not built yet, so a bough chain has no rope and no bulbs for now.
void Lumvine::layBough(DockEdge edge, SplitMix& rng) {}

} // namespace tw
