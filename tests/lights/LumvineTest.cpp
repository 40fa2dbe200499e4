#include "LumvineTesting.h"

#include "app/SplitMix.h"
#include "lights/Lumvine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

using namespace tw;

namespace {
const QPointF somewhere(130, 90);

Lumvine windowChain(double width, double height, Drape drape = Drape::swags,
                    BulbStyle style = BulbStyle::classic, int colors = 5) {
    return Lumvine(77, LumvineKind::window(drape), style, QSizeF(width, height), somewhere, colors, 0);
}

int pinCount(const Lumvine& c) {
    int n = 0;
    for (auto p : c.pinned) n += p;
    return n;
}

struct Layout {
    const char* name;
    LumvineKind kind;
    BulbStyle style;
    QSizeF size;
};

const Layout layouts[] = {
    {"classic swags", LumvineKind::window(Drape::swags), BulbStyle::classic, {900, 500}},
    {"globe drape", LumvineKind::window(Drape::drape), BulbStyle::globe, {700, 400}},
    {"fairy frame", LumvineKind::window(Drape::frame), BulbStyle::fairy, {640, 380}},
    {"classic frame", LumvineKind::window(Drape::frame), BulbStyle::classic, {300, 200}},
    {"Dock bottom", LumvineKind::dock(DockEdge::bottom), BulbStyle::classic, {600, 66}},
    {"Dock left", LumvineKind::dock(DockEdge::left), BulbStyle::globe, {66, 500}},
    {"Dock right", LumvineKind::dock(DockEdge::right), BulbStyle::fairy, {66, 500}},
};
} // namespace

TEST(Lumvine, ASeedAlwaysLaysTheSameChain) {
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        Lumvine a(4242, l.kind, l.style, l.size, somewhere, 5, 0);
        Lumvine b(4242, l.kind, l.style, l.size, somewhere, 5, 0);
        ASSERT_FALSE(a.bulbs.empty());
        expectSameChain(a, b);

        // Where the window stands does not change its layout or its bulbs.
        Lumvine moved(4242, l.kind, l.style, l.size, QPointF(2000, 1300), 5, 0);
        EXPECT_EQ(moved.pdx, a.pdx);
        EXPECT_EQ(moved.pdy, a.pdy);
        ASSERT_EQ(moved.bulbs.size(), a.bulbs.size());
        for (std::size_t i = 0; i < a.bulbs.size(); ++i) {
            EXPECT_EQ(moved.bulbs[i].p, a.bulbs[i].p);
            EXPECT_EQ(moved.bulbs[i].phase, a.bulbs[i].phase);
        }

        // Another seed: the same rope, other random values.
        Lumvine other(4243, l.kind, l.style, l.size, somewhere, 5, 0);
        EXPECT_EQ(other.pdx, a.pdx);
        ASSERT_EQ(other.bulbs.size(), a.bulbs.size());
        EXPECT_NE(other.bulbs[0].phase, a.bulbs[0].phase);

        // Rebuilding with the same inputs lays it again exactly, from a fresh generator.
        a.rebuild(l.size, l.kind, l.style, 5);
        expectSameChain(a, b);
    }
}

TEST(Lumvine, BulbsDrawTheirRandomValuesInOrder) {
    // Free bulbs: phase, speed, jitter (negated for odd bulbs), and a start angle of 0.4 jitter.
    Lumvine free = windowChain(900, 500);
    SplitMix rng(77);
    ASSERT_GE(free.bulbs.size(), 3u);
    for (const Bulb& b : free.bulbs) {
        const double phase = 2 * std::numbers::pi * rng.unit();
        const double speed = 0.7 + 1.2 * rng.unit();
        const double jitter = (0.12 + 0.3 * rng.unit()) * (b.seq % 2 ? -1 : 1);
        EXPECT_EQ(b.phase, phase);
        EXPECT_EQ(b.speed, speed);
        EXPECT_EQ(b.jitter, jitter);
        EXPECT_FALSE(b.fixed);
        EXPECT_EQ(b.angle, 0.4 * jitter);
        EXPECT_EQ(b.omega, 0);
        EXPECT_EQ(b.bright, 0);
    }

    // Bulbs held in a set direction lean by 0.8 of their jitter from it.
    Lumvine dock(77, LumvineKind::dock(DockEdge::bottom), BulbStyle::classic, QSizeF(600, 66), somewhere, 5, 0);
    SplitMix drng(77);
    for (const Bulb& b : dock.bulbs) {
        drng.unit();
        drng.unit();
        const double jitter = 0.8 * (0.12 + 0.3 * drng.unit()) * (b.seq % 2 ? -1 : 1);
        EXPECT_DOUBLE_EQ(b.jitter, jitter);
        EXPECT_EQ(b.angle, std::numbers::pi + b.jitter);
    }
}

