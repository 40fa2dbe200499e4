#include "LumvineTesting.h"

#include "lights/Lumvine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace tw;

namespace {
constexpr double frame = 1.0 / 60;
const QPointF home(200, 150);

double wrap(double a) { return std::atan2(std::sin(a), std::cos(a)); }

// A chain stepped for a while at one place, so that it hangs at rest.
Lumvine settled(LumvineKind kind = LumvineKind::window(Drape::drape), BulbStyle style = BulbStyle::classic,
                QSizeF size = {600, 300}, double swing = 0.4) {
    Lumvine c(31, kind, style, size, home, 5, 0);
    for (int i = 0; i < 600; ++i) c.step(home, frame, i * frame, swing, false);
    return c;
}

// Steps a chain `frames` times at one place; returns the media time reached.
double hold(Lumvine& c, QPointF at, int frames, double now, double swing = 0.4, bool breeze = false) {
    for (int i = 0; i < frames; ++i) c.step(at, frame, now += frame, swing, breeze);
    return now;
}

// The largest distance between a's points and b's points moved by d.
double deviation(const Lumvine& a, const Lumvine& b, QPointF d) {
    double worst = 0;
    for (std::size_t i = 0; i < a.x.size(); ++i)
        worst = std::max(worst, std::hypot(a.x[i] - b.x[i] - d.x(), a.y[i] - b.y[i] - d.y()));
    return worst;
}
} // namespace

TEST(LumvinePhysics, ASettledChainHangsStillBelowItsPins) {
    Lumvine c = settled();
    const Lumvine before = c;
    hold(c, home, 1, 10);
    EXPECT_LT(deviation(c, before, {0, 0}), 1e-9);
    for (std::size_t i = 0; i < c.bulbs.size(); ++i) {
        EXPECT_NEAR(c.bulbs[i].angle, before.bulbs[i].angle, 1e-9);
        EXPECT_LT(std::abs(c.bulbs[i].omega), 1e-9);
    }
    // The pins hold their laid places; the swag sags towards +y between them; the tails hang
    // plumb, each point below the one before.
    for (std::size_t i = 0; i < c.x.size(); ++i)
        if (c.pinned[i]) {
            EXPECT_NEAR(c.x[i], home.x() + c.pdx[i], 1e-9);
            EXPECT_NEAR(c.y[i], home.y() + c.pdy[i], 1e-9);
        }
    double deepest = 0;
    for (int q : c.chains[0])
        if (!c.pinned[q]) {
            EXPECT_GT(c.y[q], home.y() + 1);
            deepest = std::max(deepest, c.y[q] - home.y() - 1);
        }
    // Two spans of 284 with 5 % slack are laid with a sag of sqrt(3 * 284 * 14.2 / 8) = 38.9;
    // hanging, the rope stretches a little under its weight and sags further.
    EXPECT_GT(deepest, 38.9);
    for (std::size_t t = 1; t < 3; ++t) {
        const std::vector<int>& tail = c.chains[t];
        for (std::size_t j = 1; j < tail.size(); ++j) {
            EXPECT_NEAR(c.x[tail[j]], c.x[tail[0]], 1e-6);
            EXPECT_GT(c.y[tail[j]], c.y[tail[j - 1]]);
        }
    }
}

TEST(LumvinePhysics, PinsFollowTheWindowExactly) {
    Lumvine c = settled(LumvineKind::window(Drape::frame));
    QPointF at = home;
    double now = 10;
    for (int i = 0; i < 30; ++i) {
        at += QPointF(7, -3);
        c.step(at, frame, now += frame, 0.7, true);
        EXPECT_EQ(c.origin, at);
        for (std::size_t p = 0; p < c.x.size(); ++p)
            if (c.pinned[p]) {
                ASSERT_NEAR(c.x[p], at.x() + c.pdx[p], 1e-9);
                ASSERT_NEAR(c.y[p], at.y() + c.pdy[p], 1e-9);
                // Pins carry no velocity.
                ASSERT_EQ(c.ox[p], c.x[p]);
                ASSERT_EQ(c.oy[p], c.y[p]);
            }
    }
}

