// One whole frame of the decoration engine on a 1920 by 1080 display with eight decorated
// windows: the light show, the window snapshot, the chains stepped, lit, masked and drawn into
// the overlay's layers, and the overlay's repaint of what changed. On the in-memory platform,
// with Qt's offscreen windows, so the repaint paints a real backing store.
#include "app/OverlayHost.h"
#include "platform/Clock.h"
#include "platform/x11/Boxes.h"
#include "support/Allocations.h"
#include "support/EngineRig.h"
#include "support/Painted.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace tw;

namespace {

struct World : test::EngineRig {
    World() {
        installWithSettings();
        defaults.set("welcomed", true);
        defaults.set("frontOnly", false); // all eight windows decorated
        defaults.set("santa", false);
        screens.records = {DisplayRecord{1, "1", QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080), 1, "bench"}};
        for (int i = 0; i < 8; ++i) windows.records.push_back(window(100 + i, i, 0));
        start();
        // Every chain born, faded in and settled.
        for (int i = 0; i < 4 * 60; ++i) frame(1.0 / 60);
    }
    ~World() { uninstall(); }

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

// The chains' overlay repainting a calm frame, alone: the changed region found, the boxes a put
// sends it in, and the repaint into a picture of the overlay's size. The host's own repaint at
// the end of each transaction is turned off, so that the engine's frames, done untimed between
// these, leave their changes to it. Finding the region, the boxes and the pixel loops' repaint
// allocate nothing once warm; what allocations are left come from what QPainter draws under
// clips of its own (a chain's group, masked by the windows above it).
void BM_EngineOverlayRepaint(benchmark::State& state) {
    World w;
    OverlayHost& host = *w.engine->overlays.begin()->second.host;
    host.root()->setChangeHandler(nullptr);
    Renderer& renderer = host.renderer();
    QImage picture(renderer.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    std::vector<QRect> boxes;
    long pixels = 0;
    auto repaint = [&] {
        const PixelRegion& damage = renderer.damage(Clock::shared().media());
        pixels += bench::Painted::area(damage);
        coverBoxes(damage.rects(), pixelsPerPut, boxes);
        renderer.paint(painter);
    };
    renderer.invalidate();
    for (int i = 0; i < 300; ++i) {
        w.frame(1.0 / 30);
        repaint();
    }
    pixels = 0;
    long allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.frame(1.0 / 30);
        state.ResumeTiming();
        const long before = bench::allocations();
        repaint();
        allocs += bench::allocations() - before;
    }
    const double n = double(state.iterations());
    state.counters["allocs/frame"] = double(allocs) / n;
    state.counters["repainted_px"] = double(pixels) / n;
}
BENCHMARK(BM_EngineOverlayRepaint)->Unit(benchmark::kMicrosecond);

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
