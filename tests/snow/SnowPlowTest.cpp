// The snowplough: which piles it comes to, how it drops in, drives, ploughs, puffs and leaves.
#include "snow/SnowTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tw {
namespace {

using test::SnowRig;

using test::frame;

// Fills pile id to `share` of its capacity, column by column.
void fillTo(SnowRig& rig, std::uint32_t id, double share) {
    // Capacity is asked column by column because it belongs to the column, so `share` means the
    // same fullness across the pile whatever each column can hold. The pile must exist already, so
    // a frame has to run before this.
    SnowPile& p = *rig.pile(id);
    for (std::size_t i = 0; i < p.count(); ++i) p.heights[i] = float(share) * p.capacity(i);
}

// Still snow: piles made, then nothing falls and nothing is in the air.
void still(SnowRig& rig) {
    // The piles come into being in a frame run while it still snows, so this frame must come
    // before `falling` is cleared. Flakes and their sprites are two separate lists and both are
    // emptied; either one left over would still be in the air.
    rig.frame();
    rig.falling = false;
    for (auto& [id, f] : rig.snow.fields) {
        f->flakes.clear();
        f->flakeSprites->edit().clear();
    }
}

using test::quiet;

// The snow lies on the window's width less 28 pt, so 248 leaves 220 pt and 244 leaves 216 pt: the
// least width accepted lies between the two.
TEST(SnowPlow, OnlyWideOpenPilesWithNothingOnThemGetOne) {
    struct Case {
        const char* name;
        double width;
        bool ball, hidden;
        double covered;   // share of the pile under a window in front
        bool gets;
    } cases[] = {
        {"wide and open", 600, false, false, 0, true},
        {"220 pt of snow", 248, false, false, 0, true},
        {"216 pt of snow", 244, false, false, 0, false},
        {"a ball on it", 600, true, false, 0, false},
        {"hidden", 600, false, true, 0, false},
        {"5 % under a window", 600, false, false, 0.05, true},
        {"15 % under a window", 600, false, false, 0.15, false},
    };
    for (const Case& c : cases) {
        SnowRig rig;
        rig.window(1, QRectF(100, 300, c.width, 400), c.covered > 0 ? 1 : 0);
        // The pile begins 14 pt in from the window's left edge, at x = 114, so the cover starts
        // exactly there. For 600 pt, 0.05 hides 28.6 of 572 pt and 0.15 hides 85.8.
        if (c.covered > 0) rig.snap.occluders = {QRectF(114, 280, (c.width - 28) * c.covered, 300)};
        still(rig);
        if (c.hidden) {
            rig.falling = true;   // kept while it snows, hidden while its window is away
            rig.surfaces.clear();
        }
        fillTo(rig, 1, 0.5);
        if (c.ball) rig.lie(1, 300, 300);
        rig.snow.plowSent = true;
        rig.frame();
        EXPECT_EQ(rig.snow.plow != nullptr, c.gets) << c.name;
        EXPECT_FALSE(rig.snow.plowSent) << c.name;   // the request is dropped either way
        EXPECT_EQ(rig.snow.census().ploughing, c.gets) << c.name;
    }
}

// No request is sent here, so the pile's fullness, the time since the last run and `ploughs`
// decide alone. The rows sit close on both sides of each limit: between 0.93 and 0.95 for a
// window, between 0.89 and 0.91 for the Dock.
TEST(SnowPlow, ByItselfItComesToDeepSnowAtMostOnceEveryHundredFiftySeconds) {
    struct Case {
        const char* name;
        bool dock;
        double fill;
        double lastRun;   // seconds ago
        bool ploughs, gets;
    } cases[] = {
        {"window at 0.95", false, 0.95, 1e9, true, true},
        {"window at 0.93", false, 0.93, 1e9, true, false},
        {"window at 0.95, setting off", false, 0.95, 1e9, false, false},
        {"window at 0.95, ran 100 s ago", false, 0.95, 100, true, false},
        {"window at 0.95, ran 151 s ago", false, 0.95, 151, true, true},
        {"Dock at 0.91", true, 0.91, 1e9, true, true},
        {"Dock at 0.89", true, 0.89, 1e9, true, false},
    };
    for (const Case& c : cases) {
        SnowRig rig;
        const std::uint32_t id = c.dock ? dockSurfaceID : 1;
        if (c.dock) rig.surfaces.push_back({dockSurfaceID, QRectF(300, 850, 600, 50), 0, 1, 22, 13, nullptr, {}});
        else rig.window(1, QRectF(100, 300, 600, 400));
        still(rig);
        fillTo(rig, id, c.fill);
        // Set after the filling and just before the frame that decides, so the elapsed time is
        // `lastRun` plus no more than that frame.
        rig.snow.plowDoneAt = rig.now - c.lastRun;
        rig.ploughs = c.ploughs;
        rig.frame();
        EXPECT_EQ(rig.snow.plow != nullptr, c.gets) << c.name;
        if (rig.snow.plow) { EXPECT_EQ(rig.snow.plow->pile, id) << c.name; }
    }
}

TEST(SnowPlow, SentItTakesTheFullestPileOnItsDisplayElseAnywhere) {
    struct Case {
        const char* name;
        std::optional<std::uint32_t> screen;
        double fillA, fillB;   // A: 600 wide, B: 400 wide
        std::optional<std::uint32_t> takes;
    } cases[] = {
        {"anywhere, A holds more", std::nullopt, 0.5, 0.6, 3},
        {"anywhere, B holds more", std::nullopt, 0.2, 0.9, 9},
        {"on its display", 1, 0.5, 0.6, 3},
        {"on a display without piles", 2, 0.5, 0.6, 3},
        {"A too thin", std::nullopt, 0.1, 0.2, 9},
        {"both too thin", 1, 0.11, 0.12, std::nullopt},
    };
    for (const Case& c : cases) {
        SnowRig rig;
        rig.window(3, QRectF(100, 300, 628, 300));
        rig.window(9, QRectF(800, 500, 428, 300));
        still(rig);
        fillTo(rig, 3, c.fillA);
        fillTo(rig, 9, c.fillB);
        rig.snow.plowSent = true;
        rig.snow.plowScreen = c.screen;
        rig.frame();
        EXPECT_FALSE(rig.snow.plowSent) << c.name;
        // Must stop the test on a mismatch, since the next line dereferences the plough whenever a
        // pile was expected.
        ASSERT_EQ(rig.snow.plow != nullptr, c.takes.has_value()) << c.name;
        if (c.takes) { EXPECT_EQ(rig.snow.plow->pile, *c.takes) << c.name; }
    }
}

TEST(SnowPlow, OfEqualPilesTheFrontMostIsTakenAndRunsAlternate) {
    SnowRig rig;
    // Listed front to back; the back one has the lower number.
    rig.window(9, QRectF(100, 300, 600, 300));
    rig.window(3, QRectF(100, 650, 600, 200), 0);
    still(rig);
    for (std::uint32_t id : {3u, 9u}) {
        SnowPile& p = *rig.pile(id);
        // One fixed height on two piles of equal width gives equal amounts, so only the order of
        // the windows can break the tie. Were the lower number to win, pile 3 would be taken.
        std::fill(p.heights.begin(), p.heights.end(), 5.f);
    }
    rig.snow.plowSent = true;
    rig.frame();
    ASSERT_TRUE(rig.snow.plow);
    EXPECT_EQ(rig.snow.plow->pile, 9u);
    const double first = rig.snow.plow->dir;
    const SnowPile& p = *rig.pile(9);
    EXPECT_EQ(first, 1);
    // It starts 30 pt inside the end it drives away from. The tolerance is one frame of driving at
    // 64 pt/s, because the frame that creates the plough may already move it.
    EXPECT_NEAR(rig.snow.plow->blade, p.origin.x() + 30, 64 * frame);
    // Ended by hand, so that the next request finds no plough at work. A plough that is sent comes
    // at once and does not wait out the pause between runs.
    rig.snow.retirePlow();
    rig.snow.plowSent = true;
    rig.frame();
    ASSERT_TRUE(rig.snow.plow);
    EXPECT_EQ(rig.snow.plow->dir, -first);
    EXPECT_NEAR(rig.snow.plow->blade, p.origin.x() + p.width - 30, 64 * frame);
}

// A plough sent to a window pile 572 pt wide, a little snow on it.
void sendPlough(SnowRig& rig, double fill = 0.13) {
    // The default fill of 0.13 is just enough: 0.11 and 0.12 are turned down in the test of sent
    // ploughs. On return the plough has already taken its first step, and it is still in the air.
    rig.window(1, QRectF(100, 300, 600, 400));
    still(rig);
    fillTo(rig, 1, fill);
    rig.snow.plowSent = true;
    rig.frame();
    ASSERT_TRUE(rig.snow.plow);
}

TEST(SnowPlow, ItDropsInBouncesTwiceAndStaysDown) {
    SnowRig rig;
    sendPlough(rig);
    // Speed is updated before height: after one frame the speed is -900 * frame, and that new
    // speed times the frame is what comes off the 44 pt.
    EXPECT_NEAR(rig.snow.plow->lift, 44 - 900 * frame * frame, 1e-9);   // its first step, in the same frame
    struct Landing {
        double speed;
        std::size_t lumps;
    };
    std::vector<Landing> landings;
    for (int i = 0; i < 180; ++i) {
        // Read before the frame, because the landing frame overwrites the speed with that of the
        // bounce. The speed on impact is therefore rebuilt from the old value and one more frame
        // of gravity.
        const double liftV = rig.snow.plow->liftV, lift = rig.snow.plow->lift;
        quiet(rig);
        rig.frame();
        if (lift > 0 && rig.snow.plow->lift == 0) landings.push_back({-(liftV - 900 * frame), rig.field()->chunks.size()});
    }
    ASSERT_EQ(landings.size(), 3u);
    // A fall from 44 pt under 900 pt/s^2 lands at about 281 pt/s; each bounce keeps 34 % of the
    // landing speed, and comes back down up to one frame's gravity slower.
    EXPECT_NEAR(landings[0].speed, 281, 6);
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_LE(landings[i].speed, 0.34 * landings[i - 1].speed + 1e-9) << i;
        EXPECT_GE(landings[i].speed, 0.34 * landings[i - 1].speed - 900 * frame - 1) << i;
    }
    EXPECT_LT(landings[2].speed, 60);
    EXPECT_EQ(landings[0].lumps, 5u);
    EXPECT_EQ(landings[1].lumps, 5u);
    EXPECT_EQ(landings[2].lumps, 0u);
    EXPECT_EQ(rig.snow.plow->lift, 0);
    // At rest, gravity must not pile up from frame to frame, so the speed may be at most one
    // frame's worth downwards.
    EXPECT_GE(rig.snow.plow->liftV, -900 * frame);
}

