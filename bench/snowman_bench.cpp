// The desk snowman's cost: one redraw of the whole figure with its shadow at two pixels a point
// (what each frame of a wave, a knock or a new piece costs, and what a changed look costs), with
// its allocations, and the paint of the unchanged figure from its kept picture.
#include "support/Allocations.h"
#include "toys/SnowmanArt.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace tw;

namespace {

void figureRedraw(benchmark::State& state) {
    const double scale = 2;
    QImage target(QSize(440, 584), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    SnowmanArt::Picture picture;
    SnowmanArt::Figure f = SnowmanArt::Figure::at(10, 0, 0, 0.5);
    int step = 0;
    bench::measuredAllocations(state, "allocs", [&] {
        // A different look each time: the figure must be drawn anew.
        f.look = QSizeF(((++step) % 7 - 3) * 0.5, 0);
        QPainter p(&target);
        p.scale(scale, scale);
        picture.paint(p, QPointF(0, 22), f, scale);
    });
    state.counters["draws"] = double(picture.draws);
}
BENCHMARK(figureRedraw)->Unit(benchmark::kMicrosecond);

void figureKept(benchmark::State& state) {
    const double scale = 2;
    QImage target(QSize(440, 584), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    SnowmanArt::Picture picture;
    const SnowmanArt::Figure f = SnowmanArt::Figure::at(10, 0, 0, 0.5);
    bench::measuredAllocations(state, "allocs", [&] {
        QPainter p(&target);
        p.scale(scale, scale);
        picture.paint(p, QPointF(0, 22), f, scale);
    });
    state.counters["draws"] = double(picture.draws);
}
BENCHMARK(figureKept)->Unit(benchmark::kMicrosecond);

} // namespace
