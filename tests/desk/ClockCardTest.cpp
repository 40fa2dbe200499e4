#include "desk/ClockCard.h"

#include "app/Prefs.h"
#include "desk/Card.h"
#include "desk/DeskWidgets.h"
#include "platform/x11/DeskPanel.h"
#include "DeskRig.h"

#include <QApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QTimeZone>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace tw {
namespace {

// 24 December 2025, 10:10:36 in the system's time zone.
double christmasEve() { return QDateTime(QDate(2025, 12, 24), QTime(10, 10, 36), QTimeZone::systemTimeZone()).toSecsSinceEpoch(); }

class ClockCardTest : public test::OneCardTest<ClockCard> {
protected:
    void SetUp() override {
        clock.setWall(christmasEve());
        controller = DeskWidgets::makeClock(
            [this](DeskWidget::Handle& h) -> QWidget* {
                card = ClockCard::makeCard(h, prefs, lang, [this](QSizeF s) { controller->resize(s, true); });
                return card;
            },
            false);
        controller->setVisible(true);
        view = static_cast<ClockCard*>(card->content());
    }

    static void paintNow() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

    // One second: the view's timers fired as their time comes on the manual clock, `step` told
    // after each fade or spring step. Answers the number of steps.
    int second(const std::function<void(int step)>& step = {}) {
        QTimer *ticker = nullptr, *frames = nullptr;
        for (QTimer* t : view->findChildren<QTimer*>()) (t->isSingleShot() ? ticker : frames) = t;
        EXPECT_TRUE(ticker && frames);
        if (!ticker || !frames) return 0;
        // To the next whole second of the wall clock.
        const double next = std::floor(clock.wall() + 1e-3) + 1;
        clock.advance(next - clock.wall());
        clock.setWall(next);
        test::fire(ticker);
        int steps = 0;
        double spent = 0;
        while (frames->isActive() && spent + frames->interval() / 1000.0 < 1) {
            clock.advance(frames->interval() / 1000.0);
            spent += frames->interval() / 1000.0;
            test::fire(frames);
            ++steps;
            if (step) step(steps);
        }
        EXPECT_FALSE(frames->isActive()) << "the step outlasted the second";
        return steps;
    }
};

TEST_F(ClockCardTest, TheMenuSwitchesTheFaceKeepingTheTopRightCorner) {
    const QRect before = controller->panel()->geometry();
    EXPECT_EQ(card->menuTitles(), (QStringList{"Show a Clock with Hands", "", "Hide Clock"}));
    card->more()->action();
    EXPECT_TRUE(prefs.clockHands());
    EXPECT_TRUE(view->hands());
    const QRect after = controller->panel()->geometry();
    EXPECT_EQ(after.size(), QSize(202 + 52, 244 + 52));
    EXPECT_EQ(after.top(), before.top());
    EXPECT_EQ(after.right(), before.right());
    EXPECT_EQ(card->menuTitles(), (QStringList{"Show the Time in Numbers", "", "Hide Clock"}));
    card->more()->action();
    EXPECT_EQ(controller->panel()->geometry(), before);
    EXPECT_TRUE(prefs.clock());
}

// Ticks while the panel can be seen, repainting only what a tick changes; nothing while hidden.
TEST_F(ClockCardTest, TicksOnlyWhileSeenAndRepaintsWhatChanged) {
    EXPECT_TRUE(view->ticking());
    // A new minute repaints the digits and the colon.
    clock.advance(24);
    view->tick();
    EXPECT_EQ(view->lastDamage, QRect(16, 15, 230, 74));
    controller->handle().visible = false;
    EXPECT_FALSE(view->ticking());
    const QRect damage = view->lastDamage;
    clock.advance(1);
    view->tick();
    EXPECT_EQ(view->lastDamage, damage);
    controller->handle().visible = true;
    EXPECT_TRUE(view->ticking());
    // A new day repaints the whole face.
    clock.advance(14 * 3600);
    view->tick();
    EXPECT_EQ(view->lastDamage, view->rect());
}

TEST_F(ClockCardTest, BothFacesAsTheyShow) {
    for (bool hands : {false, true}) {
        prefs.clockHands = hands;
        const QImage shot = controller->panel()->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        shot.save(test::outputPath(hands ? "clock-hands.png" : "clock-numbers.png"));
        // The card is cream inside its margin and clear outside its shadow.
        EXPECT_EQ(QColor(shot.pixel(40, shot.height() - 40)).rgb(), QColor(255, 251, 244).rgb());
        EXPECT_EQ(qAlpha(shot.pixel(1, 1)), 0);
    }
}

// What the view's paints cover, as the paint events give it.
struct PaintWatch : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// Once warm, a second of the clock paints only what moves in it: the colon's fade, in at most
// fifteen steps, or the hands; the digits and the day wait for the minute. Every step leaves
// the panel as a whole repaint of it would show it.
TEST_F(ClockCardTest, AWarmSecondPaintsOnlyWhatMoves) {
    for (bool hands : {false, true}) {
        SCOPED_TRACE(hands ? "hands" : "numbers");
        prefs.clockHands = hands;
        QWidget* panel = controller->panel();
        // The card as shown on screen against a whole repaint of it, where the card is opaque.
        // (The offscreen screen's copy of a window has no alpha, and leaves what is transparent
        // as it was.)
        const auto asDrawn = [&] {
            paintNow();
            const QRect card = view->rect().translated(view->mapTo(panel, QPoint(0, 0)));
            const QImage shown = QGuiApplication::primaryScreen()->grabWindow(panel->winId()).toImage().convertToFormat(
                QImage::Format_RGB32);
            const QImage whole = panel->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            for (int y = card.top(); y <= card.bottom(); ++y)
                for (int x = card.left(); x <= card.right(); ++x)
                    if (qAlpha(whole.pixel(x, y)) == 255 && shown.pixel(x, y) != whole.pixel(x, y)) return false;
            return true;
        };
        PaintWatch watch;
        paintNow();
        second(); // warm: the face painted whole at this minute
        view->installEventFilter(&watch);
        const int paintsBefore = view->paints;
        const long long areaBefore = view->paintedArea;
        const int steps = second();
        EXPECT_LE(steps, hands ? 30 : 15);
        const int paints = view->paints - paintsBefore;
        const long long area = view->paintedArea - areaBefore;
        EXPECT_GT(paints, 0);
        EXPECT_LE(paints, steps + 1);
        // All of it within a small part of the face, none of it the digits under the colon's
        // neighbours or the text under the dial.
        const QRect moved = watch.painted.boundingRect();
        const QRect face = view->rect();
        EXPECT_LE(moved.width() * moved.height(), face.width() * face.height() / (hands ? 4 : 8))
            << moved.x() << "," << moved.y() << " " << moved.width() << "x" << moved.height();
        EXPECT_LE(area, (long long)paints * moved.width() * moved.height());
        if (hands) { EXPECT_LT(moved.bottom(), 190) << "the time under the dial was painted"; }
        view->removeEventFilter(&watch);
        // Each step shows what a whole repaint would.
        second([&](int step) { EXPECT_TRUE(asDrawn()) << "after step " << step; });
    }
}

// Where the panel's window can be drawn on, the colon's fade steps go straight to it: within a
// minute the card is not repainted at all, and each picture sent shows what a whole repaint of
// the panel shows in its place.
TEST_F(ClockCardTest, TheColonsStepsGoStraightToTheWindowAsAWholeRepaintShowsThem) {
    QWidget* panel = controller->panel();
    struct Sent {
        QImage picture;
        QPoint at;
    };
    std::vector<Sent> sent;
    view->put = [&](const QImage& picture, QPoint at) {
        sent.push_back({picture.copy(), at});
        return true;
    };
    paintNow();
    second(); // warm: the face painted whole at this minute
    const int paints = view->paints, puts = view->puts;
    sent.clear();
    const int steps = second();
    paintNow();
    EXPECT_EQ(view->paints, paints) << "the card was repainted within the minute";
    EXPECT_EQ(view->puts - puts, int(sent.size()));
    EXPECT_GE(int(sent.size()), 5);
    EXPECT_LE(int(sent.size()), steps);
    // Each picture against a whole repaint at the same step. (The panel's own repaint sends
    // nothing through put.)
    sent.clear();
    int checked = 0;
    second([&](int step) {
        if (sent.empty()) return;
        const Sent& last = sent.back();
        const QImage whole = panel->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage picture = last.picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(picture.devicePixelRatio(), whole.devicePixelRatio());
        const QPoint at = (QPointF(last.at) * whole.devicePixelRatio()).toPoint();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ASSERT_EQ(picture.pixel(x, y), whole.pixel(at.x() + x, at.y() + y)) << "step " << step << " at " << x << "," << y;
        ++checked;
        sent.clear();
    });
    EXPECT_GE(checked, 5);
    // Not a still picture: the colon fades from step to step.
    sent.clear();
    second();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_NE(sent.front().picture, sent.back().picture);
}

} // namespace
} // namespace tw
