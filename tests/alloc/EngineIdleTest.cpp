// The engine's frame while nothing shows (no lights, no snow, Santa waiting for his next flight,
// the desk cards standing): once warm it takes nothing from the heap, frame after frame (the
// allocation counter of bench/support/Allocations.cpp stands in for the C allocator here).
#include "support/EngineRig.h"
#include "support/Allocations.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

struct IdleEngine : ::testing::Test, test::EngineRig {
    void SetUp() override {
        install();
        defaults.set("prefsVersion", 2);
        defaults.set("lights", false);
        defaults.set("dock", false);
        defaults.set("snow", false);
        defaults.set("santa", true);
        screens.records = {DisplayRecord{1, QStringLiteral("1"), QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080), 1,
                                         QStringLiteral("Display")}};
        start();
        // The record player and three desk cards, as the program's start-up reports them: a
        // list made afresh at each asking.
        engine->neighbours.recordCard = [](const std::vector<ScreenInfo>&) {
            return std::optional<Engine::Card>(Engine::Card{recordPlayerSurfaceID, QRectF(20, 820, 440, 240), 1});
        };
        engine->neighbours.deskCards = [](const std::vector<ScreenInfo>&) {
            return std::vector<Engine::Card>{{deskCardSurfaceID, QRectF(1040, 30, 290, 220), 1},
                                             {deskCardSurfaceID + 1, QRectF(1350, 30, 260, 270), 1},
                                             {deskCardSurfaceID + 2, QRectF(1630, 30, 262, 124), 1}};
        };
    }
    void TearDown() override { uninstall(); }
};

TEST_F(IdleEngine, AFrameWithNothingToShowTakesNothingFromTheHeap) {
    frames(16, 1.0 / 8);
    ASSERT_EQ(link().preferredFrameRateRange().preferred, 8) << "not the idle pace";
    const long before = bench::allocations();
    frames(80, 1.0 / 8);
    EXPECT_EQ(bench::allocations() - before, 0);
    EXPECT_EQ(windows.reads, 0);
    EXPECT_FALSE(engine->santa.ride);
}

} // namespace
} // namespace tw
