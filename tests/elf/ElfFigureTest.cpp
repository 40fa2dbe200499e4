/*
 * Checks that a figure's equality covers look, pose and part, and that the widget showing a figure
 * paints the same pixels as the painter and repaints only when it is given a different one.
 */
#include "elf/ElfFigure.h"
#include "gfx/Canvas.h"

#include <QApplication>
#include <QColorSpace>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tw;

namespace {

class CountingView : public ElfFigureView {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* e) override {
        ++paints;
        ElfFigureView::paintEvent(e);
    }
};

void settle() {
    // Repaints arrive through the event loop, so the counts are right only after it has run;
    // several rounds let events posted by earlier ones through.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

} // namespace

TEST(ElfFigure, FiguresAreEqualWhenLookPoseAndPartAre) {
    ElfFigure a, b;
    EXPECT_EQ(a, b);
    b.look.scarf = 2;
    EXPECT_NE(a, b);
    b = a;
    b.pose.mouth = 0;
    EXPECT_NE(a, b);
    b = a;
    b.part = ElfArt::Part::feet;
    EXPECT_NE(a, b);
}

TEST(ElfFigure, TheViewPaintsItsFigureAndRepaintsOnlyWhenItChanges) {
    CountingView view;
    view.resize(120, 170);
    ElfFigure figure;
    figure.look.hat = 2;
    view.setFigure(figure);
    view.show();
    settle();
    const int first = view.paints;
    EXPECT_GE(first, 1);

    // What it shows is the painter's picture.
    QImage shown(120, 170, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    // Leaving out the window background keeps the ground transparent, as in the expected canvas.
    // Rendering goes through paintEvent, which is why the count rises by one.
    view.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    Canvas expected(QSizeF(120, 170), 1, Canvas::Origin::topLeft);
    ElfArt::draw(expected.painter(), figure.look, figure.pose, QRectF(0, 0, 120, 170));
    shown.setColorSpace(QColorSpace::SRgb);
    EXPECT_EQ(shown, expected.image());
    const int paintsAfterGrab = view.paints;
    EXPECT_EQ(paintsAfterGrab, first + 1);

    view.setFigure(figure);
    settle();
    EXPECT_EQ(view.paints, paintsAfterGrab);

    figure.pose.blink = true;
    view.setFigure(figure);
    settle();
    EXPECT_EQ(view.paints, paintsAfterGrab + 1);
    EXPECT_EQ(view.figure(), figure);
}
