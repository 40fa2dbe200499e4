// The command line's renders. The scene's flight loop frame (one snow stage frame and one step of
// Santa's ride, 1440 × 900 pt) must stay within the snow model's frame (1.5 ms) plus the ride's
// 0.05 ms; presenting the scene 30 s on (the background snowfall stepped by the wait, the tree
// painted) has 200 ms; one elf figure shot at two pixels a point for the sprite folder 5 ms; the
// whole art contact sheet 100 ms.
#include "cli/ArtSheet.h"
#include "cli/Output.h"
#include "cli/SceneRender.h"
#include "elf/ElfFigure.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tw;

void BM_SceneFlightFrame(benchmark::State& state) {
    // The scene as its flight starts: snowmen built, the plough asked for; a new flight whenever
    // one has crossed the display, so every frame measured has Santa in the air.
    Snapshot::Scene scene(SnowAmount::snowy, 0.9, false);
    scene.stage.snow.plowSent = true;
    auto fly = [&] {
        auto ride = std::make_unique<SantaRide>(scene.stage.screen, true, scene.stage.overlay, 42);
        ride->onGift = [&](QPointF at, QPointF velocity) { scene.stage.snow.dropGift(at, velocity, scene.stage.screen.id); };
        return ride;
    };
    scene.ride.reset();
    auto ride = fly();
    for (auto _ : state) {
        scene.stage.step(1);
        ride->step(scene.stage.now, 1.0 / 60);
        if (ride->done()) {
            state.PauseTiming();
            ride->rig()->removeFromSuperlayer();
            ride = fly();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SceneFlightFrame)->Unit(benchmark::kMillisecond);

void BM_ScenePresentedThirtySecondsOn(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Snapshot::Scene>(SnowAmount::snowy, 0.9, false);
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene->picture(30));
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScenePresentedThirtySecondsOn)->Unit(benchmark::kMillisecond);

void BM_ElfSpriteShot(benchmark::State& state) {
    const Snapshot::FixedLook look(false);
    ElfFigureView view;
    view.resize(120, 170);
    ElfPose pose;
    for (auto _ : state) {
        // A new pose each time, as the export's do, so the figure is drawn anew.
        pose.armRight = pose.armRight > 2 ? 0 : pose.armRight + 0.1;
        view.setFigure({ElfLook{}, pose});
        benchmark::DoNotOptimize(Snapshot::viewPicture(view, 2));
    }
}
BENCHMARK(BM_ElfSpriteShot)->Unit(benchmark::kMillisecond);

void BM_ArtSheet(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Snapshot::artSheet(std::nullopt));
}
BENCHMARK(BM_ArtSheet)->Unit(benchmark::kMillisecond);

} // namespace
