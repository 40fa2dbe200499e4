// The outing planner's planning calls: `think` making a new plan, exploring and going home, on a
// made-up desktop of 12 (or 24) overlapping windows over two displays, the three desk cards, the
// record player and the Dock, from the middle of every stretch he can stand on, for five seeds.
// Each iteration makes every call of the table once; the counters give the median and the worst
// call over all iterations in milliseconds, "calls" how many calls an iteration makes and "plans"
// how many of them found a hop, a climb or the way in (a plan that goes somewhere).
#include "cabin/ElfOutRig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using tw::ElfOut;
using tw::test::ElfOutRig;

void planDesktop(ElfOutRig& rig, int windows) {
    rig.busyDesktop();
    rig.windows.clear();
    rig.covers.clear();
    const int perDisplay = windows / 2;
    for (int i = 0; i < windows; ++i) {
        const int k = i % perDisplay;
        const bool second = i >= perDisplay;
        const double x = 60 + (1800.0 / perDisplay) * k + (second ? 1920 : 0);
        rig.addWindow(std::uint32_t(100 + i), QRectF(x, 120 + 37.0 * (k % 7), 420 + 10.0 * (k % 5), 300 + 20.0 * (k % 4)), second ? 2 : 1);
    }
    // The cabin on the first display's bottom, right of the Dock.
    rig.cabin = QRectF(1400, 1080 - 8 - 315, 408, 315);
}

struct Place {
    ElfOut::Key key;
    double x;
};

void planning(benchmark::State& state, int windows, ElfOut::Intent intent) {
    ElfOutRig rig;
    planDesktop(rig, windows);
    ElfOut& elf = rig.makeQuiet(1);
    elf.view.reset();
    elf.world = elf.survey(rig.now);
    std::vector<Place> places;
    for (const ElfOut::Seg& s : ElfOut::segments(elf.world))
        if (!s.low) places.push_back({s.key, (s.lo + s.hi) / 2});
    std::vector<double> times;
    long plans = 0;
    for (auto _ : state) {
        plans = 0;
        for (std::uint64_t seed = 1; seed <= 5; ++seed) {
            for (const Place& p : places) {
                rig.standOn(p.key, p.x);
                elf.rng = tw::SplitMix(seed);
                elf.segsMade = false;
                elf.plan.clear();
                elf.intent = intent;
                elf.visits = 0;
                elf.wantVisits = 3;
                elf.fails = elf.boxed = 0;
                elf.outingStarted = rig.now;
                elf.outingEnds = rig.now + 100;
                const auto t0 = std::chrono::steady_clock::now();
                elf.think(rig.now);
                times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
                for (const ElfOut::Step& s : elf.plan)
                    if (s.kind == ElfOut::Step::Case::hop || s.kind == ElfOut::Step::Case::climb || s.kind == ElfOut::Step::Case::enter) {
                        ++plans;
                        break;
                    }
                if (elf.mode == ElfOut::Mode::home) elf.mode = ElfOut::Mode::stand;
                benchmark::DoNotOptimize(elf.plan.data());
            }
        }
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["worst_ms"] = times.back();
    state.counters["calls"] = double(times.size()) / double(state.iterations());
    state.counters["plans"] = double(plans);
}

BENCHMARK_CAPTURE(planning, explore_12, 12, ElfOut::Intent::explore)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(planning, home_12, 12, ElfOut::Intent::home)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(planning, explore_24, 24, ElfOut::Intent::explore)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(planning, home_24, 24, ElfOut::Intent::home)->Unit(benchmark::kMillisecond);

} // namespace