TEST(LumvinePhysics, AJumpOfMoreThan420PointsCarriesTheRopeOverWhole) {
    struct Case {
        QPointF move;
        bool jumps;
    };
    const Case cases[] = {
        {{421, 0}, true},
        {{0, -500}, true},
        {{300, 300}, true}, // 424.3
        {{-2000, 800}, true},
        {{420, 0}, false},
        {{252, 336}, false}, // exactly 420 on a slant
        {{0, -420}, false},
    };
    const Lumvine rest = settled();
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::PrintToString(k.move));
        Lumvine moved = rest, stayed = rest;
        moved.step(home + k.move, frame, 10, 0.4, false);
        stayed.step(home, frame, 10, 0.4, false);
        EXPECT_EQ(moved.origin, home + k.move);
        if (k.jumps) {
            // The same chain, only somewhere else: same shape, no velocity, same bulbs.
            EXPECT_LT(deviation(moved, stayed, k.move), 1e-6);
            for (std::size_t i = 0; i < moved.x.size(); ++i) {
                EXPECT_NEAR(moved.x[i] - moved.ox[i], stayed.x[i] - stayed.ox[i], 1e-6);
                EXPECT_NEAR(moved.y[i] - moved.oy[i], stayed.y[i] - stayed.oy[i], 1e-6);
            }
            for (std::size_t i = 0; i < moved.bulbs.size(); ++i)
                EXPECT_NEAR(moved.bulbs[i].angle, stayed.bulbs[i].angle, 1e-6);
            // And it stays at rest afterwards.
            hold(moved, home + k.move, 60, 10);
            hold(stayed, home, 60, 10);
            EXPECT_LT(deviation(moved, stayed, k.move), 1e-6);
        } else {
            // Dragged: the free rope lags behind its pins.
            EXPECT_GT(deviation(moved, stayed, k.move), 20);
        }
    }
}

TEST(LumvinePhysics, SwingDecidesHowMuchOfAMoveIsLeftToThePhysics) {
    const QPointF move(30, 0);
    double followed[3];
    const double swings[3] = {0, 0.4, 1};
    for (int s = 0; s < 3; ++s) {
        Lumvine c = settled(LumvineKind::window(Drape::swags), BulbStyle::classic, {600, 300}, swings[s]);
        const Lumvine before = c;
        c.step(home + move, frame, 10, swings[s], false);
        // The free points' mean travel in this frame, as a share of the move.
        double sum = 0;
        int n = 0;
        for (std::size_t i = 0; i < c.x.size(); ++i)
            if (!c.pinned[i]) {
                sum += c.x[i] - before.x[i];
                ++n;
            }
        followed[s] = sum / n / move.x();

        // Whatever the swing, the rope comes to rest in its old shape under the moved window.
        hold(c, home + move, 900, 10, swings[s]);
        Lumvine still = before;
        hold(still, home, 900, 10, swings[s]);
        EXPECT_LT(deviation(c, still, move), 1e-6) << swings[s];
    }
    // At swing 0 the rope travels with its window; at swing 1 the move is left to the physics.
    EXPECT_GT(followed[0], 0.85);
    EXPECT_LT(followed[2], 0.2);
    EXPECT_GT(followed[1], followed[2]);
    EXPECT_LT(followed[1], followed[0]);
}

