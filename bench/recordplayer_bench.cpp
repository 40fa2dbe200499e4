// The cost of the record player while music plays: one frame of its time line (the motion's
// step, the progress, and the paint of what a frame changes: the turntable with its turned
// record and arm, the three bars and the progress bar) at two pixels a point, with its
// allocations.
#include "platform/Clock.h"
#include "platform/DisplayLink.h"
#include "platform/MainQueue.h"
#include "platform/memory/Memory.h"
#include "platform/memory/MemoryPlayers.h"
#include "support/Allocations.h"
#include "toys/Deck.h"
#include "toys/RecordPlayerCard.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace tw;

namespace {

void BM_RecordPlayerFrame(benchmark::State& state) {
    ManualClock clock;
    ManualQueue queue(clock);
    ManualDisplayLinks links;
    Clock::install(&clock);
    MainQueue::install(&queue);
    DisplayLink::install(&links);
    {
        MemoryPlayers players;
        MemoryHttp http;
        MemoryDefaults defaults;
        Lang lang(defaults, [] { return QStringList{QStringLiteral("en")}; });
        NowPlaying np(players, http);
        np.track = NowPlaying::Track{NowPlaying::Source::spotify, QStringLiteral("preview"), QStringLiteral("Snowlit Doorstep"),
                                     QStringLiteral("Ada Winters"), QString(), 200};
        np.playing = true;
        np.position = 80;
        np.stamp = clock.wall();
        Published<bool> visible{true};
        RecordPlayerCard card(np, visible, lang);
        const double scale = 2;
        QImage target(QSize(int(RecordPlayerCard::width * scale), int(RecordPlayerCard::height * scale)),
                      QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(scale);
        target.fill(Qt::transparent);
        const QRegion damage(card.frameDamage());
        {
            // The first paint draws the four pictures; the frames after it only turn two of them.
            QPainter p(&target);
            card.render(&p, QPoint(), QRegion());
        }
        tw::bench::measuredAllocations(state, "allocs/frame", [&] {
            clock.advance(1.0 / 30);
            links.latest()->fire();
            QPainter p(&target);
            card.render(&p, QPoint(), damage);
            benchmark::DoNotOptimize(target.constBits());
        });
        state.counters["pictures drawn"] = card.deck().drawn;
        state.counters["damaged px"] = double(damage.boundingRect().width() * damage.boundingRect().height() * scale * scale);
    }
    Clock::install(nullptr);
    MainQueue::install(nullptr);
    DisplayLink::install(nullptr);
}
BENCHMARK(BM_RecordPlayerFrame)->Unit(benchmark::kMicrosecond);

// The turntable's share of a frame: the motion's step and the four pictures placed, two of them
// turned, on a painter kept open (as a window's paint keeps its own).
void BM_TurntableFrame(benchmark::State& state) {
    const double scale = 2;
    QImage target(QSize(500, 375), QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(scale);
    target.fill(Qt::transparent);
    Deck deck;
    DeckMotion motion;
    QPainter p(&target);
    const QImage cover;
    double t = 0;
    deck.paint(p, QRectF(0, 0, 250, 187.5), motion.step(t, true, 0.4), true, cover);
    tw::bench::measuredAllocations(state, "allocs/frame", [&] {
        const DeckMotion::Pose pose = motion.step(t += 1.0 / 30, true, 0.4);
        deck.paint(p, QRectF(0, 0, 250, 187.5), pose, true, cover);
        benchmark::DoNotOptimize(target.constBits());
    });
    state.counters["pictures drawn"] = deck.drawn;
}
BENCHMARK(BM_TurntableFrame)->Unit(benchmark::kMicrosecond);

} // namespace
