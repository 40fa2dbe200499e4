#include "desk/ClockCard.h"

#include "app/Prefs.h"
#include "desk/Card.h"
#include "desk/DeskWidgets.h"
#include "platform/x11/DeskPanel.h"
#include "DeskRig.h"

#include <QTimeZone>
#include <gtest/gtest.h>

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
    clock.advance(1);
    view->tick();
    EXPECT_EQ(view->lastDamage, QRect(16, 15, 230, 74)); // the digits and the colon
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

} // namespace
} // namespace tw