TEST(LumvinePhysics, BulbsSwingWhenTheWindowMovesAndCalmDown) {
    double response[2];
    const double swings[2] = {0, 0.4};
    for (int s = 0; s < 2; ++s) {
        Lumvine c = settled(LumvineKind::window(Drape::swags), BulbStyle::classic, {600, 300}, swings[s]);
        const Lumvine calm = c;
        double now = 10;
        // Dragged right by 10 points a frame for four frames, then let go.
        QPointF at = home;
        for (int i = 0; i < 4; ++i) {
            at += QPointF(10, 0);
            c.step(at, frame, now += frame, swings[s], false);
        }
        double most = 0;
        for (int i = 0; i < 120; ++i) {
            c.step(at, frame, now += frame, swings[s], false);
            for (std::size_t b = 0; b < c.bulbs.size(); ++b)
                most = std::max(most, std::abs(c.bulbs[b].angle - calm.bulbs[b].angle));
        }
        response[s] = most;
        // Ten seconds later every bulb hangs as before.
        hold(c, at, 600, now, swings[s]);
        for (std::size_t b = 0; b < c.bulbs.size(); ++b) {
            EXPECT_NEAR(c.bulbs[b].angle, calm.bulbs[b].angle, 1e-6);
            EXPECT_LT(std::abs(c.bulbs[b].omega), 1e-6);
        }
    }
    EXPECT_GT(response[1], 0.1);
    // Without swing the rope's acceleration does not reach the bulbs.
    EXPECT_LT(response[0], response[1] / 3);
}

TEST(LumvinePhysics, SwingStaysWithinItsLimitsUnderViolentShaking) {
    for (LumvineKind kind : {LumvineKind::window(Drape::frame), LumvineKind::window(Drape::drape),
                             LumvineKind::dock(DockEdge::left)}) {
        Lumvine c = settled(kind, BulbStyle::globe, {500, 300}, 1);
        double now = 10;
        for (int i = 0; i < 240; ++i) {
            // Back and forth by 400 points: never far enough to count as a jump.
            const QPointF at = home + QPointF(i % 2 ? 400 : 0, i % 3 ? 0 : 50);
            c.step(at, i % 5 ? frame : frame / 4, now += frame, 1, i % 7 == 0);
            for (const Bulb& b : c.bulbs) {
                ASSERT_LE(std::abs(b.omega), 18);
                ASSERT_TRUE(std::isfinite(b.angle));
                if (b.fixed) {
                    ASSERT_LE(std::abs(wrap(b.angle - (*b.fixed + b.jitter))), 0.75 + 1e-12);
                }
            }
            for (std::size_t p = 0; p < c.x.size(); ++p) ASSERT_TRUE(std::isfinite(c.x[p]) && std::isfinite(c.y[p]));
        }
    }
}

TEST(LumvinePhysics, AFlungBulbIsCaughtWithinItsLimits) {
    Lumvine c = settled(LumvineKind::window(Drape::frame));
    Bulb& b = c.bulbs[4];
    ASSERT_TRUE(b.fixed);
    const double rest = *b.fixed + b.jitter;
    for (double sign : {1.0, -1.0}) {
        // Spinning at 40 rad/s (a pointer flick can add 9 rad/s to a bulb already swinging):
        // held to 18 rad/s.
        b.angle = rest;
        b.omega = sign * 40;
        c.step(home, frame, 20, 0.4, false);
        EXPECT_LE(std::abs(b.omega), 18);
        EXPECT_GT(b.omega * sign, 10);

        // Thrown 2 rad off its rest angle: its spring swings it back at the most 18 rad/s, but
        // not within this frame, so it is caught 0.75 rad from rest and its speed cut to 0.4.
        b.angle = rest + sign * 2;
        b.omega = 0;
        c.step(home, frame, 20, 0.4, false);
        EXPECT_NEAR(wrap(b.angle - rest), sign * 0.75, 1e-12);
        EXPECT_NEAR(b.omega, -sign * 18 * 0.4, 1e-12);
    }
}

TEST(LumvinePhysics, TheBreezeStirsAChainAtRest) {
    Lumvine c = settled(LumvineKind::window(Drape::drape));
    const Lumvine before = c;
    double now = 10, mostOmega = 0;
    for (int i = 0; i < 120; ++i) {
        c.step(home, frame, now += frame, 0.4, true);
        for (const Bulb& b : c.bulbs) mostOmega = std::max(mostOmega, std::abs(b.omega));
    }
    EXPECT_GT(deviation(c, before, {0, 0}), 0.05);
    EXPECT_GT(mostOmega, 0.1);
}

