// Snowballs: their size, stacking into little snowmen, landing, flying, the walls, the targets,
// the sway of stacks, carrying under the pointer and the cap on lying snowballs.
#include "snow/SnowTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace tw {
namespace {

using test::SnowRig;

using test::frame;

using test::prepare;
using test::quiet;

std::size_t chunks(SnowRig& rig) { return rig.field()->chunks.size(); }

// Depth of the pile away from its right end (where the keeping snow lies).
double lyingSnow(SnowRig& rig) {
    // The pile is dereferenced without a check, so window 1 must already have one when this is
    // called.
    const SnowPile& p = *rig.pile(1);
    double sum = 0;
    // Written as i + 12 < count because count is unsigned in effect: count - 12 would wrap to a
    // huge number for a pile of fewer than twelve columns. The sum times the column width is an
    // area in square points, the same unit as a ball's volume, so the two can be compared
    // directly.
    for (std::size_t i = 0; i + 12 < p.count(); ++i) sum += double(p.heights[i]);
    return sum * SnowPile::columnWidth;
}

// Callers read the thrown ball's fate straight after this returns, without running another frame.
// The returned pointer keeps the ball object readable even when the ball has burst and left the
// field.
Snow::BallPtr throwOnto(SnowRig& rig, const Snow::BallPtr& lying, double volume, double speed) {
    return rig.throwOnto(lying, volume, speed);
}

// A free snowball's radius is sqrt(volume / 2π), held between 3.5 and 26. A volume of 100 gives
// 3.99 and 4240 gives 25.98, while 4250 would pass 26 and is held there. A volume that is not a
// number must end at the lower bound, and a present has radius 9 whatever its volume.
TEST(SnowBall, RadiusFollowsTheVolumeWithinItsBounds) {
    struct Case {
        double volume;
        std::optional<int> gift;
        double radius;
    } cases[] = {
        {100, 0, 9},      {5000, 2, 9},                       // presents, whatever they hold
        {0, {}, 3.5},     {20, {}, 3.5},                      // below the smallest ball
        {100, {}, std::sqrt(100 / (2 * M_PI))},
        {2000, {}, std::sqrt(2000 / (2 * M_PI))},
        {4240, {}, std::sqrt(4240 / (2 * M_PI))},            // just under 26
        {4250, {}, 26},   {1e9, {}, 26},
        {std::nan(""), {}, 3.5},
    };
    for (const Case& c : cases) {
        Snow::Ball b(c.volume, 1, c.gift);
        EXPECT_NEAR(b.radius(), c.radius, 1e-9) << c.volume;
        // The radius is right from construction on; the layer's size is checked only after this
        // call. The largest ball, of radius 26, gets a layer 52 * 48 / 44 = 56.7 points wide, a
        // little more than its diameter, and a present a fixed 22.
        b.fit();
        const double side = c.gift ? 22 : 2 * c.radius * 48 / 44;
        EXPECT_NEAR(b.layer->bounds().width(), side, 1e-9) << c.volume;
    }
}

// The radius grows with the square root of the volume, so multiplying the volume by 1.349 squared
// makes the radius 1.349 times as large. The two close cases pin the size limit between 1.349 and
// 1.36; a thrown ball smaller than the lying one still stacks. The speed that knocks instead of
// stacking lies somewhere above 200 and at or below 700 pt/s.
TEST(SnowBall, AThrownBallStacksBurstsOrKnocksTheLyingOneOver) {
    enum Outcome { stacks, bursts, knocks };
    struct Case {
        const char* name;
        double lying, thrown, speed;
        Outcome outcome;
    } cases[] = {
        {"soft, similar size", 600, 550, 200, stacks},
        {"soft, 1.349 times the radius", 600, 600 * 1.349 * 1.349, 200, stacks},
        {"soft, 1.36 times the radius", 600, 600 * 1.36 * 1.36, 200, bursts},
        {"soft but smaller", 600, 200, 200, stacks},
        {"at 700 pt/s", 600, 550, 700, knocks},
        {"at 1000 pt/s", 600, 550, 1000, knocks},
    };
    for (const Case& c : cases) {
        SnowRig rig;
        prepare(rig);
        auto lying = rig.lie(1, 300, c.lying);
        rig.frame();
        // Measured once the lying ball has settled for a frame, so that a later gain can be put
        // down to the thrown ball.
        const double before = lyingSnow(rig);
        auto thrown = throwOnto(rig, lying, c.thrown, c.speed);
        switch (c.outcome) {
        case stacks:
            ASSERT_TRUE(rig.alive(thrown)) << c.name;
            EXPECT_EQ(thrown->pile, std::optional<std::uint32_t>(1)) << c.name;
            EXPECT_EQ(thrown->level, 1) << c.name;
            EXPECT_EQ(thrown->under, lying) << c.name;
            // The y axis points down, so the upper ball has the smaller y. The centres are closer
            // than the two radii because the balls sink into each other: volumes 600 and 550 have
            // radii 9.77 and 9.36, which puts the centres 0.74 * 19.13 = 14.2 points apart.
            EXPECT_NEAR(lying->y - thrown->y, 0.74 * (lying->radius() + thrown->radius()), 1e-9) << c.name;
            EXPECT_NEAR(thrown->x, lying->x, 1e-9) << c.name;
            break;
        case bursts:
            EXPECT_FALSE(rig.alive(thrown)) << c.name;
            // The lying ball must keep its place on the pile when one that is too large breaks on
            // it.
            EXPECT_TRUE(lying->pile.has_value()) << c.name;
            EXPECT_GT(lyingSnow(rig), before) << c.name;   // 60 % of it went onto the pile
            break;
        case knocks:
            EXPECT_FALSE(rig.alive(thrown)) << c.name;
            ASSERT_TRUE(rig.alive(lying)) << c.name;
            // Without a pile the ball counts as flying again. It is still the same object, which
            // is why it must be alive while the ball that struck it is gone.
            EXPECT_FALSE(lying->pile.has_value()) << c.name;
            EXPECT_LT(lying->vy, 0) << c.name;   // knocked up and away
            break;
        }
    }
}

TEST(SnowBall, ThreeBallsMakeOneDressedLittleSnowmanAndAFourthBursts) {
    SnowRig rig;
    prepare(rig);
    int made = 0;
    rig.snow.onLittleSnowman = [&] { ++made; };
    auto ground = rig.lie(1, 300, 900);
    rig.frame();
    auto middle = throwOnto(rig, ground, 600, 150);
    ASSERT_EQ(middle->level, 1);
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(ground->dressed);
    // The count of ten below is exact, so no lumps from the earlier steps may be mixed into it.
    quiet(rig);
    auto head = throwOnto(rig, middle, 350, 150);
    ASSERT_EQ(head->level, 2);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(chunks(rig), 10u);   // ten puffs of snow
    // Dressing is a state of the whole stack: the ground ball is marked as well although it gets
    // no sublayer of its own. The mark, not the sublayers, therefore tells whether a ball belongs
    // to a finished snowman.
    for (const auto& b : {ground, middle, head}) EXPECT_TRUE(b->dressed);
    EXPECT_EQ(head->layer->sublayers().size(), 1u);     // the face
    EXPECT_EQ(middle->layer->sublayers().size(), 1u);   // the arms
    EXPECT_EQ(ground->layer->sublayers().size(), 0u);
    const Snow::Census c = rig.snow.census();
    EXPECT_EQ(c.snowmen, 1);
    EXPECT_EQ(c.resting, 3);

    // The size rule cannot be what bursts this ball: its radius is 5.6 against the head's 7.5,
    // well under the limit of about 1.35 times. It bursts because the stack already has its three
    // levels, and the finished snowman must be neither counted nor announced again.
    auto fourth = throwOnto(rig, head, 200, 150);
    EXPECT_FALSE(rig.alive(fourth));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(rig.snow.census().snowmen, 1);
}

// What decides is the speed at landing, not at the throw. Gravity adds 1500 / 60 = 25 pt/s in the
// first frame, so 640 lands at 665 and bursts while 580 lands at 605 and stays whole. Presents are
// exempt at any of the tried speeds.
TEST(SnowBall, LandingBurstsFastSnowballsAndSetsTheRestDown) {
    struct Case {
        double volume;
        std::optional<int> gift;
        double above, speed;
        bool bursts;
    } cases[] = {
        {200, {}, 40, 700, true},
        {200, {}, 3, 640, true},    // 665 pt/s when it lands
        {200, {}, 3, 580, false},   // 605 pt/s
        {200, {}, 10, 300, false},
        {100, 0, 40, 700, false},   // a present never bursts
        {100, 1, 40, 1200, false},
    };
    for (const Case& c : cases) {
        SnowRig rig;
        prepare(rig);
        quiet(rig);
        // The radius is needed before the ball exists, to place its centre the wanted distance
        // above where it would rest on the edge at y = 300. For volume 200 the radius is 5.64, so
        // a case with 3 above starts at 300 - 3 - 4.51 = 292.49.
        const double r = Snow::Ball(c.volume, 1, c.gift).radius();
        auto b = rig.fling({400, 300 - c.above - 0.8 * r}, {0, c.speed}, c.volume, c.gift);
        double before = lyingSnow(rig);
        // The snow is measured anew before each frame, so on leaving the loop the value dates from
        // just before the landing. A measurement from before the throw would let the thaw of all
        // the frames in between spoil the narrow tolerance below. The limit of 30 frames ends the
        // loop if the ball neither lands nor bursts.
        for (int i = 0; i < 30 && rig.alive(b) && !b->pile; ++i) {
            before = lyingSnow(rig);
            quiet(rig);
            rig.frame();
        }
        if (c.bursts) {
            EXPECT_FALSE(rig.alive(b)) << c.speed;
            // A burst leaves 60 % of the ball on the pile: 0.6 * 200 = 120 square points.
            EXPECT_NEAR(lyingSnow(rig) - before, 0.6 * c.volume, 1e-3) << c.speed;
            EXPECT_GT(chunks(rig), 0u);
        } else {
            ASSERT_TRUE(rig.alive(b)) << c.speed;
            EXPECT_EQ(b->pile, std::optional<std::uint32_t>(1)) << c.speed;
            EXPECT_EQ(chunks(rig), 3u) << c.speed;   // three puffs
            EXPECT_DOUBLE_EQ(b->vy, 0);
        }
    }
}

TEST(SnowBall, APresentOpensAfterLyingOrAtTheBottom) {
    SnowRig rig;
    prepare(rig);
    int opened = 0;
    rig.snow.onGiftOpened = [&] { ++opened; };
    auto lying = rig.lie(1, 300, 100, 1);
    rig.frame();
    // Two frames short of 150 s, so the first frame must leave the present closed and the second
    // must open it.
    lying->age = 150 - 2 * frame;
    rig.frame();
    EXPECT_TRUE(rig.alive(lying));
    rig.frame();
    EXPECT_FALSE(rig.alive(lying));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(rig.field()->motes.size(), 16u);
    EXPECT_EQ(lying->layer->superlayer(), nullptr);

    // Off the pile, it falls to the bottom and opens there without a call.
    rig.field()->motes.clear();
    // Emptied along with the motes, so that what is counted below comes from the second present
    // alone.
    rig.field()->moteSprites->edit().clear();
    auto falling = rig.fling({50, 870}, {0, 200}, 100, 2);
    // Starting at 200 pt/s and gaining 25 a frame, ten frames cover about 56 points, from 870 to
    // about 926, which is past the bottom. The call count must stay at one, since only a present
    // opened on the pile is announced.
    rig.frames(10);
    EXPECT_FALSE(rig.alive(falling));
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(rig.field()->motes.size(), 12u);
}

// The ages are set half a frame either side of the limit after one more frame: 12 - 0.5 frames
// passes 12 s, 12 - 1.5 frames does not. The walls burst a ball at 600 pt/s and throw it back at
// 400. Values that are not finite have their own cases because a NaN compares false with every
// bound, so a plain range test would let such a ball fly on.
TEST(SnowBall, FlightEndsOldOrOffTheDisplayAndBouncesOffTheSides) {
    struct Case {
        const char* name;
        QPointF at, v;
        double age;
        bool alive, lumps;
    } cases[] = {
        {"older than 12 s", {50, 100}, {0, -10}, 12 - 0.5 * frame, false, false},
        {"not yet 12 s", {50, 100}, {0, -10}, 12 - 1.5 * frame, true, false},
        {"fast into the right wall", {1440 - 6, 100}, {600, 0}, 0, false, true},
        {"fast into the left wall", {6, 100}, {-600, 0}, 0, false, true},
        {"slowly into the right wall", {1440 - 6, 100}, {400, 0}, 0, true, false},
        {"below the bottom", {50, 920}, {0, 0}, 0, false, false},
        {"at a point that is not finite", {NAN, 100}, {0, 0}, 0, false, false},
        {"at a speed that is not finite", {50, 100}, {INFINITY, 0}, 0, false, false},
    };
    for (const Case& c : cases) {
        SnowRig rig;
        prepare(rig);
        quiet(rig);
        auto b = rig.fling(c.at, c.v, 100);
        b->age = c.age;
        rig.frame();
        EXPECT_EQ(rig.alive(b), c.alive) << c.name;
        EXPECT_EQ(chunks(rig) > 0, c.lumps) << c.name;
        // The ball is still held here, so its layer can be examined after it has left the field;
        // it must have been taken out of the layer tree too.
        if (!c.alive) { EXPECT_EQ(b->layer->superlayer(), nullptr) << c.name; }
        // Only the slow throw into the right wall gets here, which is why the right edge can be
        // written in below. It comes back with 0.35 of its speed, less one frame of drag: 400
        // becomes -139.4 pt/s. It is also set back to just touch the wall, so that it does not
        // start the next frame beyond it.
        if (c.alive && c.v.x() != 0) {
            EXPECT_NEAR(b->vx, -0.35 * c.v.x() * std::exp(-0.25 * frame), 1e-9) << c.name;
            EXPECT_DOUBLE_EQ(b->x, 1440 - b->radius()) << c.name;
        }
    }
}

// Cover counts only for a target that lies behind windows. A ball passes through a target with the
// same owner, as with 7 and 7, but two zeros still make a hit, so zero stands for no owner.
TEST(SnowBall, TargetsAreHitUnlessAWindowCoversThemOrTheyThrewTheBall) {
    struct Case {
        const char* name;
        bool behind, covered, friendly;
        std::uint64_t ballOwner, targetOwner;
        int hits;
    } cases[] = {
        {"in the open", true, false, false, 0, 0, 1},
        {"behind a window that covers it", true, true, false, 0, 0, 0},
        {"in front of windows", false, true, false, 0, 0, 1},
        {"thrown by a snowman", false, false, true, 0, 0, 1},
        {"thrown from it", false, false, false, 7, 7, 0},
        {"thrown from another", false, false, false, 7, 8, 1},
    };
    for (const Case& c : cases) {
        SnowRig rig;
        prepare(rig);
        int hits = 0;
        QPointF from;
        bool byHand = false;
        Snow::Target t;
        t.rect = QRectF(200, 100, 80, 80);
        t.behindWindows = c.behind;
        t.owner = c.targetOwner;
        t.hit = [&](QPointF f, bool h) {
            ++hits;
            from = f;
            byHand = h;
        };
        // The first target has a rectangle that is not finite and shares the counting callback. It
        // must be skipped without keeping the valid target behind it from being hit; if it were
        // struck as well, the count would be wrong.
        rig.snow.targets = [&] { return std::vector<Snow::Target>{{QRectF(NAN, 0, 10, 10), false, t.hit, 0}, t}; };
        if (c.covered) rig.snap.occluders = {QRectF(0, 0, 1440, 200)};
        auto b = rig.fling({240, 140}, {0, 0}, 100);
        b->from = QPointF(5, 6);
        b->friendly = c.friendly;
        b->owner = c.ballOwner;
        rig.frame();
        EXPECT_EQ(hits, c.hits) << c.name;
        EXPECT_EQ(rig.alive(b), c.hits == 0) << c.name;
        if (hits) {
            // The callback is given the point the ball was thrown from, not where it struck: (5,
            // 6) and not a point near (240, 140).
            EXPECT_EQ(from, QPointF(5, 6)) << c.name;
            EXPECT_EQ(byHand, !c.friendly) << c.name;
        }
    }
}

// The balls come in the order ground, middle, head, and the tests unpack them in that order. The
// check on the head is not fatal, so a failure is recorded and the caller goes on.
std::array<Snow::BallPtr, 3> snowman(SnowRig& rig, double x) {
    auto made = rig.snowman(1, x);
    EXPECT_TRUE(made[2]->dressed);
    return made;
}

TEST(SnowBall, SnowmenSwayFallApartAndNeverHitThemselves) {
    SnowRig rig;
    prepare(rig);
    auto [a, am, ah] = snowman(rig, 250);
    auto [b, bm, bh] = snowman(rig, 500);

    // A ball thrown by snowman a, starting inside his own middle, flies through.
    auto own = rig.fling({am->x, am->y}, {0, 0}, 70);
    own->friendly = true;
    // The thrower is named by his ground ball, the one that also holds the lean of the whole
    // stack. A ball that starts inside his middle must pass through without changing that lean.
    own->thrower = a;
    rig.frame();
    EXPECT_TRUE(rig.alive(own));
    EXPECT_DOUBLE_EQ(a->leanV, 0);
    // An endless age is past the 12 s limit of flight, so the next frame removes this ball before
    // it can disturb the second throw.
    own->age = std::numeric_limits<double>::infinity();

    // The same ball into snowman b only sets him swaying.
    auto other = rig.fling({bm->x, bm->y}, {100, 0}, 70);
    other->friendly = true;
    other->thrower = a;
    rig.frame();
    EXPECT_FALSE(rig.alive(other));
    EXPECT_TRUE(bh->dressed);
    // The hit sets a sway speed of 3.2, and the same frame already takes one step of the sway:
    // damping of 9 times the speed and the pile's jolt over 46. With no jolt this leaves 3.2 -
    // 28.8 / 60 = 2.72. The lean itself is still zero, so no other term enters.
    EXPECT_NEAR(b->leanV, 3.2 + (-9 * 3.2 - rig.pile(1)->jolt / 46) * frame, 1e-9);

    // Leaning past 0.62 rad, he falls apart; less and he stands.
    struct Case {
        double lean;
        bool falls;
    } cases[] = {{0.55, false}, {-0.6, false}, {0.7, true}, {-0.75, true}};
    for (const Case& c : cases) {
        SnowRig r2;
        prepare(r2);
        auto [g, m, h] = snowman(r2, 300);
        g->lean = c.lean;
        // With no sway speed the result depends on the lean alone, on either side of the limit and
        // in both directions.
        g->leanV = 0;
        r2.frame();
        EXPECT_EQ(!g->pile.has_value(), c.falls) << c.lean;
        EXPECT_EQ(!h->pile.has_value(), c.falls) << c.lean;
        EXPECT_EQ(h->dressed, !c.falls) << c.lean;
        // The sideways speed of the head relative to the ground ball tells which way he fell:
        // above -40 pt/s for a lean to the right, and at or below it for one to the left.
        if (c.falls) { EXPECT_EQ(h->vx > g->vx - 40, c.lean > 0) << c.lean; }
    }
}

TEST(SnowBall, AStackRidesAlongWithItsWindowAndSwaysWithItsJolt) {
    SnowRig rig;
    prepare(rig);
    auto [g, m, h] = snowman(rig, 300);
    const double x0 = g->x;
    // The head must start exactly above the ground ball, or the later comparisons of x would show
    // an old offset instead of the sway.
    ASSERT_DOUBLE_EQ(h->x, x0);
    // Moved at 180 pt/s (too slowly to shake the snow off), the snowman goes along and the start
    // of the move sways him back: his head lags behind.
    rig.surfaces[0].frame.translate(3, 0);
    rig.frame();
    EXPECT_NEAR(g->x, x0 + 3, 1e-9);
    EXPECT_TRUE(g->pile.has_value());
    EXPECT_LT(g->leanV, 0);
    EXPECT_LT(h->x, g->x);
    EXPECT_LT(m->x, g->x);
    EXPECT_LT(h->x, m->x);   // the higher, the further
    // Turned back, the jolt sways him the other way.
    rig.surfaces[0].frame.translate(-3, 0);
    // Going from 180 pt/s one way to 180 the other changes the speed by 360, twice the change at
    // the start, so the sway can turn round within this one frame.
    rig.frame();
    EXPECT_NEAR(g->x, x0, 1e-9);
    EXPECT_GT(g->leanV, 0);
    EXPECT_TRUE(h->dressed);
}

// At most sixteen snowballs may rest. A seventeenth costs the one that has lain longest among
// those carrying nothing, so that a stack never loses the ball it stands on.
TEST(SnowBall, TheCapBurstsTheLongestLyingFreeSnowballOneAFrame) {
    struct Case {
        const char* name;
        bool oldestCarries;
    } cases[] = {{"the longest-lying is free", false}, {"the longest-lying carries another", true}};
    for (const Case& c : cases) {
        SnowRig rig;
        prepare(rig);
        std::vector<Snow::BallPtr> lying;
        // A volume of 300 gives a radius of 6.9, so at 30 points apart the balls do not touch.
        // They reach from 130 to 580, which leaves 640 free for the seventeenth.
        for (int i = 0; i < 16; ++i) lying.push_back(rig.lie(1, 130 + 30 * i, 300));
        rig.frame();
        // The ages run from 1000 down to 985, giving a clear order. They are far past the 12 s
        // that end a flight; that limit does not apply to lying balls.
        for (int i = 0; i < 16; ++i) lying[std::size_t(i)]->age = 1000 - i;   // the first has lain longest
        ASSERT_EQ(rig.snow.census().resting, 16);
        // The seventeenth: lying beside the others, or standing on the longest-lying one.
        if (c.oldestCarries) {
            auto top = throwOnto(rig, lying[0], 250, 150);
            EXPECT_EQ(top->under, lying[0]) << c.name;
            EXPECT_TRUE(rig.alive(lying[0])) << c.name;
            EXPECT_FALSE(rig.alive(lying[1])) << c.name;   // the longest-lying with nothing on it
        } else {
            rig.lie(1, 640, 300);
            rig.frame();
            EXPECT_FALSE(rig.alive(lying[0])) << c.name;
            EXPECT_TRUE(rig.alive(lying[1])) << c.name;
        }
        EXPECT_EQ(rig.snow.census().resting, 16) << c.name;
        rig.frame();
        EXPECT_EQ(rig.snow.census().resting, 16) << c.name;   // one a frame, down to the cap only
    }
}

TEST(SnowBall, ABallKeepsItsPileShownAndGoesWithIt) {
    SnowRig rig;
    prepare(rig);
    auto b = rig.lie(1, 300, 600);
    // This reference is good only while the pile exists. It must not be used after the frame below
    // that discards the pile.
    SnowPile& p = *rig.pile(1);
    // With every column at zero, only the ball can be what keeps the pile.
    std::fill(p.heights.begin(), p.heights.end(), 0.f);
    rig.frame();
    // Bare, the pile stays while the ball rests on it, shows snow and keeps its display asked for.
    ASSERT_NE(rig.pile(1), nullptr);
    EXPECT_TRUE(rig.snow.hasSnow(1));
    EXPECT_TRUE(rig.shown.count(1));
    const Layer* perch = b->layer->superlayer();
    ASSERT_NE(perch, nullptr);
    // Its window gone while no snow falls: the pile is discarded with the ball.
    rig.surfaces.clear();
    rig.frame();
    EXPECT_EQ(rig.pile(1), nullptr);
    EXPECT_FALSE(rig.alive(b));
    EXPECT_EQ(b->layer->superlayer(), nullptr);
    EXPECT_FALSE(rig.snow.hasSnow(1));
}

// Each kind of thing that owns a layer is set up once: a lying ball, a flying one, the carried one
// and the plough. The carried ball needs its own handling because it is not in the list of balls.
TEST(SnowBall, ResetTakesEveryBallTheCarriedOneAndThePlough) {
    SnowRig rig;
    prepare(rig);
    SnowPile& p = *rig.pile(1);
    for (std::size_t i = 0; i < p.count(); ++i) p.heights[i] = 0.5f * p.capacity(i);
    rig.snow.plowSent = true;
    rig.frame();
    // Stops the test here if no plough came, since its layer is read through this pointer below.
    ASSERT_TRUE(rig.snow.plow);
    auto lying = rig.lie(1, 300, 600);
    auto flying = rig.fling({500, 100}, {0, 0}, 300);
    rig.snow.carried = std::make_shared<Snow::Ball>(500, 1, std::nullopt);
    // A ball made by hand has to be put into the layer tree here. Otherwise it would have no
    // parent to begin with, and the check after the reset would prove nothing.
    rig.field()->loose->addSublayer(rig.snow.carried->layer);
    // Reset clears the carried ball and the plough, so both are held separately to be able to look
    // at their layers afterwards.
    const auto carried = rig.snow.carried;
    const LayerPtr plough = rig.snow.plow->layer;
    rig.snow.reset();
    EXPECT_TRUE(rig.snow.balls.empty());
    EXPECT_FALSE(rig.snow.carried);
    EXPECT_FALSE(rig.snow.plow);
    for (const LayerPtr& l : {lying->layer, flying->layer, carried->layer, plough}) EXPECT_EQ(l->superlayer(), nullptr);
    const Snow::Census c = rig.snow.census();
    EXPECT_EQ(c.flying + c.resting + c.gifts + c.snowmen, 0);
    EXPECT_EQ(c.carrying, 0);
    EXPECT_FALSE(c.ploughing);
}

// The pointer at a point, Alt held or not.
void point(SnowRig& rig, QPointF at, bool alt) { rig.pointer = Snow::Pointer{at, alt}; }

// A ball of 29 square points crumbles and one of 30 flies. The cases also throw towards both
// sides, up and down, with the speed held to 1900 pt/s on each axis by itself.
TEST(SnowCarry, LettingAltGoCrumblesASmallBallAndThrowsALargerOneAtThePointersSpeed) {
    struct Case {
        double volume;
        QPointF step;   // the pointer's move each frame
        bool flies;
    } cases[] = {
        {29, {2, -1}, false},
        {30, {2, -1}, true},
        {800, {-3, 2}, true},
        {800, {60, -50}, true},     // 3600 and -3000 pt/s: both axes held to 1900
        {800, {-70, 45}, true},
    };
    for (const Case& c : cases) {
        SnowRig rig;
        prepare(rig);
        quiet(rig);
        QPointF at(700, 600);
        point(rig, at, true);
        // This frame gives the pointer a known position, so that the moves that follow are
        // measured from it.
        rig.frame();
        rig.snow.carried = std::make_shared<Snow::Ball>(c.volume, 1, std::nullopt);
        rig.field()->loose->addSublayer(rig.snow.carried->layer);
        for (int i = 0; i < 4; ++i) {
            at += c.step;
            point(rig, at, true);
            rig.frame();
        }
        // Kept because letting Alt go clears the carried ball, whose fate is still to be checked.
        Snow::BallPtr b = rig.snow.carried;
        ASSERT_TRUE(b) << c.volume;
        EXPECT_EQ(b->x, at.x());
        // The ball hangs a quarter of its radius below the pointer: for volume 800 the radius is
        // 11.3, so 2.8 points.
        EXPECT_EQ(b->y, at.y() + 0.25 * b->radius());
        at += c.step;
        point(rig, at, false);
        rig.frame();
        // The speed expected is read from the pointer's own velocity and not worked out from the
        // step, because that velocity carries part of its earlier value along.
        const QPointF v = SnowTesting::pointerV(rig.snow);
        EXPECT_FALSE(rig.snow.carried) << c.volume;
        EXPECT_EQ(rig.alive(b), c.flies) << c.volume;
        EXPECT_EQ(chunks(rig) > 0, !c.flies) << c.volume;
        if (c.flies) {
            // The ball already flies for the rest of the release frame, so drag acts after the
            // limit: 1900 becomes 1892.1. Downwards, gravity likewise adds 25 pt/s on top of the
            // limited speed.
            EXPECT_NEAR(b->vx, std::clamp(v.x(), -1900.0, 1900.0) * std::exp(-0.25 * frame), 1e-9) << c.volume;
            EXPECT_NEAR(b->vy, std::clamp(v.y(), -1900.0, 1900.0) + 1500 * frame, 1e-9) << c.volume;
            EXPECT_EQ(b->from, at);
        }
    }
}

TEST(SnowCarry, AltRollsTheSweptSnowIntoABallOfAtMost4200SquarePoints) {
    SnowRig rig;
    prepare(rig);
    SnowPile& p = *rig.pile(1);
    // The last twelve columns are left alone, the same ones that lyingSnow leaves out.
    for (std::size_t i = 0; i + 12 < p.count(); ++i) p.heights[i] = p.capacity(i);
    quiet(rig);
    // The first frame only places the pointer; the snow is swept by the six-point move to 206 in
    // the next.
    point(rig, {200, 296}, true);
    rig.frame();
    point(rig, {206, 296}, true);
    const double before = rig.volume(1);
    rig.frame();
    ASSERT_TRUE(rig.snow.carried);
    EXPECT_GT(rig.snow.carried->volume, 100);
    // The first scoop makes the ball with what it took (give or take a frame's thaw of the whole
    // pile and what the slump into the hole spills over the full columns' capacity); nothing flies.
    EXPECT_NEAR(rig.snow.carried->volume, before - rig.volume(1), 8);
    EXPECT_EQ(chunks(rig), 0u);
    EXPECT_EQ(rig.snow.census().carrying, rig.snow.carried->volume);

    // Set by hand to ten below the limit, so that a single sweep reaches it. The pile then loses
    // more than 20 while the ball gains only 10: the sweep takes its full share and the ball drops
    // the excess.
    rig.snow.carried->volume = 4190;
    point(rig, {240, 296}, true);
    const double full = lyingSnow(rig);
    rig.frame();
    EXPECT_LT(lyingSnow(rig), full - 20);   // it took more than it kept
    EXPECT_EQ(rig.snow.carried->volume, 4200);
}

TEST(SnowCarry, AltOverALittleSnowmanPicksUpTheHeadOnly) {
    SnowRig rig;
    prepare(rig);
    auto [g, m, h] = snowman(rig, 300);
    point(rig, {h->x + 2, h->y}, true);
    rig.frame();
    ASSERT_EQ(rig.snow.carried, h);
    // The carried ball is the very same object as the head, but it has left the list of balls, so
    // alive is false for it although it still exists.
    EXPECT_FALSE(rig.alive(h));
    EXPECT_FALSE(h->pile.has_value());
    EXPECT_TRUE(h->layer->sublayers().empty());   // no face
    EXPECT_TRUE(m->layer->sublayers().empty());   // no arms
    // Taking the head undoes the whole snowman: the middle loses its arms and its mark, yet it and
    // the ground ball stay stacked on the pile.
    EXPECT_FALSE(m->dressed);
    EXPECT_EQ(m->pile, std::optional<std::uint32_t>(1));
    EXPECT_EQ(g->pile, std::optional<std::uint32_t>(1));
    EXPECT_EQ(rig.snow.census().snowmen, 0);
    EXPECT_EQ(h->layer->superlayer(), rig.field()->loose.get());
}

// A present has radius 9, and the pointer reaches it at 14 points from its centre but not at 16.
// Speed and distance must both be met, so each has a case that fails on it alone.
TEST(SnowCarry, TouchingAPresentOpensItAboveThirtyPointsASecond) {
    struct Case {
        double speed, distance;
        bool opens;
    } cases[] = {{31, 10, true}, {29.99, 10, false}, {31, 16, false}, {400, 14, true}};
    for (const Case& c : cases) {
        SnowRig rig;
        prepare(rig);
        int opened = 0;
        rig.snow.onGiftOpened = [&] { ++opened; };
        auto gift = rig.lie(1, 300, 100, 0);
        point(rig, {gift->x + c.distance, gift->y}, false);
        rig.frame();
        // A second frame at the same point leaves the pointer at rest, and the present must
        // survive being merely pointed at.
        rig.frame();
        ASSERT_TRUE(rig.alive(gift));
        // Standing still, the pointer's velocity is 0.45 of the last one.
        SnowTesting::setPointerV(rig.snow, {c.speed / 0.45, 0});
        rig.frame();
        ASSERT_NEAR(std::hypot(SnowTesting::pointerV(rig.snow).x(), 0), c.speed, 1e-9);
        EXPECT_EQ(rig.alive(gift), !c.opens) << c.speed << " " << c.distance;
        EXPECT_EQ(opened, c.opens ? 1 : 0);
        EXPECT_EQ(rig.field()->motes.size(), c.opens ? 16u : 0u);
    }
}

// At 500 pt/s the touched ball is knocked off, alone or stacked. At 200 a stack only wobbles,
// while a single ball does nothing, and at 60 even a stack stays still.
TEST(SnowCarry, TouchingALyingBallKnocksItOverOrSetsItsStackWobbling) {
    struct Case {
        double speed;
        bool stacked, knocked, wobbles;
    } cases[] = {
        {500, false, true, false}, {500, true, true, false},
        {200, true, false, true},  {200, false, false, false},
        {60, true, false, false},
    };
    for (const Case& c : cases) {
        SnowRig rig;
        prepare(rig);
        auto ground = rig.lie(1, 300, 900);
        rig.frame();
        Snow::BallPtr touched = ground;
        // In a stack the upper ball is the one touched and knocked off, while the wobble is read
        // from the ground ball, which holds the lean for the stack.
        if (c.stacked) touched = throwOnto(rig, ground, 600, 150);
        point(rig, {touched->x - 3, touched->y}, false);
        rig.frame();
        rig.frame();
        SnowTesting::setPointerV(rig.snow, {-c.speed / 0.45, 0});
        rig.frame();
        EXPECT_EQ(!touched->pile.has_value(), c.knocked) << c.speed;
        // A push to the left: the stack leans left.
        EXPECT_EQ(ground->leanV < 0, c.wobbles) << c.speed;
    }
}

TEST(SnowCarry, ThePointersVelocityShrinksEachStillFrame) {
    SnowRig rig;
    prepare(rig);
    point(rig, {400, 100}, false);
    // Once the pointer has been placed here it does not move again, so the later frames only
    // shrink the velocity: 1000 goes to 450, 202.5 and 91.1, and -400 to -180, -81 and -36.45.
    rig.frame();
    SnowTesting::setPointerV(rig.snow, {1000, -400});
    for (int i = 1; i <= 3; ++i) {
        rig.frame();
        EXPECT_NEAR(SnowTesting::pointerV(rig.snow).x(), 1000 * std::pow(0.45, i), 1e-9);
        EXPECT_NEAR(SnowTesting::pointerV(rig.snow).y(), -400 * std::pow(0.45, i), 1e-9);
    }
}

} // namespace
} // namespace tw
