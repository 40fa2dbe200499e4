// Where the panel drops: one table of trays, clicks and screens.
#include "platform/linux/StatusItem.h"

#include <gtest/gtest.h>

using namespace tw;

namespace {

using Screen = PanelPlacement::Screen;

// 1920 × 1080 with a 30-point bar kept free along one edge.
const Screen topBar{QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050)};
const Screen bottomBar{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1050)};
const Screen leftBar{QRect(0, 0, 1920, 1080), QRect(48, 0, 1872, 1080)};
const Screen rightBar{QRect(0, 0, 1920, 1080), QRect(0, 0, 1872, 1080)};
// A second screen to the left of the first, a tray along its top.
const Screen leftOfFirst{QRect(-1280, 0, 1280, 1024), QRect(-1280, 24, 1280, 1000)};
// A 1366 × 768 laptop at scale 1.5: 910 × 512 points, a 28-point bar at the bottom.
const Screen laptop{QRect(0, 0, 910, 512), QRect(0, 0, 910, 484)};

const QSize home(344, 700);

struct Case {
    const char* name;
    std::vector<Screen> screens;
    QRect icon;
    std::optional<QPoint> click;
    QPoint pointer;
    bool pointerKnown;
    QSize panel;
    QRect expected;
};

} // namespace

TEST(PanelPlacement, HangsFromItsAnchorInsideTheAvailableArea) {
    const Case cases[] = {
        // Centred under the icon; 4 points below it would lie in the bar, so 8 under the bar.
        {"top tray", {topBar}, QRect(1500, 3, 24, 24), {}, {}, true, home, QRect(1340, 38, 344, 700)},
        {"top tray, bar below the icon", {Screen{QRect(0, 0, 1920, 1080), QRect(0, 10, 1920, 1070)}},
         QRect(1500, 3, 24, 24), {}, {}, true, QSize(344, 300), QRect(1340, 31, 344, 300)},
        // A tray that keeps no space free: the panel hangs under the icon, no taller than the room
        // below it.
        {"tray keeping no space", {Screen{QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)}}, QRect(900, 0, 24, 24), {},
         {}, true, QSize(344, 800), QRect(672, 28, 344, 732)},
        // Above it, 8 points over the bar.
        {"bottom tray", {bottomBar}, QRect(1500, 1053, 24, 24), {}, {}, true, home, QRect(1340, 342, 344, 700)},
        // Beside an icon in a strip kept free on the left or right edge, centred on it.
        {"left strip", {leftBar}, QRect(12, 400, 24, 24), {}, {}, true, home, QRect(56, 62, 344, 700)},
        {"right strip", {rightBar}, QRect(1884, 400, 24, 24), {}, {}, true, home, QRect(1520, 62, 344, 700)},
        // No rectangle from the host: the click is the anchor.
        {"click near the top", {topBar}, QRect(), QPoint(800, 10), {}, true, home, QRect(628, 38, 344, 700)},
        {"click near the bottom", {bottomBar}, QRect(), QPoint(800, 1070), {}, true, home, QRect(628, 342, 344, 700)},
        // No click, or a Wayland session: the top-right corner of the available area.
        {"no click", {topBar}, QRect(), {}, QPoint(400, 500), true, home, QRect(1568, 38, 344, 700)},
        {"wayland", {topBar}, QRect(), {}, QPoint(400, 500), false, home, QRect(1568, 38, 344, 700)},
        // The screen under the pointer when there is no anchor.
        {"pointer on the second screen", {topBar, leftOfFirst}, QRect(), {}, QPoint(-600, 500), true, home,
         QRect(-352, 32, 344, 700)},
        // An icon on the screen left of the first (negative x).
        {"second screen", {topBar, leftOfFirst}, QRect(-700, 2, 20, 20), {}, {}, true, home, QRect(-862, 32, 344, 700)},
        // A panel taller than the available area is capped 8 points short of both its ends.
        {"capped", {laptop}, QRect(700, 488, 22, 22), {}, {}, true, home, QRect(539, 8, 344, 468)},
        // Senseless icon rectangles and pointers end on the primary screen's available area.
        {"negative icon", {topBar}, QRect(50, 50, -20, -20), {}, QPoint(-5000, -5000), true, home,
         QRect(1568, 38, 344, 700)},
        {"huge icon", {topBar}, QRect(0, 0, 100000, 100000), {}, {}, true, home, QRect(1568, 38, 344, 700)},
        {"icon on no screen", {topBar}, QRect(9000, 9000, 24, 24), QPoint(9000, 9000), {}, true, home,
         QRect(1568, 38, 344, 700)},
        {"no screens", {}, QRect(), {}, {}, false, home, QRect(1568, 8, 344, 700)},
    };
    for (const Case& c : cases) {
        PanelPlacement in;
        in.screens = c.screens;
        in.icon = c.icon;
        in.click = c.click;
        in.pointer = c.pointer;
        in.pointerKnown = c.pointerKnown;
        in.panel = c.panel;
        EXPECT_EQ(placePanel(in), c.expected) << c.name;
    }
}

TEST(PanelPlacement, APanelAboveABottomTrayGrowsUpwardKeepingItsBottomEdge) {
    PanelPlacement in;
    in.screens = {bottomBar};
    in.icon = QRect(1500, 1053, 24, 24);
    in.panel = QSize(344, 400);
    const QRect small = placePanel(in);
    in.panel = QSize(344, 620);
    const QRect grown = placePanel(in);
    EXPECT_EQ(grown.bottom(), small.bottom());
    EXPECT_EQ(grown.height(), 620);
    EXPECT_EQ(grown.bottom(), 1050 - 8 - 1);
}
