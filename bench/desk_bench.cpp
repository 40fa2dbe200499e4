// The cost of the desk cards while they stand still: one clock tick (the texts of the new
// second and the paint of what it changed, at two pixels a point) on each face, and the engine's
// per-frame read of the shown cards' frames, with its allocations.
#include "desk/ClockCard.h"
#include "desk/ClockTime.h"
#include "desk/DeskWidgets.h"
#include "support/Allocations.h"

#include <QImage>
#include <QPainter>
#include <QTimeZone>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cmath>

using namespace tw;

namespace {

// A tick as the card runs it: the moment's texts and the second hand, then the paint of the
// damaged rectangle only (the digits and colon, or the dial's part of the face).
void clockTick(benchmark::State& state, bool hands) {
    const double scale = 2;
    const QSizeF size = ClockCard::size(hands);
    QImage target(QSize(int(size.width() * scale), int(size.height() * scale)), QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(scale);
    target.fill(Qt::transparent);
    const QRect damage = hands ? QRect(0, 12, 202, 232) : QRect(16, 15, 230, 74);
    double wall = 1'796'000'000;
    SecondHand second;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (auto _ : state) {
        wall += 1;
        const double local = localSeconds(wall, zone);
        second.moveTo(local);
        QPainter p(&target);
        p.setClipRect(damage);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(damage, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        ClockCard::paintFace(p, hands, wall, Language::english, second.degrees(), colonOpacity(wall));
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["damaged px"] = double(damage.width() * damage.height() * scale * scale);
}

void BM_ClockTickNumbers(benchmark::State& state) { clockTick(state, false); }
void BM_ClockTickHands(benchmark::State& state) { clockTick(state, true); }

// frames(screens:) with the three cards shown: it reads three panel frames and, once its list
// has room, allocates nothing.
void BM_DeskCardFrames(benchmark::State& state) {
    auto blank = [](DeskWidget::Handle&) -> QWidget* { return new QWidget; };
    DeskWidget::offstage = QPointF(100, 100);
    auto notes = DeskWidgets::makeNotes(blank, 3);
    auto clock = DeskWidgets::makeClock(blank, false);
    auto advent = DeskWidgets::makeAdvent(blank);
    for (DeskWidget* w : {notes.get(), clock.get(), advent.get()}) w->setVisible(true);
    DeskWidget::offstage.reset();
    ScreenInfo screen;
    screen.id = 1;
    screen.quartz = screen.cocoa = QRectF(-10000, -10000, 20000, 20000);
    const std::vector<ScreenInfo> screens{screen};
    std::vector<DeskWidgets::CardEntry> out;
    out.reserve(3);
    const std::array<DeskWidget*, 3> cards{notes.get(), clock.get(), advent.get()};
    bench::measuredAllocations(state, "allocs", [&] {
        DeskWidgets::frames(screens, cards, out);
        benchmark::DoNotOptimize(out.data());
    });
    state.counters["cards"] = double(out.size());
}

} // namespace

BENCHMARK(BM_ClockTickNumbers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClockTickHands)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeskCardFrames);
