// The cabin's cost: one step of the elf's home life; one frame of the scene with the elf walking,
// the lights twinkling and the smoke rising (the step, then the repaint of the damaged region from
// the kept back picture: the front layer, the elf, the bubble) at one and two pixels a point, with
// its allocations and the share of the panel it repaints; and the back picture's redraw.
#include "cabin/CabinArt.h"
#include "cabin/CabinView.h"
#include "cabin/ElfLife.h"
#include "support/Allocations.h"
#include "support/CabinFrame.h"
#include "support/ElfWalking.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace tw;

namespace {

void lifeStep(benchmark::State& state) {
    ElfLife life(1);
    ElfLife::World world;
    world.pointer = QPointF(300, 100);
    double t = 1000;
    bench::measuredAllocations(state, "allocs", [&] {
        test::keepWalking(life);
        benchmark::DoNotOptimize(life.pose(t += 1.0 / 24, world));
    });
}
BENCHMARK(lifeStep);

// One measured frame, apart for callgrind (--toggle-collect='*measuredFrame*').
template <class Frame> [[gnu::noinline]] void measuredFrame(Frame& frame) { frame(true); }

// A paint event's painter and its clip are the widget system's: made before the scene is asked
// to paint, they are timed here but their allocations are not counted as the frame's.
void cabinFrame(benchmark::State& state) {
    const double pps = double(state.range(0));
    ElfLife life(1);
    CabinView view(life, ElfLook{}, false, false, std::nullopt);
    view.setFixedSize(408, 315);
    QImage target(QSize(int(408 * pps), int(315 * pps)), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    double t = ElfLife::clock();
    double share = 0;
    long frames = 0, counted = 0;
    const auto frame = [&](bool count) {
        const long before = bench::allocations();
        test::keepWalking(life);
        view.tick(t += 1.0 / 24);
        long mine = bench::allocations() - before;
        mine += test::paintDamage(view, target, pps);
        if (count) counted += mine;
    };
    // The first frames draw everything and make the kept pictures; a walk there and back keeps
    // the pieces of the elf that a walk draws.
    for (int i = 0; i < 24 * 20; ++i) frame(false);
    for (auto _ : state) {
        measuredFrame(frame);
        long long area = 0;
        for (const QRect& r : view.lastDamage()) area += (long long)r.width() * r.height();
        share += double(area) / (408.0 * 315.0);
        ++frames;
    }
    state.counters["allocs"] = benchmark::Counter(double(counted), benchmark::Counter::kAvgIterations);
    state.counters["repainted"] = frames ? share / double(frames) : 0;
    state.counters["backDraws"] = view.backDraws();
}
BENCHMARK(cabinFrame)->Arg(1)->Arg(2)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void backRedraw(benchmark::State& state) {
    const double pps = 1.2 * double(state.range(0));
    QImage target(QSize(int(340 * pps), int(262 * pps)), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter p(&target);
        p.scale(pps, pps);
        CabinArt::back(p, false, true, 0.5, QStringLiteral("Pip"));
    }
}
BENCHMARK(backRedraw)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
