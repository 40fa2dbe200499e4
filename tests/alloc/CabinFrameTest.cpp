// The cabin's steady frames counted for heap allocations, as the benchmarks count them
// (bench/support/Allocations.cpp takes the place of the C allocator in this binary): a tick of a
// walking elf with the lights twinkling and the smoke rising (his step, the world around him,
// what to repaint) makes nothing, and the repaint's pictures are kept from frame to frame.
#include "cabin/CabinView.h"
#include "support/Allocations.h"
#include "support/ElfWalking.h"
#include "support/TestPlatform.h"

#include <QPaintEngine>
#include <QPainter>

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(CabinFrame, ASteadyTickOfAWalkingElfAllocatesNothing) {
    for (const double pixels : {1.0, 2.0}) {
        SCOPED_TRACE(pixels);
        ManualClock& clock = test::sharedPlatform().clock;
        ManualQueue& queue = test::sharedPlatform().queue;
        ElfLife life(1);
        CabinView view(life, ElfLook{}, false, false, std::nullopt);
        view.setFixedSize(408, 315);
        QImage target(QSize(int(408 * pixels), int(315 * pixels)), QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        long ticking = 0;
        const auto frame = [&] {
            test::keepWalking(life);
            clock.advance(1.0 / 24);
            queue.runPending();
            const long before = bench::allocations();
            view.tick(ElfLife::clock());
            ticking += bench::allocations() - before;
            // As a paint event has it: the repaint's region as the device's own clip.
            QRegion clip;
            for (const QRect& r : view.lastDamageRects()) clip += QRect(r.topLeft() * pixels, r.size() * pixels);
            target.paintEngine()->setSystemClip(clip);
            QPainter p(&target);
            p.scale(pixels * view.scale(), pixels * view.scale());
            view.paintScene(p, pixels * view.scale(), view.lastDamageRects());
        };
        // A walk there and back makes the kept pictures.
        for (int i = 0; i < 24 * 20; ++i) frame();
        ticking = 0;
        for (int i = 0; i < 48; ++i) frame();
        EXPECT_EQ(ticking, 0) << "allocations in 48 ticks";
        EXPECT_EQ(view.backDraws(), 1);
    }
}

} // namespace
} // namespace tw
