// The outdoor elf's frame once warm takes nothing from the heap: the survey, the stretches, the
// mode's physics and his window's place, walking, riding a dragged window, flying and carried on
// a busy desktop (the allocation counter of bench/support/Allocations.cpp stands in for the C
// allocator here). The watchdog's timer, set again every 2 s, falls outside the frames counted.
#include "cabin/ElfOutRig.h"
#include "support/Allocations.h"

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

} // namespace
} // namespace tw
