// What the X11 layers cost on a real server: one window-list read, one tracker snapshot on top of
// it, the display list, one pointer query and one Dock location. Needs a display with windows on it; run
// bench/x11.sh, which starts Xvfb and openbox with ten xterms and runs this.
#include "app/DockLocator.h"
#include "app/ScreenInfo.h"
#include "app/WindowTracker.h"
#include "platform/Pointer.h"
#include "platform/WindowList.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace tw;

static void WindowListRead(benchmark::State& state) {
    std::vector<tw::WindowRecord> records;
    for (auto _ : state) {
        if (!WindowList::shared().read(records)) state.SkipWithError("window list unreadable");
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["windows"] = static_cast<double>(records.size());
}
BENCHMARK(WindowListRead)->Unit(benchmark::kMicrosecond);

static void TrackerSnapshot(benchmark::State& state) {
    const std::vector<ScreenInfo> screens = ScreenInfo::all();
    WindowTracker tracker;
    std::size_t decorated = 0;
    for (auto _ : state) {
        const WindowSnapshot snap = tracker.snapshot(screens, 8);
        decorated = snap.decorated.size();
        benchmark::DoNotOptimize(snap.occluders.data());
    }
    state.counters["decorated"] = static_cast<double>(decorated);
}
BENCHMARK(TrackerSnapshot)->Unit(benchmark::kMicrosecond);

static void ScreensAll(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ScreenInfo::all());
}
BENCHMARK(ScreensAll)->Unit(benchmark::kMicrosecond);

static void PointerRead(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Pointer::shared().read());
}
BENCHMARK(PointerRead)->Unit(benchmark::kMicrosecond);

static void DockLocate(benchmark::State& state) {
    const std::vector<ScreenInfo> screens = ScreenInfo::all();
    bool found = false;
    for (auto _ : state) found = DockLocator::locate(screens).has_value();
    state.counters["found"] = found;
}
BENCHMARK(DockLocate)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_x11: needs an X display (see bench/x11.sh)\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
