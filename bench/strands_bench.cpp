// The cost of the desktop strands: laying out twenty unchanged strands (which must damage
// nothing), one twinkle frame of twenty strands on a full-HD strand window at one and two pixels
// a point, the shape's bulbs and hit test, reading and writing a full list, and one step of a
// drag in the strand editor, of a tie point in its view and of the sag slider in its bar.
#include "app/Prefs.h"
#include "lights/EditView.h"
#include "lights/Strand.h"
#include "lights/StrandBar.h"
#include "lights/StrandEditor.h"
#include "lights/StrandLayer.h"
#include "lights/StrandShape.h"
#include "lights/Strands.h"
#include "support/Allocations.h"
#include "support/PutBoxes.h"
#include "support/EngineRig.h"
#include "support/Painted.h"
#include "ui/Slider.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace tw;

namespace {

constexpr double width = 1920, height = 1080;

// Twenty classic strands of about 400 pt of cord each, three tie points apiece, in five rows of
// four across the display.
std::vector<StrandShape> twentyShapes() {
    std::vector<StrandShape> shapes;
    for (int i = 0; i < 20; ++i) {
        const double x = 60 + (i % 4) * 460, y = 80 + (i / 4) * 200;
        shapes.emplace_back(std::vector<QPointF>{{x, y}, {x + 190, y + 40}, {x + 380, y}}, BulbStyle::classic, 0.4);
    }
    return shapes;
}

// A strand window's layer tree with twenty strands drawn into it, twinkling or steady.
struct Window {
    double scale;
    LayerPtr root = Layer::make();
    std::vector<StrandShape> shapes = twentyShapes();
    std::vector<std::unique_ptr<StrandLayer>> layers;
    StrandLook look;
    std::unique_ptr<bench::Painted> painted;
    double now = 0;

    Window(double scale, bool twinkle) : scale(scale) {
        root->setBounds(QRectF(0, 0, width, height));
        look.twinkle = twinkle;
        for (std::size_t i = 0; i < shapes.size(); ++i) layers.push_back(std::make_unique<StrandLayer>(*root));
        layout();
        painted = std::make_unique<bench::Painted>(root, scale, now);
    }
    void layout() {
        Transaction t;
        for (std::size_t i = 0; i < shapes.size(); ++i)
            layers[i]->show(shapes[i], Palette::classic, height, scale, look, 0x9E3779B97F4A7C15ull * (i + 1));
    }
    int bulbs() const {
        int n = 0;
        for (const StrandShape& s : shapes) n += int(s.bulbs().size());
        return n;
    }
};

// A layout that changes nothing, as after a change of an unrelated setting: it must damage
// nothing, so the window does not repaint. Steady strands, so that no twinkle damages anything.
void layoutOfTwentyUnchangedStrands(benchmark::State& state) {
    Window w(1, false);
    long damaged = 0, allocs = 0;
    for (auto _ : state) {
        const long before = bench::allocations();
        w.layout();
        allocs += bench::allocations() - before;
        state.PauseTiming();
        damaged += w.painted->frame(w.now);
        state.ResumeTiming();
    }
    state.counters["damaged_px"] = double(damaged) / double(state.iterations());
    state.counters["allocs/layout"] = double(allocs) / double(state.iterations());
    state.counters["bulbs"] = w.bulbs();
}
BENCHMARK(layoutOfTwentyUnchangedStrands)->Unit(benchmark::kMicrosecond);

// One twinkle frame at the strand windows' frame rate (Strands::frameRate): the animations brought to the
// next frame's time, the changed region found and repainted, and the boxes a window's put sends
// it in found.
void twinkleFrameOfTwentyStrands(benchmark::State& state) {
    const double scale = double(state.range(0));
    Window w(scale, true);
    Renderer& renderer = w.painted->renderer;
    std::vector<QRect> boxes;
    double pixels = 0;
    long allocs = 0, repaintAllocs = 0;
    auto frame = [&] {
        const long before = bench::allocations();
        const PixelRegion& damage = renderer.damage(w.now += 1.0 / Strands::frameRate);
        pixels += double(bench::Painted::area(damage));
        coverBoxes(damage.rects(), pixelsPerPut, boxes);
        const long damaged = bench::allocations();
        renderer.paint(w.painted->painter);
        const long after = bench::allocations();
        allocs += after - before;
        repaintAllocs += after - damaged;
    };
    // Warm up: ten seconds of frames, so that every buffer has its size and the bulbs' pictures
    // at the levels of light the twinkle shows are composed (a few whole twinkles of every bulb).
    for (int i = 0; i < 300; ++i) frame();
    pixels = 0;
    allocs = repaintAllocs = 0;
    for (auto _ : state) frame();
    const double n = double(state.iterations());
    state.counters["repainted_share"] = pixels / n / (width * scale * height * scale);
    // The frame's (the damage, refilled in place, the put's boxes and the repaint) and the
    // repaint's alone: nothing once warm, but for a frame larger than any before it, which
    // grows a buffer.
    state.counters["allocs/frame"] = double(allocs) / n;
    state.counters["allocs/repaint"] = double(repaintAllocs) / n;
    state.counters["bulbs"] = w.bulbs();
}
BENCHMARK(twinkleFrameOfTwentyStrands)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The boxes a frame of the twenty twinkling strands is put in, over a second of frames' damage
// (support/PutBoxes.h).
void putBoxesOfTwentyStrands(benchmark::State& state) {
    Window w(1, true);
    for (int i = 0; i < 30; ++i) w.painted->frame(w.now += 1.0 / 30);
    std::vector<QRegion> frames(30);
    for (QRegion& d : frames) w.painted->frame(w.now += 1.0 / 30, &d);
    bench::measurePutBoxes(state, frames);
}
BENCHMARK(putBoxesOfTwentyStrands)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMicrosecond);

