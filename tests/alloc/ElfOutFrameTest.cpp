// The outdoor elf's frame once warm takes nothing from the heap: the survey, the stretches, the
// mode's physics and his window's place, walking, riding a dragged window, flying and carried on
// a busy desktop (the allocation counter of bench/support/Allocations.cpp stands in for the C
// allocator here). The watchdog's timer, set again every 2 s, falls outside the frames counted.
#include "cabin/ElfOutRig.h"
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
