// One whole frame of the decoration engine on a 1920 by 1080 display with eight decorated
// windows: the light show, the window snapshot, the chains stepped, lit, masked and drawn into
// the overlay's layers, and the overlay's repaint of what changed. On the in-memory platform,
// with Qt's offscreen windows, so the repaint paints a real backing store.
#include "app/Prefs.h"
#include "engine/Engine.h"
#include "lights/Audio.h"
#include "lights/LightShow.h"
#include "platform/memory/Memory.h"
#include "platform/memory/MemoryAudioTap.h"

#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace tw;

namespace {

struct World {
    ManualClock clock;
    ManualQueue queue{clock};
    MemoryDefaults defaults;
    MemoryLoginItem login;
    MemoryScreens screens;
    MemoryWindowList windows;
    MemoryPointer pointer;
    ManualDisplayLinks links;
    MemoryAudioTap tap;
    AudioReactor audio{tap};
    LightShow show{audio};
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<Engine> engine;

    World() {
        Clock::install(&clock);
        MainQueue::install(&queue);
        Screens::install(&screens);
        WindowList::install(&windows);
        Pointer::install(&pointer);
        DisplayLink::install(&links);
        Defaults::install(&defaults);
        defaults.set("prefsVersion", 2);
        defaults.set("welcomed", true);
        defaults.set("frontOnly", false); // all eight windows decorated
        defaults.set("santa", false);
        prefs = std::make_unique<Prefs>(defaults, login);
        screens.records = {DisplayRecord{1, "1", QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080), 1, "bench"}};
        for (int i = 0; i < 8; ++i) windows.records.push_back(window(100 + i, i, 0));
        engine = std::make_unique<Engine>(*prefs, show);
        engine->start();
        // Every chain born, faded in and settled.
        for (int i = 0; i < 4 * 60; ++i) frame(1.0 / 60);
    }
    ~World() {
        engine.reset();
        Clock::install(nullptr);
        MainQueue::install(nullptr);
        Screens::install(nullptr);
        WindowList::install(nullptr);
        Pointer::install(nullptr);
        DisplayLink::install(nullptr);
        Defaults::install(nullptr);
    }

    // Window i of a cascade, the front one shifted by `dx`.
    static WindowRecord window(std::uint32_t number, int i, double dx) {
        WindowRecord r;
        r.number = number;
        r.bounds = QRectF(60 + 150 * i + (i == 0 ? dx : 0), 40 + 70 * i, 760, 480);
        r.pid = 4100;
        r.owner = QStringLiteral("Editor");
        return r;
    }

    void frame(double dt) {
        clock.advance(dt);
        links.latest()->fire();
        // The overlay host paints what changed into its picture as the frame's transaction ends;
        // the window copies those parts on the event loop.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

// A calm desktop: the engine runs at 30 frames a second and every frame updates the chains.
void BM_EngineFrameCalm(benchmark::State& state) {
    World w;
    for (auto _ : state) w.frame(1.0 / 30);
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
