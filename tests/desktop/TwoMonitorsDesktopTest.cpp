// Two monitors side by side on one X screen (the calling script made them with RandR), with a
// real panel (tint2) along the bottom of one or the other, started with the configurations the
// script wrote into $TW_PANEL_CONFIGS.
#include "app/DockLocator.h"
#include "app/ScreenInfo.h"
#include "platform/Screens.h"

#include "desktop/DesktopTesting.h"

#include <gtest/gtest.h>

using namespace tw;
using desktop::Panel;
using desktop::waitFor;

namespace {

// The visible frames in the displays' own order, top-left origin.
std::vector<QRectF> visible() {
    std::vector<QRectF> out;
    for (const DisplayRecord& d : Screens::shared().displays()) out.push_back(d.visible);
    return out;
}

} // namespace

TEST(TwoMonitors, EachDisplayLosesOnlyWhatThePanelOnItKeepsAndTheDockFollowsThePanel) {
    const std::vector<DisplayRecord> displays = Screens::shared().displays();
    ASSERT_EQ(displays.size(), 2u);
    ASSERT_EQ(displays[0].frame, QRectF(0, 0, 1920, 1080));
    ASSERT_EQ(displays[1].frame, QRectF(1920, 0, 1920, 1080));
    ASSERT_EQ(visible(), (std::vector{displays[0].frame, displays[1].frame})) << "no panel yet";
    int reports = 0;
    Screens::shared().watch([&] { ++reports; });

    struct Case {
        const char* config;
        std::vector<QRectF> visible;
        QRectF dock;
    } cases[] = {
        {"left", {QRectF(0, 0, 1920, 1040), QRectF(1920, 0, 1920, 1080)}, QRectF(1.5, 1041.5, 1917, 31.5)},
        {"right", {QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1920, 1040)}, QRectF(1921.5, 1041.5, 1917, 31.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        const int before = reports;
        {
            Panel panel(c.config);
            ASSERT_TRUE(panel.started);
            // The watchers hear of the panel by themselves: nothing here asks before they do.
            ASSERT_TRUE(waitFor([&] { return reports > before; }));
            EXPECT_EQ(visible(), c.visible);
            const std::vector<ScreenInfo> screens = ScreenInfo::all();
            const std::uint32_t on = c.visible[0] != displays[0].frame ? displays[0].number : displays[1].number;
            const DockLocator::Placement want{c.dock, DockEdge::bottom, on};
            std::optional<DockLocator::Placement> got;
            EXPECT_TRUE(waitFor([&] { return (got = DockLocator::locate(ScreenInfo::all())) == want; }))
                << (got ? got->rect.x() : -1) << " " << (got ? got->screen : 0);
        }
        // The panel gone, both displays are whole again, and the watchers hear of that too.
        const int shown = reports;
        ASSERT_TRUE(waitFor([&] { return reports > shown; }));
        EXPECT_EQ(visible(), (std::vector{displays[0].frame, displays[1].frame}));
    }
}
