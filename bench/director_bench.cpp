// The director panel's costs, offscreen: making its view and the first paint (targets 40 ms), a
// repaint after one settings change (4 ms), and the immediate work of the whole show's cue (its
// later steps are queued, not run).
#include "panel/Cue.h"
#include "panel/DirectorView.h"
#include "support/EngineRig.h"
#include "toys/Snowman.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

using namespace tw;

namespace {

struct World : test::EngineRig {
    World() {
        installWithSettings();
        defaults.set("welcomed", true);
        screens.records = {DisplayRecord{1, "1", QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080), 1, "bench"},
                           DisplayRecord{2, "2", QRectF(1920, 0, 1920, 1080), QRectF(1920, 0, 1920, 1080), 1, "bench"}};
        start();
    }
    ~World() { uninstall(); }
};

void paint(QWidget& view, QImage& target) {
    target.fill(Qt::transparent);
    view.render(&target);
    benchmark::DoNotOptimize(target.constBits());
}

void BM_DirectorMakeAndFirstPaint(benchmark::State& state) {
    World w;
    QImage target(DirectorView::width, DirectorView::height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        DirectorView view(*w.prefs, *w.engine, w.engine->displays(), w.engine->target);
        view.resize(DirectorView::width, DirectorView::height);
        paint(view, target);
    }
}

// One desk switch flipped in the settings: the view's refresh and the repaint of that switch, the
// one control the change touches.
void BM_DirectorRepaintAfterSettingsChange(benchmark::State& state) {
    World w;
    DirectorView view(*w.prefs, *w.engine, w.engine->displays(), w.engine->target);
    view.resize(DirectorView::width, DirectorView::height);
    QImage whole(DirectorView::width, DirectorView::height, QImage::Format_ARGB32_Premultiplied);
    paint(view, whole);
    DeskSwitch* notes = nullptr;
    for (DeskSwitch* s : view.findChildren<DeskSwitch*>())
        if (s->accessibleName() == QStringLiteral("Notas")) notes = s;
    QImage target(notes->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        w.prefs->notes = !w.prefs->notes();
        w.queue.runPending();
        paint(*notes, target);
    }
}

// The whole view painted again, for comparison.
void BM_DirectorWholeRepaint(benchmark::State& state) {
    World w;
    DirectorView view(*w.prefs, *w.engine, w.engine->displays(), w.engine->target);
    view.resize(DirectorView::width, DirectorView::height);
    QImage target(DirectorView::width, DirectorView::height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) paint(view, target);
}

void BM_EverythingFirstStep(benchmark::State& state) {
    World w;
    Snowman snowman(w.defaults);
    Cue::ElfCalls elf{[](ElfLife::Doing, double, const std::optional<QString>&) {}, [] { return QString(); }, [] {},
                      [] { return false; }, [] {}};
    for (auto _ : state) {
        Cue::everything(*w.prefs, *w.engine, snowman, elf);
        state.PauseTiming();
        // The queued steps are not what is measured: they are dropped by running them later.
        w.clock.advance(10);
        w.queue.runPending();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_DirectorMakeAndFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectorRepaintAfterSettingsChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectorWholeRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EverythingFirstStep)->Unit(benchmark::kMicrosecond);
