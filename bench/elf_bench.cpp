// The elf painted every frame, as the workshop's stage and the cabin do: the painter building
// every shape, against the cache that draws each piece once and copies it. The figure is the
// stage's (200 by 283 points at two pixels a point, about 400 by 566 pixels), cycling through
// the idle poses of breathing, glancing and blinking that a stage shows; each benchmark reports
// the heap allocations its loop made per frame, which for the warm cache should be 0.
//
// Then the outdoor elf's figure (whole, 120 by 170 points at two pixels a point) in a look with
// every extra, walking through his stride; and the workshop: a click on a hat tile until the page
// has repainted (the store, the rows, the previews that changed, the bouncing stage), and one
// step of the stage's idle timeline.
#include "elf/ElfArt.h"
#include "elf/ElfSprites.h"
#include "elf/ElfStore.h"
#include "elf/ElfStudioParts.h"
#include "platform/memory/Memory.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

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

// Frames of a figure `points` big at two pixels a point, cycling through `poses` after one warm
// round; reports the heap allocations per frame.
template <class Paint>
void frames(benchmark::State& state, QSizeF points, std::span<const ElfPose> poses, const ElfLook& look, Paint&& paint) {
    QImage image((points * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.scale(2, 2);
    for (const ElfPose& pose : poses) paint(painter, look, pose); // warm
    std::size_t i = 0;
    long during = 0;
    for (auto _ : state) {
        const long before = tw::bench::allocations();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRectF(QPointF(), points), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        paint(painter, look, poses[i++ % poses.size()]);
        during += tw::bench::allocations() - before;
    }
    state.counters["allocs/frame"] = benchmark::Counter(double(during), benchmark::Counter::kAvgIterations);
}

// The stage's figure, with a lantern and a scarf, breathing and glancing.
template <class Paint>
void stageFrames(benchmark::State& state, Paint&& paint) {
    ElfLook look;
    look.holding = 2;
    look.scarf = 3;
    const auto poses = idlePoses();
    frames(state, QSizeF(200, 283), poses, look, paint);
}

void painter(benchmark::State& state) {
    stageFrames(state, [](QPainter& p, const ElfLook& look, const ElfPose& pose) {
        ElfArt::draw(p, look, pose, QRectF(0, 0, 200, 283));
    });
}

void sprites(benchmark::State& state) {
    ElfSprites cache;
    stageFrames(state, [&](QPainter& p, const ElfLook& look, const ElfPose& pose) {
        cache.draw(p, look, pose, QRectF(0, 0, 200, 283));
    });
}

// Every extra: cheeks, freckles, glasses, beard, belt, bells, a scarf and a lantern.
ElfLook dressed() {
    ElfLook look;
    look.freckles = look.glasses = look.beard = true;
    look.scarf = 3;
    look.holding = 2;
    return look;
}

// A walk's stride in 16 steps a cycle, as a figure crossing the desktop at 60 frames a second
// takes them.
template <class Paint>
void walking(benchmark::State& state, Paint&& paint) {
    std::array<ElfPose, 16> poses{};
    for (std::size_t i = 0; i < poses.size(); ++i) {
        poses[i].walking = 1;
        poses[i].stride = 2 * std::numbers::pi * double(i) / double(poses.size());
    }
    frames(state, QSizeF(120, 170), poses, dressed(), paint);
}

void walkingPainter(benchmark::State& state) {
    walking(state, [](QPainter& p, const ElfLook& look, const ElfPose& pose) {
        ElfArt::draw(p, look, pose, QRectF(0, 0, 120, 170));
    });
}

void walkingSprites(benchmark::State& state) {
    ElfSprites cache;
    walking(state, [&](QPainter& p, const ElfLook& look, const ElfPose& pose) {
        cache.draw(p, look, pose, QRectF(0, 0, 120, 170));
    });
}

// The workshop on its own store, clock, queue and display links (nothing reaches the user's
// settings), shown off screen and painted once.
struct Workshop {
    tw::ManualClock clock;
    tw::ManualQueue queue{clock};
    tw::ManualDisplayLinks links;
    tw::MemoryDefaults defaults, langDefaults;
    tw::ElfStore store{defaults};
    tw::Lang lang{langDefaults, [] { return QStringList{QStringLiteral("en")}; }};
    std::unique_ptr<tw::ElfStudioView> view;

    explicit Workshop(tw::ElfStudioView::Page page) {
        tw::Clock::install(&clock);
        tw::MainQueue::install(&queue);
        tw::DisplayLink::install(&links);
        view = std::make_unique<tw::ElfStudioView>(page, [] {}, store, lang);
        view->show();
        settle();
    }
    ~Workshop() {
        view.reset();
        tw::Clock::install(nullptr);
        tw::MainQueue::install(nullptr);
        tw::DisplayLink::install(nullptr);
    }
    void settle() {
        queue.runPending();
        QApplication::processEvents();
    }
};

void workshopHatClick(benchmark::State& state) {
    Workshop w(tw::ElfStudioView::Page::hat);
    auto* row = w.view->findChild<tw::ElfStylesRow*>(QStringLiteral("Hat"));
    int hat = 0;
    for (auto _ : state) {
        hat = hat == 2 ? 0 : 2; // Santa, Elf, Santa, ...
        row->tiles[hat]->click();
        w.settle(); // the page and the stage repainted
    }
}

void workshopStageTick(benchmark::State& state) {
    Workshop w(tw::ElfStudioView::Page::face);
    for (auto _ : state) {
        w.clock.advance(tw::ElfStudioStage::tickSeconds);
        w.settle(); // the step and the repaint of the figure
    }
}

} // namespace

BENCHMARK(painter)->Unit(benchmark::kMicrosecond);
BENCHMARK(sprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(walkingPainter)->Unit(benchmark::kMicrosecond);
BENCHMARK(walkingSprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(workshopHatClick)->Unit(benchmark::kMicrosecond);
BENCHMARK(workshopStageTick)->Unit(benchmark::kMicrosecond);
