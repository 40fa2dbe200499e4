/*
 * Checks how an animation turns a point in time into a shown value, from the bare calculation up
 * to rendered pixels. The table test asks animations directly, the next tests ask a layer that
 * carries them, and the last two go through a renderer and a finished image. Times are plain
 * numbers passed in by the tests, so results don't depend on a clock. Throughout, the layer's own
 * model values must stay as they were set while the presented ones move.
 */
#include "GfxTestUtil.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

// Begins at 10 rather than 0, so a test's time is 10 plus the elapsed seconds and mixing up the
// two shows.
Animation opacity(double from, double to, double duration) {
    Animation a;
    a.key = Animation::Key::opacity;
    a.from = from;
    a.to = to;
    a.duration = duration;
    a.beginTime = 10;
    return a;
}

TEST(Animation, PresentedValueOverTime) {
    struct Case {
        const char* what;
        Animation animation;
        double now;
        // Empty means the animation supplies no value at that time, which differs from supplying
        // 0.
        std::optional<double> expected;
    };
    Animation twice = opacity(0, 1, 2);
    twice.repeatCount = 2;
    Animation back = opacity(0, 1, 2);
    back.autoreverses = true;
    Animation endless = opacity(0, 1, 2);
    endless.repeatCount = Animation::repeatForever;
    endless.autoreverses = true;
    Animation offset = opacity(0, 1, 2);
    offset.timeOffset = 1;
    Animation easeIn = opacity(0, 1, 2);
    easeIn.timing = Timing::easeIn;
    Animation easeOut = opacity(0, 1, 2);
    easeOut.timing = Timing::easeOut;
    Animation easeBoth = opacity(0, 1, 2);
    easeBoth.timing = Timing::easeInEaseOut;

    // The end is exclusive: a 2 s run from 10 gives nothing at 12. Autoreversing makes a 4 s
    // cycle, so 3.5 s into it leaves 0.5 s of the way back, 0.5 / 2 = 0.25. A time offset shifts
    // the phase but not the end: at 11.5 the phase is 1.5 + 1 = 2.5, which wraps to 0.5 and gives
    // 0.25.
    const std::vector<Case> cases = {
        {"before the begin time", opacity(0, 1, 2), 9.5, std::nullopt},
        {"at the start", opacity(0, 1, 2), 10, 0.0},
        {"half way", opacity(0, 1, 2), 11, 0.5},
        {"after the end", opacity(0, 1, 2), 12, std::nullopt},
        {"second cycle starts over", twice, 12.5, 0.25},
        {"two cycles end", twice, 14, std::nullopt},
        {"autoreverse, going back", back, 13, 0.5},
        {"autoreverse, nearly home", back, 13.9, 0.05},
        {"autoreverse ends after twice the duration", back, 14, std::nullopt},
        {"forever, much later", endless, 10 + 4 * 100 + 1, 0.5},
        {"forever, on the way back", endless, 10 + 4 * 100 + 3.5, 0.25},
        {"time offset starts part-way", offset, 10, 0.5},
        {"time offset wraps around", offset, 11.5, 0.25},
        {"ease-in is slow at first", easeIn, 10.5, 0.0935},
        {"ease-out is fast at first", easeOut, 10.5, 0.3781},
        {"ease-in-out is symmetric", easeBoth, 11, 0.5},
        {"ease-in-out at a quarter", easeBoth, 10.5, 0.1291},
    };
    for (const auto& c : cases) {
        const auto v = c.animation.valueAt(c.now);
        // Tests for presence, not value, so an expected 0.0 still takes the other branch.
        if (!c.expected) {
            EXPECT_FALSE(v.has_value()) << c.what;
        } else {
            // Must be an ASSERT: it leaves the test before the next line dereferences an empty
            // optional.
            ASSERT_TRUE(v.has_value()) << c.what;
            EXPECT_NEAR(v->x, *c.expected, 2e-3) << c.what;
        }
    }
}

