/*
 * Checks how displays given in top-left coordinates become ScreenInfo records with bottom-left
 * frames. Each test installs a local MemoryScreens, reads the whole list through ScreenInfo::all()
 * and then puts the shared test platform back.
 */
#include "app/ScreenInfo.h"
#include "platform/memory/Memory.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

using namespace tw;

TEST(ScreenInfo, BottomLeftFramesAreMeasuredFromTheFirstDisplay) {
    MemoryScreens screens;
    // A laptop panel, with a taller monitor below it and one to its left, higher up.
    screens.records = {
        {41, QStringLiteral("A"), QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 860), 2.0, {}},
        {42, QStringLiteral("B"), QRectF(0, 900, 1920, 1200), QRectF(0, 900, 1920, 1200), 1.0, {}},
        {43, QStringLiteral("43"), QRectF(-1280, -300, 1280, 1024), QRectF(-1280, -300, 1280, 984), 1.0, {}},
    };
    Screens::install(&screens);
    const std::vector<ScreenInfo> all = ScreenInfo::all();
    // The shared platform goes back before the ASSERT below, which returns from the test when it
    // fails; Screens would otherwise be left pointing at a local that is gone.
    test::installSharedPlatform();

    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].id, 41u);
    EXPECT_EQ(all[0].cocoa, QRectF(0, 0, 1440, 900));
    EXPECT_EQ(all[0].visible, QRectF(0, 40, 1440, 860)) << "the panel at the bottom is left out";
    EXPECT_EQ(all[0].scale, 2.0);
    EXPECT_EQ(all[0].notch, 0.0);

    EXPECT_EQ(all[1].quartz, QRectF(0, 900, 1920, 1200));
    EXPECT_GT(all[1].quartz.y(), 0);
    EXPECT_EQ(all[1].cocoa, QRectF(0, -1200, 1920, 1200));

    // Flipping takes y to 900 - y - height, 900 being the first display's height: here 900 + 300 -
    // 1024 = 176, and 216 for the visible part.
    EXPECT_EQ(all[2].cocoa, QRectF(-1280, 900 + 300 - 1024, 1280, 1024));
    EXPECT_EQ(all[2].visible, QRectF(-1280, 900 + 300 - 984, 1280, 984));
    EXPECT_EQ(all[2].key, QStringLiteral("43"));

    for (const ScreenInfo& s : all) {
        EXPECT_EQ(ScreenInfo::flipped(s.cocoa, 900), s.quartz);
        EXPECT_EQ(ScreenInfo::flipped(ScreenInfo::flipped(s.quartz.center(), 900), 900), s.quartz.center());
    }
}

TEST(ScreenInfo, NoDisplaysGiveAnEmptyList) {
    MemoryScreens none;
    Screens::install(&none);
    EXPECT_TRUE(ScreenInfo::all().empty());
    test::installSharedPlatform();
}
