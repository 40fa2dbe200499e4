#include "platform/x11/Overlay.h"

#include <QCoreApplication>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tw;

// Frames repaint only what changed: a full-screen repaint every frame is what a decoration must
// never cost.
TEST(Overlay, RepaintsOnlyTheDamagedRegion) {
    Overlay overlay(QRect(0, 0, 400, 300));
    std::vector<QRegion> painted;
    overlay.paint = [&](QPainter& p, const QRegion& damage) {
        painted.push_back(damage);
        p.fillRect(QRect(10, 10, 20, 20), Qt::red);
    };
    overlay.show();
    QCoreApplication::processEvents();
    ASSERT_FALSE(painted.empty()) << "the first showing paints";
    painted.clear();

    const QRegion damage = QRegion(50, 60, 30, 20).united(QRect(200, 100, 10, 10));
    overlay.update(damage);
    QCoreApplication::processEvents();
    ASSERT_FALSE(painted.empty());
    QRegion all;
    for (const QRegion& r : painted) all += r;
    EXPECT_EQ(all, damage);

    // Nothing changed, nothing painted.
    painted.clear();
    QCoreApplication::processEvents();
    EXPECT_TRUE(painted.empty());
}
