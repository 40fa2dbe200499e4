// The elf painted every frame, as the workshop's stage and the cabin do: the painter building
// every shape, against the cache that draws each piece once and copies it. The figure is the
// stage's (200 by 283 points at two pixels a point, about 400 by 566 pixels), cycling through
// the idle poses of breathing, glancing and blinking that a stage shows; each benchmark reports
// the heap allocations its loop made per frame, which for the warm cache should be 0.
#include "elf/ElfArt.h"
#include "elf/ElfSprites.h"

#include <QImage>
#include <QPainter>
#include <array>
#include <cmath>

#include <benchmark/benchmark.h>

#include "support/Allocations.h"

namespace {

using namespace tw;

// The idle poses of a stage: a breath in eight steps, three glances, a blink.
std::array<ElfPose, 12> idlePoses() {
    std::array<ElfPose, 12> poses{};
    for (std::size_t i = 0; i < poses.size(); ++i) {
        poses[i].bob = 0.9 * (0.5 + 0.5 * std::sin(double(i) * 0.785));
        poses[i].gaze = {i % 4 == 1 ? 0.7 : i % 4 == 3 ? -0.7 : 0.0, 0};
        poses[i].blink = i == 5;
    }
    return poses;
}

template <class Paint>
void frames(benchmark::State& state, Paint&& paint) {
    QImage image(400, 566, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.scale(2, 2);
    const auto poses = idlePoses();
    ElfLook look;
    look.holding = 2;
    look.scarf = 3;
    std::size_t i = 0;
    for (const ElfPose& pose : poses) paint(painter, look, pose); // warm
    long during = 0;
    for (auto _ : state) {
        const long before = tw::bench::allocations();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRectF(0, 0, 200, 283), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        paint(painter, look, poses[i++ % poses.size()]);
        during += tw::bench::allocations() - before;
    }
    state.counters["allocs/frame"] = benchmark::Counter(double(during), benchmark::Counter::kAvgIterations);
}

void painter(benchmark::State& state) {
    frames(state, [](QPainter& p, const ElfLook& look, const ElfPose& pose) {
        ElfArt::draw(p, look, pose, QRectF(0, 0, 200, 283));
    });
}

void sprites(benchmark::State& state) {
    ElfSprites cache;
    frames(state, [&](QPainter& p, const ElfLook& look, const ElfPose& pose) {
        cache.draw(p, look, pose, QRectF(0, 0, 200, 283));
    });
}

} // namespace

BENCHMARK(painter)->Unit(benchmark::kMicrosecond);
BENCHMARK(sprites)->Unit(benchmark::kMicrosecond);