TEST(Lumvine, ShortClassicSwag) {
    // Width 200, classic (spacing 35, rope segment 35 / 3):
    //   b = 200 - 32 = 168, n = max(round(168 / 230), 1) = 1: one span from the pin (16, 1) to the
    //   pin (184, 1). L = 168, S = 1.05 L = 176.4, M = round(176.4 / 11.667) = round(15.12) = 15
    //   segments of 176.4 / 15 = 11.76. Sag s = sqrt(3 * 168 * 8.4 / 8) = sqrt(529.2) = 23.0043.
    //   Free point j (1...14) at (16 + 11.2 j, 1 + 4 s (j/15)(1 - j/15)); the end pin is point 15.
    //   Point 8: (105.6, 1 + 92.0174 * 56/225) = (105.6, 23.9021).
    Lumvine c = windowChain(200, 150);
    ASSERT_EQ(c.x.size(), 16u);
    EXPECT_EQ(pinCount(c), 2);
    EXPECT_TRUE(c.pinned[0]);
    EXPECT_TRUE(c.pinned[15]);
    EXPECT_EQ(c.pdx[0], 16);
    EXPECT_EQ(c.pdy[0], 1);
    EXPECT_DOUBLE_EQ(c.pdx[15], 184);
    EXPECT_EQ(c.pdy[15], 1);
    EXPECT_NEAR(c.pdx[8], 105.6, 1e-9);
    EXPECT_NEAR(c.pdy[8], 23.9021, 1e-4);
    EXPECT_NEAR(c.pdy[1], 1 + 92.0174 * 14 / 225, 1e-4);
    ASSERT_EQ(c.ll.size(), 15u);
    for (double rest : c.ll) EXPECT_NEAR(rest, 11.76, 1e-12);
    ASSERT_EQ(c.chains.size(), 1u);
    EXPECT_EQ(c.chains[0].size(), 16u);
    EXPECT_EQ(c.closed, std::vector<bool>{false});

    // Bulbs: the distance walked along the laid polyline passes the marks 17.5, 52.5, 87.5, 122.5
    // and 157.5 at points 2 (24.81 walked), 5 (59.86), 8 (93.61), 11 (127.63) and 14 (163.45).
    // Points 2 (38.4, 11.6) and 5 (72.0, 21.4) lie over the title-bar buttons (x < 86, y < 40)
    // and get no bulb, so three bulbs hang at points 8, 11 and 14.
    ASSERT_EQ(c.bulbs.size(), 3u);
    const int at[] = {8, 11, 14};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.bulbs[i].p, at[i]);
        EXPECT_EQ(c.bulbs[i].prev, at[i] - 1);
        EXPECT_EQ(c.bulbs[i].next, at[i] + 1);
        EXPECT_EQ(c.bulbs[i].seq, i);
        EXPECT_EQ(c.bulbs[i].color, i);
    }
}

TEST(Lumvine, SwagPinsAcrossTheWindowTop) {
    struct Case {
        double width;
        std::vector<double> pins; // x offsets; all at y 1
    };
    const Case cases[] = {
        // b = 68, one span.
        {100, {16, 84}},
        // Narrower than 56: b is held at 40, so the chain reaches past the right edge.
        {30, {16, 56}},
        // b = 1168, n = round(5.08) = 5 spans of 233.6.
        {1200, {16, 249.6, 483.2, 716.8, 950.4, 1184}},
        // b = 368, n = round(1.6) = 2 spans of 184.
        {400, {16, 200, 384}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.width);
        Lumvine c = windowChain(k.width, 300);
        std::vector<double> pins;
        for (std::size_t i = 0; i < c.x.size(); ++i)
            if (c.pinned[i]) {
                pins.push_back(c.pdx[i]);
                EXPECT_EQ(c.pdy[i], 1);
            }
        ASSERT_EQ(pins.size(), k.pins.size());
        for (std::size_t i = 0; i < pins.size(); ++i) EXPECT_NEAR(pins[i], k.pins[i], 1e-9);
        // The swag chain runs through every point, from the first pin to the last.
        EXPECT_EQ(c.chains[0].size(), c.x.size());
        EXPECT_TRUE(c.pinned[c.chains[0].front()]);
        EXPECT_TRUE(c.pinned[c.chains[0].back()]);
        // Every free point sags below the pins.
        for (std::size_t i = 0; i < c.x.size(); ++i)
            if (!c.pinned[i]) {
                EXPECT_GT(c.pdy[i], 1);
            }
    }
}

