// One frame of the outdoor elf's model (the survey, the stretches, the mode's physics and the
// window's place; no painting, no server) on a made-up desktop of 24 windows over two displays,
// the three desk cards, the record player and the Dock: walking, riding a window that moves every
// frame, flying and carried. The counter "allocs" is the heap allocations per frame.
#include "cabin/ElfOutRig.h"
#include "support/Allocations.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using tw::ElfOut;
using tw::test::ElfOutRig;

// A window that keeps its place and nothing else: the server's requests are not the model's.
class QuietWindow final : public tw::StackedWindow {
public:
    QSize size() const override { return {230, 250}; }
    QPoint origin() const override { return origin_; }
    void moveTo(QPoint origin) override { origin_ = origin; }
    void orderOut() override { shown_ = false; }
    void orderTop() override { shown_ = true; }
    void orderDesk() override { shown_ = true; }
    void orderAbove(std::uint32_t) override { shown_ = true; }
    bool shown() const override { return shown_; }
    void keepPlace() override {}
    void setInputRegion(const QRegion&) override {}
    void setShapes(const QRegion&) override {}
    void update(const QRegion&) override {}
    double pixelRatio() const override { return 1; }
    std::uint32_t number() const override { return 7; }

private:
    QPoint origin_;
    bool shown_ = false;
};

// The elf on the rig's desktop, in a quiet window, his act never running out.
ElfOut& elfMade(ElfOutRig& rig) {
    ElfOut::Hooks hooks = rig.hooks();
    hooks.window = [] { return std::make_unique<QuietWindow>(); };
    rig.elf = std::make_unique<ElfOut>(hooks, 11);
    return *rig.elf;
}

// The desktop: two displays side by side, 24 overlapping windows, the cards, the record player
// and a Dock on the first display's bottom.
void elfDesktop(ElfOutRig& rig) {
    rig.screens = {ElfOutRig::display(1, QRectF(0, 0, 1920, 1080), 24, 0), ElfOutRig::display(2, QRectF(1920, 0, 2560, 1440), 0, 0)};
    for (std::uint32_t i = 0; i < 24; ++i) {
        const double x = 60 + 150.0 * (i % 12) + (i >= 12 ? 1920 : 0);
        rig.addWindow(100 + i, QRectF(x, 120 + 37.0 * (i % 7), 420 + 10.0 * (i % 5), 300 + 20.0 * (i % 4)), i >= 12 ? 2 : 1);
    }
    rig.cards = {{0xFFFFFF10, QRectF(1600, 620, 252, 252), 1}, {0xFFFFFF11, QRectF(1600, 380, 252, 200), 1},
                 {0xFFFFFF12, QRectF(2200, 900, 300, 300), 2}};
    rig.record = tw::CardFrame{QRectF(2600, 1000, 280, 200), 2};
    rig.dock = tw::DockLocator::Placement{QRectF(600, 1010, 700, 70), tw::DockEdge::bottom, 1};
    rig.dress = {true, true, true, false, tw::DockLook::lumvine};
}

void elfWalking(benchmark::State& state) {
    ElfOutRig rig;
    elfDesktop(rig);
    ElfOut& elf = elfMade(rig);
    rig.standOn(ElfOut::Key::floor(1), 2400);
    double target = 3800;
    elf.act = ElfOut::Act::walk;
    elf.walkTo = target;
    tw::bench::measuredAllocations(state, "allocs", [&] {
        // He turns before he arrives, so that the walk never ends.
        if (std::abs(elf.pos.x - target) < 20) {
            target = target > 3000 ? 2200 : 3800;
            elf.walkTo = target;
        }
        rig.frame();
    });
    state.counters["walking"] = elf.mode == ElfOut::Mode::stand && elf.act == ElfOut::Act::walk ? 1 : 0;
}
BENCHMARK(elfWalking)->Unit(benchmark::kMicrosecond);

void elfRiding(benchmark::State& state) {
    ElfOutRig rig;
    elfDesktop(rig);
    ElfOut& elf = elfMade(rig);
    rig.standOn(ElfOut::Key::window(100), 200);
    const QRectF home = rig.windows[0].frame;
    int n = 0;
    rig.frames(60);
    tw::bench::measuredAllocations(state, "allocs", [&] {
        // Dragged back and forth, 3 points a frame.
        ++n;
        elf.until = rig.now + 1000;
        rig.moveWindow(100, home.translated(3.0 * (n % 80 < 40 ? n % 40 : 40 - n % 40), 0));
        rig.frame();
    });
    state.counters["standing"] = elf.mode == ElfOut::Mode::stand ? 1 : 0;
}
BENCHMARK(elfRiding)->Unit(benchmark::kMicrosecond);

void elfFlying(benchmark::State& state) {
    ElfOutRig rig;
    elfDesktop(rig);
    ElfOut& elf = elfMade(rig);
    rig.standOn(ElfOut::Key::floor(0), 300);
    tw::bench::measuredAllocations(state, "allocs", [&] {
        // Thrown up over the free right end of the second display, again before he comes down.
        if (elf.mode != ElfOut::Mode::air || elf.pos.y < 0) {
            elf.mode = ElfOut::Mode::air;
            elf.pos = {4150, 700};
            elf.vel = {100, 400};
            elf.spin = 3;
            elf.ledge.reset();
        }
        rig.frame();
    });
}
BENCHMARK(elfFlying)->Unit(benchmark::kMicrosecond);

void elfCarried(benchmark::State& state) {
    ElfOutRig rig;
    elfDesktop(rig);
    ElfOut& elf = elfMade(rig);
    rig.carryFrom({1000, 700});
    double a = 0;
    rig.frames(60);
    tw::bench::measuredAllocations(state, "allocs", [&] {
        // In circles of 200 points, once a second.
        a += 2 * M_PI / 60;
        rig.pointAt({1000 + 200 * std::cos(a), 700 + 200 * std::sin(a)}, tw::Pointer::left);
        rig.frame();
    });
    state.counters["held"] = elf.mode == ElfOut::Mode::held ? 1 : 0;
}
BENCHMARK(elfCarried)->Unit(benchmark::kMicrosecond);

} // namespace
