// The kit's pickers as the panel's pages use them: the segmented picker's clicks, keys and
// accessibility, the continuous slider over a range, and the pop-up menu.
#include "support/TestPlatform.h"
#include "ui/Colors.h"
#include "ui/PopUpMenu.h"
#include "ui/SegmentedControl.h"
#include "ui/Slider.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <limits>

using namespace tw;

namespace {

// Qt keeps and owns the interfaces it hands out, so callers never delete them. The query can give
// null, which is why the tests assert on the result before using it.
QAccessibleInterface* accessible(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

} // namespace

TEST(Picker, SegmentsAreRadioButtonsOfAGroupNamedByItsRow) {
    QWidget window;
    auto* picker = new ui::SegmentedControl({"Flurries", "Snowfall", "Blizzard"}, &window);
    picker->setAccessibleName("How much");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The picker itself must answer as a grouping that carries the name set on it, while each
    // segment answers separately below. A screen reader then reads the row's name first and the
    // option's name after it.
    QAccessibleInterface* group = accessible(picker);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), "How much");
    // Set before the loop so that exactly one segment, index 1, is expected to be checked. The
    // press action further down then has a different segment to move to.
    picker->setCurrent(1);
    const char* names[] = {"Flurries", "Snowfall", "Blizzard"};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* a = accessible(picker->segment(i));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->role(), QAccessible::RadioButton) << i;
        EXPECT_EQ(a->text(QAccessible::Name), names[i]);
        EXPECT_TRUE(a->state().checkable);
        EXPECT_EQ(a->state().checked, i == 1) << i;
    }
    // The press action chooses as a click does.
    QSignalSpy chosen(picker, &ui::SegmentedControl::chosen);
    // The loop above has already asserted that segment 2 has an interface. Pressing it must move
    // the choice from 1 to 2 and emit chosen once with the index 2.
    accessible(picker->segment(2))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(picker->current(), 2);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 2);
}

TEST(Picker, ClicksAndArrowKeysReportEveryChoiceTheChosenOneAgainIncluded) {
    QWidget window;
    auto* picker = new ui::SegmentedControl({"Music", "Twinkle", "Steady"}, &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    picker->setCurrent(1);
    QSignalSpy chosen(picker, &ui::SegmentedControl::chosen);
    QSignalSpy changed(picker, &ui::SegmentedControl::currentChanged);
    EXPECT_EQ(chosen.count(), 0) << "a choice set by the program is not reported";

    // One row of the scenario. The choice, the report and the change are separate columns because
    // they can differ: a click on the segment already chosen is reported as chosen but is no
    // change.
    struct Step {
        const char* what;
        std::function<void()> act;
        int current;     // the choice after it
        int reported;    // what it reports as chosen; -1: nothing
        bool changes;    // whether it reports a change
    };
    // The steps depend on their order, as each starts from the choice the one before left. From 1
    // the choice runs 1, 2, 2, 1, 0, 0, 1. Arrow keys stop at both ends without wrapping and
    // report nothing there. The later keys go to the focused widget, not to a fixed segment, so
    // they also need the focus to have moved with the choice.
    const Step steps[] = {
        {"click on the chosen one", [&] { QTest::mouseClick(picker->segment(1), Qt::LeftButton); }, 1, 1, false},
        {"click on another", [&] { QTest::mouseClick(picker->segment(2), Qt::LeftButton); }, 2, 2, true},
        {"Right at the end", [&] { QTest::keyClick(picker->segment(2), Qt::Key_Right); }, 2, -1, false},
        {"Left", [&] { QTest::keyClick(picker->segment(2), Qt::Key_Left); }, 1, 1, true},
        {"Left again, from the focus it moved to", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left); }, 0, 0, true},
        {"Left at the start", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left); }, 0, -1, false},
        {"Right", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right); }, 1, 1, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Both spies collect over the whole scenario, so each step is judged by the growth of the
        // counts and not by their totals.
        const qsizetype reportsBefore = chosen.count(), changesBefore = changed.count();
        s.act();
        EXPECT_EQ(picker->current(), s.current);
        if (s.reported < 0) {
            EXPECT_EQ(chosen.count(), reportsBefore);
        } else {
            // An assertion and not an expectation, because reading the last report below needs at
            // least one to exist.
            ASSERT_EQ(chosen.count(), reportsBefore + 1);
            EXPECT_EQ(chosen.last()[0].toInt(), s.reported);
        }
        EXPECT_EQ(changed.count(), changesBefore + (s.changes ? 1 : 0));
    }
    EXPECT_EQ(QApplication::focusWidget(), picker->segment(1)) << "the focus follows the choice";

    // A disabled picker takes neither.
    picker->setEnabled(false);
    // Neither the user's click nor a direct call to choose() may get through while the picker is
    // disabled. The choice stays at 1, where the last step left it.
    QTest::mouseClick(picker->segment(0), Qt::LeftButton);
    picker->choose(2);
    EXPECT_EQ(picker->current(), 1);
}

