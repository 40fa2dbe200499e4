// One tick of the welcome stage: the live layers alone (the still ones are kept as a picture),
// drawn over that picture as the stage's paint does. The mac scene snowing (70 flakes, three caps,
// the strand, the chain on its bough and Santa), the night scene and the desk scene, at one and
// two pixels a point. Targets: 1.5 ms at 1x and 4 ms at 2x for the snowing mac scene.
//
// Then one frame of a step change: the window's content repainted while the pages slide, the
// stage grows and the new scene fades in over the old (target: under 8 ms).
//
// And a later show() of the window, up to its first paint (target: under 30 ms).
#include "app/L10n.h"
#include "app/Prefs.h"
#include "platform/memory/Memory.h"
#include "tour/Demo.h"
#include "tour/Stage.h"
#include "tour/Welcome.h"
#include "tour/WelcomeView.h"
#include "wallpapers/Wallpapers.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <cmath>
#include <functional>

#include "tour/Art.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tw;

void tick(benchmark::State& state, StageScene scene, double height) {
    const double scale = double(state.range(0));
    const QSizeF size(640, height);
    QImage still((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    still.setDevicePixelRatio(scale);
    {
        QPainter p(&still);
        p.setRenderHint(QPainter::Antialiasing);
        StageLayers::still(p, size, scene, false);
    }
    QImage frame(still.size(), QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(scale);
    StageState stage;
    stage.snowFrom = 1000;
    stage.hover.point = QPointF(320, 120);
    double t = 1005;
    for (auto _ : state) {
        QPainter p(&frame);
        p.drawImage(QPointF(), still);
        p.setRenderHint(QPainter::Antialiasing);
        StageLayers::live(p, size, scene, stage, t);
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
        // Santa on screen for most of the run: 2.6 ... 8.6 s into his round.
        t += 1.0 / 24;
        if (t > 1008.6) t = 1005;
    }
}

void BM_MacSnowing(benchmark::State& state) {
    StageScene scene;
    scene.kind = StageScene::Kind::mac;
    scene.snow = true;
    tick(state, scene, 336);
}
BENCHMARK(BM_MacSnowing)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_Night(benchmark::State& state) {
    tick(state, StageScene{}, 262);
}
BENCHMARK(BM_Night)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_Desk(benchmark::State& state) {
    StageScene scene;
    scene.kind = StageScene::Kind::desk;
    tick(state, scene, 336);
}
BENCHMARK(BM_Desk)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The still layers of a scene, drawn once per kind of scene, size and look: on the first frame of
// a step that changes the kind unless drawn before.
void BM_Still(benchmark::State& state) {
    StageScene scene;
    scene.kind = StageScene::Kind(state.range(0));
    const double scale = double(state.range(1));
    const QSizeF size(640, 336);
    QImage still((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    still.setDevicePixelRatio(scale);
    for (auto _ : state) {
        QPainter p(&still);
        p.setRenderHint(QPainter::Antialiasing);
        StageLayers::still(p, size, scene, false);
        p.end();
        benchmark::DoNotOptimize(still.constBits());
    }
}
BENCHMARK(BM_Still)->ArgsProduct({{0, 1, 2}, {1, 2}})->Unit(benchmark::kMillisecond);

// A frame of the change from a step to the next, a tenth of a second in: from the language step
// to the lights step (0), from the snow step to the desk step (2). The user stayed on the step
// before for two seconds.
//
// With the change itself (1 in the second argument): the turn in which the step changes and
// its first frame is drawn, the new page made and the pictures of both pages and of the old
// scene taken.
void BM_StepChangeFrame(benchmark::State& state) {
    const auto from = Welcome::Step(state.range(0));
    const bool withChange = state.range(1) != 0;
    static ManualClock clock;
    static ManualQueue queue{clock};
    Clock::install(&clock);
    MainQueue::install(&queue);
    Demo demo;
    demo.askSanta = [] {};
    Welcome welcome(demo, Prefs::shared(), Lang::shared(), Wallpapers::shared());
    WelcomeView view(welcome, Lang::shared(), Prefs::shared(), Wallpapers::shared());
    view.show();
    QImage frame(640, 640, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        welcome.step = from;
        queue.runPending();
        view.repaint();
        // The user stays a moment on the step: what is drawn ahead for the next is drawn.
        clock.advance(2);
        queue.runPending();
        view.repaint();
        if (withChange) state.ResumeTiming();
        welcome.go(+1);
        queue.runPending();
        if (!withChange) {
            clock.advance(0.1);
            state.ResumeTiming();
        }
        view.render(&frame);
        QApplication::processEvents();
    }
    Clock::install(nullptr);
    MainQueue::install(nullptr);
}
BENCHMARK(BM_StepChangeFrame)->ArgsProduct({{0, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The parts of the snowing mac scene's tick, each alone.
void part(benchmark::State& state, const std::function<void(QPainter&, const MacLayout&, double)>& draw) {
    const double scale = double(state.range(0));
    const QSizeF size(640, 336);
    const MacLayout m(size, 9);
    QImage frame((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(scale);
    frame.fill(Qt::black);
    double t = 1005;
    for (auto _ : state) {
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, m, t);
        p.end();
        t += 1.0 / 24;
    }
}
void BM_PartFlakes(benchmark::State& s) {
    part(s, [](QPainter& p, const MacLayout& m, double t) { StageLayers::flakes(p, {640, 336}, 70, 21, t, m.k, QPointF(300, 100)); });
}
void BM_PartStrand(benchmark::State& s) {
    part(s, [](QPainter& p, const MacLayout& m, double t) {
        Art::strand(p, {m.window.left() + 9 * m.k, m.window.top() + 1}, {m.window.right() - 9 * m.k, m.window.top() + 1}, 3,
                    12 * m.k, 17, t, 0.85 * m.k);
    });
}
void BM_PartChain(benchmark::State& s) {
    part(s, [](QPainter& p, const MacLayout& m, double t) { Art::lumvine(p, m.dock, m.k, t); });
}
void BM_PartCaps(benchmark::State& s) {
    part(s, [](QPainter& p, const MacLayout& m, double) {
        StageLayers::snowCap(p, m.window.left() + 3 * m.k, m.window.right() - 3 * m.k, m.window.top(), 8 * m.k, 9, m.k);
        StageLayers::snowCap(p, m.dock.left() + 8 * m.k, m.dock.right() - 8 * m.k, m.dock.top(), 5 * m.k, 13, m.k);
    });
}
void BM_PartSanta(benchmark::State& s) {
    part(s, [](QPainter& p, const MacLayout& m, double t) { Art::santa(p, {640, 336}, 3 + std::fmod(t, 5), m.k); });
}
BENCHMARK(BM_PartFlakes)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartStrand)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartChain)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartCaps)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartSanta)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// Counts the paints of the widget it watches.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// A later show() of the welcome window: made, shown and closed once before, then shown again at
// the step left, from the call to its first paint (target: under 30 ms). On the language step (0)
// and on the snow step (2), which also starts the tour preview. On settings of its own: closing
// the window marks the tour seen, which must not reach the user's.
void BM_LaterShow(benchmark::State& state) {
    static ManualClock clock;
    static ManualQueue queue{clock};
    Clock::install(&clock);
    MainQueue::install(&queue);
    MemoryDefaults defaults, langDefaults;
    MemoryLoginItem login;
    Prefs prefs(defaults, login);
    Lang lang(langDefaults, [] { return QStringList{QStringLiteral("en")}; });
    Demo demo;
    demo.askSanta = [] {};
    Welcome welcome(demo, prefs, lang, Wallpapers::shared());
    welcome.step = Welcome::Step(state.range(0));
    welcome.show();
    QApplication::processEvents();
    // The window's one child: the view.
    QWidget* view = welcome.window()->layout()->itemAt(0)->widget();
    PaintCounter counter;
    view->installEventFilter(&counter);
    int unpainted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        welcome.window()->close();
        queue.runPending();
        QApplication::processEvents();
        const int before = counter.paints;
        state.ResumeTiming();
        welcome.show();
        // Until its first paint; a show that never paints counts against it.
        for (int i = 0; i < 50 && counter.paints == before; ++i) QApplication::processEvents();
        if (counter.paints == before) ++unpainted;
    }
    state.counters["unpainted"] = unpainted;
    view->removeEventFilter(&counter);
    welcome.window()->close();
    Clock::install(nullptr);
    MainQueue::install(nullptr);
}
BENCHMARK(BM_LaterShow)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