TEST(Lumvine, NoBulbOverTheTitleBarButtonsOfAWindow) {
    for (Drape drape : {Drape::swags, Drape::drape, Drape::frame})
        for (BulbStyle style : {BulbStyle::classic, BulbStyle::fairy, BulbStyle::globe}) {
            Lumvine c = windowChain(500, 300, drape, style);
            ASSERT_FALSE(c.bulbs.empty());
            for (const Bulb& b : c.bulbs) EXPECT_FALSE(c.pdx[b.p] < 86 && c.pdy[b.p] < 40) << b.p;
        }
    // The Dock has no title bar: its first bulb sits half a spacing in.
    Lumvine dock(77, LumvineKind::dock(DockEdge::bottom), BulbStyle::classic, QSizeF(600, 66), somewhere, 5, 0);
    ASSERT_FALSE(dock.bulbs.empty());
    EXPECT_LT(dock.pdx[dock.bulbs[0].p], 40);
}

TEST(Lumvine, DrapeHangsTwoTails) {
    // Width 200 (the swag of ShortClassicSwag: points 0...15), height 500: L = clamp(100, 64, 150)
    // = 100. Left tail: round(100 / 11.667) = round(8.57) = 9 points below the first pin (16, 1);
    // right tail: round(92 / 11.667) = round(7.89) = 8 points below the last pin (184, 1).
    const double seg = 35.0 / 3;
    Lumvine c = windowChain(200, 500, Drape::drape);
    ASSERT_EQ(c.chains.size(), 3u);
    EXPECT_EQ(c.closed, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(c.chains[1], (std::vector<int>{0, 16, 17, 18, 19, 20, 21, 22, 23, 24}));
    EXPECT_EQ(c.chains[2], (std::vector<int>{15, 25, 26, 27, 28, 29, 30, 31, 32}));
    for (int i = 1; i <= 9; ++i) {
        EXPECT_EQ(c.pdx[15 + i], 16);
        EXPECT_NEAR(c.pdy[15 + i], 1 + i * seg, 1e-9);
        EXPECT_FALSE(c.pinned[15 + i]);
    }
    for (int i = 1; i <= 8; ++i) EXPECT_DOUBLE_EQ(c.pdx[24 + i], 184);
    EXPECT_EQ(c.ll.size(), 15u + 9 + 8);
    EXPECT_NEAR(c.ll.back(), seg, 1e-12);

    // Tail bulbs start 0.9 spacings (31.5) down, then every 35: at 35, 70 and 105 below the pin.
    // The left tail's first (16, 36) is over the title-bar buttons; the right tail is 92 long.
    // So after the swag's three bulbs: left tail points 21 and 24, right tail points 27 and 30.
    ASSERT_EQ(c.bulbs.size(), 7u);
    const int at[] = {8, 11, 14, 21, 24, 27, 30};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(c.bulbs[i].p, at[i]);
        EXPECT_EQ(c.bulbs[i].seq, i);
    }
    // The last point of a chain is its own next neighbour.
    EXPECT_EQ(c.bulbs[4].next, 24);
    EXPECT_EQ(c.bulbs[4].prev, 23);

    // Tail points: round(L / segment) and round(0.92 L / segment), L = 0.2 height held between
    // 64 and 150.
    struct Case {
        BulbStyle style;
        double height;
        std::size_t left, right;
    };
    const Case cases[] = {
        {BulbStyle::classic, 500, 9, 8},    // L 100: 8.57, 7.89
        {BulbStyle::classic, 480, 8, 8},    // L 96: 8.23, 7.57
        {BulbStyle::classic, 1000, 13, 12}, // L 150: 12.86, 11.83
        {BulbStyle::fairy, 100, 12, 11},    // L 64, segment 16 / 3: 12, 11.04
        {BulbStyle::fairy, 2000, 28, 26},   // L 150: 28.13, 25.88
        {BulbStyle::globe, 100, 4, 4},      // L 64, segment 16: 4, 3.68
    };
    for (const Case& k : cases) {
        Lumvine d = windowChain(200, k.height, Drape::drape, k.style);
        EXPECT_EQ(d.chains[1].size(), k.left + 1) << k.height;
        EXPECT_EQ(d.chains[2].size(), k.right + 1) << k.height;
    }
}

