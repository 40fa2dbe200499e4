// The cost of drawing the bulb chains: stepping and lighting them for a frame, laying their
// layers out, and painting a full-HD overlay with eight of them, whole or only where it changed.
#include "app/ScreenInfo.h"
#include "gfx/Renderer.h"
#include "support/Allocations.h"
#include "support/PutBoxes.h"
#include "support/Painted.h"
#include "lights/LightShow.h"
#include "lights/Lumvine.h"
#include "lights/LumvineLayer.h"
#include "platform/memory/MemoryAudioTap.h"
#include "lights/Audio.h"

#include <QGuiApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <memory>
#include <algorithm>
#include <vector>

using namespace tw;

namespace {

constexpr double fastFrame = 1.0 / 60;

ScreenInfo fullHD() {
    ScreenInfo s;
    s.id = 1;
    s.quartz = s.cocoa = s.visible = QRectF(0, 0, 1920, 1080);
    s.scale = 1;
    return s;
}

// Eight overlapping windows in a cascade, the most the engine decorates, classic bulbs in the
// drape (swags along the top and two tails), lit by the twinkle show (or another rhythm) with the
// breeze on, stepped 60 frames a second (or at another frame time).
struct Scene {
    MemoryAudioTap tap;
    AudioReactor audio{tap};
    LightShow show{audio};
    ScreenInfo screen = fullHD();
    std::vector<Lumvine> chains;
    LayerPtr root = Layer::make();
    std::vector<std::unique_ptr<LumvineLayer>> layers;
    double now = 0;
    double dt = fastFrame;
    bool breeze = true;

    explicit Scene(Rhythm rhythm = Rhythm::twinkle) {
        show.rhythm = rhythm;
        root->setBounds(QRectF(0, 0, 1920, 1080));
        for (int i = 0; i < 8; ++i) {
            chains.emplace_back(1000 + i, LumvineKind::window(Drape::drape), BulbStyle::classic, QSizeF(900, 560),
                                origin(i), 5, 0);
            layers.push_back(std::make_unique<LumvineLayer>(*root));
        }
    }
    static QPointF origin(int i) { return QPointF(60 + 120 * i, 40 + 60 * i); }

