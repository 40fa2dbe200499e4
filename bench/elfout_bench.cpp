// The outdoor elf's painted frame at two pixels a point: his model's frame on a busy made-up
// desktop, the view's share of it (the figure from its kept pictures, the shadow, the turn and
// the squash, what to repaint) and the repaint of the damaged region of his window's picture;
// walking, carried in circles and flying. "allocs" counts heap allocations a frame, "made" the
// pictures of him made a frame, "repainted" the share of his window repainted. And a standing elf
// whose figure did not change, which paints nothing.
//
// For callgrind, the frame alone: --toggle-collect='*measuredFrame*'.
#include "cabin/ElfOutRig.h"
#include "platform/memory/MemoryStackedWindow.h"
#include "support/Allocations.h"

#include <QPainter>
#include <benchmark/benchmark.h>

using namespace tw;

namespace {

using Scene = test::ElfOutRig::Scene;

double share = 0;

[[gnu::noinline]] void frame(test::ElfOutRig& rig, Scene scene, QPainter& painter) {
    rig.sceneFrame(scene);
    share += rig.painted->repaint(painter);
}
// The frames measured (the warm-up's are not).
[[gnu::noinline]] void measuredFrame(test::ElfOutRig& rig, Scene scene, QPainter& painter) { frame(rig, scene, painter); }

void elfOutFrame(benchmark::State& state, Scene scene) {
    test::ElfOutRig rig;
    rig.beginScene(scene, 2);
    QPainter painter;
    rig.painted->begin(painter);
    // Ten seconds first: a walk there and back, many swings, many throws make the kept pictures.
    for (int i = 0; i < 600; ++i) frame(rig, scene, painter);
    share = 0;
    const int madeBefore = rig.elf->view->pictures().made();
    long frames = 0;
    bench::measuredAllocations(state, "allocs", [&] {
        measuredFrame(rig, scene, painter);
        ++frames;
    });
    state.counters["made"] = frames ? double(rig.elf->view->pictures().made() - madeBefore) / double(frames) : 0;
    state.counters["repainted"] = frames ? share / double(frames) : 0;
    state.counters["holds"] = rig.sceneHolds(scene) ? 1 : 0;
}
BENCHMARK_CAPTURE(elfOutFrame, walking, Scene::walking)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(elfOutFrame, carried, Scene::carried)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(elfOutFrame, flying, Scene::flying)->Unit(benchmark::kMicrosecond);

void elfOutStanding(benchmark::State& state) {
    MemoryStackedWindow window(QSize(230, 250));
    window.ratio = 2;
    ElfOutView view(window, {});
    double t = 0;
    ElfOutView::Frame frame;
    view.show(frame, t);
    window.damaged = QRegion();
    long painted = 0;
    bench::measuredAllocations(state, "allocs", [&] {
        view.show(frame, t += 1.0 / 60);
        painted += !window.damaged.isEmpty();
    });
    state.counters["painted"] = double(painted);
}
BENCHMARK(elfOutStanding)->Unit(benchmark::kMicrosecond);

} // namespace