TEST(Lumvine, FrameRunsRoundTheWindowWithBulbsPointingOut) {
    // 200 by 100: the top and bottom get round(200 / 96) = 2 frame pins each, the sides one:
    // (0, 0), (100, 0), (200, 0), (200, 100), (100, 100), (0, 100).
    Lumvine c = windowChain(200, 100, Drape::frame);
    ASSERT_EQ(c.chains.size(), 1u);
    EXPECT_EQ(c.closed, std::vector<bool>{true});
    const std::vector<int>& loop = c.chains[0];
    EXPECT_EQ(loop.front(), 0);
    EXPECT_EQ(loop.back(), 0);
    // Every other point once.
    EXPECT_EQ(loop.size(), c.x.size() + 1);
    std::vector<QPointF> pins;
    for (int q : loop)
        if (c.pinned[q]) pins.emplace_back(c.pdx[q], c.pdy[q]);
    const std::vector<QPointF> expected{{0, 0}, {100, 0}, {200, 0}, {200, 100}, {100, 100}, {0, 100}, {0, 0}};
    EXPECT_EQ(pins, expected);
    // The loop is closed by a link back to the first point.
    EXPECT_EQ(c.lb.back(), 0);
    // Rope: 3 % slack along the top and bottom, 0.6 % down the sides: 1.03 * 400 + 1.006 * 200.
    double rope = 0;
    for (double r : c.ll) rope += r;
    EXPECT_NEAR(rope, 613.2, 1e-9);

    // Each bulb takes the direction of the side its span starts on: up along the top (the
    // corner ending the top included), right down the right side, down along the bottom, left
    // up the left side.
    ASSERT_GE(c.bulbs.size(), 10u);
    int sides[4] = {};
    for (const Bulb& b : c.bulbs) {
        ASSERT_TRUE(b.fixed);
        const double bx = c.pdx[b.p], by = c.pdy[b.p];
        const int side = bx == 200 && by > 0 ? 1 : by >= 100 ? 2 : bx == 0 ? 3 : 0;
        const double want = std::array{std::numbers::pi, std::numbers::pi / 2, 0.0, -std::numbers::pi / 2}[side];
        ++sides[side];
        EXPECT_EQ(*b.fixed, want) << bx << "," << by;
        EXPECT_EQ(b.angle, want + b.jitter);
    }
    for (int n : sides) EXPECT_GT(n, 0);
}

TEST(Lumvine, DockChainsStandOnTheDock) {
    // Bottom, 600 by 66: b = 572, n = round(3.81) = 4 spans of 143 from (14, 0). Its rope is
    // 1.022 b = 584.6 long, so bulbs at 17.5, 52.5, ..., 577.5: 17 of them.
    Lumvine bottom(3340, LumvineKind::dock(DockEdge::bottom), BulbStyle::classic, QSizeF(600, 66), somewhere, 5, 0);
    std::vector<QPointF> pins;
    for (std::size_t i = 0; i < bottom.x.size(); ++i)
        if (bottom.pinned[i]) pins.emplace_back(bottom.pdx[i], bottom.pdy[i]);
    EXPECT_EQ(pins, (std::vector<QPointF>{{14, 0}, {157, 0}, {300, 0}, {443, 0}, {586, 0}}));
    EXPECT_EQ(bottom.bulbs.size(), 17u);
    for (const Bulb& b : bottom.bulbs) EXPECT_EQ(b.fixed, std::optional<double>(std::numbers::pi));

    // Sides: down the Dock's screen-facing side, from 14 pt below its top, l = 500 - 28 = 472,
    // n = round(3.15) = 3 spans; bulbs point into the screen.
    struct Case {
        DockEdge edge;
        double x, angle;
    };
    for (Case k : {Case{DockEdge::left, 66, std::numbers::pi / 2}, Case{DockEdge::right, 0, -std::numbers::pi / 2}}) {
        Lumvine side(3340, LumvineKind::dock(k.edge), BulbStyle::globe, QSizeF(66, 500), somewhere, 5, 0);
        std::vector<QPointF> sidePins;
        for (std::size_t i = 0; i < side.x.size(); ++i) {
            EXPECT_EQ(side.pdx[i], k.x);
            if (side.pinned[i]) sidePins.emplace_back(side.pdx[i], side.pdy[i]);
        }
        ASSERT_EQ(sidePins.size(), 4u);
        EXPECT_EQ(sidePins.front(), QPointF(k.x, 14));
        EXPECT_DOUBLE_EQ(sidePins.back().y(), 486);
        ASSERT_FALSE(side.bulbs.empty());
        for (const Bulb& b : side.bulbs) EXPECT_EQ(b.fixed, std::optional<double>(k.angle));
        EXPECT_EQ(side.closed, std::vector<bool>{false});
    }
}

