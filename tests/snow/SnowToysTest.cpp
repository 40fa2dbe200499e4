// Presents dropped into the snow, sparkles and their motes, and the little snowmen's fights.
#include "snow/SnowTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tw {
namespace {

using test::SnowRig;

using test::frame;

using test::prepare;

// Builds the three balls through the rig and checks that the head, the last of the array, came out
// dressed. EXPECT doesn't stop the caller, so a failure here shows up along with whatever fails
// after it.
std::array<Snow::BallPtr, 3> snowman(SnowRig& rig, std::uint32_t pile, double x) {
    auto made = rig.snowman(pile, x);
    EXPECT_TRUE(made[2]->dressed);
    return made;
}

int gifts(const Snow& snow) { return snow.census().gifts; }

TEST(SnowToys, NineDropsLeaveEightPresentsAndTheNinthDrawsNothing) {
    SnowRig a(5), b(5);
    for (SnowRig* rig : {&a, &b}) {
        prepare(*rig);
        // No frame runs between the drops, so the eight presents, from x 300 to 440, are still
        // where they were let go when they are counted.
        for (int i = 0; i < 8; ++i) rig->snow.dropGift({300.0 + 20 * i, 100}, {0, 0}, 1);
        EXPECT_EQ(gifts(rig->snow), 8);
    }
    a.snow.dropGift({500, 100}, {10, 0}, 1);
    EXPECT_EQ(gifts(a.snow), 8);
    // Both rigs started from seed 5 and did the same up to the eighth present. Equal next numbers
    // show that the ninth drop, made in a alone, took nothing from the generator.
    EXPECT_EQ(SnowTesting::unit(a.snow), SnowTesting::unit(b.snow));
    // Every kind is one of the three pictures.
    for (const Snow::BallPtr& g : a.snow.balls) EXPECT_TRUE(*g->gift >= 0 && *g->gift <= 2);
}

TEST(SnowToys, APresentNeedsAFiniteDropAndARootAndMakesItsField) {
    SnowRig rig;
    // With snowfall off and no window, the frame leaves the display without a field, so a field
    // seen later must come from dropGift.
    rig.falling = false;
    rig.frame();
    ASSERT_EQ(rig.field(), nullptr);
    rig.snow.dropGift({100, 100}, {0, 0}, 7);   // no such display
    rig.snow.dropGift({NAN, 100}, {0, 0}, 1);
    rig.snow.dropGift({100, 100}, {INFINITY, 0}, 1);
    rig.snow.dropGift({100, -INFINITY}, {0, 0}, 1);
    EXPECT_EQ(gifts(rig.snow), 0);
    // A refused drop must not leave an empty field behind either, so the input has to be checked
    // before the field is made.
    EXPECT_EQ(rig.field(), nullptr);

    rig.snow.dropGift({720, 40}, {-30, 0}, 1);
    ASSERT_NE(rig.field(), nullptr);
    ASSERT_EQ(gifts(rig.snow), 1);
    const Snow::BallPtr g = rig.snow.balls[0];
    EXPECT_EQ(g->layer->superlayer(), rig.field()->loose.get());
    EXPECT_EQ(g->volume, 100);
    EXPECT_EQ(g->from, QPointF(720, 40));
    // The field is kept while the present falls, and the display is asked for.
    rig.frame();
    ASSERT_NE(rig.field(), nullptr);
    EXPECT_TRUE(rig.shown.count(1));
    // The sideways speed of -30 is worth about half a point in a frame of 1/60 s; the check asks
    // for the direction and not the distance.
    EXPECT_LT(g->x, 720);
}

TEST(SnowToys, SparklesRiseFallAndAreGoneWithinTheirLives) {
    SnowRig rig;
    prepare(rig);
    Snow::Field& f = *rig.field();
    SnowTesting::sparkle(rig.snow, f, 600, 60, 16);
    ASSERT_EQ(f.motes.size(), 16u);
    // y grows downwards: the highest point is the smallest y, and coming down makes y larger.
    double highest = 60, lowestAfter = 0;
    double t = 0;
    // The limit of 2 s ends the loop even if the motes never die; the checks after it then fail
    // instead of the test hanging.
    while (!f.motes.empty() && t < 2) {
        rig.frame();
        t += frame;
        for (const Snow::Mote& m : f.motes) {
            highest = std::min(highest, m.y);
            if (t > 0.5) lowestAfter = std::max(lowestAfter, m.y);
            EXPECT_GE(m.life, 0.6);
            EXPECT_LE(m.life, 1.2);
        }
        // No mote may go before the shortest life, 0.6 s. The half frame allows for rounding in
        // the summed t: the last check is at frame 35 (0.583 s), and frame 36, where t is about
        // 0.6, is left out.
        if (t < 0.6 - frame / 2) { EXPECT_EQ(f.motes.size(), 16u) << t; }
        EXPECT_EQ(f.moteSprites->sprites().size(), f.motes.size());
    }
    EXPECT_TRUE(f.motes.empty());
    // A death shows at a frame, so the longest life of 1.2 s may run over by up to one.
    EXPECT_LE(t, 1.2 + frame);
    EXPECT_LT(highest, 60 - 5);       // up ...
    EXPECT_GT(lowestAfter, highest);  // ... and back down
}

TEST(SnowToys, ADisplayShowingTwoHundredSixtyMotesGetsNoMore) {
    SnowRig a(3), b(3);
    prepare(a);
    prepare(b);
    // Sixteen calls make 256 motes, so the seventeenth has room for 4 of its 16 and is cut off in
    // the middle at 260.
    for (int i = 0; i < 17; ++i) SnowTesting::sparkle(a.snow, *a.field(), 600, 400, 16);   // 272 asked for
    for (int i = 0; i < 17; ++i) SnowTesting::sparkle(b.snow, *b.field(), 600, 400, 16);
    EXPECT_EQ(a.field()->motes.size(), 260u);
    EXPECT_EQ(a.field()->moteSprites->sprites().size(), 260u);
    SnowTesting::sparkle(a.snow, *a.field(), 600, 400, 12);
    EXPECT_EQ(a.field()->motes.size(), 260u);
    EXPECT_EQ(a.snow.census().motes, 260);
    // The draws are taken all the same.
    for (int i = 0; i < 12 * 6; ++i) SnowTesting::unit(b.snow);
    // A mote that is turned away still costs six draws, so b makes up for a's last 12 with 72 of
    // its own. The six has to follow if sparkle ever draws more or fewer numbers for a mote.
    EXPECT_EQ(SnowTesting::unit(a.snow), SnowTesting::unit(b.snow));
}

TEST(SnowToys, FightsComeTenSecondsAfterTheToysFirstRunThenEveryThirteenToTwentyFour) {
    SnowRig rig;
    rig.falling = false;
    rig.frame();
    const double first = rig.now + 10;
    EXPECT_DOUBLE_EQ(rig.snow.fightAt, first);
    // There is no snowman in this rig, so the loop also shows that the schedule moves on when
    // nobody can fight.
    double at = first;
    for (int i = 0; i < 8; ++i) {
        while (rig.now < at) rig.frame();
        EXPECT_GE(rig.snow.fightAt, rig.now + 13);
        EXPECT_LE(rig.snow.fightAt, rig.now + 24);
        at = rig.snow.fightAt;
    }
}

// Makes the next frame a fight.
void fightNow(SnowRig& rig) { rig.snow.fightAt = rig.now; }

TEST(SnowToys, ALoneSnowmanThrowsAtTheFirstTargetBehindWindowsAndRocksBack) {
    // A fixed seed keeps the fights' choices the same from run to run; both cases draw from this
    // one generator in turn.
    QRandomGenerator random(42);
    struct Case {
        QRectF target;
        double dir;
    } cases[] = {{QRectF(800, 500, 84, 120), 1}, {QRectF(20, 420, 40, 80), -1}};
    for (const Case& c : cases) {
        SnowRig rig;
        prepare(rig);
        rig.snow.fightRandom = &random;
        auto [g, m, h] = snowman(rig, 1, 300);
        // The first entry covers the whole display but has its flag off, so it must be passed
        // over. The third would do as well, but comes after the one expected.
        rig.snow.targets = [&] {
            return std::vector<Snow::Target>{{QRectF(0, 0, 1440, 900), false, {}, 0}, {c.target, true, {}, 0},
                                             {QRectF(600, 600, 10, 10), true, {}, 0}};
        };
        fightNow(rig);
        rig.frame();
        ASSERT_EQ(rig.snow.throwsSoFar, 1);
        const Snow::BallPtr b = rig.snow.balls.back();
        EXPECT_TRUE(b->friendly);
        EXPECT_FALSE(b->hunting);
        EXPECT_EQ(b->thrower, g);
        EXPECT_EQ(b->volume, 70);
        // The push is against the throw: a target to the right (dir 1) sends the snowman left. The
        // exact value holds because the lean has not yet been stepped or damped when the frame
        // ends.
        EXPECT_DOUBLE_EQ(g->leanV, -2.4 * c.dir);
        const double R = m->radius();
        // Exact again: the new ball is still at its starting point after the frame that threw it,
        // beside the middle ball on the target's side.
        EXPECT_DOUBLE_EQ(b->x, m->x + 2.2 * R * c.dir);
        EXPECT_DOUBLE_EQ(b->y, m->y - 0.8 * R);
        EXPECT_EQ(b->from, QPointF(b->x, b->y));
        // The lob comes down on the target's middle, 26 pt below its top, after T seconds.
        const QPointF aim(c.target.center().x(), c.target.top() + 26);
        // Flight time is distance over 480, held between 0.7 and 1.3 s: 576 pt take 1.2 s, while
        // anything under 336 pt takes 0.7 and anything over 624 pt takes 1.3.
        const double T = std::clamp(std::hypot(aim.x() - b->x, aim.y() - b->y) / 480, 0.7, 1.3);
        EXPECT_NEAR(b->x + b->vx * T, aim.x(), 1e-9);
        // 750 * T * T is the fall in T seconds under a gravity of 1500 pt/s², so changing the
        // balls' gravity breaks this sum.
        EXPECT_NEAR(b->y + b->vy * T + 750 * T * T, aim.y(), 1e-9);
    }
}

TEST(SnowToys, WithoutATargetNothingIsThrownButTheNextFightIsScheduled) {
    SnowRig rig;
    prepare(rig);
    auto [g, m, h] = snowman(rig, 1, 300);
    rig.snow.targets = [] { return std::vector<Snow::Target>{{QRectF(0, 0, 50, 50), false, {}, 0}}; };
    fightNow(rig);
    rig.frame();
    EXPECT_EQ(rig.snow.throwsSoFar, 0);
    // No throw, no recoil.
    EXPECT_DOUBLE_EQ(g->leanV, 0);
    EXPECT_GE(rig.snow.fightAt, rig.now + 13);
}

TEST(SnowToys, TwoSnowmenOnADisplayThrowAtEachOtherAndOneOnAnotherIsNeverAimedAt) {
    QRandomGenerator random(7);
    SnowRig rig;
    prepare(rig);
    rig.snow.fightRandom = &random;
    auto [ag, am, ah] = snowman(rig, 1, 200);
    auto [bg, bm, bh] = snowman(rig, 1, 560);
    for (int i = 0; i < 6; ++i) {
        fightNow(rig);
        rig.frame();
        const Snow::BallPtr b = rig.snow.balls.back();
        ASSERT_TRUE(b->friendly);
        // Either snowman may be the one to throw, so the expected aim, the other one's head, is
        // worked out from the ball's thrower.
        const bool fromA = b->thrower == ag;
        const Snow::Ball& aim = fromA ? *bh : *ah;
        const double T = std::clamp(std::hypot(aim.x - b->x, aim.y - b->y) / 480, 0.7, 1.3);
        EXPECT_NEAR(b->x + b->vx * T, aim.x, 1e-6);
        b->age = std::numeric_limits<double>::infinity();   // out of the way
        // Stands both upright again, so that the recoil of one round does not carry over into the
        // next.
        ag->lean = ag->leanV = bg->lean = bg->leanV = 0;
    }

    // A display each: neither has anyone to throw at, and there is no target.
    test::SnowRig two;
    two.snow.fightRandom = &random;
    ScreenInfo second = test::display(2, QRectF(1440, 0, 1440, 900));
    LayerPtr root2 = Layer::make();
    root2->setFrame(QRectF(0, 0, 1440, 900));
    two.window(1, QRectF(100, 300, 600, 400));
    // Pushed by hand because the rig's window() puts its surfaces on the rig's own display.
    two.surfaces.push_back({2, QRectF(1600, 300, 600, 400), 0, 2, 14, 14, nullptr, {}});
    // Takes the place of rig.frame(), which hands over a single display and root.
    auto step = [&] {
        two.now += frame;
        two.snow.update({.falling = two.falling,
                         .amount = SnowAmount::snowy,
                         .surfaces = two.surfaces,
                         .snap = two.snap,
                         .screens = {two.screen, second},
                         .roots = {{1, two.root}, {2, root2}},
                         .now = two.now,
                         .dt = frame});
    };
    step();
    two.falling = false;
    // Calms both displays as stillPile does for one; the even 3 pt of snow keeps the piles from
    // being empty.
    for (auto& [id, field] : two.snow.fields) {
        field->flakes.clear();
        field->flakeSprites->edit().clear();
    }
    for (auto& [id, p] : two.snow.piles) std::fill(p.heights.begin(), p.heights.end(), 3.f);
    step();
    // Like the rig's lie(), but for either display. One id serves as display and as pile, which
    // works because surface 1 is on display 1 and surface 2 on display 2.
    auto lieOn = [&](std::uint32_t id, double x, double volume) {
        auto b = std::make_shared<Snow::Ball>(volume, id, std::nullopt);
        b->x = x;
        b->y = 290;
        SnowTesting::rest(two.snow, *b, id, two.snow.piles.at(id), *two.snow.fields.at(id));
        two.snow.balls.push_back(b);
        return b;
    };
    for (const auto& [number, x] : {std::pair<std::uint32_t, double>{1, 300}, {2, 1800}}) {
        // Named again for the lambda below, which may not capture a structured binding.
        const std::uint32_t id = number;
        // A ball dropped softly onto another, then one frame.
        auto onto = [&](const Snow::BallPtr& under, double volume) {
            auto b = std::make_shared<Snow::Ball>(volume, id, std::nullopt);
            b->x = under->x;
            // Starts 2 pt short of resting distance, which 120 pt/s covers in exactly one frame of
            // 1/60 s.
            b->y = under->y - 0.85 * (under->radius() + b->radius()) - 2;
            b->vy = 120;
            two.snow.balls.push_back(b);
            step();
            return b;
        };
        auto g = lieOn(id, x, 900);
        step();
        auto h = onto(onto(g, 600), 350);
        ASSERT_TRUE(h->dressed) << id;
    }
    ASSERT_EQ(two.snow.census().snowmen, 2);
    for (int i = 0; i < 6; ++i) {
        two.snow.fightAt = two.now;
        step();
    }
    EXPECT_EQ(two.snow.throwsSoFar, 0);
    // They were ready to throw: given a target, one does.
    two.snow.targets = [] { return std::vector<Snow::Target>{{QRectF(900, 600, 40, 40), true, {}, 0}}; };
    two.snow.fightAt = two.now;
    step();
    EXPECT_EQ(two.snow.throwsSoFar, 1);
}

} // namespace
} // namespace tw
