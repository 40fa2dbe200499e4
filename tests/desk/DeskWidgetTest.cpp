#include "desk/DeskWidgets.h"

#include "desk/Card.h"
#include "platform/x11/DeskPanel.h"
#include "DeskRig.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace tw {
namespace {

QWidget* blank(DeskWidget::Handle&) { return new QWidget; }

// One 1920 × 1080 display with nothing else on it, empty settings, a pointer moved by hand.
class DeskWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeskSpot::setStore(nullptr);
        DeskSpot::setDisplays({});
        DeskWidget::offstage.reset();
    }
    void TearDown() override { DeskWidget::offstage.reset(); }
    QPoint topLeft(const DeskWidget& w) const { return w.panel()->geometry().topLeft(); }
    void pointAt(double x, double y) { pointer.state.position = QPointF(x, y); }

    test::DeskRig rig;
    MemoryScreens& screens = rig.screens;
    MemoryDefaults& defaults = rig.defaults;
    MemoryPointer& pointer = rig.pointer;
};

TEST_F(DeskWidgetTest, FirstRunRowAlongTheTopRight) {
    struct Case {
        const char* name;
        std::unique_ptr<DeskWidget> card;
        QPoint topLeft;
        QSize panel;
    };
    Case cases[] = {
        {"notes", DeskWidgets::makeNotes(blank, 3), {1018, 4}, {338, 272}},
        {"advent", DeskWidgets::makeAdvent(blank), {1322, 4}, {314, 348}},
        {"clock, numbers", DeskWidgets::makeClock(blank, false), {1602, 4}, {314, 176}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.card->setVisible(true);
        ASSERT_TRUE(c.card->panel());
        EXPECT_TRUE(c.card->visible());
        EXPECT_EQ(topLeft(*c.card), c.topLeft);
        EXPECT_EQ(c.card->panel()->size(), c.panel);
        // The first place is written at once, anchored to the top right.
        const std::optional<QJsonObject> record = DeskSpot::store().dictionary(c.card->spot().name);
        ASSERT_TRUE(record);
        const QJsonArray place = record->value("places").toObject().value("MAIN").toArray();
        ASSERT_EQ(place.size(), 6);
        EXPECT_EQ(place[4].toDouble(), 1);
        EXPECT_EQ(place[5].toDouble(), 1);
        // Shown again after hiding: the same panel at the same place.
        DeskPanel* panel = c.card->panel();
        c.card->setVisible(false);
        EXPECT_FALSE(c.card->visible());
        c.card->setVisible(true);
        EXPECT_EQ(c.card->panel(), panel);
        EXPECT_EQ(topLeft(*c.card), c.topLeft);
    }
    // A card without its view shows nothing.
    DeskWidget none("none", {100, 100}, false, [](const QRectF&, QSizeF) { return QPointF(); }, {});
    none.setVisible(true);
    EXPECT_FALSE(none.panel());
    EXPECT_FALSE(none.visible());
}

TEST(DeskWidgetsSlide, TheRowMovesLeftPastOtherDeskPanels) {
    const QRectF v(0, 0, 1920, 1080);
    struct Case {
        const char* name;
        std::vector<QRectF> obstacles; // bottom-left
        bool hands;
        int notes;
        double shift;
    };
    const Case cases[] = {
        {"nothing in the way", {}, false, 3, 0},
        {"a panel whose edge only overlaps by its shadow", {{1880, 900, 100, 100}}, false, 3, 0},
        {"below the estimated notes card", {{1100, 636, 100, 78}}, false, 3, 0},
        {"in the way of a notes card with two notes more", {{1100, 636, 100, 78}}, false, 9, 220},
        {"at most ten notes are allowed for", {{1100, 636, 100, 78}}, false, 20, 220},
        {"below the numbers face", {{1700, 836, 100, 50}}, false, 3, 0},
        {"in the way of the hands face", {{1700, 836, 100, 50}}, true, 3, 180},
        {"no step within the room clears it", {{0, 0, 1920, 1080}}, false, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeskWidgets::slide(v, c.obstacles, c.hands, c.notes), c.shift);
    }
}

// A drag holds the point pressed under the pointer from its first motion on, though it starts
// only once the pointer is 3 points or more from the press: a first motion of 36 points is not
// left out of the way the card goes.
TEST_F(DeskWidgetTest, ADragHoldsThePointPressedUnderThePointer) {
    Card* view = nullptr;
    auto card = DeskWidgets::makeAdvent([&](DeskWidget::Handle& h) -> QWidget* {
        return view = new Card(h, [] { return QString(); }, [] {}, new QWidget);
    });
    card->setVisible(true);
    ASSERT_EQ(topLeft(*card), QPoint(1322, 4));
    QWidget* panel = card->panel();
    // The pointer goes to `global` (top-left points) and the card hears it there.
    const auto send = [&](QEvent::Type type, QPointF global, Qt::MouseButton button, Qt::MouseButtons held) {
        pointAt(global.x(), global.y());
        const QPointF scene = global - QPointF(panel->geometry().topLeft());
        QMouseEvent event(type, view->mapFrom(panel, scene), scene, global, button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
    };
    const QPointF grabbed(100, 60); // in the panel
    QPointF at = QPointF(topLeft(*card)) + grabbed;
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    const QJsonValue before = *DeskSpot::store().object("adventSpot");
    for (int step = 1; step <= 12; ++step) {
        SCOPED_TRACE(step);
        at += QPointF(-30, 20);
        send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(QPointF(topLeft(*card)) + grabbed, at);
        if (step == 6) {
            // A display change during the drag leaves the panel with the pointer.
            screens.changed();
            EXPECT_EQ(QPointF(topLeft(*card)) + grabbed, at);
            EXPECT_EQ(*DeskSpot::store().object("adventSpot"), before);
        }
    }
    send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(card->dragging());
    const QPoint dropped(1322 - 12 * 30, 4 + 12 * 20);
    EXPECT_EQ(topLeft(*card), dropped);
    // Dropped: that is its place now, after a display change and in the next run.
    screens.changed();
    EXPECT_EQ(topLeft(*card), dropped);
    auto again = DeskWidgets::makeAdvent(blank);
    again->setVisible(true);
    EXPECT_EQ(topLeft(*again), dropped);
    // A press released within 3 points is a click: nothing moves.
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, at + QPointF(2, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at + QPointF(2, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(topLeft(*card), dropped);
}

// A drag whose end never comes is forgotten: the panel follows display changes again and
// nothing is saved.
TEST_F(DeskWidgetTest, ADragCutShortIsForgotten) {
    struct Case {
        const char* name;
        std::function<void(DeskWidget&)> cut;
    };
    const Case cases[] = {
        {"hidden mid-drag", [](DeskWidget& w) { w.setVisible(false); }},
        {"the grab lost to a menu", [](DeskWidget& w) { w.dragLost(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults = MemoryDefaults();
        auto card = DeskWidgets::makeClock(blank, false);
        card->setVisible(true);
        const QJsonValue before = *DeskSpot::store().object("clockSpot");
        pointAt(1700, 50);
        card->handle().onDrag();
        pointAt(1600, 150);
        card->handle().onDrag();
        c.cut(*card);
        EXPECT_FALSE(card->dragging());
        EXPECT_EQ(*DeskSpot::store().object("clockSpot"), before);
        card->setVisible(true);
        // A wider display: the card follows its place, 30 in from the top right.
        screens.records[0].frame = screens.records[0].visible = QRectF(0, 0, 2560, 1440);
        screens.changed();
        EXPECT_EQ(topLeft(*card), QPoint(2560 - 30 - 262 - 26, 4));
        screens.records[0].frame = screens.records[0].visible = QRectF(0, 0, 1920, 1080);
    }
}

TEST_F(DeskWidgetTest, ResizeKeepsTheTopAndOneSide) {
    struct Case {
        const char* name;
        bool clock;
        QSizeF to;
        bool holdingRight;
        QRect frame; // top-left
        bool saved;
    };
    const Case cases[] = {
        {"the clock changes face, keeping its right edge", true, {202, 244}, true, {1662, 4, 254, 296}, true},
        {"half a point is no change", true, {262.5, 123.5}, true, {1602, 4, 314, 176}, false},
        {"the advent card shrinks by a row, keeping its left", false, {262, 266}, false, {1322, 4, 314, 318}, true},
        {"and grows", false, {262, 326}, false, {1322, 4, 314, 378}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults = MemoryDefaults();
        auto card = c.clock ? DeskWidgets::makeClock(blank, false) : DeskWidgets::makeAdvent(blank);
        card->setVisible(true);
        const QJsonValue before = *DeskSpot::store().object(card->spot().name);
        card->resize(c.to, c.holdingRight);
        EXPECT_EQ(card->panel()->geometry(), c.frame);
        EXPECT_EQ(card->size(), c.to);
        EXPECT_EQ(*DeskSpot::store().object(card->spot().name) != before, c.saved);
        // The place comes back at the new size after a restart.
        if (c.saved) {
            auto again = c.clock ? DeskWidgets::makeClock(blank, false) : DeskWidgets::makeAdvent(blank);
            again->resize(c.to, c.holdingRight); // without a panel: only the size
            EXPECT_FALSE(again->panel());
            again->setVisible(true);
            EXPECT_EQ(again->panel()->geometry(), c.frame);
        }
    }
}

// Without a compositor the panel is cut to its card: the shadow's margin and the rounded corners
// are left out, and the cut follows the card when it resizes.
TEST_F(DeskWidgetTest, ThePanelsShapeIsTheCard) {
    auto card = DeskWidgets::makeClock(blank, false);
    card->setVisible(true);
    const QRegion& shape = card->panel()->shapes();
    EXPECT_TRUE(shape.contains(QPoint(26 + 131, 26 + 62)));
    EXPECT_TRUE(shape.contains(QPoint(26 + 30, 27)));
    EXPECT_FALSE(shape.contains(QPoint(10, 10)));            // the margin
    EXPECT_FALSE(shape.contains(QPoint(27, 27)));            // a rounded corner
    EXPECT_FALSE(shape.contains(QPoint(26 + 131, 26 + 130))); // below the card
    card->resize({202, 244}, true);
    EXPECT_TRUE(card->panel()->shapes().contains(QPoint(26 + 101, 26 + 200)));
    EXPECT_FALSE(card->panel()->shapes().contains(QPoint(26 + 230, 26 + 62)));
}

TEST_F(DeskWidgetTest, OffstageReadsAndSavesNothing) {
    DeskWidget::offstage = QPointF(-6000, 200);
    defaults.set("notesSpot", QJsonObject{{"home", "MAIN"}, {"places", QJsonObject{{"MAIN", QJsonArray{10, 10, 10, 10, 0, 0}}}}});
    const int writes = defaults.writes;
    auto card = DeskWidgets::makeNotes(blank, 3);
    card->setVisible(true);
    // (−6000, 200) bottom-left is 1080 − 200 − 272 from the top.
    EXPECT_EQ(topLeft(*card), QPoint(-6000, 608));
    pointAt(-5900, 700);
    card->handle().onDrag();
    pointAt(-5800, 700);
    card->handle().onDrag();
    card->handle().onDragEnd();
    card->resize({286, 156}, false);
    screens.changed();
    EXPECT_EQ(defaults.writes, writes);
}

TEST(DeskWidgetSeen, APanelIsSeenUntilWindowsCoverAllOfIt) {
    const QRectF panel(100, 100, 300, 200);
    struct Case {
        const char* name;
        std::vector<QRectF> above;
        bool seen;
    };
    const Case cases[] = {
        {"nothing above", {}, true},
        {"a window beside it", {{400, 100, 300, 200}}, true},
        {"a window over part of it", {{50, 50, 200, 400}}, true},
        {"one window over all of it", {{0, 0, 1920, 1080}}, false},
        {"two windows that cover it together", {{0, 0, 250, 1080}, {250, 0, 400, 1080}}, false},
        {"two windows with a gap between", {{0, 0, 249, 1080}, {250, 0, 400, 1080}}, true},
        {"an empty window", {{0, 0, 0, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeskWidget::seenPast(panel, c.above), c.seen);
    }
    EXPECT_FALSE(DeskWidget::seenPast(QRectF(), {}));
}

TEST_F(DeskWidgetTest, TheHandleShowsWhetherThePanelIsSeen) {
    MemoryWindowList windows;
    WindowList::install(&windows);
    auto card = DeskWidgets::makeClock(blank, false);
    card->setVisible(true);
    EXPECT_TRUE(card->handle().visible());
    // A full-screen window over it.
    windows.records = {WindowRecord{7, WindowLevel::normal, {0, 0, 1920, 1080}, "XTerm", 1, 1.0, true}};
    DeskWidget::lookAtWindows();
    EXPECT_FALSE(card->seen());
    EXPECT_FALSE(card->handle().visible());
    // Moved aside: seen again.
    windows.records[0].bounds = QRectF(0, 300, 1920, 780);
    DeskWidget::lookAtWindows();
    EXPECT_TRUE(card->handle().visible());
    // Hidden: not visible, whatever covers it; shown again, as seen as it is.
    card->setVisible(false);
    EXPECT_FALSE(card->handle().visible());
    card->setSeen(false);
    card->setVisible(true);
    EXPECT_FALSE(card->handle().visible());
    card->setSeen(true);
    EXPECT_TRUE(card->handle().visible());
    WindowList::install(&test::sharedPlatform().windows);
}

TEST_F(DeskWidgetTest, FramesOfTheShownCards) {
    auto notes = DeskWidgets::makeNotes(blank, 3);
    auto clock = DeskWidgets::makeClock(blank, false);
    auto advent = DeskWidgets::makeAdvent(blank);
    const std::array<DeskWidget*, 3> cards{notes.get(), clock.get(), advent.get()};
    ScreenInfo main;
    main.id = 7;
    main.quartz = main.cocoa = QRectF(0, 0, 1920, 1080);
    ScreenInfo other;
    other.id = 9;
    other.quartz = QRectF(1920, 0, 1920, 1080);
    std::vector<DeskWidgets::CardEntry> out;

    DeskWidgets::frames({main}, cards, out);
    EXPECT_TRUE(out.empty()); // never shown

    clock->setVisible(true);
    advent->setVisible(true);
    DeskWidgets::frames({main, other}, cards, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].id, 0xFFFFFF11u);
    EXPECT_EQ(out[0].frame, QRectF(1628, 30, 262, 124));
    EXPECT_EQ(out[0].screen, 7u);
    EXPECT_EQ(out[1].id, 0xFFFFFF12u);
    EXPECT_EQ(out[1].frame, QRectF(1348, 30, 262, 296));

    // Moved onto the second display: reported there.
    clock->panel()->move(2000, 100);
    DeskWidgets::frames({main, other}, cards, out);
    EXPECT_EQ(out[0].screen, 9u);
    // On no display: left out.
    DeskWidgets::frames({main}, cards, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].id, 0xFFFFFF12u);

    advent->setVisible(false);
    DeskWidgets::frames({main, other}, cards, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].id, 0xFFFFFF11u);
    DeskWidgets::frames({}, cards, out);
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace tw
