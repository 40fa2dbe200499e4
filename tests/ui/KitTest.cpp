// The shared kit of controls: colours from the holding window, text fitting, the controls'
// clicks, keyboard and accessibility, the scrolling column, the drawn symbols and the trace.
#include "support/TestPlatform.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Colors.h"
#include "ui/Fonts.h"
#include "ui/Label.h"
#include "ui/ScrollColumn.h"
#include "ui/SegmentedControl.h"
#include "ui/Slider.h"
#include "ui/Symbols.h"
#include "ui/TextField.h"
#include "ui/Trace.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tw;

namespace {

// A widget without an accessible interface gives a null pointer here and counts as unchecked.
bool checkedForAccessibility(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a && a->state().checked;
}

// The desktop's palette for the length of a test.
struct AppPalette {
    // This is initialised before the constructor's body runs, so it holds the palette from before
    // the change. The destructor puts it back even when an ASSERT leaves the test early; otherwise
    // a dark palette would carry over into later tests.
    QPalette before = QApplication::palette();
    explicit AppPalette(const QPalette& p) { QApplication::setPalette(p); }
    ~AppPalette() { QApplication::setPalette(before); }
};

} // namespace

TEST(Kit, ControlsTakeTheirColoursFromTheWindowThatHoldsThem) {
    // Declared before the window and so destroyed after it: the old palette comes back only once
    // the window is gone.
    AppPalette light(ui::fixedPalette(false));
    QWidget window;
    ui::holdKit(window, QColor(196, 43, 51), 0.5);
    auto* box = new ui::CheckBox("Belt", &window);
    auto* field = new ui::TextField(&window);
    auto colours = ui::Colors::of(*box);
    EXPECT_EQ(colours.tint, QColor(196, 43, 51));
    EXPECT_EQ(colours.primary, QColor(Qt::black));
    EXPECT_NEAR(colours.secondary.alphaF(), 0.5, 0.01);
    // QColor::rgb() reports full opacity whatever the alpha is, so this compares the hue alone.
    // Together with the alpha check it says that the secondary colour is the primary one at the
    // strength given to holdKit.
    EXPECT_EQ(colours.secondary.rgb(), QColor(Qt::black).rgb());
    EXPECT_FALSE(colours.dark());
    EXPECT_EQ(field->palette().color(QPalette::Text), QColor(Qt::black));
    // The field's own background is fully transparent, so what lies behind it shows through. It
    // has to stay so after the palette changes, which is why it is checked again below.
    EXPECT_EQ(field->palette().color(QPalette::Base).alpha(), 0);

    // The desktop turns dark: the text and the secondary follow it, the tint stays.
    QApplication::setPalette(ui::fixedPalette(true));
    // Lets pending events run before anything is read, so that a widget which follows the palette
    // through a queued event has caught up.
    QApplication::processEvents();
    // The colours read earlier are a copy and keep the light values, so they are fetched again.
    colours = ui::Colors::of(*box);
    EXPECT_EQ(colours.tint, QColor(196, 43, 51));
    EXPECT_EQ(colours.primary, QColor(Qt::white));
    EXPECT_EQ(colours.secondary.rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(colours.secondary.alphaF(), 0.5, 0.01);
    EXPECT_TRUE(colours.dark());
    EXPECT_EQ(field->palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(field->palette().color(QPalette::Base).alpha(), 0);
}

// QFont takes a pixel size only as a whole number, so half a pixel survives only as a point size.
// At 96 dots an inch, 11.5 px is 8.625 pt, and 8.625 × 96 / 72 gives 11.5 back.
TEST(Kit, FontsKeepFractionalPixelSizes) {
    QWidget w;
    const QFont f = ui::font(11.5, QFont::DemiBold, &w);
    EXPECT_NEAR(f.pointSizeF() * w.logicalDpiY() / 72.0, 11.5, 1e-6);
    EXPECT_EQ(f.weight(), QFont::DemiBold);
    EXPECT_EQ(ui::serifFont(26).styleHint(), QFont::Serif);
}

TEST(Kit, TextIsFittedByShrinkingThenCutting) {
    const QFont font = ui::font(12.5);
    const QFontMetricsF m(font);
    const QString longName = "Bartholomew Jingleberry the Third";
    // The case widths are fractions of this measured width, so the expectations hold whichever
    // font the machine supplies.
    const double full = m.horizontalAdvance(longName);

    struct Case {
        const char* what;
        QString text;
        double width;
        int lines;
        double minScale;
        double expectScaleAtLeast, expectScaleAtMost;
        bool cut;
    };
    // At 0.85 of the width a scale near 0.85 is enough, which is above the 0.75 allowed, so
    // nothing is cut. At 0.5 the scale stops at 0.75 and the rest is cut. With a least scale of 1
    // the text is cut at once, even at 0.9 of the width.
    const Case cases[] = {
        {"fits as it is", longName, full + 1, 1, 0.75, 1, 1, false},
        {"shrinks just enough", longName, full * 0.85, 1, 0.75, 0.75, 0.99, false},
        {"shrinks no further than allowed, then cuts", longName, full * 0.5, 1, 0.75, 0.75, 0.75, true},
        {"never shrinks when not allowed", longName, full * 0.9, 1, 1, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::FittedText t = ui::fitText(c.text, font, c.width, c.lines, c.minScale);
        const double scale = t.font.pointSizeF() / font.pointSizeF();
        EXPECT_GE(scale, c.expectScaleAtLeast - 0.01);
        EXPECT_LE(scale, c.expectScaleAtMost + 0.01);
        ASSERT_EQ(t.lines.size(), 1);
        // A cut line ends in the character U+2026, and a line that was only shrunk must not.
        EXPECT_EQ(t.lines[0].endsWith(QChar(0x2026)), c.cut) << t.lines[0].toStdString();
        EXPECT_LE(t.width, c.width + 0.5);
        // Guards against shrinking too far. If the text was set at 0.84 of its size, then 0.87
        // must already be too wide; the step of 0.03 leaves room for the fitting to work in small
        // steps.
        if (!c.cut && scale < 1) {
            // No larger size would have fitted.
            QFont larger = font;
            larger.setPointSizeF(font.pointSizeF() * (scale + 0.03));
            EXPECT_GT(QFontMetricsF(larger).horizontalAdvance(c.text), c.width);
        }
    }

    // Wrapping: as many lines as needed, or at most two with the second cut.
    const QString note = "Give your elf a name. It goes on the sign by the cabin.";
    // A line count of 0 sets no limit. Joining the lines with spaces must give the note back, so
    // wrapping neither loses nor doubles a word.
    const ui::FittedText wrapped = ui::fitText(note, font, 120, 0);
    EXPECT_GE(wrapped.lines.size(), 3);
    EXPECT_EQ(wrapped.lines.join(' ').simplified(), note);
    const ui::FittedText two = ui::fitText(note, font, 120, 2);
    ASSERT_EQ(two.lines.size(), 2);
    EXPECT_TRUE(two.lines[1].endsWith(QChar(0x2026)));

    // One line shows line breaks as spaces, and markup as the characters it is made of.
    EXPECT_EQ(ui::fitText("Pip\nthe\r\nelf", font, 1000).lines[0], "Pip the  elf");
    EXPECT_EQ(ui::fitText("<b>x</b>", font, 1000).lines[0], "<b>x</b>");
    // Nothing absurd from an empty text, a width of nothing or a scale that is no number.
    EXPECT_EQ(ui::fitText("", font, 100).lines.size(), 1);
    // Even with no room and a least scale of NaN there is one line, so a caller can read the first
    // line without checking.
    EXPECT_EQ(ui::fitText(longName, font, 0, 1, std::nan("")).lines.size(), 1);
}

// The least scale is 0.8 throughout, so the width decides what happens: at 0.9 of the word's width
// shrinking is enough, while at 0.7 and 0.6 even the smallest size is too wide and the word has to
// break.
TEST(Kit, WrappedTextShrinksBeforeItBreaksAWordAndBreaksAtASoftHyphenFirst) {
    const QFont font = ui::font(13.5, QFont::DemiBold);
    const QString word = "Weihnachtsmann";
    const QString hyphenated = QStringLiteral("Weihnachts\u00ADmann");
    const double full = QFontMetricsF(font).horizontalAdvance(word);
    struct Case {
        const char* what;
        QString text;
        double width;
        QStringList lines;
        bool shrunk;
    };
    // A soft hyphen turns into a visible one only where the line breaks at it. On an unbroken line
    // the character stays in the returned text, so the expected line is the hyphenated string and
    // not the plain word. "Santa Claus" breaks at its space and keeps its full size, because both
    // words fit.
    const Case cases[] = {
        {"a word a little too wide shrinks on its line", word, full * 0.9, {word}, true},
        {"too wide at the smallest size, it breaks at its soft hyphen, which shows", hyphenated, full * 0.7,
         {"Weihnachts-", "mann"}, true},
        {"and where it has room, the soft hyphen stays unseen", hyphenated, full + 10, {hyphenated}, false},
        {"words stay whole when the lines have room for them", "Santa Claus", full * 0.5, {"Santa", "Claus"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::FittedText t = ui::fitText(c.text, font, c.width, 2, 0.8);
        EXPECT_EQ(t.lines, c.lines);
        // The size is compared with the font passed in, so shrinking is told apart from wrapping
        // at full size.
        EXPECT_EQ(t.font.pointSizeF() < font.pointSizeF(), c.shrunk);
        EXPECT_FALSE(t.cut);
        EXPECT_LE(t.width, c.width + 0.5);
    }
    // A word too wide for the line at the smallest size breaks anywhere rather than being cut.
    const ui::FittedText anywhere = ui::fitText(word, font, full * 0.6, 2, 0.8);
    EXPECT_EQ(anywhere.lines.size(), 2);
    // Joined without a separator, the pieces must give the word exactly: a break at any letter
    // adds no hyphen and drops nothing.
    EXPECT_EQ(anywhere.lines.join(QString()), word);
    EXPECT_FALSE(anywhere.cut);
    // Only what does not fit on the lines allowed is cut, and says so.
    EXPECT_TRUE(ui::fitText("Santa Claus flies by now and then", font, full * 0.5, 2, 0.8).cut);
    // With a single line there is nowhere to break to, and 0.5 of the width is below the least
    // scale of 0.8, so cutting is all that is left.
    EXPECT_TRUE(ui::fitText(word, font, full * 0.5, 1, 0.8).cut);
}

// The capsule is 80 by 24, so its ends are half circles of radius 12. The point (1, 1) is about
// 15.6 from the centre of the left one at (12, 12): inside the widget's rectangle but outside the
// shape.
TEST(Kit, ButtonsActOnClicksInsideTheirShapeOnly) {
    ui::Button capsule("Back", ui::Button::Style::capsule);
    capsule.resize(80, 24);
    QSignalSpy clicks(&capsule, &QAbstractButton::clicked);
    QTest::mouseClick(&capsule, Qt::LeftButton, {}, QPoint(40, 12));
    EXPECT_EQ(clicks.count(), 1);
    // The capsule's corner lies outside it.
    QTest::mouseClick(&capsule, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicks.count(), 1);
    capsule.setEnabled(false);
    // The same point as the click that counted, so only the disabled state can explain that
    // nothing is reported.
    QTest::mouseClick(&capsule, Qt::LeftButton, {}, QPoint(40, 12));
    EXPECT_EQ(clicks.count(), 1);

    // The title is the accessible name, renamed with it.
    ui::Button done("Done", ui::Button::Style::prominent);
    EXPECT_EQ(done.accessibleName(), "Done");
    done.setTitle("Fertig");
    EXPECT_EQ(done.accessibleName(), "Fertig");
    // A symbol makes the button wider by about a line's height and a gap.
    const int plain = done.sizeHint().width();
    done.setSymbol("dice");
    EXPECT_GT(done.sizeHint().width(), plain + 10);
}

// The widget's own state and the one told to assistive tools are checked side by side, since a
// control that paints itself could let them drift apart.
TEST(Kit, CheckedStatesAreWhatAccessibilityReports) {
    ui::CheckBox belt("Belt");
    belt.resize(belt.sizeHint());
    QTest::mouseClick(&belt, Qt::LeftButton, {}, QPoint(5, belt.height() / 2));
    EXPECT_TRUE(belt.isChecked());
    EXPECT_TRUE(checkedForAccessibility(&belt));
    EXPECT_EQ(belt.accessibleName(), "Belt");

    // A control that mirrors a model reports the click and waits for the model.
    ui::CheckBox mirrored("Beard");
    mirrored.resize(mirrored.sizeHint());
    mirrored.setModelChecked(true);
    QSignalSpy clicks(&mirrored, &QAbstractButton::clicked);
    QTest::mouseClick(&mirrored, Qt::LeftButton, {}, QPoint(5, mirrored.height() / 2));
    EXPECT_EQ(clicks.count(), 1);
    // The click was reported, yet the box is still unchecked: here the owner has to answer the
    // signal by setting the state. An owner that ignores the signal leaves the box as it was.
    EXPECT_FALSE(mirrored.isChecked());
    EXPECT_FALSE(checkedForAccessibility(&mirrored));
}

// The count of reports is followed through the whole test. Only a user's action that really moves
// the choice adds to it: the first click makes 1, the arrow key makes 2, and a repeated click,
// setCurrent and the renaming add none.
TEST(Kit, SegmentsChooseOneAndTheKeysMoveTheChoice) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* tabs = new ui::SegmentedControl({"Face", "Hair", "Hat"}, &window);
    layout->addWidget(tabs);
    auto* after = new ui::Button("After", ui::Button::Style::bordered, &window);
    layout->addWidget(after);
    window.show();
    // The window has to be on screen before the focus checks further down can mean anything.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy changes(tabs, &ui::SegmentedControl::currentChanged);

    EXPECT_EQ(tabs->current(), 0);
    QTest::mouseClick(tabs->segment(2), Qt::LeftButton);
    EXPECT_EQ(tabs->current(), 2);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].toInt(), 2);
    EXPECT_FALSE(tabs->segment(0)->isChecked());
    EXPECT_TRUE(checkedForAccessibility(tabs->segment(2)));
    EXPECT_FALSE(checkedForAccessibility(tabs->segment(0)));
    // Clicking the chosen one changes nothing.
    QTest::mouseClick(tabs->segment(2), Qt::LeftButton);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(tabs->segment(2)->keyboardFocus()); // focus from a click shows no ring

    // Chosen from outside: no report.
    tabs->setCurrent(1);
    EXPECT_EQ(tabs->current(), 1);
    EXPECT_EQ(changes.count(), 1);

    // The left arrow moves the choice and reports it.
    tabs->segment(1)->setFocus(Qt::TabFocusReason);
    // The reason passed to setFocus matters: focus that arrives by Tab shows the ring, while focus
    // from a click does not.
    EXPECT_TRUE(tabs->segment(1)->keyboardFocus());
    QTest::keyClick(tabs->segment(1), Qt::Key_Left);
    EXPECT_EQ(tabs->current(), 0);
    EXPECT_EQ(changes.count(), 2);

    // Renaming keeps the choice.
    tabs->setTitles({"Gesicht", "Haare", "Mütze"});
    EXPECT_EQ(tabs->current(), 0);
    EXPECT_EQ(tabs->segment(2)->accessibleName(), "Mütze");
}

TEST(Kit, ALongColumnIsReachableWithoutScrollBars) {
    auto& platform = test::sharedPlatform();
    ui::ScrollColumn column;
    auto* page = new QWidget;
    auto* rows = new QVBoxLayout(page);
    QList<ui::Button*> buttons;
    for (int i = 0; i < 30; ++i) {
        buttons << new ui::Button(QString("Row %1").arg(i), ui::Button::Style::bordered);
        rows->addWidget(buttons.back());
    }
    column.setWidget(page);
    column.resize(200, 150);
    column.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));
    QScrollBar* bar = column.verticalScrollBar();
    // Makes sure that thirty rows really overflow the 150 points of height; without that the
    // scrolling checks would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    // The bar is never shown but still holds the scroll position, so the test reads and sets the
    // position through it.
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(column.indicating());

    // The wheel.
    QWheelEvent wheel(QPointF(100, 75), column.viewport()->mapToGlobal(QPointF(100, 75)), {}, QPoint(0, -120),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    // An angle of −120 is one notch of an ordinary wheel turned towards the user, which moves the
    // column down.
    QApplication::sendEvent(column.viewport(), &wheel);
    EXPECT_GT(bar->value(), 0);
    EXPECT_TRUE(column.indicating());
    // The indicator fades a moment after the last movement.
    platform.clock.advance(1.0);
    // Advancing the clock only makes the fading due; it happens when the queue is pumped.
    platform.queue.runPending();
    EXPECT_FALSE(column.indicating());

    // A drag on the background between the rows.
    bar->setValue(0);
    // The middle of the gap between the second and third rows, so the press lands on no button.
    // The rows' coordinates serve as the viewport's only because the bar has just been set back to
    // 0.
    const int gapY = (buttons[1]->geometry().bottom() + buttons[2]->geometry().top()) / 2;
    const QPoint from(2, gapY);
    QTest::mousePress(column.viewport(), Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from - QPoint(0, 60)), column.viewport()->mapToGlobal(QPointF(from - QPoint(0, 60))),
                     Qt::NoButton, Qt::LeftButton, {});
    // The event names the left button as held, which is what makes the movement a drag. Moving 60
    // points up has to scroll by exactly 60, so the content keeps pace with the pointer.
    QApplication::sendEvent(column.viewport(), &move);
    QTest::mouseRelease(column.viewport(), Qt::LeftButton, {}, from - QPoint(0, 60));
    EXPECT_EQ(bar->value(), 60);

    // The keyboard: a control focused below the fold is scrolled into view.
    bar->setValue(0);
    buttons[0]->setFocus(Qt::TabFocusReason);
    // Each key goes to whichever widget has the focus at that moment, so 29 steps lead from row 0
    // to row 29.
    for (int i = 0; i < 29; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), buttons[29]);
    // The button's rectangle is mapped into the viewport, so it must lie wholly inside the visible
    // part, not just touch it.
    const QRect shown = QRect(buttons[29]->mapTo(column.viewport(), QPoint(0, 0)), buttons[29]->size());
    EXPECT_TRUE(column.viewport()->rect().contains(shown)) << shown.y();
}

