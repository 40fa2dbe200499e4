// The Dock locator on a real X server with openbox and a real panel (tint2), started with the
// configurations the calling script wrote into $TW_PANEL_CONFIGS.
#include "app/DockLocator.h"
#include "app/ScreenInfo.h"
#include "platform/DockSource.h"

#include "desktop/DesktopTesting.h"

#include <gtest/gtest.h>
#include <optional>

using namespace tw;
using desktop::Panel;
using desktop::waitFor;
using DockLocator::Placement;

namespace tw::DockLocator {
inline void PrintTo(const Placement& p, std::ostream* os) {
    *os << "Placement{";
    ::PrintTo(p.rect, os);
    *os << ' ' << rawValue(p.edge).toStdString() << " screen " << p.screen << '}';
}
} // namespace tw::DockLocator

namespace {

// No panel on screen, and no space kept for one.
bool clear() {
    const ScreenInfo s = ScreenInfo::all().front();
    return !DockSource::shared().read().rect && s.visible == s.cocoa;
}

class Dock : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("TW_PANEL_CONFIGS"));
        ASSERT_EQ(ScreenInfo::all().size(), 1u);
        // No panel left over from an earlier test, and no space kept for one.
        ASSERT_TRUE(waitFor(clear));
    }

    std::optional<Placement> locate() { return DockLocator::locate(ScreenInfo::all()); }

    // Locates until the answer is `want`; the last answer.
    std::optional<Placement> locateUntil(const std::optional<Placement>& want) {
        std::optional<Placement> got;
        waitFor([&] { return (got = locate()) == want; });
        return got;
    }

    std::uint32_t screen() { return ScreenInfo::all().front().id; }
};

TEST_F(Dock, APanelAtTheBottomIsTheDockAndMovesLeftWithThePanel) {
    {
        Panel bottom("bottom");
        ASSERT_TRUE(bottom.started);
        // 1920 x 40 along the bottom, less 1.5 pt at the ends and the top and 7 pt at the edge.
        const Placement want{QRectF(1.5, 1041.5, 1917, 31.5), DockEdge::bottom, screen()};
        EXPECT_EQ(locateUntil(want), want);
        EXPECT_EQ(ScreenInfo::all().front().visible, QRectF(0, 40, 1920, 1040)) << "its space is kept";
        EXPECT_FALSE(DockLocator::guessing());
    }
    Panel left("left");
    ASSERT_TRUE(left.started);
    const Placement want{QRectF(7, 1.5, 31.5, 1077), DockEdge::left, screen()};
    EXPECT_EQ(locateUntil(want), want);
}

TEST_F(Dock, APanelOnlyHalfAsWideCountsWhereverItStandsAlongTheEdge) {
    struct Case {
        const char* config;
        QRectF placed;
    } cases[] = {
        {"half-centre", QRectF(481.5, 1041.5, 957, 31.5)},
        {"half-left", QRectF(1.5, 1041.5, 957, 31.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        Panel panel(c.config);
        ASSERT_TRUE(panel.started);
        const Placement want{c.placed, DockEdge::bottom, screen()};
        EXPECT_EQ(locateUntil(want), want);
        panel.stop();
        ASSERT_TRUE(waitFor(clear));
    }
}

// Thin panels, and the packaged default panel (30 pixels at the bottom) on a display at whatever
// scale the script runs this at: pixels count, not points.
TEST_F(Dock, ThinPanelsAndTheDefaultPanelAreTheDockAtAnyScale) {
    const double scale = ScreenInfo::all().front().scale;
    const QRectF display = ScreenInfo::all().front().quartz;
    struct Case {
        const char* config;
        double pixels;
        DockEdge edge;
    } cases[] = {
        {"default", 30, DockEdge::bottom},
        {"thin", 20, DockEdge::bottom},
        {"thin-left", 20, DockEdge::left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        Panel panel(c.config);
        ASSERT_TRUE(panel.started);
        const double t = c.pixels / scale;
        // 1.5 pt in from the inner edge and the ends; at the screen's edge 7 pt, or as much as
        // the panel has left.
        const double edgeSide = std::min(7.0, t - 1.5);
        const QRectF placed = c.edge == DockEdge::bottom
                                  ? QRectF(1.5, display.bottom() - t + 1.5, display.width() - 3, t - 1.5 - edgeSide)
                                  : QRectF(edgeSide, 1.5, t - 1.5 - edgeSide, display.height() - 3);
        const Placement want{placed, c.edge, screen()};
        EXPECT_EQ(locateUntil(want), want);
        panel.stop();
        ASSERT_TRUE(waitFor(clear));
    }
}

TEST_F(Dock, APanelThatHidesItselfOrReservesNoSpaceIsNoDock) {
    struct Case {
        const char* config;
        QRectF frame; // where the panel stands once it has settled
    } cases[] = {
        {"autohide", QRectF(0, 1078, 1920, 2)}, // hidden, keeping 2 pt
        {"no-strut", QRectF(0, 1040, 1920, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        Panel panel(c.config);
        ASSERT_TRUE(panel.started);
        DockReading r;
        ASSERT_TRUE(waitFor([&] { return (r = DockSource::shared().read()).rect == c.frame; }));
        EXPECT_EQ(r.orientation, QStringLiteral("bottom")) << "a panel on the bottom, hidden";
        EXPECT_EQ(locate(), std::nullopt);
        panel.stop();
        ASSERT_TRUE(waitFor(clear));
    }
}

TEST_F(Dock, APanelAlongTheTopIsNoDock) {
    Panel top("top");
    ASSERT_TRUE(top.started);
    // Once it keeps its space at the top it has surely been seen, and passed over.
    ASSERT_TRUE(waitFor([] { return ScreenInfo::all().front().visible == QRectF(0, 0, 1920, 1050); }));
    const DockReading r = DockSource::shared().read();
    EXPECT_TRUE(r.orientation.isEmpty());
    EXPECT_FALSE(r.rect);
    EXPECT_EQ(locate(), std::nullopt);
}

TEST_F(Dock, WithoutAPanelThereIsNoDock) {
    EXPECT_EQ(locate(), std::nullopt);
    EXPECT_FALSE(DockLocator::guessing());
}

} // namespace
