// The cost of the bulb chains' frame work: stepping window chains, and cutting the masks.
#include "app/Geometry.h"
#include "lights/DockBough.h"
#include "lights/Lumvine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace tw;

namespace {

// Eight 1200-point-wide windows with classic swags, the most the engine decorates, being dragged
// about gently (so the physics and the swing have work to do) with the breeze on.
void stepEightWindowChains(benchmark::State& state) {
    std::vector<Lumvine> chains;
    for (int i = 0; i < 8; ++i)
        chains.emplace_back(1000 + i, LumvineKind::window(Drape::swags), BulbStyle::classic, QSizeF(1200, 700),
                            QPointF(40 * i, 30 * i), 5, 0);
    double now = 0;
    for (auto _ : state) {
        now += 1.0 / 60;
        for (std::size_t i = 0; i < chains.size(); ++i) {
            const QPointF to(40 * i + 12 * std::sin(now * 3 + i), 30 * i + 8 * std::cos(now * 2));
            chains[i].step(to, 1.0 / 60, now, 0.4, true);
        }
        benchmark::DoNotOptimize(chains.front().x.data());
    }
    state.counters["points/chain"] = double(chains.front().x.size());
    state.counters["bulbs/chain"] = double(chains.front().bulbs.size());
    // Time per chain step (the counter shows seconds per chain).
    state.counters["per_chain"] =
        benchmark::Counter(double(chains.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(stepEightWindowChains);

// The bough of a 1920-point bottom panel 40 points deep, with the breeze on and nothing moving it:
// what its chain costs each frame of a calm desktop.
void stepPanelBough(benchmark::State& state) {
    Lumvine c(3340, LumvineKind::bough(DockEdge::bottom), BulbStyle::classic, QSizeF(1935, 55), QPointF(-7.5, 1032.5), 5, 0);
    double now = 0;
    for (auto _ : state) {
        now += 1.0 / 60;
        c.step(c.origin, 1.0 / 60, now, 0.4, true);
        benchmark::DoNotOptimize(c.bulbs.data());
    }
    state.counters["points"] = double(c.x.size());
    state.counters["bulbs"] = double(c.bulbs.size());
}
BENCHMARK(stepPanelBough);

// Laying and settling one such chain: what a window costs when it appears or is resized.
void buildWindowChain(benchmark::State& state) {
    for (auto _ : state) {
        Lumvine c(1000, LumvineKind::window(Drape::swags), BulbStyle::classic, QSizeF(1200, 700), QPointF(0, 0), 5, 0);
        benchmark::DoNotOptimize(c.x.data());
    }
}
BENCHMARK(buildWindowChain);

// A chain's mask behind seven windows in front of it.
void subtractSevenWindows(benchmark::State& state) {
    const QRectF clip(0, 0, 1920, 1080);
    std::vector<QRectF> holes;
    for (int i = 0; i < 7; ++i) holes.emplace_back(100 + 190 * i, 60 + 90 * i, 700, 450);
    std::vector<QRectF> out;
    for (auto _ : state) {
        subtract(clip, holes, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["pieces"] = double(out.size());
}
BENCHMARK(subtractSevenWindows);

// Drawing the Dock's bough for an 800-point bottom Dock at two pixels a point: what a change of
// the Dock's size, the palette or the display scale costs once. The length alternates by a point
// so that every call draws instead of taking the kept art.
void drawDockBough(benchmark::State& state) {
    const DockShape shapes[] = {DockShape(QSizeF(800, 70), DockEdge::bottom), DockShape(QSizeF(801, 70), DockEdge::bottom)};
    int i = 0;
    for (auto _ : state) {
        const DockBough::Art art = DockBough::art(shapes[i ^= 1], ribbon(Palette::classic), 2);
        benchmark::DoNotOptimize(art.back.constBits());
    }
}
BENCHMARK(drawDockBough)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