TEST(Lumvine, ColoursRunAlongTheChainsInOrder) {
    for (int colors : {1, 2, 5}) {
        Lumvine c = windowChain(900, 500, Drape::drape, BulbStyle::classic, colors);
        for (std::size_t i = 0; i < c.bulbs.size(); ++i) {
            EXPECT_EQ(c.bulbs[i].seq, int(i));
            EXPECT_EQ(c.bulbs[i].color, int(i) % colors);
        }
    }
    // At least one colour, whatever is asked for.
    Lumvine none = windowChain(900, 500, Drape::swags, BulbStyle::classic, 0);
    EXPECT_EQ(none.colorCount, 1);
    for (const Bulb& b : none.bulbs) EXPECT_EQ(b.color, 0);
}

TEST(Lumvine, NewChainStartsAliveAndSettled) {
    Lumvine c(9, LumvineKind::window(Drape::drape), BulbStyle::classic, QSizeF(500, 300), somewhere, 3, 12.5);
    EXPECT_EQ(c.born, 12.5);
    EXPECT_FALSE(c.dying);
    EXPECT_EQ(c.z, 0);
    EXPECT_EQ(c.screen, 0u);
    // Settled: at rest (no velocity), pins where they were laid, the rope hanging below them.
    EXPECT_EQ(c.x, c.ox);
    EXPECT_EQ(c.y, c.oy);
    for (std::size_t i = 0; i < c.x.size(); ++i)
        if (c.pinned[i]) {
            EXPECT_EQ(c.x[i], somewhere.x() + c.pdx[i]);
            EXPECT_EQ(c.y[i], somewhere.y() + c.pdy[i]);
        }
    // The left tail (height 300: 64 long, so 5 segments of 35 / 3) hangs straight down its
    // full length.
    const int tailEnd = c.chains[1].back();
    ASSERT_EQ(c.chains[1].size(), 6u);
    EXPECT_NEAR(c.x[tailEnd], somewhere.x() + 16, 1e-6);
    EXPECT_GE(c.y[tailEnd], somewhere.y() + 1 + 5 * 35.0 / 3);
}

TEST(Lumvine, RebuildKeepsEachBulbsBrightness) {
    // Dock chains have no title-bar gap: 200 wide gives a rope of 1.022 * 172 = 175.8 (5 bulbs),
    // 300 wide one of 278 (8 bulbs).
    const LumvineKind kind = LumvineKind::dock(DockEdge::bottom);
    Lumvine c(5, kind, BulbStyle::classic, QSizeF(200, 60), somewhere, 5, 1);
    ASSERT_EQ(c.bulbs.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) c.bulbs[i].bright = 0.1 * (i + 1);
    c.origin = QPointF(300, 40);
    c.dying = 4.0;
    c.z = 3;
    c.screen = 2;

    c.rebuild(QSizeF(300, 60), kind, BulbStyle::classic, 5);
    ASSERT_EQ(c.bulbs.size(), 8u);
    const double want[] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.5, 0.5, 0.5};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(c.bulbs[i].bright, want[i]) << i;
    EXPECT_EQ(c.size, QSizeF(300, 60));
    EXPECT_EQ(c.origin, QPointF(300, 40));
    EXPECT_EQ(c.born, 1);
    EXPECT_EQ(c.dying, 4.0);
    EXPECT_EQ(c.z, 3);
    EXPECT_EQ(c.screen, 2u);
    // Laid at the origin it has now.
    EXPECT_EQ(c.x[0], 300 + 14);

    // Fewer bulbs: each keeps its own.
    c.rebuild(QSizeF(200, 60), kind, BulbStyle::classic, 5);
    ASSERT_EQ(c.bulbs.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(c.bulbs[i].bright, want[i]);

    // A chain that had no bulbs (a 100 pt window: every place is over the title bar) starts its
    // new bulbs dark.
    Lumvine dark = windowChain(100, 300);
    ASSERT_TRUE(dark.bulbs.empty());
    dark.rebuild(QSizeF(900, 300), LumvineKind::window(Drape::drape), BulbStyle::globe, 4);
    ASSERT_FALSE(dark.bulbs.empty());
    for (const Bulb& b : dark.bulbs) EXPECT_EQ(b.bright, 0);
    EXPECT_EQ(dark.kind, LumvineKind::window(Drape::drape));
    EXPECT_EQ(dark.style, BulbStyle::globe);
    EXPECT_EQ(dark.colorCount, 4);
}

