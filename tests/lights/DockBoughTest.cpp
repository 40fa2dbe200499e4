// The bough's outline and the chain laid on it.
#include "LumvineTesting.h"

#include "lights/DockShape.h"
#include "lights/Lumvine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace tw;

namespace {
const double halfRoot2 = std::sqrt(0.5);

double wrap(double a) { return std::atan2(std::sin(a), std::cos(a)); }

Lumvine bough(DockEdge edge, BulbStyle style, QSizeF size, int colors = 5) {
    return Lumvine(3340, LumvineKind::bough(edge), style, size, QPointF(300, 1000), colors, 0);
}

void expectPoint(const DockShape::Point& p, double x, double y, double dx, double dy) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(p.dx, dx, 1e-9);
    EXPECT_NEAR(p.dy, dy, 1e-9);
}
} // namespace

TEST(DockShape, CornersAndSidesFollowTheDocksDepth) {
    struct Case {
        double depth, radius, bottom, side;
    } cases[] = {
        {70, 17.45, -56, 39.55},  // 0.235 * 70 = 16.45; the sides stop 14 pt above the far edge
        {20, 10, -9, 0},          // 0.235 * 20 is under 9: no room for sides below the corners
        {100, 23, -86, 64},       // 23.5 is held to 22
        {40, 10.4, -26, 16.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        const DockShape s(QSizeF(800, c.depth), DockEdge::bottom);
        EXPECT_EQ(s.length, 800);
        EXPECT_EQ(s.depth, c.depth);
        EXPECT_NEAR(s.radius, c.radius, 1e-12);
        EXPECT_NEAR(s.bottom, c.bottom, 1e-12);
        EXPECT_NEAR(s.side(), c.side, 1e-12);
        EXPECT_EQ(s.top, 1);
        EXPECT_EQ(s.left, -1);
        EXPECT_EQ(s.right, 801);
        EXPECT_NEAR(s.total(), 2 * c.side + c.radius * std::numbers::pi + (802 - 2 * c.radius), 1e-9);
    }
    // A side Dock measures its length down the screen and its depth across.
    for (DockEdge e : {DockEdge::left, DockEdge::right}) {
        const DockShape s(QSizeF(70, 800), e);
        EXPECT_EQ(s.length, 800);
        EXPECT_EQ(s.depth, 70);
        EXPECT_NEAR(s.radius, 17.45, 1e-12);
    }
}

TEST(DockShape, AtWalksUpTheStartRoundTheCornersAlongTheTopAndDownTheEnd) {
    const DockShape s(QSizeF(1000, 70), DockEdge::bottom);
    const double r = 17.45, side = 39.55, arc = r * std::numbers::pi / 2, straight = 1002 - 2 * r;
    ASSERT_NEAR(s.arc(), arc, 1e-12);
    ASSERT_NEAR(s.straight(), straight, 1e-12);
    ASSERT_NEAR(s.total(), 2 * side + 2 * arc + straight, 1e-9);

    expectPoint(s.at(0), -1, -56, 0, 1);
    expectPoint(s.at(-30), -1, -56, 0, 1);
    expectPoint(s.at(10), -1, -46, 0, 1);
    // Halfway round the start corner, heading up and along at 45 degrees.
    expectPoint(s.at(side + arc / 2), -1 + r - r * halfRoot2, 1 - r + r * halfRoot2, halfRoot2, halfRoot2);
    expectPoint(s.at(side + arc), -1 + r, 1, 1, 0);
    expectPoint(s.at(s.total() / 2), 500, 1, 1, 0);
    expectPoint(s.at(side + 1.5 * arc + straight), 1001 - r + r * halfRoot2, 1 - r + r * halfRoot2, halfRoot2,
                -halfRoot2);
    expectPoint(s.at(side + 2 * arc + straight), 1001, 1 - r, 0, -1);
    expectPoint(s.at(s.total()), 1001, -56, 0, -1);
    expectPoint(s.at(s.total() + 30), 1001, -56, 0, -1);

    // No jumps anywhere along it, and each direction is where the outline goes next.
    const double h = 0.25;
    for (double d = h; d + h <= s.total(); d += h) {
        const DockShape::Point a = s.at(d - h), p = s.at(d), b = s.at(d + h);
        EXPECT_NEAR(std::hypot(b.x - p.x, b.y - p.y), h, 1e-3) << d;
        EXPECT_NEAR(std::hypot(p.dx, p.dy), 1, 1e-12) << d;
        EXPECT_NEAR((b.x - a.x) / (2 * h), p.dx, 0.02) << d;
        EXPECT_NEAR((b.y - a.y) / (2 * h), p.dy, 0.02) << d;
    }
}

TEST(DockShape, OnAShortDockTheCornersMeetAndTheTopVanishes) {
    const DockShape s(QSizeF(20, 70), DockEdge::bottom);
    EXPECT_EQ(s.straight(), 0);
    EXPECT_NEAR(s.total(), 2 * 39.55 + 17.45 * std::numbers::pi, 1e-9);
    // Right after the start corner comes the end corner.
    expectPoint(s.at(39.55 + 17.45 * std::numbers::pi / 2 + 1e-12), 21 - 17.45, 1, 1, 0);
    expectPoint(s.at(s.total()), 21, -56, 0, -1);
}

TEST(DockBough, ClassicAndGlobeBulbsComeInMirroredPairsAboutTheMiddle) {
    struct Case {
        BulbStyle style;
        double length;
        int bulbs;
    } cases[] = {
        // With depth 70 the start corner's middle is at x = -1 + 17.45 (1 - sqrt 1/2) = 4.111.
        // Classic: gap 39.2, reach 14.16: pairs = floor((mid - 4.111 - 16 - 24.78 - 19.6) / 39.2) + 1.
        {BulbStyle::classic, 1000, 24}, // floor(435.51 / 39.2) + 1 = 12 pairs
        {BulbStyle::classic, 400, 8},   // floor(135.51 / 39.2) + 1 = 4
        {BulbStyle::classic, 100, 2},   // negative: one pair all the same
        // Globe: gap 53.76, reach 15.4: floor((500 - 4.111 - 16 - 26.95 - 26.88) / 53.76) + 1 = 8.
        {BulbStyle::globe, 1000, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.style) << " " << c.length);
        const Lumvine chain = bough(DockEdge::bottom, c.style, QSizeF(c.length, 70));
        ASSERT_EQ(int(chain.bulbs.size()), c.bulbs);
        const double gap = c.style == BulbStyle::globe ? 53.76 : 39.2;
        const double lean = c.style == BulbStyle::globe ? 1.08 : 1.2;
        const double mid = c.length / 2;
        const int n = c.bulbs;
        for (int i = 0; i < n; ++i) {
            const Bulb& a = chain.bulbs[i];
            const Bulb& b = chain.bulbs[n - 1 - i];
            EXPECT_EQ(a.seq, i);
            EXPECT_EQ(a.color, i % 5);
            // Mirror images across the middle, leaning away from it.
            EXPECT_NEAR(chain.pdx[a.p] + chain.pdx[b.p], c.length, 1e-9) << i;
            EXPECT_NEAR(chain.pdy[a.p], chain.pdy[b.p], 1e-9) << i;
            ASSERT_TRUE(a.fixed.has_value());
            EXPECT_NEAR(*a.fixed, i < n / 2 ? std::numbers::pi + lean : std::numbers::pi - lean, 1e-12) << i;
            EXPECT_EQ(a.angle, *a.fixed + a.jitter);
            EXPECT_GE(a.jitter, -0.05);
            EXPECT_LT(a.jitter, 0.05);
            EXPECT_GE(a.speed, 0.7);
            EXPECT_LT(a.speed, 1.9);
            // A gap apart, half a gap either side of the middle (to within the wire's 3 pt steps).
            const int k = i < n / 2 ? n / 2 - 1 - i : i - n / 2;
            const double place = i < n / 2 ? mid - gap / 2 - k * gap : mid + gap / 2 + k * gap;
            EXPECT_NEAR(chain.pdx[a.p], place, 1.5) << i;
            // On a crest of the wire's ripple, which peaks 2.1 pt above the Dock at every bulb.
            EXPECT_LT(chain.pdy[a.p], -2.06) << i;
            EXPECT_EQ(a.prev, a.p - 1);
            EXPECT_EQ(a.next, a.p + 1);
        }
    }
}