TEST(Animation, ModelValueStaysWhilePresentedValueMoves) {
    auto l = Layer::make();
    l->setOpacity(0.2);
    // Runs from 10 to 14, so at 11 a quarter is done: 1 - 1/4 = 0.75.
    l->addAnimation(opacity(1, 0, 4), "fade");
    EXPECT_EQ(l->opacity(), 0.2);
    EXPECT_DOUBLE_EQ(l->presentedOpacity(9), 0.2);   // not started
    EXPECT_DOUBLE_EQ(l->presentedOpacity(11), 0.75);
    EXPECT_DOUBLE_EQ(l->presentedOpacity(14), 0.2);  // over: the model again
    l->removeAnimation("fade");
    EXPECT_FALSE(l->hasAnimations());
}

TEST(Animation, PositionRotationAndScaleKeys) {
    auto l = Layer::make();
    l->setBounds(QRectF(0, 0, 10, 10));
    l->setPosition({5, 5});
    l->setTransform(QTransform().scale(-1, 1));  // mirrored, as a sprite facing left

    Animation move;
    move.key = Animation::Key::position;
    move.from = QPointF(0, 0);
    move.to = QPointF(100, 50);
    move.duration = 1;
    move.beginTime = 0;
    l->addAnimation(move, "move");
    EXPECT_EQ(l->presentedPosition(0.5), QPointF(50, 25));

    Animation turn;
    turn.key = Animation::Key::rotation;
    turn.from = 0.0;
    turn.to = M_PI;
    turn.duration = 1;
    turn.beginTime = 0;
    l->addAnimation(turn, "turn");
    // Half a turn's half: a quarter turn, the mirror kept.
    const QTransform t = l->presentedTransform(0.5);
    // The mirror applies first: (1, 0) becomes (-1, 0), which the quarter turn takes to (0, -1).
    const QPointF x = t.map(QPointF(1, 0));
    EXPECT_NEAR(x.x(), 0, 1e-9);
    EXPECT_NEAR(x.y(), -1, 1e-9);  // mirrored x turned by +90°
    // A pure rotation has determinant 1, so a negative one shows that the turn was combined with
    // the mirror instead of replacing it.
    EXPECT_LT(t.determinant(), 0);

    Animation grow;
    grow.key = Animation::Key::scale;
    grow.from = 1.0;
    grow.to = 3.0;
    grow.duration = 1;
    grow.beginTime = 0;
    // With the quarter turn still attached, the scale would not show on the matrix diagonal read
    // below.
    l->removeAnimation("turn");
    l->addAnimation(grow, "grow");
    // Half way from 1 to 3 is 2, which times the mirror's -1 and 1 gives -2 and 2.
    const QTransform g = l->presentedTransform(0.5);
    EXPECT_NEAR(g.m11(), -2, 1e-9);
    EXPECT_NEAR(g.m22(), 2, 1e-9);
    EXPECT_EQ(l->transform(), QTransform().scale(-1, 1));
}

TEST(Animation, UnsetBeginTimeStartsAtTheFirstFrame) {
    auto root = test::rootOf(10, 10);
    auto l = test::box(QRectF(0, 0, 10, 10), Qt::red);
    root->addSublayer(l);
    Animation a = opacity(1, 0, 2);
    // Clears the 10 set by the helper, leaving the start open.
    a.beginTime.reset();
    l->addAnimation(a, "fade");
    Renderer r(root);
    // Asking for the damage is enough to fix the start at this frame's time; nothing is painted.
    // One second of two later, the opacity is 0.5.
    r.damage(100);
    EXPECT_EQ(l->animation("fade")->beginTime, 100.0);
    EXPECT_DOUBLE_EQ(l->presentedOpacity(101), 0.5);
}

TEST(Animation, RenderedAtTheFrameTime) {
    auto root = test::rootOf(10, 10);
    auto l = test::box(QRectF(0, 0, 10, 10), Qt::red);
    root->addSublayer(l);
    l->addAnimation(opacity(1, 0, 4), "fade");
    // Opaque red fades over 4 s: 0.75 × 255 is about 191 at 11, and 0.25 × 255 about 64 at 13. At
    // 20 the fade is over and the full model opacity shows.
    EXPECT_NEAR(test::at(renderImage(*root, 1, 11), 5, 5).alpha(), 191, 2);
    EXPECT_NEAR(test::at(renderImage(*root, 1, 13), 5, 5).alpha(), 64, 2);
    EXPECT_EQ(test::at(renderImage(*root, 1, 20), 5, 5).alpha(), 255);
}

} // namespace
} // namespace tw
