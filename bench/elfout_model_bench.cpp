// One frame of the outdoor elf's model (the survey, the stretches, the mode's physics and the
// window's place; no painting, no server) on a made-up desktop of 24 windows over two displays,
// the three desk cards, the record player and the Dock: walking, riding a window that moves every
// frame, flying and carried. The counter "allocs" is the heap allocations per frame; "holds" is 1
// when the scene was still what it claims at the end.
#include "cabin/ElfOutRig.h"
#include "support/Allocations.h"

#include <benchmark/benchmark.h>

namespace {

using Scene = tw::test::ElfOutRig::Scene;

void elfFrame(benchmark::State& state, Scene scene) {
    tw::test::ElfOutRig rig;
    rig.beginScene(scene);
    tw::bench::measuredAllocations(state, "allocs", [&] { rig.sceneFrame(scene); });
    state.counters["holds"] = rig.sceneHolds(scene) ? 1 : 0;
}
BENCHMARK_CAPTURE(elfFrame, walking, Scene::walking)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(elfFrame, riding, Scene::riding)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(elfFrame, flying, Scene::flying)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(elfFrame, carried, Scene::carried)->Unit(benchmark::kMicrosecond);

} // namespace
