#pragma once
// The boxes an overlay puts a frame's damage in (platform/x11/Boxes.h): the search alone, timed
// over frames' damage found beforehand, the argument being what a box may add to join another,
// in pixels. Counts the damage rectangles and the boxes per frame, and the pixels the boxes hold
// beyond the damage.
#include "platform/x11/Boxes.h"

#include <QRegion>
#include <benchmark/benchmark.h>

#include <vector>

namespace tw::bench {

inline void measurePutBoxes(benchmark::State& state, const std::vector<QRegion>& frames) {
    const long long perBox = state.range(0);
    std::vector<QRect> boxes;
    double rects = 0, puts = 0, extra = 0;
    for (const QRegion& d : frames) {
        coverBoxes(d, perBox, boxes);
        rects += d.rectCount();
        puts += double(boxes.size());
        for (const QRect& b : boxes) extra += double(b.width()) * b.height();
        for (const QRect& r : d) extra -= double(r.width()) * r.height();
    }
    std::size_t i = 0;
    for (auto _ : state) {
        coverBoxes(frames[i++ % frames.size()], perBox, boxes);
        benchmark::DoNotOptimize(boxes.data());
    }
    const double n = double(frames.size());
    state.counters["damage_rects"] = rects / n;
    state.counters["put_boxes"] = puts / n;
    state.counters["extra_px"] = extra / n;
}

} // namespace tw::bench