TEST(DockBough, TheWireIsAllPinnedOneOpenChainLinkedAtItsOwnLengths) {
    for (BulbStyle style : {BulbStyle::classic, BulbStyle::fairy, BulbStyle::globe}) {
        SCOPED_TRACE(int(style));
        Lumvine chain = bough(DockEdge::bottom, style, QSizeF(900, 66));
        const std::size_t n = chain.x.size();
        ASSERT_GT(n, 100u);
        ASSERT_EQ(chain.chains.size(), 1u);
        EXPECT_EQ(chain.closed, std::vector<bool>{false});
        ASSERT_EQ(chain.chains[0].size(), n);
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_EQ(chain.chains[0][i], int(i));
            EXPECT_TRUE(chain.pinned[i]);
        }
        ASSERT_EQ(chain.la.size(), n - 1);
        for (std::size_t k = 0; k < n - 1; ++k) {
            EXPECT_EQ(chain.la[k], int(k));
            EXPECT_EQ(chain.lb[k], int(k + 1));
            const double length = std::hypot(chain.x[k + 1] - chain.x[k], chain.y[k + 1] - chain.y[k]);
            EXPECT_NEAR(chain.ll[k], length, 1e-9);
            EXPECT_LT(chain.ll[k], 3.5);
        }

        // Stepping never moves the wire, however the Dock moves or the wind blows; the bulbs swing.
        std::vector<double> angles;
        for (const Bulb& b : chain.bulbs) angles.push_back(b.angle);
        QPointF at = chain.origin;
        for (int f = 0; f < 30; ++f) {
            at += QPointF(7, -3);
            chain.step(at, 1.0 / 60, f / 60.0, 1.0, true);
        }
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_NEAR(chain.x[i] - at.x(), chain.pdx[i], 1e-9);
            EXPECT_NEAR(chain.y[i] - at.y(), chain.pdy[i], 1e-9);
        }
        if (style != BulbStyle::fairy) {
            int swung = 0;
            for (std::size_t i = 0; i < chain.bulbs.size(); ++i) swung += chain.bulbs[i].angle != angles[i];
            EXPECT_EQ(swung, int(chain.bulbs.size()));
        }
    }
}

