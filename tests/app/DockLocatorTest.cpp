// Finding the Dock from the displays' visible frames and what the desktop says of its Dock.
#include "app/DockLocator.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

using namespace tw;
using DockLocator::Placement;

namespace tw::DockLocator {
inline void PrintTo(const Placement& p, std::ostream* os) {
    *os << "Placement{";
    ::PrintTo(p.rect, os);
    *os << ' ' << rawValue(p.edge).toStdString() << " screen " << p.screen << '}';
}
} // namespace tw::DockLocator

namespace {

// Space kept free at a display's edges, in points.
struct Insets {
    double bottom = 0, left = 0, right = 0;
};

// Displays given by their top-left frames, numbered from 1, with their visible frames as the
// desktop would report them: bottom-left coordinates measured from the first display's height.
std::vector<ScreenInfo> displays(const std::vector<std::pair<QRectF, Insets>>& specs) {
    std::vector<ScreenInfo> out;
    const double H = specs.front().first.height();
    std::uint32_t id = 1;
    for (const auto& [quartz, in] : specs) {
        ScreenInfo s;
        s.id = id++;
        s.quartz = quartz;
        s.cocoa = ScreenInfo::flipped(quartz, H);
        s.visible = s.cocoa.adjusted(in.left, in.bottom, -in.right, 0);
        out.push_back(s);
    }
    return out;
}

class Locator : public ::testing::Test {
protected:
    void SetUp() override { test::sharedPlatform().dock.reading = {}; }
    void TearDown() override { test::sharedPlatform().dock.reading = {}; }

