// The outdoor elf on his feet: riding a moving window, losing it, walking and skidding to the
// ends of his walkway, standing behind windows on a floor, and climbing.
#include "ElfOutRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tw {
namespace {

using test::ElfOutRig;
using namespace test::elfout;

// Window 4711: top-left (400, 500) 600 × 400, so its top is at 580 (bottom-left), x 400 … 1000.
const QRectF standWindow(400, 500, 600, 400);

// The window moves 5 points a frame, so 30 frames take him from 600 to 750. His own vx stays 0
// because it is measured against the ledge; the ledge's motion is kept apart in ledgeV, here 5 ×
// 60 = 300 points a second.
TEST(ElfOutStand, AWindowDraggedSidewaysCarriesHimExactly) {
    ElfOutRig rig;
    rig.addWindow(4711, standWindow);
    ElfOut& elf = rig.make();
    rig.standOn(Key::window(4711), 600);
    rig.frame();
    for (int i = 1; i <= 30; ++i) {
        rig.moveWindow(4711, standWindow.translated(5.0 * i, 0));
        rig.frame();
    }
    EXPECT_EQ(elf.mode, Mode::stand);
    EXPECT_NEAR(elf.pos.x, 750, 1e-9);
    EXPECT_NEAR(elf.ledgeV.x, 300, 1) << "the ledge's velocity over 0.08 s";
    EXPECT_EQ(elf.vx, 0);

    // A jump of more than 300 points carries him but is no motion.
    rig.frames(30);
    // The window last stood at +150, so this is a single step of 400, over the limit of 300. His
    // place still follows, 750 + 400 = 1150, but ledgeV must read zero, or the leap would pass for
    // a huge speed.
    rig.moveWindow(4711, standWindow.translated(550, 0));
    rig.frame();
    EXPECT_NEAR(elf.pos.x, 1150, 1e-9);
    EXPECT_EQ(elf.ledgeV, Vec{});
    EXPECT_EQ(elf.mode, Mode::stand);
}

TEST(ElfOutStand, LosingTheLedgeThrowsHim) {
    struct Case {
        const char* name;
        std::function<void(ElfOutRig&, int frame)> move;
        QString reason;
    } cases[] = {
        {"the window closed", [](ElfOutRig& r, int) { r.closeWindow(4711); }, QStringLiteral("gone window(4711)")},
        {"the window drops away faster than gravity",
         [](ElfOutRig& r, int i) { r.moveWindow(4711, standWindow.translated(0, 6.0 * i * i)); }, QStringLiteral("dropped")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElfOutRig rig;
        rig.addWindow(4711, standWindow);
        ElfOut& elf = rig.make();
        rig.standOn(Key::window(4711), 600);
        rig.frame();
        for (int i = 1; i <= 20 && elf.mode == Mode::stand; ++i) {
            // In the second case the steps are 6, 18, 30 points and so on, 12 more each frame.
            // That is 43200 points a second squared against a gravity of 2400, so his feet can't
            // keep up.
            c.move(rig, i);
            rig.frame();
        }
        EXPECT_EQ(elf.mode, Mode::air);
        EXPECT_FALSE(elf.ledge.has_value());
        // The loop ends on the frame he leaves the ledge, and one frame of gravity adds just 40. A
        // speed beyond 150 downward must therefore come from the window's own fall.
        if (c.reason == QStringLiteral("dropped")) { EXPECT_LT(elf.vel.y, -150); }
    }
}

// A step of 100 is under the 300 limit, so it counts as motion. Even averaged over 0.08 s it is
// 1250 points a second, and gaining that within one frame is 75000 a second squared, ten times the
// limit.
TEST(ElfOutStand, AJerkAbove7500SlidesHimAgainstIt) {
    ElfOutRig rig;
    rig.addWindow(4711, standWindow);
    ElfOut& elf = rig.make();
    rig.standOn(Key::window(4711), 600);
    rig.frames(3);
    rig.moveWindow(4711, standWindow.translated(100, 0));
    rig.frame();
    EXPECT_LT(elf.vx, -100) << "left behind by a window jerked right";
    // Carried exactly he would be at 700; what is missing is the distance he slipped.
    EXPECT_LT(elf.pos.x, 700);
    EXPECT_EQ(elf.mode, Mode::stand);
}

TEST(ElfOutStand, WalkingStopsAtAnEdgeSkiddingFallsOverIt) {
    for (bool walking : {true, false}) {
        SCOPED_TRACE(walking);
        ElfOutRig rig;
        rig.addWindow(4711, standWindow);
        ElfOut& elf = rig.make();
        rig.standOn(Key::window(4711), 980);
        if (walking) {
            elf.act = Act::walk;
            // The goal lies beyond the window's right side at 1000, so it is the end of the
            // stretch that stops him and not his arrival.
            elf.walkTo = 1100;
        } else {
            // Braking at 1500, a speed of 300 carries him 300² / (2 × 1500) = 30 points. From 980
            // that would end at 1010, so he crosses the side at 1000 with speed left.
            elf.vx = 300;
        }
        // A walker who stops at the edge never leaves Mode::stand, so his wait has to end on the
        // change of act instead.
        ASSERT_TRUE(rig.until([&] { return elf.mode != Mode::stand || (walking && elf.act != Act::walk); }, 3));
        if (walking) {
            EXPECT_EQ(elf.mode, Mode::stand);
            EXPECT_EQ(elf.pos.x, 994) << "the stretch's end, 6 inside the side";
            EXPECT_NE(elf.act, Act::walk) << "the walk ended; what comes next has begun";
            EXPECT_FALSE(elf.walkTo.has_value());
        } else {
            EXPECT_EQ(elf.mode, Mode::air);
            EXPECT_GT(elf.pos.x, 1002);
            EXPECT_NEAR(elf.spin, elf.vel.x / 300, 1e-9) << "a spin of his speed / 300";
        }
    }
}

TEST(ElfOutStand, HeAcceleratesWalkingAndBrakesSkiddingOrDazed) {
    struct Case {
        const char* name;
        Mode mode;
        Act act;
        double vx;
        double want; // after one frame of 1/60
    } cases[] = {
        {"walking from rest: 520", Mode::stand, Act::walk, 0, 520.0 / 60},
        {"skidding: 1500", Mode::stand, Act::idle, 200, 200 - 25},
        {"slow, not walking: 520", Mode::stand, Act::idle, 50, 50 - 520.0 / 60},
        {"dazed: 1500 from any speed", Mode::dazed, Act::idle, 50, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElfOutRig rig;
        ElfOut& elf = rig.make();
        rig.standOn(Key::floor(0), 300);
        elf.mode = c.mode;
        elf.act = c.act;
        // Every case gets a goal 600 points away. The walker is too far from it to slow down, and
        // the idle and dazed cases show that a goal alone doesn't make him speed up.
        elf.walkTo = 900;
        elf.vx = c.vx;
        rig.frame();
        EXPECT_NEAR(elf.vx, c.want, 1e-9);
    }
}

TEST(ElfOutStand, BehindAWindowOnAFloorHeStandsInFrontUntilHeWalksOut) {
    ElfOutRig rig;
    // Window 5 covers the floor from x 200 to 500.
    rig.addWindow(5, QRectF(200, 600, 300, 480));
    ElfOut& elf = rig.make();
    // At 400 he is within the span the window covers, so he starts with floorFront set, which puts
    // him in the front plane instead of hiding him.
    rig.standOn(Key::floor(0), 400);
    EXPECT_TRUE(elf.floorFront);
    rig.frame();
    EXPECT_EQ(elf.plane, ElfOut::Plane::front());
    elf.act = Act::walk;
    // The goal is 60 points past the window's right side, so he clears the side while still
    // walking.
    elf.walkTo = 560;
    ASSERT_TRUE(rig.until([&] { return !elf.floorFront; }, 5));
    EXPECT_GE(elf.pos.x, 500);
    rig.frame();
    EXPECT_EQ(elf.plane, ElfOut::Plane::desk());
}

TEST(ElfOutStand, Climbing) {
    // Window 20 stands on the floor, 60 tall, so his hands reach its top at once; window 21 is
    // 300 tall with its bottom 300 above the floor.
    struct Case {
        const char* name;
        // Some starts hold checks of their own, since the first move of a climb is over by the
        // time check runs.
        std::function<void(ElfOutRig&, ElfOut&)> start;
        std::function<void(ElfOutRig&, ElfOut&)> check;
    } cases[] = {
        {"a start 24 points from the side replans",
         [](ElfOutRig& r, ElfOut& e) {
             r.standOn(Key::floor(0), 400 - 15 - 24);
             // The side is -1 for left and 1 for right; the flag after it is true for up and false
             // for down.
             e.startClimb(Key::window(20), -1, true, r.now);
         },
         [](ElfOutRig& r, ElfOut& e) {
             EXPECT_EQ(e.mode, Mode::stand);
             EXPECT_EQ(e.fails, 1);
             EXPECT_EQ(e.until, r.now + 0.35);
             EXPECT_EQ(e.act, Act::idle);
         }},
        {"hands at the top: the mantle on the first frame",
         [](ElfOutRig& r, ElfOut& e) {
             // A gap of 20 points is accepted where 24 was refused, so the two cases bracket the
             // reach from which a climb may begin.
             r.standOn(Key::floor(0), 400 - 15 - 20);
             e.startClimb(Key::window(20), -1, true, r.now);
             EXPECT_EQ(e.mode, Mode::climb);
             EXPECT_EQ(e.face, 1);
             r.frame();
             ASSERT_TRUE(e.climbMove.has_value());
             EXPECT_EQ(e.climbMove->length, 0.42);
         },
         [](ElfOutRig& r, ElfOut& e) {
             ASSERT_TRUE(r.until([&] { return e.mode != Mode::climb; }, 1));
             EXPECT_EQ(e.mode, Mode::stand);
             EXPECT_EQ(e.ledge, Key::window(20));
             // The mantle leaves him 24 points in from the window's left side at 400, with his
             // soles on its top at 60.
             EXPECT_NEAR(e.pos.x, 424, 1e-9);
             EXPECT_NEAR(e.pos.y, 60 + ElfOut::sole, 1e-9);
         }},
        {"a climb down ends on the floor it reaches",
         [](ElfOutRig& r, ElfOut& e) {
             r.standOn(Key::window(20), 420);
             e.startClimb(Key::window(20), -1, false, r.now);
             EXPECT_EQ(e.climbMove->length, 0.45);
         },
         [](ElfOutRig& r, ElfOut& e) {
             ASSERT_TRUE(r.until([&] { return e.mode != Mode::climb; }, 3));
             EXPECT_EQ(e.mode, Mode::stand);
             EXPECT_EQ(e.ledge, Key::floor(0));
             EXPECT_NEAR(e.pos.x, 400 - 11, 1e-9);
         }},
        {"below the block's bottom with no floor he drops",
         [](ElfOutRig& r, ElfOut& e) {
             r.standOn(Key::window(21), 1420);
             e.startClimb(Key::window(21), 1, false, r.now);
         },
         [](ElfOutRig& r, ElfOut& e) {
             ASSERT_TRUE(r.until([&] { return e.mode != Mode::climb; }, 5));
             EXPECT_EQ(e.mode, Mode::air);
             EXPECT_NEAR(e.vel.x, 0, 1e-9);
             // He keeps a downward speed on leaving the block's end, unlike the next case, where
             // the block vanishes and he drops from rest.
             EXPECT_NEAR(e.vel.y, -67.5, 1e-9);
             EXPECT_NEAR(e.pos.x, 1500 + 11, 1e-9);
         }},
        {"the block gone: he drops from where he is",
         [](ElfOutRig& r, ElfOut& e) {
             r.standOn(Key::window(21), 1420);
             e.startClimb(Key::window(21), 1, false, r.now);
             // Ten frames are about 0.17 s, so the window closes during the 0.45 s first move.
             r.frames(10);
             r.closeWindow(21);
             r.frame();
         },
         [](ElfOutRig&, ElfOut& e) {
             EXPECT_EQ(e.mode, Mode::air);
             EXPECT_EQ(e.vel, (Vec{0, 0}));
             EXPECT_FALSE(e.climbKey.has_value());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElfOutRig rig;
        rig.addWindow(20, QRectF(400, 1080 - 60, 200, 60));
        rig.addWindow(21, QRectF(1300, 1080 - 600, 200, 300));
        ElfOut& elf = rig.make();
        c.start(rig, elf);
        c.check(rig, elf);
    }
}

} // namespace
} // namespace tw

namespace tw {
namespace {

// What follows a landing: lingering, a sit on a window or a card (half the time) or a look
// about, then home.
TEST(ElfOutStand, AfterALandingHeLingersThenGoesHome) {
    struct Case {
        const char* name;
        ElfOut::Key on;
        double x;
        bool maySit;
    } cases[] = {
        {"a window", ElfOut::Key::window(4711), 600, true},
        {"a card", ElfOut::Key::card(0xFFFFFF10), 1600, true},
        {"a floor", ElfOut::Key::floor(0), 300, false},
    };
    for (const Case& c : cases) {
        for (std::uint64_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            test::ElfOutRig rig;
            rig.addWindow(4711, standWindow);
            rig.cards = {{0xFFFFFF10, QRectF(1500, 700, 250, 150), 1}};
            ElfOut& elf = rig.make(seed);
            rig.standOn(c.on, c.x);
            elf.intent = ElfOut::Intent::linger;
            // A blink due in this frame could take numbers from the same generator and upset the
            // prediction below.
            elf.blinkAt = rig.now + 100;
            // The copy foretells the elf's draws without using them up. The order matters: u1 is
            // drawn before u2, as he draws them.
            SplitMix draws = elf.rng;
            const double u1 = draws.unit(), u2 = draws.unit();
            // Lingering ends when until is reached, so he chooses on the very next frame.
            elf.until = rig.now;
            rig.frame();
            const bool sits = c.maySit && u1 < 0.5;
            EXPECT_EQ(elf.act, sits ? ElfOut::Act::sit : ElfOut::Act::look);
            // On a window or card the first draw picks sit or look and the second sets the length:
            // u2 = 0.5 gives a sit of 4.5 s or a look of 1.8 s. A floor offers no sit, so there
            // the first draw already sets the length.
            const double want = sits ? 3 + 3 * u2 : 1.2 + 1.2 * (c.maySit ? u2 : u1);
            EXPECT_NEAR(elf.until - rig.now, want, 1e-9);
            EXPECT_EQ(elf.intent, ElfOut::Intent::home);
            ASSERT_TRUE(rig.until([&] { return elf.mode == ElfOut::Mode::home; }, 60));
            ASSERT_EQ(rig.arrivals.size(), 1u);
            EXPECT_TRUE(rig.arrivals[0].inside) << "in at the door";
        }
    }
}

} // namespace
} // namespace tw