TEST(RangeSlider, HoldsStoredValuesAtItsEndsAndReportsOnlyTheUsersMoves) {
    QWidget window;
    // The range is 0.9 wide, so a hundredth of it is 0.009 and a tenth is 0.09. The drag and key
    // checks below rest on these two numbers.
    auto* slider = new ui::Slider(0.4, 1.3, &window);
    slider->setGeometry(0, 0, 220, 18);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy moved(slider, &ui::Slider::moved);

    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Finite values beyond the range go to the nearer end: 1e308 shows as 1.3 and -5 as 0.4.
    // Values that are not finite all fall to the low end, so positive infinity gives 0.4 and not
    // 1.3.
    const struct {
        double stored, shown;
    } held[] = {{0.85, 0.85}, {1e308, 1.3}, {-5, 0.4}, {-1e308, 0.4}, {nan, 0.4}, {inf, 0.4}, {-inf, 0.4},
                {1.3, 1.3}, {0.4, 0.4}, {std::numeric_limits<double>::denorm_min(), 0.4}};
    for (const auto& h : held) {
        slider->setValueF(h.stored);
        // The tolerance also rules out a NaN getting through, since a comparison with NaN fails.
        EXPECT_NEAR(slider->valueF(), h.shown, 1e-3) << h.stored;
    }
    // Setting the value from the program stays silent, even where it had to be clamped.
    EXPECT_EQ(moved.count(), 0);

    // Dragged past its ends: exactly the ends.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(110, 9));
    // The pointer leaves the 220-pixel slider on the left and then on the right while the drag
    // goes on. The values are compared for exact equality, so an end must come out as the very
    // number given to the constructor and not as a rounded neighbour.
    QTest::mouseMove(slider, QPoint(-40, 9));
    EXPECT_EQ(moved.last()[0].toDouble(), 0.4);
    QTest::mouseMove(slider, QPoint(400, 9));
    EXPECT_EQ(moved.last()[0].toDouble(), 1.3);
    // A one-pixel move changes the value by less than a hundredth of the range.
    QTest::mouseMove(slider, QPoint(100, 9));
    // Over the full width of 220 pixels one pixel would be worth 0.9 / 220, about 0.004. The limit
    // of 0.009 leaves room for a track shorter than the widget.
    const double at100 = moved.last()[0].toDouble();
    QTest::mouseMove(slider, QPoint(101, 9));
    const double step = moved.last()[0].toDouble() - at100;
    EXPECT_GT(step, 0);
    EXPECT_LT(step, 0.009);
    // Ends the drag, so that the key presses below meet a slider at rest.
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(101, 9));

    // Keys: the arrows a hundredth of the range, the page keys a tenth, Home and End the ends.
    slider->setValueF(0.85);
    slider->setFocus(Qt::TabFocusReason);
    // Each row continues from the last: 0.85 + 0.009 = 0.859, two steps back to 0.841, a page up
    // to 0.931 and down again, then the two ends. Every key here really moves the value, so each
    // must report exactly once.
    const struct {
        Qt::Key key;
        double after;
    } keys[] = {{Qt::Key_Right, 0.859}, {Qt::Key_Left, 0.85}, {Qt::Key_Left, 0.841}, {Qt::Key_PageUp, 0.931},
                {Qt::Key_PageDown, 0.841}, {Qt::Key_End, 1.3}, {Qt::Key_Home, 0.4}};
    for (const auto& k : keys) {
        const qsizetype before = moved.count();
        QTest::keyClick(slider, k.key);
        ASSERT_EQ(moved.count(), before + 1) << k.key;
        EXPECT_NEAR(moved.last()[0].toDouble(), k.after, 1e-9) << k.key;
    }

    // The wheel scrolls the page, never the setting.
    const qsizetype before = moved.count();
    // An angle delta of 120 is one notch of an ordinary wheel. The Home key has left the slider at
    // its low end, so an upward move would have room to show. The event is delivered
    // synchronously, and the count can be read straight after it.
    QWheelEvent wheel(QPointF(100, 9), slider->mapToGlobal(QPointF(100, 9)), {}, QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &wheel);
    EXPECT_EQ(moved.count(), before);
}

TEST(PopUpMenu, OpensAPlainMenuAndReportsTheChoiceAfterItCloses) {
    QWidget window;
    window.setPalette(ui::fixedPalette(true));
    auto* layout = new QVBoxLayout(&window);
    auto* menu = new ui::PopUpMenu(&window);
    menu->addItem("Same as my system (English)");
    // The separator takes an index of its own. The entries added after it therefore get 2, 3 and
    // 4, and Deutsch is 4 although it is the fourth choice.
    menu->insertSeparator(1);
    for (const char* name : {"English", "Español", "Deutsch"}) menu->addItem(name);
    menu->setCurrentIndex(0);
    layout->addWidget(menu);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(menu->width(), menu->sizeHint().width()) << "sized to its content, not stretched";
    QSignalSpy activated(menu, &QComboBox::activated);

    QTest::mouseClick(menu, Qt::LeftButton);
    // The list exists as a QMenu only while it is open; the last check of this test waits for the
    // pointer to become null again.
    QMenu* list = menu->menu();
    ASSERT_TRUE(list);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    const QList<QAction*> actions = list->actions();
    // Four choices and the separator, in the same order as the combo box's own indexes, so an
    // action's position can be compared with the reported index.
    ASSERT_EQ(actions.size(), 5);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_EQ(actions[4]->text(), "Deutsch");

    // The click goes to the menu at the centre of the entry's own rectangle, so it does not depend
    // on font or row height. The count is still 0 when the click returns; the wait below runs the
    // event loop until the report arrives.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->actionGeometry(actions[4]).center());
    EXPECT_EQ(activated.count(), 0) << "reported once the menu is gone, not from inside its handler";
    QTRY_COMPARE(activated.count(), 1);
    EXPECT_EQ(activated[0][0].toInt(), 4);
    EXPECT_EQ(menu->currentText(), "Deutsch");
    QTRY_VERIFY(!menu->menu());
}
