// The snowman's panel and his eyes: where the panel opens, the eye timer that runs only while he
// can be seen, the pointer watch and the blinks, clicks, drags and the context menu.
#include "SnowmanRig.h"
#include "platform/x11/Compositor.h"
#include "toys/PlacedSnowman.h"

#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

namespace tw {
namespace {

using test::SnowmanRig;

// The head's centre on the screen (top-left points) for the panel where it stands.
QPointF head(QWidget& panel) { return QPointF(panel.geometry().topLeft()) + QPointF(110, 22 + 84); }

PlacedSnowman& view(SnowmanRig& rig) { return *rig.panel().findChild<PlacedSnowman*>(); }

TEST(SnowmanPanel, OpensAtTheBottomRightOnEveryShowWithOneTimer) {
    SnowmanRig rig;
    Snowman& s = rig.shown(4);
    // 250 in from the right and 14 up from the bottom of a bare 1920 × 1080 display.
    EXPECT_EQ(rig.panel().geometry(), QRect(1670, 774, 220, 292));
    QWidget* panel = &rig.panel();
    const QTimer* timer = s.timer();
    ASSERT_TRUE(timer && timer->isActive());
    EXPECT_EQ(timer->interval(), 120);
    s.setVisible(true);
    EXPECT_EQ(&rig.panel(), panel);
    EXPECT_EQ(s.timer(), timer);
    // The place is kept, anchored to the bottom right.
    EXPECT_TRUE(rig.defaults.has("snowmanSpot"));

    s.setVisible(false);
    EXPECT_FALSE(s.timer());
    EXPECT_FALSE(panel->isVisible());
    // Hiding again does nothing; showing again restarts the eyes where he stood.
    s.setVisible(false);
    s.setVisible(true);
    EXPECT_EQ(&rig.panel(), panel);
    EXPECT_EQ(rig.panel().geometry(), QRect(1670, 774, 220, 292));
    ASSERT_TRUE(s.timer());
    EXPECT_TRUE(s.timer()->isActive());
}

// The panel's cut follows what he shows, once each change has been drawn: the hint until the
// first piece, his words while he says them (above the hat once he is complete); a drag keeps it.
TEST(SnowmanPanel, ThePanelsCutFollowsWhatHeShows) {
    SnowmanRig rig;
    Snowman& s = rig.shown(0);
    const auto cut = [&] { return static_cast<DeskPanel&>(rig.panel()).shapes(); };
    // Time passes; the view draws what came of it (its frames run on the real clock).
    const auto after = [&](double seconds, const QPoint& point, bool in) {
        rig.pass(seconds);
        return QTest::qWaitFor([&] { return cut().contains(point) == in; }, 10000);
    };
    const QPoint hint(36, 218), aboveTheHat(110, 4), aboveTheMound(110, 120);
    EXPECT_TRUE(cut().contains(hint));
    EXPECT_FALSE(cut().contains(aboveTheMound));
    s.poke();
    EXPECT_TRUE(after(1, hint, false)) << "the hint did not leave the cut";
    for (int i = 1; i < Snowman::complete; ++i) s.poke();
    ASSERT_EQ(s.stage(), Snowman::complete);
    EXPECT_TRUE(after(1, aboveTheHat, true)) << "Ta-da! is not in the cut";
    EXPECT_TRUE(cut().contains(aboveTheMound));
    // Said and gone.
    rig.pass(2);
    EXPECT_FALSE(s.greeting().has_value());
    EXPECT_TRUE(after(1, aboveTheHat, false)) << "the words did not leave the cut";
    s.say(QStringLiteral("Gotcha!"));
    EXPECT_TRUE(after(1, aboveTheHat, true));
    const QRegion said = cut();
    rig.pointer.state.position = QPointF(rig.panel().geometry().topLeft()) + QPointF(110, 200);
    s.desk()->handle().onPress(QPointF(110, 200));
    rig.pointer.state.position += QPointF(-50, -50);
    s.desk()->handle().onDrag();
    s.desk()->handle().onDragEnd();
    EXPECT_EQ(cut(), said);
}

TEST(SnowmanPanel, CoveredHeSpendsNothingOnHisEyes) {
    SnowmanRig rig;
    Snowman& s = rig.shown(10);
    ASSERT_TRUE(s.timer());
    s.desk()->setSeen(false);
    EXPECT_FALSE(s.timer());
    s.desk()->setSeen(true);
    ASSERT_TRUE(s.timer());
    EXPECT_TRUE(s.timer()->isActive());
}

TEST(SnowmanPanel, TheEyesFollowThePointer) {
    struct Case {
        const char* where;
        QPointF offset; // from the head's centre
        QSizeF look;
    };
    const Case cases[] = {
        {"110 to the right", {110, 0}, {1.0, 0}},
        {"300 below", {0, 300}, {0, 1.0}},
        {"300 above", {0, -300}, {0, -1.0}},
        {"on the eye centre", {0, 0}, {0, 0}},
        {"far to the right", {5000, 0}, {1.5, 0}},
        {"a million points away, up and left", {-1e6, -1e6}, {-1.0, -1.0}},
        {"on another display far below", {0, 1e6}, {0, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        SnowmanRig rig;
        Snowman& s = rig.shown(4);
        s.look = QSizeF(0.5, 0.5);
        rig.pointer.state.position = head(rig.panel()) + c.offset;
        s.watch();
        EXPECT_EQ(s.look(), c.look);
    }
}

TEST(SnowmanPanel, AnUnchangedStepIsNotPublishedAgain) {
    SnowmanRig rig;
    Snowman& s = rig.shown(10);
    int published = 0;
    Subscription sub = s.look.subscribe([&](const QSizeF&) { ++published; });
    rig.pointer.state.position = head(rig.panel()) + QPointF(300, 0);
    s.watch();
    EXPECT_EQ(published, 2);
    // A little further the same way: the same half-point step.
    rig.pointer.state.position += QPointF(40, 0);
    s.watch();
    s.watch();
    EXPECT_EQ(published, 2);
}

TEST(SnowmanPanel, BlinksThreeSecondsInThenEveryFewSeconds) {
    SnowmanRig rig(11);
    Snowman& s = rig.shown(10);
    std::vector<double> shut, opened;
    Subscription sub = s.blink.subscribe([&](bool b) { (b ? shut : opened).push_back(rig.clock.media()); });
    shut.clear();
    opened.clear();
    const double start = rig.clock.media();
    // Ticks of 0.01 s, long enough for several blinks.
    for (int i = 0; i < 3000; ++i) {
        s.watch();
        rig.pass(0.01);
    }
    ASSERT_GE(shut.size(), 4u);
    EXPECT_NEAR(shut[0] - start, 3, 0.011);
    for (std::size_t i = 1; i < shut.size(); ++i) {
        EXPECT_GE(shut[i] - shut[i - 1], 2.6 - 1e-9);
        EXPECT_LE(shut[i] - shut[i - 1], 6.5 + 0.011);
    }
    ASSERT_GE(opened.size(), shut.size() - 1);
    for (std::size_t i = 0; i < opened.size(); ++i) EXPECT_NEAR(opened[i] - shut[i], 0.13, 0.011);
}

// The eyes' timer runs only once he has eyes (four pieces), and stops when he is knocked down
// to fewer: a snowman without a head costs nothing while he stands on the desk.
TEST(SnowmanPanel, TheEyesTimerWaitsForTheHead) {
    SnowmanRig rig;
    Snowman& s = rig.shown(0);
    EXPECT_FALSE(s.timer());
    for (int built = 1; built <= 4; ++built) {
        s.poke();
        ASSERT_EQ(s.stage(), built);
        EXPECT_EQ(s.timer() != nullptr, built == 4) << built << " pieces";
    }
    ASSERT_TRUE(s.timer());
    EXPECT_TRUE(s.timer()->isActive());
    s.desk()->setSeen(false);
    EXPECT_FALSE(s.timer());
    s.desk()->setSeen(true);
    EXPECT_TRUE(s.timer());
    s.stage = 2;
    EXPECT_FALSE(s.timer());
    s.desk()->setSeen(false);
    s.desk()->setSeen(true);
    EXPECT_FALSE(s.timer()) << "covered and seen again without a head";
}

TEST(SnowmanPanel, BeforeHisEyesNothingMoves) {
    SnowmanRig rig;
    Snowman& s = rig.shown(3);
    rig.pointer.state.position = head(rig.panel()) + QPointF(400, 0);
    for (int i = 0; i < 100; ++i) {
        s.watch();
        rig.pass(0.12);
    }
    EXPECT_EQ(s.look(), QSizeF(0, 0));
    EXPECT_FALSE(s.blink());
    EXPECT_EQ(s.nextBlink, 0);
}

TEST(SnowmanPanel, ContextMenuByStage) {
    struct Case {
        int stage;
        QStringList titles;
    };
    const Case cases[] = {
        {0, {"Hide Snowman"}},
        {1, {"", "Build a New One", "Hide Snowman"}},
        {9, {"Change Scarf", "", "Build a New One", "Hide Snowman"}},
        {10, {"Change Hat", "Change Scarf", "", "Build a New One", "Hide Snowman"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        SnowmanRig rig;
        rig.shown(c.stage);
        QStringList titles;
        for (const auto& item : view(rig).menu()) titles << item.title;
        EXPECT_EQ(titles, c.titles);
    }
    // The items do what they say.
    SnowmanRig rig;
    Snowman& s = rig.shown(10);
    bool hidden = false;
    s.hide = [&] { hidden = true; };
    for (const auto& item : view(rig).menu())
        if (item.action) item.action();
    EXPECT_EQ(s.hat(), 1);
    EXPECT_EQ(s.scarf(), 1);
    EXPECT_EQ(s.stage(), 0);
    EXPECT_TRUE(hidden);
}

TEST(SnowmanPanel, ClicksOnHatAndScarfChangeThemOnlyWhenHeIsComplete) {
    struct Case {
        int stage;
        QPoint at;
        int stageAfter, hat, scarf;
    };
    const Case cases[] = {
        {10, {117, 60}, 10, 1, 0}, // the hat
        {10, {110, 140}, 10, 0, 1}, // the scarf
        {10, {110, 240}, 10, 0, 0}, // the body: a greeting
        {9, {117, 60}, 10, 0, 0},  // where the hat will go: it is built
        {0, {20, 20}, 1, 0, 0},    // a transparent corner counts too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stage << " at " << c.at.x() << "," << c.at.y());
        SnowmanRig rig;
        Snowman& s = rig.shown(c.stage);
        QTest::mouseClick(&view(rig), Qt::LeftButton, {}, c.at);
        EXPECT_EQ(s.stage(), c.stageAfter);
        EXPECT_EQ(s.hat(), c.hat);
        EXPECT_EQ(s.scarf(), c.scarf);
    }
}

TEST(SnowmanPanel, APressMovedUnderThreePointsIsAClickAndALongerOneADrag) {
    SnowmanRig rig;
    Snowman& s = rig.shown(2);
    PlacedSnowman& v = view(rig);
    const QRect before = rig.panel().geometry();
    QTest::mousePress(&v, Qt::LeftButton, {}, QPoint(110, 200));
    QTest::mouseMove(&v, QPoint(112, 201));
    QTest::mouseRelease(&v, Qt::LeftButton, {}, QPoint(112, 201));
    EXPECT_EQ(s.stage(), 3);
    EXPECT_EQ(rig.panel().geometry(), before);

    // A drag follows the pointer and stores where he is dropped; it builds nothing.
    rig.pointer.state.position = QPointF(before.topLeft()) + QPointF(110, 200);
    QTest::mousePress(&v, Qt::LeftButton, {}, QPoint(110, 200));
    QMouseEvent move(QEvent::MouseMove, QPointF(120, 200), QPointF(v.mapToGlobal(QPoint(120, 200))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&v, &move);
    rig.pointer.state.position += QPointF(-300, -200);
    QMouseEvent further(QEvent::MouseMove, QPointF(130, 200), QPointF(v.mapToGlobal(QPoint(130, 200))), Qt::NoButton,
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&v, &further);
    QTest::mouseRelease(&v, Qt::LeftButton, {}, QPoint(130, 200));
    EXPECT_EQ(s.stage(), 3);
    EXPECT_EQ(rig.panel().geometry().topLeft(), before.topLeft() + QPoint(-300, -200));
    // A new snowman (after a restart) stands where this one was dropped.
    s.setVisible(false);
    Snowman again(rig.defaults);
    again.setVisible(true);
    EXPECT_EQ(again.desk()->panel()->geometry().topLeft(), before.topLeft() + QPoint(-300, -200));
}

TEST(SnowmanPanel, TheAccessibleLabelCountsThePieces) {
    SnowmanRig rig;
    Snowman& s = rig.shown(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(view(rig).accessibleName(), "Snowman, 3 of 10 pieces");
    s.stage = 10;
    QCoreApplication::processEvents();
    EXPECT_EQ(view(rig).accessibleName(), "Snowman");
}

// His outline is a drawing of its own: while a compositor shows the panel as drawn it is never
// worked out, whatever he does; when the compositor goes the panel is cut to it at once, each
// change of what he shows cuts it again, and when a compositor comes back the cut is lifted.
TEST(SnowmanPanel, HisOutlineIsDrawnOnlyWhileNoCompositorRuns) {
    struct Running {
        Running() { Compositor::shared().set(true); }
        ~Running() { Compositor::shared().set(false); }
    } compositor;
    SnowmanRig rig;
    Snowman& s = rig.shown(0);
    PlacedSnowman& v = view(rig);
    const auto cut = [&] { return static_cast<DeskPanel&>(rig.panel()).shapes(); };
    // Everything he does, drawn to its end (the frames run on the real clock, the motions by
    // the rig's). What falls due starts motions of its own, and his eyes' timer runs on the real
    // clock too, so a look can begin at any moment of the wait: the rig's clock moves on at each
    // look at the frames, past the end of whatever began.
    const auto settle = [&] {
        for (int i = 0; i < 3; ++i) rig.pass(2);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            if (!v.framing()) return true;
            rig.pass(2);
            return false;
        }, 10000));
        QCoreApplication::processEvents();
    };
    for (int i = 0; i < Snowman::complete; ++i) s.poke();
    s.blink = true;
    settle();
    ASSERT_FALSE(s.greeting().has_value());
    EXPECT_EQ(v.outlines, 0);
    EXPECT_TRUE(cut().isEmpty());

    Compositor::shared().set(false);
    EXPECT_EQ(v.outlines, 1);
    const QPoint belly(110, 200), aboveTheHat(110, 4);
    EXPECT_TRUE(cut().contains(belly));
    EXPECT_FALSE(cut().contains(aboveTheHat));
    s.say(QStringLiteral("Gotcha!"));
    rig.pass(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cut().contains(aboveTheHat); }, 10000)) << "the cut did not follow his words";
    EXPECT_GT(v.outlines, 1);

    Compositor::shared().set(true);
    EXPECT_TRUE(cut().isEmpty());
    const int drawn = v.outlines;
    s.say(QStringLiteral("Ho ho!"));
    settle();
    EXPECT_EQ(v.outlines, drawn);
}

} // namespace
} // namespace tw