TEST(SnowPlow, AFlickAtTheCabMakesItHop) {
    struct Case {
        double speed, dx;   // the pointer's speed, and where it is off the cab
        bool hops;
    } cases[] = {{450, 0, true}, {-450, 5, true}, {400, 0, false}, {450, 30, false}};
    for (const Case& c : cases) {
        SnowRig rig;
        sendPlough(rig);
        rig.run(2);
        Snow::Plow& p = *rig.snow.plow;
        ASSERT_EQ(p.lift, 0);
        const double y0 = rig.pile(1)->origin.y();
        // Where the cab will be in the next frame.
        const double cab = p.blade + 64 * frame - 24 * p.dir;
        rig.pointer = Snow::Pointer{{cab + c.dx, y0 - 20}, false};
        rig.frame();
        // The frame before puts the pointer in place. Setting the speed afterwards replaces
        // whatever that frame made of the jump to the cab.
        SnowTesting::setPointerV(rig.snow, {c.speed / 0.45, 0});
        const double tiltV = p.tiltV;
        p.lift = 0;
        rig.frame();
        EXPECT_EQ(p.liftV > 100, c.hops) << c.speed << " " << c.dx;
        if (c.hops) {
            // Exactly 190 at the end of the frame: none of that frame's gravity has come off the
            // hop yet.
            EXPECT_DOUBLE_EQ(p.liftV, 190);
            // The product is positive only if both have the same sign, so the -450 row needs the
            // tilt speed to drop.
            EXPECT_GT((p.tiltV - tiltV) * c.speed, 0);   // it rocks the flick's way
        }
    }
}