StrandShape shapeOf(int points) {
    std::vector<QPointF> p;
    for (int i = 0; i < points; ++i) p.emplace_back(100 + i * (points == 3 ? 300.0 : 17.0), i % 2 ? 200 : 100);
    return StrandShape(std::move(p), BulbStyle::classic, 0.4);
}

void bulbsOfStrand(benchmark::State& state) {
    const StrandShape shape = shapeOf(int(state.range(0)));
    std::vector<StrandShape::Bulb> out;
    std::vector<QPointF> scratch;
    for (auto _ : state) {
        shape.bulbs(out, scratch);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bulbs"] = double(out.size());
}
BENCHMARK(bulbsOfStrand)->Arg(3)->Arg(100);

void nearestOnStrand(benchmark::State& state) {
    const StrandShape shape = shapeOf(int(state.range(0)));
    const QPointF p(420, 170);
    for (auto _ : state) benchmark::DoNotOptimize(shape.nearest(p));
}
BENCHMARK(nearestOnStrand)->Arg(3)->Arg(100);

// Twenty zigzag strands of that many points, in a grid of four columns and five rows.
std::vector<Strand> twentyStrands(int points) {
    std::vector<Strand> strands;
    for (int i = 0; i < 20; ++i) {
        Strand s{QUuid::createUuid(), "1", {}, 0.4, "classic", "classic"};
        for (int k = 0; k < points; ++k)
            s.points.emplace_back(0.03 + 0.2 * (i % 4) + 0.18 * k / (points - 1), 0.08 + 0.18 * (i / 4) + (k % 2) * 0.03);
        strands.push_back(std::move(s));
    }
    return strands;
}

// The editor's hit test, run on every motion of the pointer for its shape: twenty strands of 3 or
// 100 points on a full-HD display, the pointer on none of them (every point and cord is tried).
void spotOverTwentyStrands(benchmark::State& state) {
    const int points = int(state.range(0));
    const std::vector<Strand> strands = twentyStrands(points);
    const QPointF p(width - 5, height - 5);
    for (auto _ : state) benchmark::DoNotOptimize(StrandEditor::spot(p, strands, QSizeF(width, height), strands[7].id));
}
BENCHMARK(spotOverTwentyStrands)->Arg(3)->Arg(100)->Unit(benchmark::kMicrosecond);

// The same with the pointer among the strands: at the chord's middle of the eighth strand's first
// span, 5 pt above its cord with 100 points (a cord is hit), 26 pt with 3; the spans near it are
// walked in full.
void spotByACord(benchmark::State& state) {
    const int points = int(state.range(0));
    const std::vector<Strand> strands = twentyStrands(points);
    const QPointF p((0.63 + 0.09 / (points - 1)) * width, 0.275 * height);
    for (auto _ : state) benchmark::DoNotOptimize(StrandEditor::spot(p, strands, QSizeF(width, height), strands[7].id));
}
BENCHMARK(spotByACord)->Arg(3)->Arg(100)->Unit(benchmark::kMicrosecond);

// The largest list the store keeps: 200 strands of three points.
std::vector<Strand> fullList() {
    std::vector<Strand> list;
    for (int i = 0; i < StrandCoding::maxStrands; ++i) {
        const double y = 0.05 + 0.9 * i / StrandCoding::maxStrands;
        list.push_back(Strand{QUuid::createUuid(), QStringLiteral("1"), {{0.1, y}, {0.5, y + 0.02}, {0.9, y}}, 0.4,
                              QStringLiteral("classic"), QStringLiteral("classic")});
    }
    return list;
}

void writeListOf200Strands(benchmark::State& state) {
    const std::vector<Strand> list = fullList();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto encoded = StrandCoding::encode(list);
        bytes = encoded ? std::size_t(encoded->size()) : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(writeListOf200Strands)->Unit(benchmark::kMicrosecond);

void readListOf200Strands(benchmark::State& state) {
    const QByteArray bytes = *StrandCoding::encode(fullList());
    for (auto _ : state) {
        const auto decoded = StrandCoding::decode(bytes);
        if (!decoded.strands || decoded.strands->size() != std::size_t(StrandCoding::maxStrands)) {
            state.SkipWithError("the list did not read back");
            break;
        }
    }
}
BENCHMARK(readListOf200Strands)->Unit(benchmark::kMicrosecond);

// The in-memory platform the editor's benchmarks run on (the engine's rig, with no engine started),
// installed once for the whole run: the language and the look keep the settings they were first
// made with.
struct EditingPlatform : test::EngineRig {
    EditingPlatform() {
        installWithSettings();
        // No desktop strand windows: only the editor is measured.
        defaults.set("strandsOn", false);
        DisplayRecord display;
        display.number = 1;
        display.frame = display.visible = QRectF(0, 0, width, height);
        screens.records = {display};
        pointer.state.position = QPointF(width / 2, height / 2);
    }
    static EditingPlatform& shared() {
        static EditingPlatform platform;
        return platform;
    }
};

// The strand editor open over one full-HD display with the twenty strands of three points: its
// store, the edit view of the display painted as its window paints it, and the eighth strand
// chosen.
struct Editing {
    EditingPlatform& p = EditingPlatform::shared();
    QTemporaryDir folder;
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<Strands> store;
    std::unique_ptr<StrandEditor> editor;
    LayerPtr root = Layer::make();
    std::unique_ptr<EditView> view;
    std::unique_ptr<bench::Painted> painted;
    std::vector<Strand> strands = twentyStrands(3);
    const Strand& chosen = strands[7];

    Editing() {
        prefs = std::make_unique<Prefs>(p.defaults, p.login);
        store = std::make_unique<Strands>(
            Strands::Parts{*prefs, p.defaults, folder.filePath("strands.json"), p.queue, p.screens, p.windows, p.clock});
        store->all = strands;
        editor = std::make_unique<StrandEditor>(StrandEditor::Parts{*store, p.screens, p.pointer});
        editor->begin();
        root->setBounds(QRectF(0, 0, width, height));
        view = std::make_unique<EditView>(EditView::Parts{*editor, *store, p.queue}, ScreenInfo::from(p.screens.records)[0], root);
        // Steady, so that only the edit changes the picture.
        view->look = StrandLook{false, 1};
        editor->selected = chosen.id;
        p.queue.runPending();
        view->refresh();
        painted = std::make_unique<bench::Painted>(root, 1.0);
    }
    ~Editing() {
        p.queue.runPending();
        view.reset();
        editor.reset();
        store.reset();
    }
    // A tie point of the chosen strand, in display points.
    QPointF point(int index) const {
        const QPointF f = store->all()[7].points[std::size_t(index)];
        return QPointF(f.x() * width, f.y() * height);
    }
    // Where the chosen strand hangs now, grown by what hangs below and around its cord: bulbs
    // with their glow reach some 57 pt below it, the handles and shadows less around it.
    QRect around() const {
        const std::vector<QPointF> line = StrandShape(store->all()[7], QSizeF(width, height)).line(StrandShape::samples);
        double left = line.front().x(), right = left, top = line.front().y(), bottom = top;
        for (const QPointF& p : line) {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
        return QRectF(QPointF(left, top), QPointF(right, bottom)).adjusted(-64, -64, 64, 64).toAlignedRect();
    }
    // The damage outside `place`, in pixels.
    static long outside(const QRegion& damage, const QRect& place) { return bench::Painted::area(damage.subtracted(place)); }
};

// One step of a drag of the chosen strand's middle tie point in the edit view: the edit, the
// view's refresh from the store, the damage and its repaint. The damage must stay around the
// strand's old and new place: a repaint of the other nineteen strands at every motion would be
// the editor's whole cost.
void editViewDragStep(benchmark::State& state) {
    Editing e;
    const QPointF start = e.point(1);
    e.view->mouseDown(start, 1);
    QRegion damage;
    long pixels = 0, strays = 0;
    int step = 0;
    for (auto _ : state) {
        const QRect before = e.around();
        e.view->mouseDragged(start + QPointF(0, ++step % 2 ? 12 : 0));
        e.p.queue.runPending();
        pixels += e.painted->frame(0, &damage);
        strays += Editing::outside(damage, before.united(e.around()));
    }
    e.view->mouseUp(start);
    const double n = double(state.iterations());
    state.counters["damaged_share"] = double(pixels) / n / (width * height);
    state.counters["damage_away_px"] = double(strays) / n;
    if (strays > 0) state.SkipWithError("the damage reached past the moved strand");
}
BENCHMARK(editViewDragStep)->Unit(benchmark::kMicrosecond);

// One step of a drag of the bar's sag slider with the eighth strand chosen: the slider's move,
// the next-strand setting and the chosen strand changed, the bar brought up to them and painted,
// and the edit view refreshed, its damage repainted. It must cost well under a 60 Hz frame.
void barSagDragStep(benchmark::State& state) {
    Editing e;
    StrandBar bar(StrandBar::Parts{*e.editor, *e.store, e.p.queue});
    bar.show();
    e.p.queue.runPending();
    QImage picture(bar.size(), QImage::Format_ARGB32_Premultiplied);
    ui::Slider& sag = bar.sag();
    auto send = [&sag](QEvent::Type type, double x) {
        const QPointF at(x, sag.height() / 2.0);
        QMouseEvent event(type, at, sag.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&sag, &event);
    };
    send(QEvent::MouseButtonPress, 30);
    e.p.queue.runPending();
    int step = 0;
    double sags = 0;
    for (auto _ : state) {
        send(QEvent::MouseMove, ++step % 2 ? 60 : 30);
        e.p.queue.runPending();
        bar.render(&picture);
        e.painted->frame(0);
        sags += e.store->all()[7].sag;
    }
    send(QEvent::MouseButtonRelease, 30);
    // Half the steps at each end of the drag: the strand followed the slider.
    state.counters["mean_sag"] = sags / double(state.iterations());
}
BENCHMARK(barSagDragStep)->Unit(benchmark::kMicrosecond);

} // namespace
