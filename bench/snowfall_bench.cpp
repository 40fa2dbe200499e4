// The background snowfall of a 27-inch display (2560 × 1440 points at one pixel a point) at the
// blizzard amount, in its steady state (~4,000 dots in the air): the snowfall's update with the
// particles' step, the renderer's damage and paint of the whole frame into a 2560 × 1440 image
// (a full repaint: the whole target cleared and redrawn), the steady frame an overlay runs (only
// the damage repainted: the tiles around the dots' old and new places), and the two halves apart. A whole blizzard frame has 1.5 ms on this display; the snowfall must
// leave most of it to the flakes, piles and lights. Each benchmark also reports the heap
// allocations its loop made per frame, which should be 0.
#include "snow/SnowFall.h"

#include "support/Painted.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "support/Allocations.h"

namespace {

using namespace tw;

constexpr double kFrame = 1.0 / 60;

// A display's root with its snowfall, snowing at blizzard for a minute and a half of frames, by
// which time the first dots have long reached the bottom and the count is steady.
struct Display {
    LayerPtr root = Layer::make();
    std::unique_ptr<SnowFall> fall;
    double now = 1000;
    explicit Display(std::optional<std::vector<QRectF>> mask = {}) {
        root->setBounds(QRectF(0, 0, 2560, 1440));
        fall = std::make_unique<SnowFall>(*root, 2024);
        fall->setMask(mask);
        for (int i = 0; i < 60 * 90; ++i) frame();
    }
    void frame() { fall->update(root->bounds(), SnowAmount::blizzard, 1, true, now += kFrame); }
};

template <class Body>
void measured(benchmark::State& state, Display& d, Body&& body) {
    tw::bench::measuredAllocations(state, "allocs/frame", body);
    state.counters["dots"] = double(d.fall->layer()->particleCount());
}

// One whole frame: update (step), damage and paint, the full display repainted. Kept out of line so
// that callgrind can count it alone (--toggle-collect='*paintFrame*').
[[gnu::noinline]] void paintFrame(Display& d, bench::Painted& painted) {
    d.frame();
    painted.whole(d.now);
}

// The frame an overlay runs: update, damage, and a repaint of only what the dots left and reached.
[[gnu::noinline]] void paintDamagedFrame(Display& d, bench::Painted& painted, long& pixels) {
    d.frame();
    pixels += painted.frame(d.now);
}

void wholeFrame(benchmark::State& state, std::optional<std::vector<QRectF>> mask, bool damaged = false) {
    Display d(std::move(mask));
    bench::Painted painted(d.root, 1, d.now);
    long pixels = 0;
    if (damaged) measured(state, d, [&] { paintDamagedFrame(d, painted, pixels); });
    else measured(state, d, [&] { paintFrame(d, painted); });
    if (damaged) state.counters["repainted"] = double(pixels) / double(state.iterations()) / (painted.image.width() * painted.image.height());
}

void BM_BlizzardFrame(benchmark::State& state) { wholeFrame(state, std::nullopt); }
BENCHMARK(BM_BlizzardFrame)->Unit(benchmark::kMicrosecond);

// The same with three windows in front: the snowfall shows only in the open rectangles around
// them (what the snow field's mask gives it).
void BM_BlizzardFrameMasked(benchmark::State& state) {
    // Windows at (200, 300, 1200 × 800), (1500, 100, 900 × 1000), (900, 1100, 800 × 300), y up;
    // the open area cut into rectangles as the field does.
    std::vector<QRectF> open{{0, 0, 2560, 100},     {0, 100, 1500, 200},   {2400, 100, 160, 1340},
                             {0, 300, 200, 1140},   {1400, 300, 100, 800}, {200, 1100, 700, 340},
                             {1700, 1100, 700, 340}, {900, 1400, 800, 40}};
    wholeFrame(state, std::move(open));
}
BENCHMARK(BM_BlizzardFrameMasked)->Unit(benchmark::kMicrosecond);

// The steady frame: only the damage repainted (the tiles around the dots' old and new places).
void BM_BlizzardFrameDamaged(benchmark::State& state) { wholeFrame(state, std::nullopt, true); }
BENCHMARK(BM_BlizzardFrameDamaged)->Unit(benchmark::kMicrosecond);

// The snowfall's own share of the frame: update, wind and the particles' step.
void BM_BlizzardUpdate(benchmark::State& state) {
    Display d;
    measured(state, d, [&] { d.frame(); });
}
BENCHMARK(BM_BlizzardUpdate)->Unit(benchmark::kMicrosecond);

// The renderer's share: damage and paint of a full frame whose dots have just moved.
void BM_BlizzardPaint(benchmark::State& state) {
    Display d;
    bench::Painted painted(d.root, 1, d.now);
    measured(state, d, [&] {
        state.PauseTiming();
        d.frame();
        state.ResumeTiming();
        painted.whole(d.now);
    });
}
BENCHMARK(BM_BlizzardPaint)->Unit(benchmark::kMicrosecond);

} // namespace