TEST(LumvinePhysics, FairyBulbsNeverSwing) {
    Lumvine c = settled(LumvineKind::window(Drape::drape), BulbStyle::fairy);
    double now = 10;
    for (int i = 0; i < 20; ++i) {
        c.step(home + QPointF(12 * i, 0), frame, now += frame, 1, true);
        for (const Bulb& b : c.bulbs) ASSERT_EQ(b.angle, 0);
    }
    const std::vector<Bulb> bulbs = c.bulbs;
    const int p = c.bulbs[3].p;
    EXPECT_FALSE(c.brush(QPointF(c.x[p] - 100, c.y[p]), QPointF(c.x[p] + 100, c.y[p]), 0.01, 1));
    EXPECT_EQ(c.bulbs, bulbs);
}

TEST(LumvinePhysics, ThePointerFlicksTheBulbsItSweepsThrough) {
    // Dock bulbs stand upright, their glass 14.16 points (reach) above their rope point.
    const QSizeF size(600, 66);
    const Lumvine rest = settled(LumvineKind::dock(DockEdge::bottom), BulbStyle::classic, size);
    const Bulb& target = rest.bulbs[6];
    const double lineY = rest.y[target.p] + 1.18 * 12 * std::cos(target.angle);
    const double glassX = rest.x[target.p] + 1.18 * 12 * std::sin(target.angle);
    const double left = home.x() - 20, right = home.x() + size.width() + 20;

    auto omegaChange = [&](const Lumvine& c, std::size_t i) { return c.bulbs[i].omega - rest.bulbs[i].omega; };

    {
        // Rightwards, fast: the bulbs the pointer crosses spin towards +x (negative omega for
        // an upright bulb), never by more than 9 rad/s.
        Lumvine c = rest;
        EXPECT_TRUE(c.brush(QPointF(left, lineY), QPointF(right, lineY), 0.2, 0.6));
        EXPECT_LT(omegaChange(c, 6), 0);
        int pushed = 0;
        for (std::size_t i = 0; i < c.bulbs.size(); ++i) {
            const double d = omegaChange(c, i);
            if (d == 0) continue;
            ++pushed;
            EXPECT_LT(d, -0.4);
            EXPECT_GE(d, -9);
        }
        EXPECT_GE(pushed, 1);
        // A moment later the flicked bulb leans to the right of where it stood.
        hold(c, home, 3, 10, 0.6);
        EXPECT_GT(std::sin(c.bulbs[6].angle), std::sin(rest.bulbs[6].angle) + 0.01);
    }
    {
        // Leftwards, and so fast that every push is held at 9 rad/s.
        Lumvine c = rest;
        EXPECT_TRUE(c.brush(QPointF(right, lineY), QPointF(left, lineY), 0.002, 1));
        EXPECT_NEAR(omegaChange(c, 6), 9, 1e-9);
        for (std::size_t i = 0; i < c.bulbs.size(); ++i) {
            const double d = omegaChange(c, i);
            EXPECT_TRUE(d == 0 || std::abs(d - 9) < 1e-9) << i << ": " << d;
        }
    }
    struct Miss {
        const char* why;
        QPointF from, to;
        double dt, swing;
    };
    const Miss misses[] = {
        // Straight through a bulb's glass, at 60 pt/s; a little faster would push it by 0.83.
        {"60 pt/s is too slow", {glassX - 1.5, lineY}, {glassX + 1.5, lineY}, 0.05, 1},
        {"still", {left, lineY}, {left, lineY}, 0.05, 1},
        {"no swing", {left, lineY}, {right, lineY}, 0.2, 0.02},
        {"no time", {left, lineY}, {right, lineY}, 0, 1},
        {"far above the bulbs", {left, lineY - 60}, {right, lineY - 60}, 0.2, 1},
    };
    for (const Miss& m : misses) {
        Lumvine c = rest;
        EXPECT_FALSE(c.brush(m.from, m.to, m.dt, m.swing)) << m.why;
        EXPECT_EQ(c.bulbs, rest.bulbs) << m.why;
    }
}
