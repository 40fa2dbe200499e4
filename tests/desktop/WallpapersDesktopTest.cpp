// The wallpaper manager with the real stores of the session the calling script started: the
// script says which step to take ($TW_WALLPAPER_STEP: "apply" a painting or "restore" the user's
// own pictures) and checks the store from another process afterwards.
#include "platform/Defaults.h"
#include "wallpapers/Wallpapers.h"

#include "desktop/DesktopTesting.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tw;
using desktop::waitFor;

TEST(WallpapersOnTheDesktop, ApplyOrRestore) {
    const QString step = qEnvironmentVariable("TW_WALLPAPER_STEP");
    if (step.isEmpty()) GTEST_SKIP() << "run by test_wallpapers_gnome.sh";
    Wallpapers m;
    if (step == "apply") {
        m.apply(qEnvironmentVariable("TW_WALLPAPER_ID"));
        // apply() returned at once; the preparation runs on the worker and its answer comes back
        // through the main loop.
        EXPECT_EQ(m.working(), qEnvironmentVariable("TW_WALLPAPER_ID"));
        ASSERT_TRUE(waitFor([&] { return !m.working().has_value(); }));
        EXPECT_EQ(m.current(), qEnvironmentVariable("TW_WALLPAPER_ID"));
        EXPECT_TRUE(m.canRestore());
        EXPECT_TRUE(Defaults::shared().stored("originalWallpapers").isObject());
    } else {
        m.refresh();
        EXPECT_TRUE(m.canRestore());
        m.restore();
        EXPECT_FALSE(m.canRestore());
        EXPECT_EQ(m.current(), std::nullopt);
        EXPECT_FALSE(Defaults::shared().has("originalWallpapers"));
    }
}
