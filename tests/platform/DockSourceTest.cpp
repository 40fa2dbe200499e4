// Which panel is the Dock, and on which edge.
#include "platform/DockSource.h"

#include <gtest/gtest.h>

using namespace tw;

namespace {
const std::vector<QRectF> oneDisplay{QRectF(0, 0, 1920, 1080)};

PanelWindow panel(QRectF frame, double left = 0, double right = 0, double top = 0, double bottom = 0) {
    PanelWindow p;
    p.frame = frame;
    p.reserve[0] = left;
    p.reserve[1] = right;
    p.reserve[2] = top;
    p.reserve[3] = bottom;
    return p;
}
} // namespace

TEST(DockAmongPanels, APanelsEdgeIsWhereItReservesSpaceElseWhereItStands) {
    struct Case {
        const char* what;
        PanelWindow panel;
        QString edge; // empty: no Dock
    } cases[] = {
        {"bottom strut", panel({0, 1040, 1920, 40}, 0, 0, 0, 40), "bottom"},
        {"left strut", panel({0, 0, 48, 1080}, 48), "left"},
        {"right strut", panel({1872, 0, 48, 1080}, 0, 48), "right"},
        {"top strut", panel({0, 0, 1920, 30}, 0, 0, 30), ""},
        // The strut decides, not the window's shape or place.
        {"a short bar reserving the left", panel({0, 500, 300, 40}, 40), "left"},
        {"mostly bottom", panel({0, 1000, 1920, 80}, 10, 0, 0, 80), "bottom"},
        {"mostly top", panel({0, 0, 1920, 80}, 10, 0, 80, 0), ""},
        // Without a strut: the nearest edge of its kind.
        {"hidden at the bottom", panel({0, 1078, 1920, 2}), "bottom"},
        {"floating low", panel({400, 900, 1000, 50}), "bottom"},
        {"hidden at the top", panel({0, 0, 1920, 2}), ""},
        {"upright on the right", panel({1900, 200, 20, 600}), "right"},
        {"upright on the left", panel({0, 200, 20, 600}), "left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DockReading r = dockAmong({c.panel}, oneDisplay);
        EXPECT_EQ(r.orientation, c.edge);
        EXPECT_EQ(r.rect.has_value(), !c.edge.isEmpty());
        if (r.rect) {
            EXPECT_EQ(*r.rect, c.panel.frame);
        }
        EXPECT_FALSE(r.items.has_value()) << "a panel says nothing of its items";
    }
}

TEST(DockAmongPanels, TheReadingTellsWhatTheDockReservesAtItsOwnEdge) {
    struct Case {
        const char* what;
        PanelWindow panel;
        double reserved;
    } cases[] = {
        {"bottom", panel({0, 1050, 1920, 30}, 0, 0, 0, 30), 30},
        {"left, with a little at the bottom too", panel({0, 0, 48, 1080}, 48, 0, 0, 5), 48},
        {"right", panel({1896, 0, 24, 1080}, 0, 24), 24},
        {"a hidden panel's sliver", panel({0, 1078, 1920, 2}, 0, 0, 0, 2), 2},
        {"none", panel({0, 1040, 1920, 40}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dockAmong({c.panel}, oneDisplay).reserved, c.reserved);
    }
}

TEST(DockAmongPanels, APanelThatReservesSpaceIsTheDockBeforeOneThatHides) {
    const PanelWindow top = panel({0, 0, 1920, 30}, 0, 0, 30);
    const PanelWindow hidden = panel({0, 1078, 1920, 2});
    const PanelWindow bottom = panel({0, 1040, 1920, 40}, 0, 0, 0, 40);
    const PanelWindow left = panel({0, 0, 48, 1080}, 48);

    EXPECT_EQ(dockAmong({top, hidden, bottom}, oneDisplay).rect, bottom.frame);
    EXPECT_EQ(dockAmong({top, hidden}, oneDisplay).rect, hidden.frame);
    // Of two that reserve space, the front one.
    EXPECT_EQ(dockAmong({left, bottom}, oneDisplay).orientation, QStringLiteral("left"));
    EXPECT_EQ(dockAmong({bottom, left}, oneDisplay).orientation, QStringLiteral("bottom"));
    EXPECT_FALSE(dockAmong({top}, oneDisplay).rect);
    EXPECT_FALSE(dockAmong({}, oneDisplay).rect);
    EXPECT_TRUE(dockAmong({}, oneDisplay).orientation.isEmpty());
}

TEST(DockAmongPanels, APanelWithoutAFiniteFrameIsNoDockAndHidesNone) {
    const PanelWindow bottom = panel({0, 1040, 1920, 40}, 0, 0, 0, 40);
    for (const QRectF& bad : {QRectF(qQNaN(), 1040, 1920, 40), QRectF(0, 1040, qInf(), 40), QRectF(0, 0, 48, -qInf())}) {
        EXPECT_EQ(dockAmong({panel(bad), bottom}, oneDisplay).rect, bottom.frame);
        EXPECT_EQ(dockAmong({panel(bad, 48), bottom}, oneDisplay).rect, bottom.frame) << "reserving space";
        EXPECT_FALSE(dockAmong({panel(bad, 0, 0, 0, 40)}, oneDisplay).rect);
    }
}

TEST(DockAmongPanels, APanelWithoutAStrutIsPlacedOnTheDisplayThatHoldsIt) {
    // A taller display to the right of the first, its top level with the first's.
    const std::vector<QRectF> two{QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1280, 1440)};
    // At the left edge of the second display, though nearer the first's right edge.
    EXPECT_EQ(dockAmong({panel({1920, 300, 30, 800})}, two).orientation, QStringLiteral("left"));
    // Along the second's bottom, below the first display altogether.
    EXPECT_EQ(dockAmong({panel({1920, 1438, 1280, 2})}, two).orientation, QStringLiteral("bottom"));
    // On no display: measured against the first.
    EXPECT_EQ(dockAmong({panel({-500, 1000, 400, 30})}, two).orientation, QStringLiteral("bottom"));
    EXPECT_FALSE(dockAmong({panel({0, 1000, 400, 30})}, {}).rect) << "no displays to stand on";
}