    DockReading& dock = test::sharedPlatform().dock.reading;
    // One 1000 x 800 display.
    const QRectF screen{0, 0, 1000, 800};
};

TEST_F(Locator, TheDockIsOnTheDisplayThatKeepsTheMostSpaceForIt) {
    const QRectF a(0, 0, 1000, 800), b(1000, 0, 1000, 800);
    struct Case {
        const char* what;
        QString orientation;
        Insets first, second;
        std::optional<std::uint32_t> screen;
    } cases[] = {
        {"second", "bottom", {0}, {70}, 2},
        {"a tie goes to the first", "bottom", {70}, {70}, 1},
        {"only its own edge counts", "bottom", {0, 90}, {70}, 2},
        {"left", "left", {0, 0}, {0, 80}, 2},
        {"right", "right", {0, 0, 80}, {0, 0, 60}, 1},
        {"hidden: 12 pt is a sliver", "bottom", {12}, {0}, std::nullopt},
        {"12.5 pt is a Dock", "bottom", {12.5}, {0}, 1},
        {"nothing kept on the Dock's edge", "left", {40}, {40}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dock = {};
        dock.orientation = c.orientation;
        // The items' frame answers wherever the Dock is, so the display choice alone decides.
        dock.items = QRectF(300, 700, 400, 60);
        const auto found = DockLocator::locate(displays({{a, c.first}, {b, c.second}}));
        ASSERT_EQ(found.has_value(), c.screen.has_value());
        if (found) {
            EXPECT_EQ(found->screen, *c.screen);
        }
    }
}

TEST_F(Locator, TheDocksOwnRectangleCountsOnlyWhereItCouldBeTheDock) {
    // Bottom: the display keeps 70 pt; a Dock of the default 48 pt tiles would be 74 pt thick.
    struct Case {
        const char* what;
        QRectF rect;
        bool accepted;
    } bottom[] = {
        {"68 thick", {200, 732, 600, 68}, true},
        {"30 thick: neither the space kept nor the tiles", {200, 770, 600, 30}, false},
        {"60.5 thick, 9.5 short of the space kept", {200, 739.5, 600, 60.5}, true},
        {"60 thick, 10 short", {200, 740, 600, 60}, false},
        {"83.5 thick, 9.5 over the tiles", {200, 716.5, 600, 83.5}, true},
        {"84 thick, 10 over", {200, 716, 600, 84}, false},
        {"centre 5.5 pt off", {205.5, 732, 600, 68}, true},
        {"centre 6 pt off", {206, 732, 600, 68}, false},
        {"2.5 pt above the edge", {200, 729.5, 600, 68}, true},
        {"3 pt above the edge", {200, 729, 600, 68}, false},
        {"2 pt past the display", {200, 734, 600, 68}, true},
        {"2.5 pt past the display", {200, 734.5, 600, 68}, false},
        {"whole display width", {0, 732, 1000, 68}, true},
        {"20 pt long", {490, 732, 20, 68}, false},
        {"20.5 pt long", {489.75, 732, 20.5, 68}, true},
    };
    for (const Case& c : bottom) {
        SCOPED_TRACE(c.what);
        dock = {QStringLiteral("bottom"), c.rect, std::nullopt};
        const auto found = DockLocator::locate(displays({{screen, {70}}}));
        ASSERT_EQ(found.has_value(), c.accepted);
        if (found) {
            // Trimmed by 7 pt at the screen's edge and 1.5 pt on the other sides.
            const QRectF& r = c.rect;
            EXPECT_EQ(*found, (Placement{QRectF(r.x() + 1.5, r.y() + 1.5, r.width() - 3, r.height() - 8.5),
                                         DockEdge::bottom, 1}));
        }
    }

    // The side edges: touching the display's edge counts, the centre along it does not.
    struct SideCase {
        const char* what;
        QString orientation;
        QRectF rect;
        std::optional<QRectF> placed;
    } sides[] = {
        {"left", "left", {0, 100, 50, 300}, QRectF(7, 101.5, 41.5, 297)},
        {"left, 2.75 pt in", "left", {2.75, 100, 50, 300}, QRectF(9.75, 101.5, 41.5, 297)},
        {"left, 3 pt in", "left", {3, 100, 50, 300}, std::nullopt},
        {"right", "right", {950, 0, 50, 300}, QRectF(951.5, 1.5, 41.5, 297)},
        {"right, 3 pt in", "right", {947, 0, 50, 300}, std::nullopt},
        {"left, on the right edge", "left", {950, 0, 50, 300}, std::nullopt},
    };
    for (const SideCase& c : sides) {
        SCOPED_TRACE(c.what);
        dock = {c.orientation, c.rect, std::nullopt};
        Insets in;
        (c.orientation == "left" ? in.left : in.right) = 50;
        const auto found = DockLocator::locate(displays({{screen, in}}));
        ASSERT_EQ(found.has_value(), c.placed.has_value());
        if (found) {
            const DockEdge edge = c.orientation == "left" ? DockEdge::left : DockEdge::right;
            EXPECT_EQ(*found, (Placement{*c.placed, edge, 1}));
        }
    }
}

TEST_F(Locator, TheItemsFrameStandsInForARejectedRectangleUnchecked) {
    const auto screens = displays({{screen, {70}}});
    struct Case {
        QString orientation;
        QRectF items;
        QRectF placed;
    } cases[] = {
        // 3 pt off the screen's edge side, 5.5 pt off the inner side, 0.5 pt off each end.
        {"bottom", {100, 740, 500, 60}, {100.5, 745.5, 499, 51.5}},
        {"left", {0, 100, 60, 500}, {3, 100.5, 51.5, 499}},
        {"right", {940, 100, 60, 500}, {945.5, 100.5, 51.5, 499}},
        // Nowhere near the display's edge: this answer is not checked.
        {"bottom", {3000, -400, 500, 60}, {3000.5, -394.5, 499, 51.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation.toStdString());
        auto screensFor = screens;
        // Keep space on the Dock's own edge, whichever it is.
        if (c.orientation != "bottom")
            screensFor = displays({{screen, c.orientation == "left" ? Insets{0, 70} : Insets{0, 0, 70}}});
        dock = {c.orientation, QRectF(200, 770, 600, 30) /* too thin */, c.items};
        const auto found = DockLocator::locate(screensFor);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->rect, c.placed);
        EXPECT_EQ(DockLocator::guessing(), false);
    }

    // Frames of 20 pt or less across are no answer.
    dock = {QStringLiteral("bottom"), std::nullopt, QRectF(100, 780, 500, 20)};
    EXPECT_FALSE(DockLocator::locate(screens));
    dock = {QStringLiteral("bottom"), std::nullopt, QRectF(100, 740, 20, 60)};
    EXPECT_FALSE(DockLocator::locate(screens));
}

TEST_F(Locator, TheItemsFrameRefinesTheLengthOfAnAcceptedRectangle) {
    struct Case {
        const char* what;
        double from, to;        // the items' span along the Dock
        double placedFrom, placedTo; // the placement's span
    } cases[] = {
        // Grown by a point at each end: 49 to 951, less the 1.5 pt trim.
        {"inside", 50, 950, 50.5, 949.5},
        {"too short to be the same Dock", 0, 400, 1.5, 998.5},
        {"within a point once grown", 0.5, 999.5, 1.5, 998.5},
        {"too long", -260, 1260, 1.5, 998.5},
        {"a little longer", -100, 1100, -99.5, 1099.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dock = {QStringLiteral("bottom"), QRectF(0, 730, 1000, 70), QRectF(c.from, 745, c.to - c.from, 55)};
        auto found = DockLocator::locate(displays({{screen, {70}}}));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->rect, QRectF(c.placedFrom, 731.5, c.placedTo - c.placedFrom, 61.5));

        // Along y on a side Dock, its thickness kept.
        dock = {QStringLiteral("right"), QRectF(1130, 0, 70, 1000), QRectF(1140, c.from, 55, c.to - c.from)};
        found = DockLocator::locate(displays({{QRectF(0, 0, 1200, 1000), {0, 0, 70}}}));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->rect, QRectF(1131.5, c.placedFrom, 61.5, c.placedTo - c.placedFrom));
    }
}

TEST_F(Locator, NoDockNoDisplaysOrAnEdgeItCannotHaveGiveNothingOrTheBottom) {
    // No displays.
    dock = {QStringLiteral("bottom"), QRectF(200, 732, 600, 68), std::nullopt};
    EXPECT_FALSE(DockLocator::locate({}));
    // Space kept at the bottom, but no Dock to say where.
    dock = {};
    EXPECT_FALSE(DockLocator::locate(displays({{screen, {70}}})));
    EXPECT_FALSE(DockLocator::guessing());
    // No edge, or one a Dock cannot have, reads as the bottom.
    for (const char* orientation : {"", "top", "Left"}) {
        SCOPED_TRACE(orientation);
        dock = {QString::fromLatin1(orientation), QRectF(200, 732, 600, 68), std::nullopt};
        const auto found = DockLocator::locate(displays({{screen, {70}}}));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->edge, DockEdge::bottom);
    }
}

