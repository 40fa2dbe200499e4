// The kit's colour chips and slider: what they paint, what they take a click on and what they
// report.
#include "support/TestPlatform.h"
#include "ui/Colors.h"
#include "ui/PaletteChips.h"
#include "ui/Slider.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace tw;

namespace {

const QColor tint(196, 43, 51);
const QList<QColor> five = {QColor(230, 40, 40), QColor(240, 200, 30), QColor(40, 180, 70), QColor(40, 90, 230),
                            QColor(230, 80, 200)};
const QList<QColor> two = {QColor(220, 30, 40), QColor(250, 250, 250)};

// A widget painted at two pixels a point on a fixed grey, so that the chips' colours are read
// as they show.
QImage paintAt2x(QWidget& w) {
    QImage image(w.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(QColor(90, 90, 90));
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The colour at a point given in points.
QColor at(const QImage& image, QPointF p) { return image.pixelColor(int(p.x() * 2), int(p.y() * 2)); }

bool near(const QColor& a, const QColor& b, int tolerance = 12) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// A point of a chip's face at `degrees` clockwise from the top, 9 pt from its centre, in the
// coordinates of the row.
QPointF onFace(const ui::Chip& chip, double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    const QPointF centre = QRectF(chip.geometry()).center();
    return centre + QPointF(9 * std::sin(a), -9 * std::cos(a));
}

struct Row {
    QWidget window;
    ui::PaletteChips* chips;
    Row() {
        window.setPalette(ui::fixedPalette(false));
        ui::holdKit(window, tint, 0.5);
        chips = new ui::PaletteChips({{five, "Five"}, {two, "Two"}, {{QColor(40, 200, 220)}, "One"}}, &window);
        window.resize(chips->sizeHint());
        chips->resize(chips->sizeHint());
        window.show();
        QApplication::processEvents();
    }
};

} // namespace

TEST(Chips, SlicesRunClockwiseFromTheTop) {
    Row row;
    const QImage image = paintAt2x(*row.chips);
    const struct {
        const char* name;
        int chip;
        double degrees;
        QColor expected;
    } cases[] = {
        {"five: the first slice right of the top", 0, 36, five[0]},
        {"five: the second", 0, 108, five[1]},
        {"five: the third, at the bottom", 0, 180, five[2]},
        {"five: the fourth", 0, 252, five[3]},
        {"five: the fifth, left of the top (clear of the highlight)", 0, 340, five[4]},
        {"two: the right half the first colour", 1, 60, two[0]},
        {"two: lower right", 1, 150, two[0]},
        {"two: the left half the second", 1, 240, two[1]},
        {"two: upper left, clear of the highlight", 1, 290, two[1]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor got = at(image, onFace(*row.chips->chip(c.chip), c.degrees));
        EXPECT_TRUE(near(got, c.expected)) << got.name().toStdString() << " for " << c.expected.name().toStdString();
    }
    for (int i = 0; i < row.chips->count(); ++i) {
        EXPECT_EQ(row.chips->chip(i)->width(), 32);
        if (i > 0) {
            EXPECT_EQ(row.chips->chip(i)->x() - row.chips->chip(i - 1)->geometry().right() - 1, 12) << i;
        }
    }
}

TEST(Chips, AClickOnTheCircleChoosesAChipAndTheRingSettlesOnItAlone) {
    Row row;
    QSignalSpy chosen(row.chips, &ui::PaletteChips::chosen);
    row.chips->setCurrent(0);
    ui::Chip* second = row.chips->chip(1);

    // The corner of the chip lies outside its circle: no choice.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(row.chips->current(), 0);

    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(16, 16));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).toInt(), 1);
    EXPECT_EQ(row.chips->current(), 1);
    EXPECT_LT(second->ringOpacity(), 1) << "the ring fades in";
    tw::test::sharedPlatform().clock.advance(ui::PaletteChips::settleTime());

    const QImage image = paintAt2x(*row.chips);
    for (int i = 0; i < row.chips->count(); ++i) {
        SCOPED_TRACE(i);
        const ui::Chip* chip = row.chips->chip(i);
        EXPECT_EQ(chip->ringOpacity(), i == 1 ? 1 : 0);
        EXPECT_EQ(chip->isChecked(), i == 1);
        // The ring's top, 1 pt in from the chip's edge.
        const QColor ring = at(image, QPointF(QRectF(chip->geometry()).center().x(), chip->geometry().top() + 1));
        EXPECT_EQ(near(ring, tint, 30), i == 1) << ring.name().toStdString();
    }
    EXPECT_EQ(second->toolTip(), "Two");
    EXPECT_EQ(second->accessibleName(), "Two");

    // The chosen chip clicked again: reported again, nothing else changes.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(16, 16));
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(second->ringOpacity(), 1);
}

TEST(Slider, ReportsWhatTheUserDoesAndHoldsWhatTheProgramSets) {
    QWidget window;
    auto* slider = new ui::Slider(&window);
    slider->resize(96, 18);
    window.show();
    QApplication::processEvents();
    QSignalSpy moved(slider, &ui::Slider::moved);

    const struct {
        double set, expected;
    } held[] = {{0.25, 0.25}, {-3, 0}, {7, 1}, {std::numeric_limits<double>::quiet_NaN(), 0},
                {std::numeric_limits<double>::infinity(), 0}, {-std::numeric_limits<double>::infinity(), 0}};
    for (const auto& h : held) {
        slider->setValueF(h.set);
        EXPECT_EQ(slider->valueF(), h.expected) << h.set;
    }
    EXPECT_EQ(moved.count(), 0) << "what the program sets is not reported";

    // The knob's travel runs from its radius to the width less it.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(48, 9));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_NEAR(moved.last().at(0).toDouble(), 0.5, 0.02);
    QTest::mouseMove(slider, QPoint(200, 9));
    EXPECT_EQ(moved.last().at(0).toDouble(), 1);
    QTest::mouseMove(slider, QPoint(-50, 9));
    EXPECT_EQ(moved.last().at(0).toDouble(), 0);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(-50, 9));
    const int afterDrag = int(moved.count());
    EXPECT_GE(afterDrag, 3);

    // The arrow keys move it by a hundredth.
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    ASSERT_EQ(moved.count(), afterDrag + 1);
    EXPECT_NEAR(moved.last().at(0).toDouble(), 0.01, 1e-9);
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(moved.last().at(0).toDouble(), 1);
}