// Each symbol gets a box of 20 by 20 in the middle of a transparent image of 60 by 60, so a pixel
// with any alpha was painted by the symbol. The allowed area is one pixel larger on each side,
// from 19 to 40, to leave room for softened edges.
TEST(Kit, SymbolsDrawInsideTheirBox) {
    for (const char* name : {"dice", "paintbrush.fill", "checkmark", "chevron.left", "chevron.right", "star.fill", "plus", "xmark",
                             "hand.draw", "option", "square.stack.3d.up", "arrow.left.arrow.right", "sparkles",
                             "truck.pickup.side.fill", "arrow.counterclockwise", "shippingbox.fill", "trash.fill",
                             "figure.stand", "plus.circle.fill", "hand.wave.fill", "crown.fill", "scribble.variable",
                             "arrow.uturn.backward", "party.popper.fill", "wind", "cup.and.saucer.fill", "bubble.left.fill",
                             "figure.walk", "paintpalette.fill", "music.note.list", "circle", "arrow.clockwise",
                             "arrow.down.circle.fill", "square.stack.3d.up.fill"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ui::Symbols::known(QString::fromLatin1(name)));
        QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        ui::Symbols::draw(p, QString::fromLatin1(name), QRectF(20, 20, 20, 20), Qt::black);
        p.end();
        int inside = 0, outside = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                (QRect(19, 19, 22, 22).contains(x, y) ? inside : outside) += qAlpha(image.pixel(x, y)) > 0;
        // More than 20 painted pixels rule out a name that is known but draws next to nothing.
        EXPECT_GT(inside, 20);
        EXPECT_EQ(outside, 0);
    }
    EXPECT_FALSE(ui::Symbols::known(u"no.such.symbol"));
}