TEST(DockBough, TheClassicWireRunsOverTheTopFromCornerToCorner) {
    const Lumvine chain = bough(DockEdge::bottom, BulbStyle::classic, QSizeF(1000, 70));
    const double x0 = -1 + 17.45 * (1 - halfRoot2);
    const std::size_t n = chain.x.size();
    // floor((1000 - 2 x0) / 3) steps, so one more point.
    EXPECT_EQ(n, std::size_t(std::floor((1000 - 2 * x0) / 3)) + 1);
    EXPECT_NEAR(chain.pdx.front(), x0, 1e-9);
    EXPECT_NEAR(chain.pdx.back(), 1000 - x0, 1e-9);
    for (std::size_t i = 0; i < n; ++i) {
        // 1 pt over the Dock, give or take the 1.1 pt ripple.
        EXPECT_GE(chain.pdy[i], -2.1 - 1e-12);
        EXPECT_LE(chain.pdy[i], 0.1 + 1e-12);
    }
}

TEST(DockBough, FairyLightsWindRoundTheWholeOutlineClearOfTheBowsAndTheHolly) {
    const QSizeF size(1000, 70);
    const Lumvine chain = bough(DockEdge::bottom, BulbStyle::fairy, size);
    const DockShape shape(size, DockEdge::bottom);
    const double total = shape.total();
    const int n = int(chain.x.size()) - 1;
    EXPECT_EQ(n, int(total / 3));
    for (int i = 0; i <= n; ++i) {
        // Never further than 3.1 + 1.3 pt from the outline, across it.
        const DockShape::Point p = shape.at(i * total / n);
        EXPECT_LE(std::hypot(chain.pdx[i] - p.x, chain.pdy[i] + p.y), 4.4 + 1e-9) << i;
    }
    // From 9.2 pt in, every 18.4 pt: 60 places, less one by each bow and one by the holly.
    ASSERT_EQ(chain.bulbs.size(), 57u);
    const double lmid = 39.55 + 17.45 * std::numbers::pi / 4, rmid = total - lmid;
    for (const Bulb& b : chain.bulbs) {
        EXPECT_FALSE(b.fixed.has_value());
        EXPECT_EQ(b.angle, b.jitter);
        const double along = b.p * total / n;
        EXPECT_GE(std::abs(along - total / 2), 8 - 1.5) << b.seq;
        EXPECT_GE(std::abs(along - lmid), 10 - 1.5) << b.seq;
        EXPECT_GE(std::abs(along - rmid), 10 - 1.5) << b.seq;
    }
    // Down the sides too, not only over the top.
    EXPECT_LT(chain.bulbs.front().p * total / n, shape.side());
    EXPECT_GT(chain.bulbs.back().p * total / n, total - shape.side());
}

