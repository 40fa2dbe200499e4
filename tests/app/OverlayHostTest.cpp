#include "app/OverlayHost.h"
#include "platform/x11/Overlay.h"

#include <QCoreApplication>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tw;

namespace {

LayerPtr square(const QRectF& frame, const QColor& colour) {
    auto l = Layer::make();
    l->setFrame(frame);
    l->setBackgroundColor(colour);
    return l;
}

} // namespace

// The overlay repaints what its layers changed, and only that: a moved square costs its old and
// its new place, never the whole screen.
TEST(OverlayHost, RepaintsOnlyWhatTheLayersChanged) {
    OverlayHost host(QRect(0, 0, 400, 300));
    std::vector<QRegion> painted;
    auto paintTree = host.overlay().paint;
    ASSERT_TRUE(paintTree);
    host.overlay().paint = [&](QPainter& p, const QRegion& damage) {
        painted.push_back(damage);
        paintTree(p, damage);
    };

    auto box = square(QRectF(10, 10, 20, 20), Qt::red);
    {
        Transaction t;
        host.root()->addSublayer(box);
    }
    host.overlay().show();
    QCoreApplication::processEvents();
    ASSERT_FALSE(painted.empty()) << "the first showing paints";

    // The root is y-up, in points: (10, 10) from the bottom-left is (10, 270) in the window.
    QImage shot = host.overlay().grab().toImage();
    EXPECT_EQ(shot.pixelColor(20, 280), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(20, 20).alpha(), 0);

    painted.clear();
    {
        Transaction t;
        box->setPosition(QPointF(110, 60));
        box->setBackgroundColor(Qt::blue);
    }
    QCoreApplication::processEvents();
    QRegion all;
    for (const QRegion& r : painted) all += r;
    EXPECT_EQ(all, QRegion(10, 270, 20, 20).united(QRect(100, 230, 20, 20)));
    shot = host.overlay().grab().toImage();
    EXPECT_EQ(shot.pixelColor(110, 240), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(20, 280).alpha(), 0) << "the old place is cleared";

    // A change outside any transaction reaches the window too.
    painted.clear();
    box->setHidden(true);
    QCoreApplication::processEvents();
    all = QRegion();
    for (const QRegion& r : painted) all += r;
    EXPECT_EQ(all, QRegion(100, 230, 20, 20));

    // Nothing changed, nothing painted.
    painted.clear();
    QCoreApplication::processEvents();
    EXPECT_TRUE(painted.empty());
}

// With no compositor (as here) the window is cut to what is drawn, kept up to date as layers
// come, move and go; faint pixels are left out.
TEST(OverlayHost, WithoutACompositorTheWindowIsCutToTheDrawing) {
    OverlayHost host(QRect(0, 0, 400, 300));
    auto solid = square(QRectF(10, 10, 20, 20), Qt::red);
    auto faint = square(QRectF(200, 100, 40, 40), QColor(0, 0, 255, 60));
    {
        Transaction t;
        host.root()->addSublayer(solid);
        host.root()->addSublayer(faint);
    }
    EXPECT_EQ(host.overlay().shapes(), QRegion(10, 270, 20, 20)) << "kept before the window shows";
    host.overlay().show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.overlay().cut());
    solid->setPosition(QPointF(110, 60));
    EXPECT_EQ(host.overlay().shapes(), QRegion(100, 230, 20, 20));
    solid->removeFromSuperlayer();
    EXPECT_EQ(host.overlay().shapes(), QRegion());
}

// The window's shapes always equal the picture's pixels at least half opaque, however the
// drawing changes: round, faded and turned things moving over and past each other.
TEST(OverlayHost, WithoutACompositorTheShapesFollowEveryPixel) {
    OverlayHost host(QRect(0, 0, 300, 200));
    auto disc = square(QRectF(20, 20, 70, 50), QColor(200, 30, 30));
    disc->setCornerRadius(25);
    auto fading = square(QRectF(150, 40, 60, 60), QColor(30, 200, 30));
    auto turned = square(QRectF(100, 100, 80, 30), QColor(30, 30, 200, 200));
    {
        Transaction t;
        for (const auto& l : {disc, fading, turned}) host.root()->addSublayer(l);
    }
    auto drawn = [&] {
        QRegion region;
        const QImage& picture = host.picture();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) >= 128) region += QRect(x, y, 1, 1);
        return region;
    };
    for (int step = 0; step < 12; ++step) {
        {
            Transaction t;
            disc->setPosition(disc->position() + QPointF(13.3, 4.7));
            fading->setOpacity(1.0 - step / 11.0);
            turned->setTransform(QTransform().rotate(17.0 * step));
            if (step == 6) disc->setHidden(true);
        }
        // (Compared as areas: a region's rectangles may be cut differently for the same area.)
        const QRegion apart = host.overlay().shapes() ^ drawn();
        ASSERT_TRUE(apart.isEmpty()) << step << ": apart around " << apart.boundingRect().x() << ", " << apart.boundingRect().y();
    }
}

// A cut window shows its pixels opaque, as they are stored: the soft edges of what is drawn
// (at least half opaque, or outside the shapes) show in their own colour, not darkened by their
// alpha, and what the shapes leave out is clear.
TEST(OverlayHost, WithoutACompositorTheShownPixelsShowInTheirOwnColour) {
    OverlayHost host(QRect(0, 0, 200, 100));
    struct Case {
        QColor colour;
        QRgb shown;
    } cases[] = {
        {QColor(200, 100, 50), qRgb(200, 100, 50)},
        {QColor(200, 100, 50, 153), qRgb(200, 100, 50)},  // 60 %: a soft edge
        {QColor(195, 209, 229, 130), qRgb(195, 209, 229)},
        {QColor(0, 0, 255, 60), qRgba(0, 0, 0, 0)},      // faint: outside the shapes
    };
    std::vector<LayerPtr> squares;
    {
        Transaction t;
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            squares.push_back(square(QRectF(10 + 40 * double(i), 10, 20, 20), cases[i].colour));
            host.root()->addSublayer(squares.back());
        }
    }
    host.overlay().show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(host.overlay().cut());
    const QImage shot = host.overlay().grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const QRgb p = shot.pixel(20 + 40 * int(i), 80);
        // The stored (premultiplied) value is what the window shows.
        EXPECT_EQ(qAlpha(p), qAlpha(cases[i].shown));
        EXPECT_NEAR(qRed(p), qRed(cases[i].shown), 1);
        EXPECT_NEAR(qGreen(p), qGreen(cases[i].shown), 1);
        EXPECT_NEAR(qBlue(p), qBlue(cases[i].shown), 1);
    }
}

TEST(OverlayHost, TheRootFollowsTheWindowsFrame) {
    OverlayHost host(QRect(50, 60, 400, 300));
    EXPECT_EQ(host.root()->bounds(), QRectF(0, 0, 400, 300));
    host.setFrame(QRect(0, 700, 1000, 80));
    EXPECT_EQ(host.overlay().geometry(), QRect(0, 700, 1000, 80));
    EXPECT_EQ(host.root()->bounds(), QRectF(0, 0, 1000, 80));
    EXPECT_EQ(host.renderer().size(), QSize(1000, 80));
    host.root()->addSublayer(square(QRectF(0, 0, 10, 10), Qt::green));
    EXPECT_EQ(host.picture().size(), QSize(1000, 80));
    EXPECT_EQ(host.picture().pixelColor(5, 75), QColor(Qt::green));
}