TEST(Lumvine, ARopeLongerThanAnyDesktopCanHoldIsRefused) {
    // Four 8K displays side by side: the widest arrangement there is.
    const double wide = 4 * 7680, high = 4320;
    struct Case {
        const char* what;
        LumvineKind kind;
        BulbStyle style;
        QSizeF size;
        bool laid;
    } cases[] = {
        {"fairy frame round four 8K displays", LumvineKind::window(Drape::frame), BulbStyle::fairy, {wide, high}, true},
        {"classic drape across them", LumvineKind::window(Drape::drape), BulbStyle::classic, {wide, high}, true},
        {"fairy Dock along them", LumvineKind::dock(DockEdge::bottom), BulbStyle::fairy, {wide, 80}, true},
        {"classic bough along them", LumvineKind::bough(DockEdge::bottom), BulbStyle::classic, {wide, 80}, true},
        {"fairy frame twice as far round", LumvineKind::window(Drape::frame), BulbStyle::fairy, {60000, 8000}, false},
        {"classic swags 300000 pt wide", LumvineKind::window(Drape::swags), BulbStyle::classic, {300000, 500}, false},
        {"globe Dock 400000 pt long", LumvineKind::dock(DockEdge::left), BulbStyle::globe, {80, 400000}, false},
        {"classic bough 290000 pt long", LumvineKind::bough(DockEdge::bottom), BulbStyle::classic, {290000, 80}, false},
        {"not a number", LumvineKind::window(Drape::swags), BulbStyle::classic, {qQNaN(), 500}, false},
        {"infinitely high", LumvineKind::window(Drape::frame), BulbStyle::globe, {500, qInf()}, false},
        {"an infinite Dock", LumvineKind::bough(DockEdge::right), BulbStyle::fairy, {80, qInf()}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lumvine chain(7, c.kind, c.style, c.size, somewhere, 5, 0);
        if (c.laid) {
            EXPECT_GT(chain.bulbs.size(), 600u);
            EXPECT_LE(chain.bulbs.size(), std::size_t(Lumvine::maxBulbs));
            continue;
        }
        EXPECT_TRUE(chain.x.empty());
        EXPECT_TRUE(chain.la.empty());
        EXPECT_TRUE(chain.chains.empty());
        EXPECT_TRUE(chain.bulbs.empty());
        // A refused chain steps, is brushed and is laid again for a sane size like any other.
        chain.step(QPointF(200, 100), 1.0 / 60, 1, 1, true);
        EXPECT_FALSE(chain.brush(QPointF(0, 0), QPointF(500, 500), 1.0 / 60, 1));
        chain.rebuild(QSizeF(800, 500), c.kind, c.style, 5);
        EXPECT_FALSE(chain.bulbs.empty());
    }
}

TEST(LumvineKind, EqualWhenCaseAndPayloadAre) {
    EXPECT_EQ(LumvineKind::window(Drape::frame), LumvineKind::window(Drape::frame));
    EXPECT_NE(LumvineKind::window(Drape::swags), LumvineKind::window(Drape::drape));
    EXPECT_NE(LumvineKind::dock(DockEdge::bottom), LumvineKind::bough(DockEdge::bottom));
    EXPECT_NE(LumvineKind::dock(DockEdge::left), LumvineKind::dock(DockEdge::right));
    EXPECT_NE(LumvineKind::window(Drape::swags), LumvineKind::dock(DockEdge::bottom));
}
