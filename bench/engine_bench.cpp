// One whole frame of the decoration engine on a 1920 by 1080 display with eight decorated
// windows: the light show, the window snapshot, the chains stepped, lit, masked and drawn into
// the overlay's layers, and the overlay's repaint of what changed. On the in-memory platform,
// with Qt's offscreen windows, so the repaint paints a real backing store.
#include "support/Allocations.h"
#include "support/EngineRig.h"

#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace tw;

namespace {

struct World : test::EngineRig {
    World() {
        install();
        Defaults::install(&defaults);
        defaults.set("prefsVersion", 2);
        defaults.set("welcomed", true);
        defaults.set("frontOnly", false); // all eight windows decorated
        defaults.set("santa", false);
        screens.records = {DisplayRecord{1, "1", QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080), 1, "bench"}};
        for (int i = 0; i < 8; ++i) windows.records.push_back(window(100 + i, i, 0));
        start();
        // Every chain born, faded in and settled.
        for (int i = 0; i < 4 * 60; ++i) frame(1.0 / 60);
    }
    ~World() {
        uninstall();
        Defaults::install(nullptr);
    }

    // Window i of a cascade, the front one shifted by `dx`.
    static WindowRecord window(std::uint32_t number, int i, double dx) {
        WindowRecord r;
        r.number = number;
        r.bounds = QRectF(60 + 150 * i + (i == 0 ? dx : 0), 40 + 70 * i, 760, 480);
        r.pid = test::otherPid;
        r.owner = QStringLiteral("Editor");
        return r;
    }

    // A frame, and the overlay's repaint: the overlay host paints what changed into its picture
    // as the frame's transaction ends; the window copies those parts on the event loop.
    void frame(double dt) {
        EngineRig::frame(dt);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

// A calm desktop: the engine runs at 30 frames a second and every frame updates the chains.
void BM_EngineFrameCalm(benchmark::State& state) {
    World w;
    bench::measuredAllocations(state, "allocs/frame", [&] { w.frame(1.0 / 30); });
    state.counters["chains"] = double(w.engine->lumvines.size());
}
BENCHMARK(BM_EngineFrameCalm)->Unit(benchmark::kMicrosecond);

// The front window dragged to and fro: a snapshot every frame, busy at 60 frames a second.
void BM_EngineFrameDragging(benchmark::State& state) {
    World w;
    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 60;
        w.windows.records[0] = World::window(100, 0, 200 * std::sin(t));
        w.frame(1.0 / 60);
    }
    state.counters["chains"] = double(w.engine->lumvines.size());
}
BENCHMARK(BM_EngineFrameDragging)->Unit(benchmark::kMicrosecond);

} // namespace
