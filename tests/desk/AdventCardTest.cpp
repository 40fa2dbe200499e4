#include "desk/AdventCard.h"

#include "app/Prefs.h"
#include "desk/Card.h"
#include "desk/DeskWidgets.h"
#include "platform/x11/DeskPanel.h"
#include "DeskRig.h"

#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace tw {
namespace {

double noonOf(QDate d) { return QDateTime(d, QTime(12, 0), QTimeZone::systemTimeZone()).toSecsSinceEpoch(); }

class AdventCardTest : public test::OneCardTest<AdventCard> {
protected:
    void start(QDate today) {
        clock.setWall(noonOf(today));
        controller = DeskWidgets::makeAdvent([this](DeskWidget::Handle& h) -> QWidget* {
            card = AdventCard::makeCard(h, prefs, lang, [this](QSizeF s) { controller->resize(s, false); });
            return card;
        });
        controller->setVisible(true);
        view = static_cast<AdventCard*>(card->content());
    }
    void click(QRectF where) { QTest::mouseClick(view, Qt::LeftButton, {}, where.center().toPoint()); }
};

TEST_F(AdventCardTest, TurningResizesTheCardWithItsTopFixed) {
    // March 2025 begins on a Saturday and has 31 days: six rows with either first weekday;
    // April, five.
    start(QDate(2025, 3, 3));
    const QRect before = controller->panel()->geometry();
    EXPECT_EQ(view->page().rows, 6);
    EXPECT_EQ(before.height(), 296 + 52);
    click(AdventCard::arrow(1));
    EXPECT_EQ(view->turned(), 1);
    const QRect after = controller->panel()->geometry();
    EXPECT_EQ(after.height(), before.height() - 30);
    EXPECT_EQ(after.top(), before.top());
    EXPECT_EQ(after.left(), before.left());
    // Five turns away, the countdown line brings back today's month.
    for (int i = 0; i < 4; ++i) click(AdventCard::arrow(1));
    click(AdventCard::arrow(-1));
    click(AdventCard::arrow(1));
    EXPECT_EQ(view->turned(), 5);
    click(AdventCard::countdownLine());
    EXPECT_EQ(view->turned(), 0);
    EXPECT_EQ(view->page().shown, QDate(2025, 3, 1));
    EXPECT_EQ(controller->panel()->geometry(), before);
    EXPECT_EQ(card->menuTitles(), QStringList{"Hide Calendar"});
}

TEST_F(AdventCardTest, RedrawsAtTheMinuteOnlyWhileSeen) {
    start(QDate(2025, 12, 10));
    EXPECT_TRUE(view->ticking());
    controller->handle().visible = false;
    EXPECT_FALSE(view->ticking());
    controller->handle().visible = true;
    EXPECT_TRUE(view->ticking());
    // A new day: the page moves on.
    clock.advance(24 * 3600);
    view->tick();
    EXPECT_EQ(view->page().today, QDate(2025, 12, 11));
}

TEST_F(AdventCardTest, ThePageAsItShows) {
    start(QDate(2025, 12, 10));
    const QImage shot = controller->panel()->grab().toImage();
    shot.save(test::outputPath("advent-december-10.png"));
    // The 10th's red disc: Wednesday, the second row with Sunday first.
    const AdventPage page = view->page();
    int row = -1, column = -1;
    for (int r = 0; r < page.rows; ++r)
        for (int c = 0; c < 7; ++c)
            if (page.cell(r, c).day == 10) row = r, column = c;
    ASSERT_GE(row, 0);
    const QPoint content = view->mapTo(controller->panel(), QPoint(0, 0));
    const QPoint disc = content + QPoint(int(22 + 31 * column + 15.5 + 9), int(18 + 28 + 1 + 14 + 10 + 16 + 30 * row + 15));
    const QColor c = shot.pixelColor(disc);
    EXPECT_GT(c.red(), 150);
    EXPECT_LT(c.green(), 80);
}

} // namespace
} // namespace tw