// The panels of Linux desktops: 20 to 48 pixels thick, on displays scaled by 1 to 3.
TEST_F(Locator, APanelThatReservesItsSpaceIsTheDockFromSixteenPixelsThickAtAnyScale) {
    for (double scale : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        for (int pixels : {2, 15, 16, 20, 24, 30, 48}) {
            for (DockEdge edge : allCases<DockEdge>()) {
                SCOPED_TRACE(QStringLiteral("%1 px at %2 on the %3").arg(pixels).arg(scale).arg(rawValue(edge)).toStdString());
                // A 1920 x 1080-pixel display, and the panel along the whole edge.
                const double W = 1920 / scale, H = 1080 / scale, t = pixels / scale;
                const QRectF frame = edge == DockEdge::bottom ? QRectF(0, H - t, W, t)
                                     : edge == DockEdge::left ? QRectF(0, 0, t, H)
                                                              : QRectF(W - t, 0, t, H);
                Insets in;
                (edge == DockEdge::bottom ? in.bottom : edge == DockEdge::left ? in.left : in.right) = t;
                std::vector<ScreenInfo> screens = displays({{QRectF(0, 0, W, H), in}});
                screens.front().scale = scale;
                dock = {rawValue(edge), frame, std::nullopt, double(pixels)};

                const auto found = DockLocator::locate(screens);
                ASSERT_EQ(found.has_value(), pixels >= 16);
                if (!found) continue;
                EXPECT_EQ(found->edge, edge);
                EXPECT_EQ(found->screen, 1u);
                // Inside the panel, 1.5 pt in from its inner edge and its ends, never turned
                // inside out however thin the panel is.
                const QRectF& r = found->rect;
                EXPECT_TRUE(r.left() >= frame.left() && r.top() >= frame.top() && r.right() <= frame.right() &&
                            r.bottom() <= frame.bottom())
                    << ::testing::PrintToString(r);
                EXPECT_GE(std::min(r.width(), r.height()), 0);
                switch (edge) {
                case DockEdge::bottom:
                    EXPECT_EQ(r.top(), frame.top() + 1.5);
                    EXPECT_EQ(r.left(), 1.5);
                    EXPECT_EQ(r.width(), W - 3);
                    break;
                case DockEdge::left:
                    EXPECT_EQ(r.right(), frame.right() - 1.5);
                    EXPECT_EQ(r.top(), 1.5);
                    EXPECT_EQ(r.height(), H - 3);
                    break;
                case DockEdge::right:
                    EXPECT_EQ(r.left(), frame.left() + 1.5);
                    EXPECT_EQ(r.top(), 1.5);
                    EXPECT_EQ(r.height(), H - 3);
                    break;
                }
            }
        }
    }

    // Worked through: the trims of the Dock's own rectangle, 7 pt at the screen's edge while the
    // panel is thick enough for them.
    struct Case {
        double scale;
        QRectF frame;
        QRectF placed;
    } cases[] = {
        {1, {0, 1060, 1920, 20}, {1.5, 1061.5, 1917, 11.5}},
        {1, {0, 1032, 1920, 48}, {1.5, 1033.5, 1917, 39.5}},
        {2, {0, 525, 960, 15}, {1.5, 526.5, 957, 6.5}},
        {2, {0, 532, 960, 8}, {1.5, 533.5, 957, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame.height() * c.scale);
        std::vector<ScreenInfo> screens = displays({{QRectF(0, 0, c.frame.width(), c.frame.bottom()), {c.frame.height()}}});
        screens.front().scale = c.scale;
        dock = {QStringLiteral("bottom"), c.frame, std::nullopt, c.frame.height() * c.scale};
        EXPECT_EQ(DockLocator::locate(screens), (Placement{c.placed, DockEdge::bottom, 1}));
    }
}

TEST_F(Locator, APanelThinnerOrShorterThanItsTrimsIsNeverTurnedInsideOut) {
    // 16 pixels on a display scaled by 12 are 1.33 pt: less than the 1.5 pt trimmed off a
    // panel's inner edge and its ends.
    struct Case {
        const char* what;
        QString orientation;
        QRectF frame;
        std::optional<QRectF> placed;
    } cases[] = {
        {"thin, bottom", "bottom", {0, 88 - 4.0 / 3, 160, 4.0 / 3}, QRectF(1.5, 88, 157, 0)},
        {"thin, left", "left", {0, 0, 4.0 / 3, 88}, QRectF(0, 1.5, 0, 85)},
        {"short: 16 px long", "right", {160 - 4, 40, 4, 4.0 / 3}, QRectF(156 + 1.5, 40 + 2.0 / 3, 0, 0)},
        {"shorter still", "bottom", {10, 84, 1, 4}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ScreenInfo> screens = displays({{QRectF(0, 0, 160, 88), {}}});
        screens.front().scale = 12;
        dock = {c.orientation, c.frame, std::nullopt, 48};
        const auto found = DockLocator::locate(screens);
        ASSERT_EQ(found.has_value(), c.placed.has_value());
        if (found) {
            EXPECT_EQ(found->rect, *c.placed);
            EXPECT_TRUE(found->rect.width() >= 0 && found->rect.height() >= 0);
        }
    }
}

TEST_F(Locator, APanelThatReservesItsSpaceNeedsNoVisibleFrameAndNoCentre) {
    // Two displays side by side: the visible frames say nothing of the panel, as the whole
    // display is what the desktop reports as soon as there are two.
    const std::vector<ScreenInfo> two = displays({{QRectF(0, 0, 1000, 800), {}}, {QRectF(1000, 0, 1000, 800), {}}});
    struct Case {
        const char* what;
        QString orientation;
        QRectF frame;
        double reserved;
        std::optional<std::uint32_t> screen;
    } cases[] = {
        {"bottom of the second", "bottom", {1000, 770, 1000, 30}, 30, 2},
        {"half as wide, at the left", "bottom", {0, 770, 500, 30}, 30, 1},
        {"a short bar on the right", "right", {1976, 300, 24, 200}, 24, 2},
        {"on no display", "bottom", {3000, 770, 1000, 30}, 30, std::nullopt},
        // Keeping a sliver free is what a panel that hides itself does, even while it shows;
        // then the visible frame must keep more than 12 pt, and here it keeps none.
        {"keeping 2 px of its 30", "bottom", {0, 770, 1000, 30}, 2, std::nullopt},
        {"keeping nothing", "bottom", {0, 770, 1000, 30}, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dock = {c.orientation, c.frame, std::nullopt, c.reserved};
        const auto found = DockLocator::locate(two);
        ASSERT_EQ(found.has_value(), c.screen.has_value());
        if (found) {
            EXPECT_EQ(found->screen, *c.screen);
        }
    }
}

TEST(DockPlacement, EqualOnlyWhenEveryNumberIsTheSame) {
    const Placement a{QRectF(10, 20, 300, 40), DockEdge::bottom, 7};
    EXPECT_EQ(a, a);
    EXPECT_NE(a, (Placement{QRectF(10, 20, 300, 40 + 1e-9), DockEdge::bottom, 7}));
    EXPECT_NE(a, (Placement{QRectF(10 + 1e-9, 20, 300, 40), DockEdge::bottom, 7}));
    EXPECT_NE(a, (Placement{QRectF(10, 20, 300, 40), DockEdge::left, 7}));
    EXPECT_NE(a, (Placement{QRectF(10, 20, 300, 40), DockEdge::bottom, 8}));
}

} // namespace
