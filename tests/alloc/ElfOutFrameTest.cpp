// The outdoor elf's frame once warm takes nothing from the heap: the survey, the stretches, the
// mode's physics and his window's place, walking, riding a dragged window, flying and carried on
// a busy desktop (the allocation counter of bench/support/Allocations.cpp stands in for the C
// allocator here). The watchdog's timer, set again every 2 s, falls outside the frames counted.
#include "cabin/ElfOutOutingRig.h"
#include "support/Allocations.h"

#include <QPainter>
#include <algorithm>
#include <limits>
#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(ElfOutFrame, AWarmFrameAllocatesNothing) {
    using Scene = test::ElfOutRig::Scene;
    for (Scene scene : {Scene::walking, Scene::riding, Scene::flying, Scene::carried}) {
        SCOPED_TRACE(int(scene));
        test::ElfOutRig rig;
        rig.beginScene(scene);
        for (int i = 0; i < 10; ++i) rig.sceneFrame(scene);
        const long before = bench::allocations();
        for (int i = 0; i < 100; ++i) rig.sceneFrame(scene);
        EXPECT_EQ(bench::allocations() - before, 0);
        EXPECT_TRUE(rig.sceneHolds(scene));
    }
}

// Whole outings: a frame that makes no new plan (walking, hopping, climbing, sitting, taking the
// plan's next step) takes nothing from the heap. The frames that plan, the frame that ends the
// outing and those in which he says a line may; the timers run outside the frames counted.
TEST(ElfOutFrame, AnOutingsFramesThatPlanNothingAllocateNothing) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        test::ElfOutRig rig;
        test::ElfOuting::desktop(rig);
        ElfOut& elf = rig.makeQuiet(seed);
        elf.show();
        elf.view.reset();
        elf.nextOuting = rig.now;
        elf.venture(170);
        long counted = 0, planning = 0, allocated = 0;
        for (int i = 0; i < 60 * 400 && elf.mode != ElfOut::Mode::home; ++i) {
            rig.now += 1.0 / 60;
            rig.runTimers();
            const bool empty = elf.plan.empty();
            const auto words = elf.words();
            const long before = bench::allocations();
            elf.step();
            const long made = bench::allocations() - before;
            if ((empty && elf.since == rig.now) || elf.mode == ElfOut::Mode::home || !(elf.words() == words)) {
                ++planning;
                continue;
            }
            ++counted;
            allocated += made;
        }
        EXPECT_EQ(elf.mode, ElfOut::Mode::home);
        EXPECT_GT(counted, 1000);
        EXPECT_GT(planning, 1);
        EXPECT_EQ(allocated, 0) << "over " << counted << " frames";
    }
}

// Shown in his window at two pixels a point, a walking elf whose pictures are kept (a walk there
// and back made them) takes nothing from the heap either: the view's frame (what it shows, what
// to repaint, where he takes the pointer) and the repaint.
TEST(ElfOutFrame, AWarmWalkingFrameShownAllocatesNothing) {
    using Scene = test::ElfOutRig::Scene;
    test::ElfOutRig rig;
    rig.beginScene(Scene::walking, 2);
    QPainter painter;
    rig.painted->begin(painter);
    const auto frame = [&] {
        rig.sceneFrame(Scene::walking);
        return rig.painted->repaint(painter);
    };
    for (int i = 0; i < 60 * 60; ++i) frame();
    // Up to just past the watchdog's turn: its timer, set again every 2 s, is no frame's.
    double due = std::numeric_limits<double>::infinity();
    for (const auto& timer : rig.timers) due = std::min(due, timer.due);
    while (rig.now < due) frame();
    const int made = rig.elf->view->pictures().made();
    double repainted = 0;
    const long before = bench::allocations();
    for (int i = 0; i < 100; ++i) repainted += frame();
    EXPECT_EQ(bench::allocations() - before, 0);
    EXPECT_EQ(rig.elf->view->pictures().made(), made) << "his pictures were kept";
    EXPECT_GT(repainted, 0) << "he was painted";
    EXPECT_TRUE(rig.sceneHolds(Scene::walking));
}

} // namespace
} // namespace tw
