#include "toys/DeckMotion.h"

#include <gtest/gtest.h>
#include <cmath>

namespace tw {
namespace {

// One step of a platter at rest that starts playing: how long it counts, seen in the speed
// (26 °/s after 0.05 s) and the angle it turns.
TEST(DeckMotion, OneStepCountsAtMostAFrameAndAHalf) {
    struct Case {
        const char* name;
        bool first;    // the first step of a new motion, else one `gap` seconds after a step at rest
        double gap;
        double counted; // the seconds the step counts
    } const cases[] = {
        {"the first step counts 1/30 s", true, 0, 1.0 / 30},
        {"a step 0.05 s on", false, 0.05, 0.05},
        {"a step 10 s on counts 0.05 s", false, 10, 0.05},
        {"a step 0.02 s on", false, 0.02, 0.02},
        {"a clock that ran back counts nothing", false, -5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeckMotion m;
        if (!c.first) {
            m.step(100, false, 0);
            ASSERT_EQ(m.vel, 0);
        }
        m.step(100 + c.gap, true, 0);
        const double speed = 200 * 2.6 * c.counted;
        EXPECT_NEAR(m.vel, speed, 1e-9);
        EXPECT_NEAR(m.angle, speed * c.counted, 1e-9);
        EXPECT_EQ(m.last, 100 + c.gap);
    }
    DeckMotion m;
    m.step(0, false, 0);
    m.step(0.05, true, 0);
    EXPECT_NEAR(m.vel, 26, 1e-9);
}

TEST(DeckMotion, PlayingApproachesFullSpeedWithoutOvershootAndTheAngleWraps) {
    DeckMotion m;
    double before = 0, t = 0;
    for (int i = 0; i < 30 * 20; ++i) {
        const DeckMotion::Pose pose = m.step(t += 1.0 / 30, true, 0.5);
        ASSERT_GE(m.vel, before);
        ASSERT_LE(m.vel, DeckMotion::fullSpeed);
        ASSERT_GE(pose.angle, 0);
        ASSERT_LT(pose.angle, 360);
        before = m.vel;
    }
    EXPECT_NEAR(m.vel, DeckMotion::fullSpeed, 1e-6);
}

TEST(DeckMotion, StoppingCoastsForFourSecondsAndParksTheArm) {
    DeckMotion m;
    m.vel = 200;
    m.tone = 27;
    double t = 0;
    m.step(t, false, 1); // the first step, 1/30 s
    EXPECT_NEAR(m.vel, 200 * 0.96, 1e-9);
    const double kept = m.vel;
    m.step(t += 1.0 / 30, false, 1);
    EXPECT_NEAR(m.vel / kept, 0.96, 1e-12);
    DeckMotion::Pose pose;
    for (int i = 2; i < 120; ++i) pose = m.step(t += 1.0 / 30, false, 1);
    EXPECT_NEAR(m.vel, 1.5, 0.05);
    EXPECT_LT(std::abs(pose.arm), 0.02);
    EXPECT_LT(std::abs(m.tone), 0.02);
    // The last crawl below 0.4 °/s ends in a stop.
    for (int i = 0; i < 60; ++i) m.step(t += 1.0 / 30, false, 1);
    EXPECT_EQ(m.vel, 0);
}

TEST(DeckMotion, TheArmFollowsTheSong) {
    struct Case {
        double progress, arm;
    } const cases[] = {{0, 19.5}, {0.5, 23.25}, {1, 27}, {1.7, 27}, {std::nan(""), 19.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        DeckMotion m;
        double t = 0;
        for (int i = 0; i < 30 * 30; ++i) m.step(t += 1.0 / 30, true, c.progress);
        EXPECT_NEAR(m.tone, c.arm, 1e-6);
        // The rocking rides on the resting angle: 0.35° at most at full speed.
        const DeckMotion::Pose pose = m.step(t += 1.0 / 30, true, c.progress);
        EXPECT_NEAR(pose.arm, c.arm + 0.35 * std::sin(pose.angle * M_PI / 180), 1e-6);
    }
}

} // namespace
} // namespace tw
