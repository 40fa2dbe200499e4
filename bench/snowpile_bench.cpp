// One pile of 640 columns (a 2560 pt wide window top) through the per-frame steps the snow model
// runs on it: melting, dusting, settling and the outline rebuild. Each benchmark also reports how
// many heap allocations its loop made per iteration, which must be 0 for the frame's steps.
#include "snow/SnowPile.h"

#include <benchmark/benchmark.h>

#include "support/Allocations.h"

namespace {

using tw::SnowPile;

constexpr double kWidth = 2560;   // 640 columns

SnowPile makePile() {
    SnowPile pile(42ull * 2654435769ull, 14, 1, std::make_shared<SnowPile::Host>(SnowPile::Host{{0, 0, 2560, 1440}}));
    pile.origin = {0, 400};
    pile.resize(kWidth);
    // A window in front covers two stretches of the top.
    pile.exposed = {{0, 700}, {900, 1800}, {2000, 2560}};
    for (std::size_t i = 0; i < pile.count(); ++i) pile.heights[i] = pile.capacity(i) * 0.7f;
    return pile;
}

// Runs the loop and reports allocations per iteration, counting only the loop itself.
template <class Body>
void measured(benchmark::State& state, Body&& body) {
    tw::bench::measuredAllocations(state, "allocs/iter", body);
}

void BM_Melt(benchmark::State& state) {
    SnowPile pile = makePile();
    const auto full = pile.heights;
    long n = 0;
    measured(state, [&] {
        pile.melt(1e-4);
        if (++n % 4096 == 0) pile.heights = full;   // same size: a copy into place, no allocation
        benchmark::DoNotOptimize(pile.heights.data());
    });
}
BENCHMARK(BM_Melt);

void BM_Dust(benchmark::State& state) {
    SnowPile pile = makePile();
    const auto half = pile.heights;
    long n = 0;
    measured(state, [&] {
        pile.dust(1e-5);
        if (++n % 4096 == 0) pile.heights = half;
        benchmark::DoNotOptimize(pile.heights.data());
    });
}
BENCHMARK(BM_Dust);

void BM_Settle(benchmark::State& state) {
    SnowPile pile = makePile();
    // Scoop holes every 160 pt give the sweep slopes to level.
    for (double x = 80; x < kWidth; x += 160) pile.scoop({x, 400}, 10);
    const auto stirred = pile.heights;
    long n = 0;
    measured(state, [&] {
        pile.restless = 14;
        pile.settle();
        if (++n % 14 == 0) pile.heights = stirred;
        benchmark::DoNotOptimize(pile.heights.data());
    });
}
BENCHMARK(BM_Settle);

void BM_OutlineRebuild(benchmark::State& state) {
    SnowPile pile = makePile();
    double now = 0;
    pile.draw({0, 1040}, 2, now, true);   // the path's storage grows once, here
    const float depth = pile.heights[7];
    long n = 0;
    measured(state, [&] {
        now += 1.0 / 60;
        // One column changes each time: unchanged columns would keep the outline unbuilt.
        pile.heights[7] = depth + float(++n % 2) * 0.5f;
        pile.dirty = true;
        pile.draw({0, 1040}, 2, now, true);
        benchmark::DoNotOptimize(pile.layers().outline.elementCount());
    });
}
BENCHMARK(BM_OutlineRebuild);

// A quiet snowing frame: gentle flake landings, a dusting, a settle step that has nothing to do and
// a draw that is not yet due, the common case at 60 frames a second.
void BM_QuietFrame(benchmark::State& state) {
    SnowPile pile = makePile();
    double now = 0;
    pile.draw({0, 1040}, 2, now, true);
    long n = 0;
    measured(state, [&] {
        now += 1.0 / 60;
        for (int k = 0; k < 8; ++k) pile.add(0.3, 37.0 + 311.0 * k, 18, true);
        pile.dust(1e-5);
        pile.settle();
        pile.draw({0, 1040}, 2, now, false);
        if (++n % 4096 == 0) {
            for (std::size_t i = 0; i < pile.count(); ++i) pile.heights[i] = pile.capacity(i) * 0.7f;
        }
        benchmark::DoNotOptimize(pile.heights.data());
    });
}
BENCHMARK(BM_QuietFrame);

} // namespace

BENCHMARK_MAIN();
