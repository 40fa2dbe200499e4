// The outdoor elf's painted frame: the walking elf in his window at two pixels a point (his
// figure from its kept picture, the shadow, the turn and the squash, repainted over the damaged
// region of a kept window picture), with its allocations and the share of the window it
// repaints; and a standing elf whose figure did not change, which paints nothing.
#include "cabin/ElfOutView.h"
#include "platform/memory/MemoryStackedWindow.h"
#include "support/Allocations.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>

using namespace tw;

namespace {

void elfOutFrame(benchmark::State& state, bool walking) {
    const double pps = 2;
    MemoryStackedWindow window(QSize(230, 250));
    window.ratio = pps;
    ElfOutView view(window, {});
    QImage target(QSize(int(230 * pps), int(250 * pps)), QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(pps);
    target.fill(Qt::transparent);
    double t = 0;
    double share = 0;
    long frames = 0, painted = 0;
    ElfOutView::Frame frame;
    const auto step = [&] {
        t += 1.0 / 60;
        if (walking) {
            // A walk cycle's pose, a little lean and the squash of his steps; the pose repeats
            // each cycle, and his kept picture with it.
            const int phase = int(std::lround(t * 60)) % 24;
            frame.figure.pose.stride = phase * (2 * 3.14159265358979 / 24);
            frame.figure.pose.walking = 1;
            frame.figure.turn = 0.05 * std::sin(phase);
            frame.figure.squash = 1 - 0.03 * std::abs(std::sin(phase * 0.26));
        }
        view.show(frame, t);
        if (window.damaged.isEmpty()) return;
        ++painted;
        QPainter p(&target);
        p.setClipRegion(window.damaged);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(window.damaged.boundingRect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        window.paint(p, window.damaged);
        long long area = 0;
        for (const QRect& r : window.damaged) area += (long long)r.width() * r.height();
        share += double(area) / (230.0 * 250.0);
        window.damaged = QRegion();
    };
    // The first cycle makes the kept pictures.
    for (int i = 0; i < 48; ++i) step();
    painted = 0;
    bench::measuredAllocations(state, "allocs", [&] {
        step();
        ++frames;
    });
    state.counters["repainted"] = frames ? share / double(frames) : 0;
    state.counters["painted"] = frames ? double(painted) / double(frames) : 0;
}

void elfOutWalking(benchmark::State& state) { elfOutFrame(state, true); }
BENCHMARK(elfOutWalking)->Unit(benchmark::kMicrosecond);

void elfOutStanding(benchmark::State& state) { elfOutFrame(state, false); }
BENCHMARK(elfOutStanding)->Unit(benchmark::kMicrosecond);

} // namespace