TEST(DockBough, SideDocksCarryTheBottomLayoutTurnedAQuarter) {
    for (BulbStyle style : {BulbStyle::classic, BulbStyle::fairy, BulbStyle::globe}) {
        SCOPED_TRACE(int(style));
        const double L = 760, D = 64;
        const Lumvine bottom = bough(DockEdge::bottom, style, QSizeF(L, D));
        const Lumvine left = bough(DockEdge::left, style, QSizeF(D, L));
        const Lumvine right = bough(DockEdge::right, style, QSizeF(D, L));
        ASSERT_EQ(left.x.size(), bottom.x.size());
        ASSERT_EQ(right.x.size(), bottom.x.size());
        for (std::size_t i = 0; i < bottom.x.size(); ++i) {
            // A left Dock's top faces right, along x = D; a right Dock's faces left along x = 0 and
            // starts from the bottom.
            EXPECT_NEAR(left.pdx[i], D - bottom.pdy[i], 1e-9);
            EXPECT_NEAR(left.pdy[i], bottom.pdx[i], 1e-9);
            EXPECT_NEAR(right.pdx[i], bottom.pdy[i], 1e-9);
            EXPECT_NEAR(right.pdy[i], L - bottom.pdx[i], 1e-9);
        }
        for (std::size_t k = 0; k < bottom.ll.size(); ++k) EXPECT_NEAR(left.ll[k], bottom.ll[k], 1e-9);
        ASSERT_EQ(left.bulbs.size(), bottom.bulbs.size());
        ASSERT_EQ(right.bulbs.size(), bottom.bulbs.size());
        for (std::size_t i = 0; i < bottom.bulbs.size(); ++i) {
            const Bulb &b = bottom.bulbs[i], &l = left.bulbs[i], &r = right.bulbs[i];
            for (const Bulb* side : {&l, &r}) {
                EXPECT_EQ(side->p, b.p);
                EXPECT_EQ(side->prev, b.prev);
                EXPECT_EQ(side->next, b.next);
                EXPECT_EQ(side->jitter, b.jitter);
                EXPECT_EQ(side->phase, b.phase);
                EXPECT_EQ(side->speed, b.speed);
            }
            if (style == BulbStyle::fairy) {
                EXPECT_EQ(l.angle, b.angle);
                EXPECT_EQ(r.angle, b.angle);
            } else {
                // Turned with the layout: still pointing away from the Dock and from its middle.
                EXPECT_NEAR(wrap(l.angle - (b.angle - std::numbers::pi / 2)), 0, 1e-12) << i;
                EXPECT_NEAR(wrap(r.angle - (b.angle + std::numbers::pi / 2)), 0, 1e-12) << i;
                EXPECT_NEAR(wrap(*l.fixed - (*b.fixed - std::numbers::pi / 2)), 0, 1e-12) << i;
            }
        }
    }
}

TEST(DockBough, ASeedAlwaysLaysTheSameBoughAndARebuildKeepsTheBrightness) {
    Lumvine a = bough(DockEdge::bottom, BulbStyle::globe, QSizeF(840, 72), 3);
    const Lumvine b = bough(DockEdge::bottom, BulbStyle::globe, QSizeF(840, 72), 3);
    expectSameChain(a, b);
    for (const Bulb& bulb : a.bulbs) EXPECT_EQ(bulb.color, bulb.seq % 3);

    for (Bulb& bulb : a.bulbs) bulb.bright = 0.25 + bulb.seq;
    const std::size_t before = a.bulbs.size();
    a.rebuild(QSizeF(1200, 72), LumvineKind::bough(DockEdge::bottom), BulbStyle::globe, 3);
    ASSERT_GT(a.bulbs.size(), before);
    EXPECT_EQ(a.bulbs[before - 1].bright, 0.25 + double(before - 1));
    EXPECT_EQ(a.bulbs.back().bright, 0.25 + double(before - 1));
    EXPECT_EQ(a.bulbs.front().bright, 0.25);
}
