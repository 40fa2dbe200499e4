#include "gfx/RoundedRect.h"

#include <QPainterPathStroker>
#include <cmath>
#include <gtest/gtest.h>

using namespace tw;

namespace {

// The largest distance from `centre` of the path's outline, sampled along it.
double farthest(const QPainterPath& path, QPointF centre) {
    double far = 0;
    for (int i = 0; i <= 2000; ++i) far = std::max(far, QLineF(centre, path.pointAtPercent(i / 2000.0)).length());
    return far;
}

} // namespace

TEST(ContinuousRoundedRect, StaysInItsRectangleAndRoundsEveryCorner) {
    const QRectF r(10, 20, 100, 60);
    for (double radius : {2.0, 10.0, 19.6, 25.0, 30.0, 500.0}) {
        SCOPED_TRACE(radius);
        const QPainterPath path = continuousRoundedRect(r, radius);
        EXPECT_EQ(path.fillRule(), Qt::WindingFill);
        const QRectF bounds = path.boundingRect();
        EXPECT_NEAR(bounds.left(), r.left(), 1e-9);
        EXPECT_NEAR(bounds.right(), r.right(), 1e-9);
        EXPECT_NEAR(bounds.top(), r.top(), 1e-9);
        EXPECT_NEAR(bounds.bottom(), r.bottom(), 1e-9);
        EXPECT_TRUE(path.contains(r.center()));
        // Edge midpoints are on the outline; corners are cut off.
        EXPECT_TRUE(path.contains(QPointF(r.center().x(), r.top() + 0.01)));
        EXPECT_TRUE(path.contains(QPointF(r.left() + 0.01, r.center().y())));
        for (QPointF corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
            const QPointF inward = (r.center() - corner) / QLineF(corner, r.center()).length();
            EXPECT_FALSE(path.contains(corner + inward * 0.2 * std::min(radius, 30.0)));
        }
    }
}

TEST(ContinuousRoundedRect, RoundsLaterAndDeeperThanACircularCorner) {
    // Along the top edge, a circular corner of radius 10 is straight from 10 in; the continuous
    // one still curves away from the edge there, and starts rounding about 15.3 in.
    const QRectF r(0, 0, 100, 100);
    const QPainterPath path = continuousRoundedRect(r, 10);
    EXPECT_FALSE(path.contains(QPointF(12, 0.02)));
    EXPECT_TRUE(path.contains(QPointF(16, 0.02)));
    // On the diagonal it passes where a circle of that radius does.
    const double mid = 10 * (1 - std::sqrt(0.5));
    EXPECT_TRUE(path.contains(QPointF(mid + 0.05, mid + 0.05)));
    EXPECT_FALSE(path.contains(QPointF(mid - 0.05, mid - 0.05)));
}

TEST(ContinuousRoundedRect, ARadiusOfHalfTheSideGivesACapsule) {
    const QRectF r(0, 0, 80, 20);
    for (double radius : {10.0, 40.0}) {
        const QPainterPath path = continuousRoundedRect(r, radius);
        // Both ends are half circles of radius 10.
        EXPECT_NEAR(farthest(path, QPointF(10, 10)), 70, 0.05);
        for (int deg = 90; deg <= 270; deg += 15) {
            const double a = deg * M_PI / 180;
            EXPECT_TRUE(path.contains(QPointF(10 + 9.9 * std::cos(a), 10 + 9.9 * std::sin(a)))) << deg;
            EXPECT_FALSE(path.contains(QPointF(10 + 10.1 * std::cos(a), 10 + 10.1 * std::sin(a)))) << deg;
        }
    }
}

TEST(ContinuousRoundedRect, NoRadiusGivesThePlainRectangle) {
    const QRectF r(1, 2, 30, 40);
    for (double radius : {0.0, -3.0, std::nan(""), double(INFINITY)}) {
        const QPainterPath path = continuousRoundedRect(r, radius);
        EXPECT_EQ(path.boundingRect(), r) << radius;
        EXPECT_TRUE(path.contains(QPointF(1.01, 2.01))) << radius;
    }
    EXPECT_TRUE(continuousRoundedRect(QRectF(5, 5, 0, 10), 4).boundingRect().width() == 0);
}
