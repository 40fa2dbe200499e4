// The outdoor elf's controller: the pointer's trail, picking him up and letting go, the carry,
// greetings and knocks, going home, and the frames' guards against bad input.
#include "ElfOutRig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

namespace tw {
namespace {

using test::ElfOutRig;
using namespace test::elfout;

TEST(ElfOutTrail, VelocityReachesBackOverItsWindow) {
    using T = ElfOut::Trail;
    // The newest point is at 0.12. With a window of 0.06, the point at 0.1 is too recent and the
    // one at 0.05 is 0.07 older, giving (30 - 10) / 0.07. With a window of 1 no point is old
    // enough, so the first one serves: 30 / 0.12 = 250.
    const T walk{{0, {0, 0}}, {0.05, {10, 0}}, {0.1, {20, 0}}, {0.12, {30, 0}}};
    struct Case {
        const char* name;
        T trail;
        double window;
        Vec want;
    } cases[] = {
        {"empty", {}, 0.1, {0, 0}},
        {"one point", {{5, {100, 100}}}, 0.1, {0, 0}},
        {"back to the first point at least w older", walk, 0.06, {20 / 0.07, 0}},
        {"the oldest when none is old enough", walk, 1, {30 / 0.12, 0}},
        {"a span of 0.004 or less", {{1, {0, 0}}, {1.0035, {50, 9}}}, 0.1, {0, 0}},
        {"just over 0.004", {{1, {0, 0}}, {1.005, {50, -10}}}, 0.1, {10000, -2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Spans of 0.004 s or less give zero, since dividing by so little would turn a small
        // jitter into an enormous speed. At 0.005 s, 50 points already make 10000 a second.
        const Vec v = ElfOut::velocity(c.trail, c.window);
        EXPECT_NEAR(v.x, c.want.x, 1e-6);
        EXPECT_NEAR(v.y, c.want.y, 1e-6);
    }
}

TEST(ElfOutTrail, OldPointsGoButTheNewestTwoStay) {
    ElfOutRig rig;
    ElfOut& elf = rig.make();
    rig.pointAt({100, 100});
    elf.trail = {{rig.now - 1, {0, 0}}, {rig.now - 0.5, {5, 0}}};
    // follow() adds the pointer's present place before it trims, so the two points set here become
    // three. Two must survive whatever their age, because velocity() gives zero for fewer.
    elf.follow(rig.now, 1.0 / 60);
    ASSERT_EQ(elf.trail.size(), 2u) << "of three, the oldest 0.3 s old goes; the newest two stay";
    EXPECT_EQ(elf.trail.front().t, rig.now - 0.5);
    // Here age alone decides: 0.4 and 0.35 are past the 0.3 s limit and go, while 0.29 stays
    // beside the point follow() adds.
    elf.trail = {{rig.now - 0.4, {0, 0}}, {rig.now - 0.35, {5, 0}}, {rig.now - 0.29, {6, 0}}};
    elf.follow(rig.now, 1.0 / 60);
    ASSERT_EQ(elf.trail.size(), 2u);
    EXPECT_EQ(elf.trail.front().t, rig.now - 0.29);
}

TEST(ElfOutCarry, APickUpAtHomeHangsHimUnderThePointer) {
    ElfOutRig rig;
    ElfOut& elf = rig.make();
    // A stale place far from the pointer, so that any use of it in the first frame would show.
    elf.pos = {5000, 5000};
    elf.words = QStringLiteral("old words");
    rig.carryFrom({400, 600});
    EXPECT_EQ(rig.aways, 1) << "the home life is marked away";
    EXPECT_EQ(elf.mode, Mode::held);
    EXPECT_FALSE(elf.words().has_value());
    EXPECT_EQ(elf.swing, 0);
    EXPECT_NEAR(elf.pos.x, 400, 1e-9) << "the first frame hangs him under the pointer, not where he was";
    EXPECT_NEAR(elf.pos.y, 600 - ElfOut::reach, 1e-9);
    EXPECT_EQ(elf.turn, ElfOut::rest);
    ASSERT_NE(rig.window(), nullptr);
    EXPECT_TRUE(rig.window()->shown());
    // His window is 230 × 250 with his centre in the middle, hence 115 and 125. His y counts up
    // from the bottom and the window's counts down from the top, so the lower edge is taken from
    // 1080 and then the height of 250.
    EXPECT_EQ(rig.window()->origin(), QPoint(400 - 115, 1080 - qRound(600 - ElfOut::reach - 125) - 250));
}

TEST(ElfOutCarry, APickUpOfAStandingElfKeepsTheSideHeWasGrabbedOn) {
    for (double dx : {15.0, -15.0, 80.0}) {
        SCOPED_TRACE(dx);
        ElfOutRig rig;
        ElfOut& elf = rig.make();
        rig.standOn(Key::floor(0), 500);
        // The pointer takes hold dx to the left of him, so a positive dx leaves him hanging to its
        // right, which is a positive swing.
        rig.carryFrom({500 - dx, elf.pos.y + 20});
        EXPECT_EQ(rig.aways, 0) << "he was out already";
        // The swing starts at about the angle that keeps him where he stood, dx over his reach,
        // but at most 1 radian either way, so a grab far to the side can't start him flat out.
        const double want = std::clamp(dx / ElfOut::reach, -1.0, 1.0);
        EXPECT_NEAR(elf.swing, want, 0.01);
        EXPECT_GT(elf.swing * dx, 0);
    }
}

TEST(ElfOutCarry, LettingGoThrowsWithTheHandAndTheSwing) {
    struct Case {
        const char* name;
        double dx;          // the hand's move over the last 0.1 s
        // The angle in radians and its rate. Half the speed at the end of his reach goes into the
        // throw: a rate of 2 adds 1 × reach, split by cosine and sine of the angle.
        double swing, swingV;
        Vec vel;            // wanted; nan: only the bounds below
        // The throw's sideways speed / 260 less 0.8 of the swing's rate, held within 8. A speed of
        // 732 gives about 2.8, and a rate of 2 without a throw gives -1.6.
        double spin;
        // He calls out above 1250, measured after the bend. A move of 220.8 is 2208 a second; 0.8
        // of that is 1766, which bends to about 1240. A move of 229 ends at about 1260.
        bool wheee;
    } cases[] = {
        {"gentle: 0.3 of the hand", 10, 0, 0, {0.8 * 0.3 * 100, 0}, 0, false},
        {"no movement: the swing's part", 0, 0.5, 2,
         {ElfOut::reach * std::cos(0.5), ElfOut::reach * std::sin(0.5)}, -1.6, false},
        {"a throw bends toward 1500", 100, 0, 0, {1500 * std::tanh(800.0 / 1500), 0}, 1500 * std::tanh(800.0 / 1500) / 260, false},
        {"just under 1250: no Wheee", 220.8, 0, 0, {NAN, 0}, NAN, false},
        {"just over 1250: Wheee", 229.0, 0, 0, {NAN, 0}, NAN, true},
        {"a fling never exceeds 1500; the spin stays within 8", 1000, 0, -10, {NAN, NAN}, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElfOutRig rig;
        ElfOut& elf = rig.make();
        rig.carryFrom({400, 600});
        // Replacing the trail makes the hand's speed exactly dx / 0.1, free of the points the
        // pick-up left behind.
        elf.trail = {{rig.now - 0.1, {400, 600}}, {rig.now, {400 + c.dx, 600}}};
        elf.swing = c.swing;
        elf.swingV = c.swingV;
        // A plan left over from before must not be taken up again after the landing, so one is put
        // here for letGo() to clear.
        elf.plan = {ElfOut::Step::look(1)};
        elf.letGo();
        EXPECT_EQ(elf.mode, Mode::air);
        EXPECT_EQ(elf.intent, ElfOut::Intent::linger);
        EXPECT_TRUE(elf.plan.empty());
        EXPECT_FALSE(elf.aimed);
        if (!std::isnan(c.vel.x)) {
            // The tolerance is 0.05 up to a speed of 100 and grows in proportion above it: about
            // 0.37 at 732.
            EXPECT_NEAR(elf.vel.x, c.vel.x, 0.05 * std::max(1.0, std::abs(c.vel.x) / 100));
        }
        if (!std::isnan(c.vel.y)) { EXPECT_NEAR(elf.vel.y, c.vel.y, 0.05); }
        EXPECT_LE(elf.vel.length(), 1500);
        if (!std::isnan(c.spin)) { EXPECT_NEAR(elf.spin, c.spin, 0.05); }
        EXPECT_LE(std::abs(elf.spin), 8);
        EXPECT_EQ(elf.words() == QStringLiteral("Wheee!"), c.wheee) << elf.vel.length();
        elf.letGo();
        EXPECT_EQ(elf.mode, Mode::air) << "a second release does nothing";
    }
}

TEST(ElfOutCarry, HeSwingsLikeAPendulumUnderTheHand) {
    ElfOutRig rig;
    ElfOut& elf = rig.make();
    rig.carryFrom({800, 600});
    elf.swing = 1;
    rig.frame();
    EXPECT_LT(elf.swingV, 0) << "restoring 68 sin(swing)";
    EXPECT_EQ(elf.shown().pose.mouth, 1) << "the first 0.8 s";
    EXPECT_DOUBLE_EQ(elf.turn, ElfOut::rest - elf.swing);
    // The 1 marks that nothing is measured yet. The first two seconds are skipped, then the first
    // measured frame replaces the 1, so the starting swing can't count as the peak.
    double peak = 1;
    for (int i = 0; i < 180; ++i) {
        rig.frame();
        EXPECT_DOUBLE_EQ(elf.turn, ElfOut::rest - elf.swing);
        // He hangs at a fixed reach from the hand, so his place follows from the angle alone and
        // must agree with it on every frame.
        EXPECT_NEAR(elf.pos.x, 800 + ElfOut::reach * std::sin(elf.swing), 1e-9);
        peak = i > 120 ? std::max(peak == 1 ? 0 : peak, std::abs(elf.swing)) : peak;
    }
    // With a damping of 3 on the rate, the swing shrinks as exp(-1.5 t): about 0.05 of its start
    // after 2 s.
    EXPECT_LT(peak, 0.1) << "damped by 3";
    EXPECT_EQ(elf.shown().pose.mouth, 2) << "calm after 0.8 s";
    EXPECT_TRUE(elf.shown().pose.held);

    // A jerk of the hand to the right leaves him behind it, swinging left of it.
    for (int i = 1; i <= 6; ++i) {
        // Six steps of 12 points move the hand at 720 a second, to 872 in the end.
        rig.pointAt({800 + 12.0 * i, 600}, Pointer::left);
        rig.frame();
    }
    EXPECT_LT(elf.swing, -0.05);
    EXPECT_LT(elf.pos.x, 872);
}

TEST(ElfOutCarry, AReleaseThatNeverCameEndsTheCarryAfterTwoFramesWithoutAButton) {
    ElfOutRig rig;
    ElfOut& elf = rig.make();
    rig.carryFrom({300, 600});
    rig.frames(5);
    ASSERT_EQ(elf.mode, Mode::held) << "held while the button stays down";
    // The button is up but letGo() is not called, as when the release went to someone else. Only
    // the frames can notice it.
    rig.pointAt({300, 600}, 0);
    rig.frame();
    EXPECT_EQ(elf.mode, Mode::held) << "one frame may see the button a frame late";
    rig.frame();
    EXPECT_EQ(elf.mode, Mode::air) << "let go as the release would";
    EXPECT_EQ(elf.intent, ElfOut::Intent::linger);
    // Either mode counts as landed, since a fall from this height may daze him.
    ASSERT_TRUE(rig.until([&] { return elf.mode == Mode::stand || elf.mode == Mode::dazed; }, 5));
    EXPECT_EQ(elf.ledge, Key::floor(0));
}

TEST(ElfOutCarry, APointerFarAwayHoldsHisWindowToTheServersCoordinates) {
    ElfOutRig rig;
    ElfOut& elf = rig.make();
    rig.carryFrom({1e6, -1e6});
    rig.frames(3);
    EXPECT_EQ(elf.mode, Mode::held);
    EXPECT_NEAR(elf.pos.x, 1e6, 40) << "he hangs there";
    const QPoint o = rig.window()->origin();
    // The server's coordinates are signed 16-bit, so the far edges have to fit as well: 32767 less
    // the width of 230 and the height of 250. A pointer far below in his upward y becomes a large
    // downward one, hence the upper limit for both. His own pos is not held back.
    EXPECT_EQ(o.x(), 32767 - 230);
    EXPECT_EQ(o.y(), 32767 - 250);
}

TEST(ElfOutFrames, AStallOrAClockThatWentBackLeapsNowhere) {
    ElfOutRig rig;
    ElfOut& elf = rig.make();
    rig.standOn(Key::floor(0), 500);
    elf.takeOff({0, 0}, rig.now, QString());
    elf.pos = {500, 800};
    rig.frame(10);
    // Ten seconds pass, but the step is cut to 0.05 s: 2400 × 0.05 = 120 a second, and a fall of
    // some 6 points at most.
    EXPECT_NEAR(elf.vel.y, -2400 * 0.05, 15) << "one frame of at most 0.05 s";
    EXPECT_GT(elf.pos.y, 790);
    const double y = elf.pos.y;
    rig.frame(-5);
    // At about 120 a second, 1/240 s is half a point, well within the 5 allowed.
    EXPECT_GT(elf.pos.y, y - 5) << "a clock that went back moves him by at most 1/240 s";
}

TEST(ElfOutFrames, GreetingsFollowWhatHeIsDoing) {
    struct Case {
        const char* name;
        Mode mode;
        Act act;
        std::optional<QString> words;
        double wave;  // seconds of waving from now; 0: none
        double until; // seconds before he acts again; 0: unchanged
    } cases[] = {
        {"napping: woken", Mode::stand, Act::nap, QStringLiteral("Mm? I'm up, I'm up."), 1.4, 1.2},
        {"standing: greets by name", Mode::stand, Act::idle, QStringLiteral("Hi, I'm Pip!"), 1.5, 0},
        {"carried", Mode::held, Act::idle, std::nullopt, 0, 0},
        {"flying", Mode::air, Act::idle, std::nullopt, 0, 0},
        {"dazed", Mode::dazed, Act::idle, std::nullopt, 0, 0},
        {"climbing", Mode::climb, Act::idle, std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElfOutRig rig;
        ElfOut& elf = rig.make();
        rig.standOn(Key::floor(0), 500);
        elf.mode = c.mode;
        elf.act = c.act;
        // Far enough ahead that a greeting which leaves until alone can be told from one that sets
        // it anew.
        elf.until = rig.now + 100;
        elf.greet();
        EXPECT_EQ(elf.words(), c.words);
        EXPECT_EQ(elf.waveUntil, c.wave ? rig.now + c.wave : 0);
        // The nap ends with a short pause of 1.2 s; a greeting while standing leaves his next act
        // at its time.
        EXPECT_EQ(elf.until, rig.now + (c.until ? c.until : 100));
        if (c.words) {
            EXPECT_EQ(elf.act, Act::idle);
            // The line goes 2.2 s later.
            rig.now += 2.1;
            rig.runTimers();
            EXPECT_TRUE(elf.words().has_value());
            rig.now += 0.2;
            rig.runTimers();
            EXPECT_FALSE(elf.words().has_value());
        }
    }
}

TEST(ElfOutFrames, ANewLineRestartsTheBubblesTime) {
    ElfOutRig rig;
    ElfOut& elf = rig.make();
    elf.say(QStringLiteral("Oof!"));
    rig.now += 2;
    elf.say(QStringLiteral("Hey!"));
    // The first line is now 3 s old and the second 1 s. If the first one's timer were still
    // running, it would have cleared the second too early.
    rig.now += 1;
    rig.runTimers();
    EXPECT_EQ(elf.words(), QStringLiteral("Hey!"));
    rig.now += 1.3;
    rig.runTimers();
    EXPECT_FALSE(elf.words().has_value());
}

TEST(ElfOutFrames, KnocksThrowHimOffOnceIn0Point6Seconds) {
    struct Case {
        const char* name;
        // The push becomes his velocity, but with a lift of at least 260, so that a flat knock
        // still gets him off the ledge: 100 becomes 260, while 280 stays. The sign of x sets the
        // spin, 6 or -6.
        QPointF push;
        Vec vel;
        double spin;
    } cases[] = {
        {"from the left", {300, 280}, {300, 280}, 6},
        {"from the right, a weak lift", {-300, 100}, {-300, 260}, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElfOutRig rig;
        ElfOut& elf = rig.make();
        rig.standOn(Key::floor(0), 500);
        elf.intent = ElfOut::Intent::explore;
        elf.bonk(c.push);
        EXPECT_EQ(elf.mode, Mode::air);
        EXPECT_EQ(elf.vel, c.vel);
        EXPECT_EQ(elf.spin, c.spin);
        EXPECT_EQ(elf.intent, ElfOut::Intent::linger);
        EXPECT_TRUE(elf.words() == QStringLiteral("Oof!") || elf.words() == QStringLiteral("Hey!") ||
                    elf.words() == QStringLiteral("Whoa!"));
        EXPECT_FALSE(elf.ledge.has_value());

        // Flying, a knock does nothing; standing again within 0.6 s, neither.
        const Vec flying = elf.vel;
        elf.bonk(c.push);
        EXPECT_EQ(elf.vel, flying);
        // At 0.5 s he is back on his feet but still within the 0.6 s pause.
        rig.now += 0.5;
        rig.standOn(Key::floor(0), 500);
        elf.bonk(c.push);
        EXPECT_EQ(elf.mode, Mode::stand);
        // Now 0.7 s after the knock that counted and 0.2 s after one that was ignored: an ignored
        // knock does not start the pause again.
        rig.now += 0.2;
        elf.bonk(c.push);
        EXPECT_EQ(elf.mode, Mode::air);
    }
    ElfOutRig rig;
    ElfOut& elf = rig.make();
    rig.carryFrom({400, 400});
    elf.bonk({300, 280});
    EXPECT_EQ(elf.mode, Mode::held) << "carried, a knock does nothing";
}

TEST(ElfOutFrames, AFastSwipeWithoutAButtonKnocksHimOff) {
    for (unsigned buttons : {0u, unsigned(Pointer::left)}) {
        SCOPED_TRACE(buttons);
        ElfOutRig rig;
        ElfOut& elf = rig.make();
        rig.standOn(Key::floor(0), 500);
        const double y = elf.pos.y;
        // Across him from the left at 2400 points a second.
        for (int i = -3; i <= 0; ++i) {
            // Four points 40 apart, from 380 up to his own x at his own height, so the trail holds
            // a real speed by the time the pointer reaches him.
            rig.pointAt({500 + 40.0 * i, y}, buttons);
            rig.frame();
        }
        if (buttons) {
            EXPECT_EQ(elf.mode, Mode::stand) << "a drag passing by is no swipe";
        } else {
            EXPECT_EQ(elf.mode, Mode::air);
            EXPECT_GT(elf.vel.x, 0) << "sent the way the hand went";
        }
    }
}

TEST(ElfOutFrames, TheDazeEndsWithWhoaAndAPause) {
    ElfOutRig rig;
    ElfOut& elf = rig.make();
    rig.standOn(Key::floor(0), 500);
    elf.mode = Mode::dazed;
    elf.until = rig.now + 0.5;
    rig.frame();
    EXPECT_TRUE(elf.shown().pose.dizzy);
    EXPECT_TRUE(elf.shown().pose.stars.has_value());
    ASSERT_TRUE(rig.until([&] { return elf.mode == Mode::stand; }, 2));
    EXPECT_EQ(elf.words(), QStringLiteral("Whoa."));
    EXPECT_EQ(elf.act, Act::idle);
    // The end of the daze sets until anew, so he stands a moment before he plans his next act.
    EXPECT_GE(elf.until - rig.now, 0.9);
    EXPECT_LT(elf.until - rig.now, 1.6);
}

TEST(ElfOutHome, EveryWayHomeHandsHimBack) {
    struct Case {
        const char* name;
        std::function<void(ElfOutRig&)> set;
        bool logged;
    } cases[] = {
        {"the cabin hidden", [](ElfOutRig& r) { r.cabin.reset(); }, false},
        {"his centre over a full-screen display", [](ElfOutRig& r) { r.fullscreen = {1}; }, true},
        {"every display gone", [](ElfOutRig& r) { r.screens.clear(); }, false},
        {"far below every display",
         [](ElfOutRig& r) {
             r.elf->takeOff({0, -100}, r.now, QString());
             r.elf->pos = {-500, -50};
         },
         false},
    };
    const std::optional<QString> before = ElfOut::checkLog();
    // The process number keeps test programs running side by side from sharing a log.
    const QString log = QDir::temp().filePath(QStringLiteral("elfout-home-%1.log").arg(QCoreApplication::applicationPid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(log);
        // checkLog() hands out one setting shared by all elves, so the value from before is kept
        // and put back at the end.
        ElfOut::checkLog() = log;
        ElfOutRig rig;
        ElfOut& elf = rig.make();
        rig.standOn(Key::floor(0), 500);
        elf.words = QStringLiteral("Hey!");
        c.set(rig);
        rig.frame();
        EXPECT_EQ(elf.mode, Mode::home);
        ASSERT_EQ(rig.arrivals.size(), 1u);
        // No place, no daze and not through the door: these ways home simply take him off the
        // desktop, unlike a walk home, which arrives with inside set.
        EXPECT_FALSE(rig.arrivals[0].at.has_value());
        EXPECT_EQ(rig.arrivals[0].dazedFor, 0);
        EXPECT_FALSE(rig.arrivals[0].inside);
        EXPECT_FALSE(elf.words().has_value());
        EXPECT_FALSE(elf.plane.has_value());
        EXPECT_FALSE(rig.window()->shown());
        EXPECT_EQ(elf.link, nullptr) << "the frame clock stopped";
        // Each return sets the next outing 210 to 450 s ahead, so he doesn't leave again at once.
        EXPECT_GE(elf.nextOuting, rig.now + 210);
        EXPECT_LT(elf.nextOuting, rig.now + 450);
        QFile f(log);
        f.open(QIODevice::ReadOnly);
        // The line must be there for the full screen and absent for the rest; where no log was
        // written the read is empty, which counts as absent.
        EXPECT_EQ(f.readAll().contains("full screen under him at 500,"), c.logged);
    }
    QFile::remove(log);
    ElfOut::checkLog() = before;
}

TEST(ElfOutHome, CarriedOverAFullScreenDisplayHeStaysOut) {
    ElfOutRig rig;
    ElfOut& elf = rig.make();
    rig.carryFrom({500, 500});
    rig.fullscreen = {1};
    rig.frames(3);
    EXPECT_EQ(elf.mode, Mode::held);
    rig.pointAt({500, 500}, 0);
    // Two frames without the button let him go, and once he is no longer held the full screen
    // beneath him sends him home by the third.
    rig.frames(3);
    EXPECT_EQ(elf.mode, Mode::home) << "let go, he is over it";
}

TEST(ElfOutHome, TheWatchdogBringsHomeAnElfWhoseWindowLeftEveryDisplay) {
    ElfOutRig rig;
    ElfOut& elf = rig.make();
    rig.standOn(Key::floor(0), 500);
    rig.frame();
    // Time moves on without a frame, so whatever happens now comes from the timers alone.
    rig.now += 2.1;
    rig.runTimers();
    EXPECT_EQ(elf.mode, Mode::stand) << "on a display, a quiet clock is no reason";
    elf.pos = {-5000, 500};
    // No frame runs to move his window, so it is put at the new place by hand; otherwise it would
    // still be on the display.
    elf.place();
    rig.now += 2;
    rig.runTimers();
    EXPECT_EQ(elf.mode, Mode::home);
    ASSERT_EQ(rig.arrivals.size(), 1u);
    EXPECT_EQ(rig.arrivals[0].dazedFor, 0);
}

TEST(ElfOutHome, CalledHomeHeGoesAtOnceNotDazed) {
    for (Mode m : {Mode::held, Mode::air, Mode::stand}) {
        SCOPED_TRACE(int(m));
        ElfOutRig rig;
        ElfOut& elf = rig.make();
        rig.carryFrom({500, 500});
        if (m != Mode::held) {
            rig.pointAt({500, 500}, 0);
            // Two frames without the button are what it takes for the carry to end, which leaves
            // him in the air.
            rig.frames(2);
        }
        // The landing may daze him first, so this waits for the standing itself.
        if (m == Mode::stand) { ASSERT_TRUE(rig.until([&] { return elf.mode == Mode::stand; }, 10)); }
        ASSERT_EQ(elf.mode, m);
        elf.goHome(0, std::nullopt, false);
        EXPECT_EQ(elf.mode, Mode::home);
        ASSERT_EQ(rig.arrivals.size(), 1u);
        EXPECT_EQ(rig.arrivals[0].dazedFor, 0);
        EXPECT_FALSE(rig.arrivals[0].inside);
        rig.frame();
        EXPECT_EQ(rig.arrivals.size(), 1u) << "a frame at home does nothing";
    }
}

TEST(ElfOutFrames, ManyOddWindowsAreNoTrouble) {
    ElfOutRig rig;
    // Every seventh window lies far off to the right, every fifth has no width and every third no
    // height; number 100 is all three at once. More than 200 ordinary ones remain.
    for (std::uint32_t i = 0; i < 500; ++i)
        rig.addWindow(100 + i, QRectF(i % 7 == 0 ? 1e7 : 3.0 * i, 100 + i, i % 5 == 0 ? 0 : 200, i % 3 == 0 ? 0 : 150));
    ElfOut& elf = rig.make();
    rig.carryFrom({300, 900});
    rig.pointAt({300, 900}, 0);
    ASSERT_TRUE(rig.until([&] { return elf.mode == Mode::stand || elf.mode == Mode::dazed; }, 10))
        << int(elf.mode) << " at " << elf.pos.x << "," << elf.pos.y;
    std::size_t windowBlocks = 0;
    for (const ElfOut::Block& b : elf.world.blocks) windowBlocks += b.key.is(Key::Case::window);
    // The world keeps at most 24 windows as blocks, which bounds the work of a frame however many
    // are open.
    EXPECT_EQ(windowBlocks, 24u);
    for (const ElfOut::Seg& s : elf.segs()) {
        EXPECT_NE(s.key, Key::window(100)) << "the empty window has no stretch";
        // Stretches shorter than 20 points are left out, as there is no room on them to stand.
        EXPECT_GE(s.hi - s.lo, 20);
    }
}

} // namespace
} // namespace tw
