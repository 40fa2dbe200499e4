// The live snow model's frame on a 27-inch display (2560 × 1440 pt at one pixel a point): eight
// windows heaped to 0.8, a full blizzard, the pointer sweeping back and forth over the tops of
// the upper windows. The model's frame (`update` with the changes it makes to its layers,
// nothing painted) has 1.5 ms; the painted frame adds the renderer's damage and the repaint of
// the damaged tiles, as a display's overlay runs it. With the snow off and nothing left, a frame
// must cost next to nothing. The toys' frame adds snowballs, a little snowman and a present lying
// on the lower windows while the plough may come. Without a compositor the display's overlay is
// cut to what it draws: the frame then also finds the shapes of what it repainted (the X server's
// share of following them is bench/engine_cpu.sh's, with compositor=none). Each benchmark reports
// the heap allocations its loop made per frame, which must be 0.
#include "app/OverlayHost.h"
#include "platform/x11/Compositor.h"
#include "snow/BlizzardScene.h"

#include "support/Painted.h"

#include <benchmark/benchmark.h>

#include <cmath>

#include "support/Allocations.h"

namespace {

using namespace tw;

constexpr std::uint32_t kDisplay = BlizzardScene::kDisplay;

// Balls lying where the sweep does not reach: three snowballs, a little snowman of three and a
// present, on the open ends of the lower windows' piles.
void layToys(BlizzardScene& b) {
    auto drop = [&](double x, double y, double volume, std::optional<int> gift = std::nullopt) {
        auto ball = std::make_shared<Snow::Ball>(volume, kDisplay, gift);
        ball->x = x;
        ball->y = y;
        ball->vy = 150;
        b.snow.balls.push_back(ball);
        for (int k = 0; k < 40; ++k) b.frame(std::nullopt);
        return ball;
    };
    // Open snow: window 4's top (y 120) right of the sweep, window 5's (y 270) past window 4,
    // window 6's (y 420) past window 5.
    drop(1800, 80, 400);
    drop(2300, 230, 500);
    drop(2500, 380, 300);
    drop(1950, 80, 100, 1);
    auto ground = drop(2080, 80, 900);
    auto middle = drop(ground->x, ground->y - 0.85 * (ground->radius() + 9.8) - 2, 600);
    drop(middle->x, middle->y - 0.85 * (middle->radius() + 7.5) - 2, 350);
    for (int k = 0; k < 120; ++k) b.frame(std::nullopt);
}

template <class Body>
void measured(benchmark::State& state, Body&& body) {
    tw::bench::measuredAllocations(state, "allocs/frame", body);
}

void census(benchmark::State& state, const Snow& snow) {
    const Snow::Census c = snow.census();
    state.counters["flakes"] = c.flakes;
    state.counters["lumps"] = c.chunks;
}

// Kept out of line so that callgrind can count a frame alone (--toggle-collect='*snowFrame*').
[[gnu::noinline]] void snowFrame(BlizzardScene& b) { b.sweepingFrame(); }
[[gnu::noinline]] long paintedSnowFrame(BlizzardScene& b, bench::Painted& painted) {
    b.sweepingFrame();
    return painted.frame(b.now);
}

void BM_BlizzardModelFrame(benchmark::State& state) {
    BlizzardScene b;
    // Swept a while first: the lists the model keeps from frame to frame (the background
    // snowfall's dots among them) reach their steady sizes.
    for (int k = 0; k < 600; ++k) snowFrame(b);
    measured(state, [&] { snowFrame(b); });
    census(state, b.snow);
}
BENCHMARK(BM_BlizzardModelFrame)->Unit(benchmark::kMicrosecond);

void BM_BlizzardPaintedFrame(benchmark::State& state) {
    BlizzardScene b;
    bench::Painted painted(b.root, 1, b.now);
    // Painted a while first: the sprites of each size and quarter-pixel place are made the first
    // time one is drawn, and kept.
    for (int k = 0; k < 600; ++k) paintedSnowFrame(b, painted);
    long pixels = 0;
    measured(state, [&] { pixels += paintedSnowFrame(b, painted); });
    census(state, b.snow);
    // The share of the display's pixels repainted in a frame.
    state.counters["repainted"] = benchmark::Counter(double(pixels) / (2560.0 * 1440.0), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BlizzardPaintedFrame)->Unit(benchmark::kMicrosecond);

// The toys lying at the start; the sweep's flurries knock them off within seconds, and the
// plough may come to the open piles.
void BM_BlizzardToysModelFrame(benchmark::State& state) {
    BlizzardScene b;
    layToys(b);
    const Snow::Census before = b.snow.census();
    if (before.snowmen != 1 || before.resting < 6 || before.gifts != 1) state.SkipWithError("the toys did not lie down");
    measured(state, [&] { snowFrame(b); });
    census(state, b.snow);
}
BENCHMARK(BM_BlizzardToysModelFrame)->Unit(benchmark::kMicrosecond);

// Without the pointer the toys stay: steady frames without (0) and with (1) them, whose
// allocations must not differ.
void BM_BlizzardStillFrame(benchmark::State& state) {
    BlizzardScene b;
    if (state.range(0)) layToys(b);
    measured(state, [&] { b.frame(std::nullopt); });
    census(state, b.snow);
    const Snow::Census c = b.snow.census();
    state.counters["resting"] = c.resting;
    state.counters["snowmen"] = c.snowmen;
    if (state.range(0) && (c.snowmen != 1 || c.resting < 6)) state.SkipWithError("the toys did not stay");
}
BENCHMARK(BM_BlizzardStillFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same in a display's overlay with no compositor running (as offscreen): the overlay's own
// frame repaints its picture and cuts the window to the pixels at least half opaque in what it
// repainted, at the end of each of the model's transactions.
void BM_BlizzardCutOverlayFrame(benchmark::State& state) {
    OverlayHost host(QRect(0, 0, 2560, 1440));
    BlizzardScene b(host.root());
    b.snow.composited = [] { return false; };   // as the engine tells it
    for (int k = 0; k < 600; ++k) snowFrame(b);
    const int before = host.repaints();
    measured(state, [&] { snowFrame(b); });
    census(state, b.snow);
    state.counters["repaints"] = benchmark::Counter(double(host.repaints() - before), benchmark::Counter::kAvgIterations);
    state.counters["shapeRects"] = host.overlay().shapes().rectCount();
    if (Compositor::shared().running()) state.SkipWithError("a compositor runs");
}
BENCHMARK(BM_BlizzardCutOverlayFrame)->Unit(benchmark::kMicrosecond);

// The snow stopped and cleared long ago: the windows are still there, but nothing is in the
// air, no pile and no field is left.
void BM_SnowOffNothingLeft(benchmark::State& state) {
    BlizzardScene b;
    b.falling = false;
    b.snow.reset();
    for (int k = 0; k < 60 * 60; ++k) b.frame(std::nullopt);
    if (!b.snow.fields.empty() || !b.snow.piles.empty()) state.SkipWithError("snow was left");
    measured(state, [&] { b.frame(std::nullopt); });
}
BENCHMARK(BM_SnowOffNothingLeft)->Unit(benchmark::kNanosecond);

} // namespace