    void step() {
        now += dt;
        show.update(dt, now);
        for (Lumvine& c : chains) {
            c.step(c.origin, dt, now, 0.4, breeze);
            // Each bulb eases towards its level, as the engine's frame does.
            for (Bulb& b : c.bulbs) b.bright += (show.level(b.seq, b.color, 5, b.phase, b.speed) - b.bright) * 0.35;
        }
    }
    void draw() {
        Transaction t;
        for (std::size_t i = 0; i < chains.size(); ++i) layers[i]->render(chains[i], screen, Palette::classic, 1, now);
    }
};

void stepAndLightEightWindowChains(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.step();
        benchmark::DoNotOptimize(scene.chains.front().bulbs.data());
    }
    state.counters["bulbs/chain"] = double(scene.chains.front().bulbs.size());
    state.counters["per_chain"] =
        benchmark::Counter(8, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(stepAndLightEightWindowChains);

// Laying the eight chains' layers out for a frame (positions, turns, opacities, cord paths),
// after a step: what LumvineLayer::render costs, without painting.
void layOutEightChainLayers(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        state.PauseTiming();
        scene.step();
        state.ResumeTiming();
        scene.draw();
    }
    state.counters["per_chain"] =
        benchmark::Counter(8, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(layOutEightChainLayers);

struct Overlay {
    Scene scene;
    std::unique_ptr<bench::Painted> painted;
    explicit Overlay(Rhythm rhythm = Rhythm::twinkle, double dt = fastFrame) : scene(rhythm) {
        scene.dt = dt;
        for (int i = 0; i < 30; ++i) scene.step();
        scene.draw();
        painted = std::make_unique<bench::Painted>(scene.root, 1, scene.now);
    }
    QRegion paint() {
        QRegion damage;
        painted->frame(scene.now, &damage);
        return damage;
    }
};

// Repainting the whole overlay (as when it is first shown or exposed).
void paintOverlayFull(benchmark::State& state) {
    Overlay o;
    for (auto _ : state) {
        o.painted->whole(o.scene.now);
        benchmark::DoNotOptimize(o.painted->image.constBits());
    }
}
BENCHMARK(paintOverlayFull)->Unit(benchmark::kMicrosecond);

// One frame as the engine runs it while the lights sway: the layers laid out after a step, then
// only the damaged region repainted. The step itself is left out (measured above).
void paintOverlayDamaged(benchmark::State& state) {
    Overlay o;
    double pixels = 0, rects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        o.scene.step();
        state.ResumeTiming();
        o.scene.draw();
        const QRegion d = o.paint();
        state.PauseTiming();
        for (const QRect& r : d) pixels += double(r.width()) * r.height();
        rects += d.rectCount();
        state.ResumeTiming();
    }
    state.counters["damaged_share"] = pixels / double(state.iterations()) / (1920.0 * 1080.0);
    state.counters["damage_rects"] = rects / double(state.iterations());
}
BENCHMARK(paintOverlayDamaged)->Unit(benchmark::kMicrosecond);

// A whole frame as the engine runs it while the lights sway: step and light the chains, lay their
// layers out, then damage and repaint only what changed. Kept out of line so that callgrind can
// count it alone (--toggle-collect='*chainFrame*').
[[gnu::noinline]] QRegion chainFrame(Overlay& o) {
    o.scene.step();
    o.scene.draw();
    return o.paint();
}

void wholeFrameOfEightChains(benchmark::State& state) {
    Overlay o;
    for (auto _ : state) {
        const QRegion d = chainFrame(o);
        benchmark::DoNotOptimize(d.rectCount());
    }
}
BENCHMARK(wholeFrameOfEightChains)->Unit(benchmark::kMicrosecond);

// A calm frame of the eight chains as the engine runs it at 30 frames a second, in the steady
// glow (first argument 0) and in the twinkle (1), with the breeze on (second argument 1) or off:
// step and light, lay out, damage and repaint what changed. With the area painted per frame (its
// share of the display), the damage rectangles, the share of frames that paint anything, and the
// heap allocations per frame.
void calmFrameOfEightChains(benchmark::State& state) {
    Overlay o(state.range(0) ? Rhythm::twinkle : Rhythm::steady, 1.0 / 30);
    o.scene.breeze = state.range(1) != 0;
    for (int i = 0; i < 90; ++i) chainFrame(o);  // settled: three seconds on
    double pixels = 0, rects = 0, painting = 0;
    bench::measuredAllocations(state, "allocs/frame", [&] {
        const QRegion d = chainFrame(o);
        for (const QRect& r : d) pixels += double(r.width()) * r.height();
        rects += d.rectCount();
        painting += !d.isEmpty();
    });
    const double n = double(state.iterations());
    state.counters["painted_px"] = pixels / n;
    state.counters["painted_share"] = pixels / n / (1920.0 * 1080.0);
    state.counters["damage_rects"] = rects / n;
    state.counters["painting_frames"] = painting / n;
    state.SetLabel(std::string(state.range(0) ? "twinkle" : "steady") + (state.range(1) ? ", breeze" : ", still air"));
}
BENCHMARK(calmFrameOfEightChains)->Args({0, 1})->Args({0, 0})->Args({1, 1})->Args({1, 0})->Unit(benchmark::kMicrosecond);

// How much of what a calm frame paints comes out different: per frame, the painted pixels and
// those whose value changed (a pixel can change only inside the damage), in the steady glow (0)
// and the twinkle (1), breeze on. The changed pixels are the least any damage could send; the
// rest is the price of damaging boxes (a halo's box around its changed ring, a bulb's whole box).
void changedPixelsOfEightChains(benchmark::State& state) {
    Overlay o(state.range(0) ? Rhythm::twinkle : Rhythm::steady, 1.0 / 30);
    for (int i = 0; i < 90; ++i) chainFrame(o);
    QImage before = o.painted->image.copy();
    double painted = 0, changed = 0;
    for (auto _ : state) {
        const QRegion d = chainFrame(o);
        state.PauseTiming();
        const QImage& after = o.painted->image;
        for (const QRect& r : d) {
            painted += double(r.width()) * r.height();
            // Counted, then kept as the next frame's "before".
            for (int y = r.top(); y <= r.bottom(); ++y) {
                auto* a = reinterpret_cast<QRgb*>(before.scanLine(y));
                const auto* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
                for (int x = r.left(); x <= r.right(); ++x) {
                    changed += a[x] != b[x];
                    a[x] = b[x];
                }
            }
        }
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["painted_px"] = painted / n;
    state.counters["changed_px"] = changed / n;
    state.counters["changed_share_of_painted"] = painted > 0 ? changed / painted : 0;
    state.SetLabel(state.range(0) ? "twinkle" : "steady");
}
BENCHMARK(changedPixelsOfEightChains)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The boxes a frame of the eight twinkling chains is put in, over a second of frames' damage
// (support/PutBoxes.h).
void putBoxesOfEightChains(benchmark::State& state) {
    Overlay o(Rhythm::twinkle, 1.0 / 30);
    for (int i = 0; i < 90; ++i) chainFrame(o);
    std::vector<QRegion> frames;
    for (int i = 0; i < 30; ++i) frames.push_back(chainFrame(o));
    bench::measurePutBoxes(state, frames);
}
BENCHMARK(putBoxesOfEightChains)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // `--frames N`: just N whole frames after the warm-up, for a steady count under callgrind
    // (valgrind --tool=callgrind --toggle-collect='*chainFrame*' chainlayer_bench --frames 20).
    if (argc == 3 && std::string_view(argv[1]) == "--frames") {
        Overlay o;
        for (int i = std::max(1, std::atoi(argv[2])); i > 0; --i) benchmark::DoNotOptimize(chainFrame(o).rectCount());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