TEST(SnowPlow, DeepSnowSlowsItAndMakesItPuffFaster) {
    struct Case {
        float depth;
        double speed, puffEvery;
    } cases[] = {{0, 64, 0.42}, {25, 64 / 1.9, 0.22}};
    for (const Case& c : cases) {
        SnowRig rig;
        sendPlough(rig);
        // Lets the drop and its bounces finish, so that only steady driving is measured.
        rig.run(2);
        Snow::Plow& p = *rig.snow.plow;
        std::vector<double> puffs;
        double puffAt = p.puffAt;
        const double from = p.blade;
        const int n = 180;
        for (int i = 0; i < n; ++i) {
            SnowPile& pile = *rig.pile(1);
            // Refilled before every frame, because the blade clears snow as it goes and the depth
            // ahead must stay constant for a steady speed.
            std::fill(pile.heights.begin(), pile.heights.end(), c.depth);
            pile.heights[0] = 1;   // behind the blade: the pile is not empty
            rig.frame();
            // `p` refers into the plough, so the loop must stop if that plough is retired or
            // replaced.
            ASSERT_EQ(rig.snow.plow.get(), &p);
            if (p.puffAt != puffAt) puffs.push_back(p.puffAt);
            puffAt = p.puffAt;
        }
        EXPECT_NEAR((p.blade - from) / (n * frame), c.speed, 0.5) << c.depth;
        ASSERT_GE(puffs.size(), 4u);
        for (std::size_t i = 1; i < puffs.size(); ++i) {
            // A puff can come only on a frame, the first one after it is due, so each gap is
            // longer than the interval by up to one frame.
            EXPECT_GT(puffs[i] - puffs[i - 1], c.puffEvery) << c.depth;
            EXPECT_LT(puffs[i] - puffs[i - 1], c.puffEvery + frame + 1e-9) << c.depth;
        }
    }
}

