// Santa's ride over a 27-inch display (2560 × 1440 pt at one pixel a point): one step with the
// changes it makes to its layers, at the cap of 160 sparks, has 0.05 ms; the painted frame
// repaints only around the rig (the counter `repainted` is the share of the display); and the
// whole frame of a blizzard with a ride stays within the snow's goal plus the ride's step. Each
// reports the heap allocations its loop made per frame.
#include "snow/Santa.h"
#include "snow/SantaArt.h"

#include "support/Allocations.h"
#include "support/Painted.h"

#include <benchmark/benchmark.h>

namespace tw {

// Tops a ride's sparks up to the cap, long-lived, where the trail would put them.
class SantaTesting {
public:
    static void fillSparks(SantaRide& r) {
        while (r.sparks_.size() < SantaRide::maxSparks) {
            SantaRide::Spark s;
            const SantaRide::Node& n = r.nodes_[3];
            s.x = n.x - r.dir_ * (20 + 2.0 * double(r.sparks_.size()));
            s.y = n.y + 10;
            s.life = 1e9;
            s.size = 8;
            s.spin = 1;
            auto layer = Layer::make();
            layer->setContents(SantaArt::sparkles()[0]);
            layer->setContentsScale(SantaArt::scale);
            r.rig_->addSublayer(layer);
            r.sparks_.push_back(s);
            r.sparkLayers_.push_back(std::move(layer));
        }
    }
};

namespace {

constexpr double kFrame = 1.0 / 60;

ScreenInfo display27() {
    ScreenInfo s;
    s.id = 9;
    s.cocoa = s.quartz = QRectF(0, 0, 2560, 1440);
    s.visible = QRectF(0, 80, 2560, 1330);
    return s;
}

// A ride kept in the middle stretch of its flight: it starts again when it nears the end.
struct Flying {
    ScreenInfo screen = display27();
    LayerPtr root = Layer::make();
    std::unique_ptr<SantaRide> ride;
    double now = 0;
    std::uint64_t seed = 1;

    Flying() {
        root->setFrame(QRectF(0, 0, 2560, 1440));
        restart();
    }
    void restart() {
        if (ride) ride->rig()->removeFromSuperlayer();
        ride = std::make_unique<SantaRide>(screen, true, root, seed++);
        ride->onGift = [](QPointF, QPointF) {};
        while (ride->progress(ride->nodes()[3].x) < 0.15) step();
        SantaTesting::fillSparks(*ride);
    }
    void step() {
        now += kFrame;
        Transaction t;
        ride->step(now, kFrame);
    }
    bool nearEnd() const { return ride->progress(ride->nodes()[3].x) > 0.85; }
    // Starts again, untimed, when the ride nears its end.
    void renew(benchmark::State& state) {
        if (!nearEnd()) return;
        state.PauseTiming();
        restart();
        state.ResumeTiming();
    }
};

void BM_SantaRideStep(benchmark::State& state) {
    Flying f;
    long during = 0, steps = 0;
    double sparks = 0;
    for (auto _ : state) {
        f.renew(state);
        SantaTesting::fillSparks(*f.ride); // spent ones come back at once: the cap holds
        const long before = bench::allocations();
        f.step();
        during += bench::allocations() - before;
        sparks += double(f.ride->sparks().size());
        ++steps;
    }
    state.counters["allocations"] = double(during) / double(std::max(steps, 1L));
    state.counters["sparks"] = sparks / double(std::max(steps, 1L));
}
BENCHMARK(BM_SantaRideStep)->Unit(benchmark::kMicrosecond);

void BM_SantaRidePaintedFrame(benchmark::State& state) {
    Flying f;
    bench::Painted painted(f.root, 1, f.now);
    long pixels = 0;
    for (auto _ : state) {
        f.renew(state);
        f.step();
        pixels += painted.frame(f.now);
    }
    state.counters["repainted"] = benchmark::Counter(double(pixels) / (2560.0 * 1440.0), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SantaRidePaintedFrame)->Unit(benchmark::kMicrosecond);

// The snow's whole frame, a blizzard over eight heaped windows, with a ride in the air stirring
// the flakes, painted.
void BM_BlizzardWithRidePaintedFrame(benchmark::State& state) {
    Flying f;
    Snow snow{5};
    std::vector<ScreenInfo> screens{f.screen};
    std::map<std::uint32_t, LayerPtr> roots{{f.screen.id, f.root}};
    std::vector<Snow::Surface> surfaces;
    WindowSnapshot snap;
    for (int w = 0; w < 8; ++w) {
        const QRectF frame(80 + 290 * w, 120 + 150 * (w % 4), 900, 700);
        surfaces.push_back({std::uint32_t(100 + w), frame, w, f.screen.id, 14, 14, nullptr, {}});
        snap.occluders.push_back(frame);
    }
    snap.fresh = true;
    snap.interval = kFrame;
    auto frame = [&] {
        f.step();
        benchmark::DoNotOptimize(snow.update({.falling = true,
                                              .amount = SnowAmount::blizzard,
                                              .surfaces = surfaces,
                                              .snap = snap,
                                              .screens = screens,
                                              .roots = roots,
                                              .wakes = f.ride->wakes(),
                                              .now = f.now,
                                              .dt = kFrame}));
    };
    frame();
    for (auto& [id, pile] : snow.piles) pile.dust(0.8);
    snow.prewarm(screens);
    for (int k = 0; k < 120; ++k) {
        if (f.nearEnd()) f.restart();
        frame();
    }
    bench::Painted painted(f.root, 1, f.now);
    long pixels = 0;
    for (auto _ : state) {
        f.renew(state);
        frame();
        pixels += painted.frame(f.now);
    }
    state.counters["repainted"] = benchmark::Counter(double(pixels) / (2560.0 * 1440.0), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BlizzardWithRidePaintedFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tw
