#include "desk/AdventCard.h"

#include "app/Prefs.h"
#include "desk/Card.h"
#include "desk/DeskWidgets.h"
#include "platform/x11/DeskPanel.h"
#include "DeskRig.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <set>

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

// Dropped in the lower half, the card keeps its distance to the bottom edge; it comes back at
// the very place it was dropped at every start, however many weeks the month has (the card is
// made for six and fits the month as it is built).
TEST_F(AdventCardTest, DroppedLowItComesBackWhereItWasDropped) {
    // Between them four, five and six rows whichever weekday the system starts the week on:
    // February 2026 begins on a Sunday, February 2021 on a Monday, April 2025 on a Tuesday and
    // March 2025 on a Saturday.
    std::set<int> rows;
    for (const QDate today : {QDate(2026, 2, 10), QDate(2021, 2, 10), QDate(2025, 4, 10), QDate(2025, 3, 10)}) {
        SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
        controller.reset();
        defaults = MemoryDefaults();
        start(today);
        rows.insert(view->page().rows);
        // Dragged 600 points down.
        rig.pointer.state.position = QPointF(controller->panel()->geometry().topLeft()) + QPointF(150, 40);
        controller->handle().onDrag();
        rig.pointer.state.position += QPointF(-400, 600);
        controller->handle().onDrag();
        controller->handle().onDragEnd();
        const QRect dropped = controller->panel()->geometry();
        ASSERT_GT(dropped.top(), 540);
        const QJsonArray place = DeskSpot::store().dictionary("adventSpot")->value("places").toObject().value("MAIN").toArray();
        ASSERT_EQ(place.size(), 6);
        EXPECT_EQ(place[5].toDouble(), 0) << "not held from the bottom edge";
        for (int run = 1; run <= 3; ++run) {
            SCOPED_TRACE(run);
            controller.reset();
            start(today);
            EXPECT_EQ(QRectF(controller->panel()->geometry()), QRectF(dropped));
        }
    }
    EXPECT_EQ(rows, (std::set<int>{4, 5, 6}));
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