// A sheet of every symbol the show's panel uses, large, to look at (build/test-output).
TEST(Kit, SymbolSheet) {
    const char* names[] = {"sparkles", "gift.fill", "truck.pickup.side.fill", "arrow.counterclockwise", "square.stack.3d.up.fill",
                           "shippingbox.fill", "trash.fill", "figure.stand", "plus.circle.fill", "hand.wave.fill",
                           "crown.fill", "scribble.variable", "arrow.uturn.backward", "music.note", "party.popper.fill",
                           "wind", "cup.and.saucer.fill", "bubble.left.fill", "figure.walk", "house.fill",
                           "lightbulb.fill", "paintpalette.fill", "music.note.list", "checkmark.circle.fill", "circle",
                           "arrow.clockwise", "arrow.down.circle.fill", "video.fill"};
    const int n = int(std::size(names)), cell = 64;
    // Seven to a row, with the number of rows rounded up: 28 names give (28 + 6) / 7 = 4 rows, and
    // a 29th would start a fifth.
    QImage sheet(cell * 7, cell * ((n + 6) / 7), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(ui::Symbols::known(QString::fromLatin1(names[i]))) << names[i];
        // The symbol is 48 wide in a cell of 64, which leaves 8 on each side. Index 9 falls in
        // column 2 of row 1 and is drawn at (136, 72).
        ui::Symbols::draw(p, QString::fromLatin1(names[i]), QRectF((i % 7) * cell + 8, (i / 7) * cell + 8, 48, 48), Qt::black);
    }
    // Painting has to end before the image is saved.
    p.end();
    EXPECT_TRUE(sheet.save(test::outputPath("symbols-show.png")));
}