TEST(SnowPlow, AtTheEndItFallsOffAndIsGoneThreeQuartersOfASecondLater) {
    SnowRig rig;
    sendPlough(rig);
    rig.run(1);
    const SnowPile& pile = *rig.pile(1);
    // Just past the right end, so the next frame tips it over. Driving there would take at least
    // 542 / 64, about 8.5 s.
    rig.snow.plow->blade = pile.origin.x() + pile.width + 3.5;
    rig.frame();
    ASSERT_TRUE(rig.snow.plow);
    ASSERT_TRUE(rig.snow.plow->fall);
    EXPECT_EQ(rig.snow.plow->layer->superlayer(), rig.field()->loose.get());
    EXPECT_FALSE(pile.blade.has_value());   // the blade is lifted
    const double fellAt = rig.now;
    while (rig.snow.plow && rig.now < fellAt + 2) rig.frame();
    EXPECT_FALSE(rig.snow.plow);
    EXPECT_NEAR(rig.now - fellAt, 0.75, frame + 1e-9);
    // The pause before the next run of its own accord counts from the plough's disappearance, not
    // from its arrival or its fall.
    EXPECT_DOUBLE_EQ(rig.snow.plowDoneAt, rig.now);
}

TEST(SnowPlow, AWindowThatGoesRetiresItAtOnceAndOneThatMovesTakesItAlong) {
    {
        SnowRig rig;
        sendPlough(rig, 0.5);
        rig.run(1);
        // Checked first, so that the missing blade below proves it was lifted and not that it was
        // never set.
        ASSERT_TRUE(rig.pile(1)->blade.has_value());
        rig.falling = true;   // the pile is kept, hidden
        rig.surfaces.clear();
        rig.frame();
        EXPECT_FALSE(rig.snow.plow);
        ASSERT_NE(rig.pile(1), nullptr);
        EXPECT_FALSE(rig.pile(1)->blade.has_value());
    }
    {
        SnowRig rig;
        sendPlough(rig, 0.5);
        rig.run(1);
        // Blade and origin share one coordinate space, so the difference is the plough's place on
        // the pile, whatever the window does.
        const auto along = [&] { return rig.snow.plow->blade - rig.pile(1)->origin.x(); };
        const double before = along();
        const LayerPtr layer = rig.snow.plow->layer;
        for (int i = 0; i < 10; ++i) {
            rig.surfaces[0].frame.translate(5, 1);
            rig.frame();
        }
        ASSERT_TRUE(rig.snow.plow);
        EXPECT_GT(along(), before);
        // The window moves 50 pt in all. A plough left behind would lose that much along the pile;
        // one carried along gains only its own driving, ten frames at no more than 64 pt/s, with
        // one frame to spare.
        EXPECT_LT(along(), before + 11 * 64 * frame);
        // The layer is positioned relative to the pile's origin, 26 pt left of the blade. It was
        // taken before the move, so this also shows that the same layer is still in use.
        EXPECT_NEAR(layer->position().x(), rig.snow.plow->blade - 26 - rig.pile(1)->origin.x(), 1e-9);
    }
}

} // namespace
} // namespace tw
