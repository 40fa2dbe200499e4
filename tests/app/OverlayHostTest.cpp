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