TEST(Kit, TheTraceListsTheControlsThatShow) {
    QWidget window;
    window.setGeometry(100, 50, 300, 200);
    auto* layout = new QVBoxLayout(&window);
    auto* box = new ui::CheckBox("Beard", &window);
    auto* hidden = new ui::Button("Hidden", ui::Button::Style::bordered, &window);
    auto* field = new ui::TextField(&window);
    // A field and a slider have no title of their own to be listed by, so the accessible name
    // supplies the last part of their lines.
    field->setAccessibleName("Name");
    auto* slider = new ui::Slider(&window);
    slider->setAccessibleName("Sag");
    layout->addWidget(box);
    layout->addWidget(hidden);
    layout->addWidget(field);
    layout->addWidget(slider);
    EXPECT_EQ(ui::controlLines(window, "T:"), ""); // not shown yet
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Hidden only after the window is shown, so the button is left out for its own state and not
    // because its window is closed.
    hidden->hide();
    box->setChecked(true);
    // Empty parts are skipped so that a line break at the end does not count as a fourth line.
    const QStringList lines = ui::controlLines(window, "T:").split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << lines.join("|").toStdString();
    const QPoint at = box->mapToGlobal(QPoint(0, 0));
    // Position and size follow the word control, with the position in screen coordinates and not
    // in the window's. The state comes next and the name last, so a name with spaces in it would
    // still be readable.
    EXPECT_EQ(lines[0], QString("T: control %1 %2 %3 %4 on Beard").arg(at.x()).arg(at.y()).arg(box->width()).arg(box->height()));
    // A control that cannot be checked is listed as off, just like an unchecked box.
    EXPECT_TRUE(lines[1].endsWith(" off Name"));
    EXPECT_TRUE(lines[2].endsWith(" off Sag"));
}
