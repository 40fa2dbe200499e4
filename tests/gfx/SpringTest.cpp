#include "gfx/Animation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tw {
namespace {

// The springs the cards and toys name, and the edges of what a spring may be given.
TEST(Spring, StartsAtRestArrivesAndStaysWithinAThousandth) {
    const Spring springs[] = {{0.22, 0.5}, {0.28, 0.6}, {0.2, 0.85}, {0.3, 0.22}, {0.3, 0.42}, {0.5, 1.0}, {0.4, 3.0}, {1.5, 0.05}};
    for (const Spring& s : springs) {
        SCOPED_TRACE(::testing::Message() << "response " << s.response << ", damping " << s.dampingFraction);
        EXPECT_EQ(s.progress(0), 0);
        // Let go at rest: it starts slowly.
        EXPECT_LT(s.progress(s.response / 100), 0.01);
        const double settle = s.settlingDuration();
        ASSERT_TRUE(std::isfinite(settle));
        EXPECT_GT(settle, 0);
        for (double t = settle; t < settle * 4; t += settle / 97) EXPECT_LT(std::abs(1 - s.progress(t)), 1e-3) << t;
        // Not long after the bound either: a quarter earlier it is still on its way.
        bool moving = false;
        for (double t = settle * 0.75; t < settle; t += settle / 97) moving = moving || std::abs(1 - s.progress(t)) > 2e-4;
        EXPECT_TRUE(moving);
    }
}

TEST(Spring, BouncesOnlyBelowCriticalDamping) {
    struct Case {
        Spring spring;
        double overshoot; // the first peak past the target, as a share of the way
    };
    const Case cases[] = {
        {{0.22, 0.5}, std::exp(-0.5 * M_PI / std::sqrt(1 - 0.25))},
        {{0.3, 0.22}, std::exp(-0.22 * M_PI / std::sqrt(1 - 0.22 * 0.22))},
        {{0.25, 0.85}, std::exp(-0.85 * M_PI / std::sqrt(1 - 0.85 * 0.85))},
        {{0.5, 1.0}, 0},
        {{0.5, 2.0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "damping " << c.spring.dampingFraction);
        double peak = 0, last = 0;
        bool monotonic = true;
        for (double t = 0; t < c.spring.settlingDuration(); t += 0.0005) {
            const double p = c.spring.progress(t);
            peak = std::max(peak, p - 1);
            monotonic = monotonic && p >= last - 1e-12;
            last = p;
        }
        EXPECT_NEAR(peak, c.overshoot, 2e-3);
        EXPECT_EQ(monotonic, c.overshoot == 0);
    }
}

TEST(Spring, OutOfRangeSpringsStillComeToRest) {
    struct Case {
        const char* what;
        Spring spring;
        double settle; // at most
    };
    const Case cases[] = {
        {"no damping", {0.3, 0}, 40},
        {"negative damping", {0.3, -2}, 40},
        {"damping not a number", {0.3, NAN}, 2},
        {"huge damping", {0.3, 1e300}, 400},
        {"no response", {0, 0.5}, 0},
        {"negative response", {-1, 0.5}, 0},
        {"response not a number", {NAN, 0.5}, 0},
        {"infinite response", {INFINITY, 0.5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double settle = c.spring.settlingDuration();
        ASSERT_TRUE(std::isfinite(settle));
        EXPECT_LE(settle, c.settle);
        EXPECT_NEAR(c.spring.progress(settle + 0.001), 1, 1e-3);
        for (double t : {0.0, 0.01, 0.1, 1.0}) EXPECT_TRUE(std::isfinite(c.spring.progress(t)));
    }
}

// An animation paced by a spring shows its way on the layer, overshoots with it, and is over
// once the spring has settled (so it asks for no more frames).
TEST(Spring, PacesAnAnimation) {
    Animation a;
    a.key = Animation::Key::rotation;
    a.from = 0.0;
    a.to = 6.0;
    a.beginTime = 10;
    const Spring s{0.22, 0.5};
    a.setSpring(s);
    EXPECT_EQ(a.duration, s.settlingDuration());
    EXPECT_EQ(a.valueAt(10)->x, 0);
    for (double t : {0.02, 0.05, 0.1, 0.2}) EXPECT_NEAR(a.valueAt(10 + t)->x, 6 * s.progress(t), 1e-9) << t;
    // The first peak of a spring damped by half lies past the target.
    const double peak = 0.22 / 2 / std::sqrt(1 - 0.25);
    EXPECT_GT(a.valueAt(10 + peak)->x, 6.5);
    EXPECT_FALSE(a.finishedAt(10 + a.duration - 0.001));
    EXPECT_TRUE(a.finishedAt(10 + a.duration));
    EXPECT_FALSE(a.valueAt(10 + a.duration));
}

} // namespace
} // namespace tw
