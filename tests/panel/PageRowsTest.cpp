// The rows the panel's pages are built from: their layout rules with short and long texts.
#include "panel/PageRows.h"
#include "support/TestPlatform.h"
#include "ui/Colors.h"
#include "ui/Label.h"
#include "ui/Slider.h"
#include "ui/Switch.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tw;

namespace {

// A column 312 points wide, as the panel's (344 less its margins).
struct Column {
    QWidget window;
    // Owned by the window, as are the rows the tests create with it as their parent; nothing here
    // needs deleting by hand.
    QVBoxLayout* stack;
    Column() {
        window.setPalette(ui::fixedPalette(true));
        stack = new QVBoxLayout(&window);
        stack->setContentsMargins(0, 0, 0, 0);
        window.setFixedWidth(312);
    }
    // Call it once, after the last row is added: the stretch goes to the end of the column and
    // takes up what is left of the 900 points, so the rows keep their own heights at the top.
    // Sizes and positions are worth reading only after the window has been exposed and laid out.
    void show() {
        stack->addStretch(1);
        window.resize(312, 900);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
    }
};

// The widget's rectangle in the coordinates of root, which must be one of its ancestors. QRect
// counts its right and bottom edges as the last pixel inside, so gaps are computed with a further
// minus 1: a title ending at 49 and a detail starting at 56 are 6 apart.
QRect in(const QWidget& w, const QWidget& root) { return QRect(w.mapTo(&root, QPoint(0, 0)), w.size()); }

const QString longText = "Sweep the pointer through a drift to brush it off, then sweep it again and again until the "
                         "whole window is clear";

} // namespace

TEST(PageRows, ARowShowsItsDetailBesideItsTitleOnlyWhenGiven) {
    Column c;
    auto* bare = new Row("Bulbs", new QWidget, &c.window);
    auto* detailed = new Row("Colors", new QWidget, &c.window);
    detailed->setDetail(QString("Candy cane"));
    c.stack->addWidget(bare);
    c.stack->addWidget(detailed);
    c.show();
    EXPECT_FALSE(bare->detailLabel().isVisible());
    ASSERT_TRUE(detailed->detailLabel().isVisible());
    const QRect title = in(detailed->titleLabel(), c.window), detail = in(detailed->detailLabel(), c.window);
    EXPECT_EQ(detail.left() - title.right() - 1, 6);
    EXPECT_EQ(detail.center().y(), title.center().y());
    EXPECT_EQ(in(detailed->content(), c.window).top() - title.bottom() - 1, 7);
    // Taking the detail away hides the label again, so a row can change both ways after it is
    // built.
    detailed->setDetail(std::nullopt);
    EXPECT_FALSE(detailed->detailLabel().isVisible());
}

TEST(PageRows, TitlesWrapOrShrinkByTheirRowsRules) {
    Column c;
    auto* shortSwitch = new SwitchRow("On my windows", &c.window);
    auto* longSwitch = new SwitchRow(longText, &c.window);
    // Three lengths, so that one title fits as it is and one is too long even at the smallest size
    // allowed.
    const QStringList sliderTitles{"Glow", "Balancement", "Schwingungsweite der Lichter"};
    std::vector<SliderRow*> sliders;
    for (const QString& t : sliderTitles) sliders.push_back(new SliderRow(t, 0, 1, &c.window));
    auto* tip = new Tip("hand.draw", longText, &c.window);
    c.stack->addWidget(shortSwitch);
    c.stack->addWidget(longSwitch);
    for (SliderRow* s : sliders) c.stack->addWidget(s);
    c.stack->addWidget(tip);
    c.show();

    // A long switch title wraps and pushes its row taller; the switch stays centred at the
    // trailing edge.
    EXPECT_GT(longSwitch->height(), shortSwitch->height() * 3 / 2);
    EXPECT_GT(longSwitch->titleLabel().fitted().lines.size(), 1);
    for (SwitchRow* row : {shortSwitch, longSwitch}) {
        const QRect s = in(row->toggle(), *row);
        EXPECT_EQ(s.right(), row->width() - 1);
        EXPECT_NEAR(s.center().y(), row->height() / 2.0, 1);
        EXPECT_EQ(row->toggle().accessibleName(), row->titleLabel().text());
    }

    // Slider titles: one line each, shrunk to no less than 80 %, then cut; every slider starts
    // at the same x.
    const double size = sliders[0]->titleLabel().font().pointSizeF();
    // The title column has a fixed width, so a slider's left edge is titleWidth + 12 however long
    // its title is. The 1e-6 only absorbs rounding in the font size.
    for (std::size_t i = 0; i < sliders.size(); ++i) {
        const ui::FittedText f = sliders[i]->titleLabel().fitted();
        ASSERT_EQ(f.lines.size(), 1);
        EXPECT_GE(f.font.pointSizeF(), size * 0.8 - 1e-6);
        EXPECT_LE(f.width, SliderRow::titleWidth);
        EXPECT_EQ(in(sliders[i]->slider(), c.window).left(), SliderRow::titleWidth + 12);
    }
    // 0x2026 is the ellipsis that marks a cut text.
    EXPECT_FALSE(sliders[0]->titleLabel().fitted().lines[0].endsWith(QChar(0x2026)));
    EXPECT_TRUE(sliders[2]->titleLabel().fitted().lines[0].endsWith(QChar(0x2026))) << "the longest is cut";

    // A wrapping tip keeps its symbol beside its first line.
    EXPECT_GT(tip->text().fitted().lines.size(), 1);
    const QRect symbol = in(tip->symbol(), *tip), text = in(tip->text(), *tip);
    EXPECT_EQ(symbol.width(), 16);
    EXPECT_EQ(text.left() - symbol.right() - 1, 8);
    EXPECT_EQ(symbol.top(), text.top());
    // One line's height bounds the symbol, with a point for rounding; taller, it would reach down
    // beside the second line.
    EXPECT_LE(symbol.height(), tip->text().fitted().lineHeight + 1);
}
