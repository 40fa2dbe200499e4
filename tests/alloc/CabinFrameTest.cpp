// The cabin's steady frames counted for heap allocations, as the benchmarks count them
// (bench/support/Allocations.cpp takes the place of the C allocator in this binary): a tick of a
// walking elf with the lights twinkling and the smoke rising (his step, the world around him,
// what to repaint) makes nothing, and neither does the repaint: its pictures are kept from frame
// to frame, and no fill of it is handed to Qt's painting threads (a task object each).
#include "cabin/CabinView.h"
#include "support/Allocations.h"
#include "support/CabinFrame.h"
#include "support/ElfWalking.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(CabinFrame, ASteadyFrameOfAWalkingElfAllocatesNothing) {
    for (const double pixels : {1.0, 2.0}) {
        SCOPED_TRACE(pixels);
        ManualClock& clock = test::sharedPlatform().clock;
        ManualQueue& queue = test::sharedPlatform().queue;
        ElfLife life(1);
        CabinView view(life, ElfLook{}, false, false, std::nullopt);
        view.setFixedSize(408, 315);
        QImage target(QSize(int(408 * pixels), int(315 * pixels)), QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        long ticking = 0, painting = 0;
        const auto frame = [&] {
            test::keepWalking(life);
            clock.advance(1.0 / 24);
            queue.runPending();
            const long before = bench::allocations();
            view.tick(ElfLife::clock());
            ticking += bench::allocations() - before;
            painting += test::paintDamage(view, target, pixels);
        };
        // A walk there and back makes the kept pictures.
        for (int i = 0; i < 24 * 20; ++i) frame();
        ticking = painting = 0;
        for (int i = 0; i < 48; ++i) frame();
        EXPECT_EQ(ticking, 0) << "allocations in 48 ticks";
        EXPECT_EQ(painting, 0) << "allocations in 48 repaints";
        EXPECT_EQ(view.backDraws(), 1);
    }
}

} // namespace
} // namespace tw
