/*
 * Drives the snow model through made-up desktops and checks its flakes, piles, lumps, layers and
 * cover. A test sets windows, occluders, pointer and switches on a SnowRig and calls frame() or
 * run(); fields and piles come out of such a frame, so one precedes the first look at them.
 * SnowTesting's calls run a single step, such as landing or spraying, on a field the test has
 * filled by hand. Positions are in points with y growing downwards, while layer coordinates grow
 * upwards. The tests share the platform's workspace, which the fixture resets after each.
 */
#include "SnowTesting.h"

#include "gfx/Renderer.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

using namespace tw;
using namespace tw::test;

namespace {

// Hands out a reference, so what a test sets here is what the model reads when it works out its
// calm.
MemoryWorkspace& workspace() { return sharedPlatform().workspace; }

class SnowModel : public ::testing::Test {
protected:
    // The workspace outlives the test. Left as it was, `reduced` or `saving` would lower the calm
    // of later tests, and their flake counts would no longer match.
    void TearDown() override { workspace() = MemoryWorkspace{}; }
};

// A dot flake just above the snow top of column `c` of a pile, falling.
Snow::Flake dotAbove(const SnowPile& pile, std::size_t c, double vy = 60) {
    Snow::Flake f;
    // The middle of a 4 pt column: column 70 lies at origin + 282.
    f.x = pile.origin.x() + 4.0 * double(c) + 2;
    // The top is at origin y minus the height. The gap of 0.3 pt is less than the 1 pt that 60
    // pt/s covers in 1/60 s, so a single step carries the flake across the top.
    f.y = pile.origin.y() - double(pile.heights[c]) - 0.3;
    f.vx = 0;
    f.vy = vy;
    f.fall = 60;
    f.sway = 0;
    f.drift = 0;
    f.lands = true;
    return f;
}

// Flakes and sprites are kept at equal length, so both lists are replaced together, with one entry
// each. Filling only one of them would break the pairing that the steps keep up when they remove a
// flake.
void putFlake(Snow::Field& field, const Snow::Flake& f) {
    field.flakes = {f};
    field.flakeSprites->edit().assign(1, SpriteListLayer::Sprite{0, 0, 4, 0, 1, 0});
}

// Counts grow with the display's area and shrink with the calm. 2560 x 1440 has 2.84 times the
// area of 1440 x 900, which takes a blizzard from 213 to 608; a calm of 0.45 takes 213 to 96, and
// 0.45 * 0.55 takes it to 52.
TEST_F(SnowModel, FlakeCountsFollowTheDisplayTheAmountAndTheCalm) {
    struct Case {
        QRectF display;
        bool reduced, saving;
        int light, snowy, blizzard;
    } cases[] = {
        {{0, 0, 1440, 900}, false, false, 38, 93, 213},
        {{0, 0, 1440, 900}, true, false, 17, 41, 96},
        {{0, 0, 1440, 900}, true, true, 9, 23, 52},
        {{0, 0, 2560, 1440}, false, false, 110, 265, 608},
    };
    for (const Case& c : cases) {
        workspace().reduced = c.reduced;
        workspace().saving = c.saving;
        // Indexed by the amount's enum value, so the order must stay light, snowy, blizzard.
        const int wanted[] = {c.light, c.snowy, c.blizzard};
        for (SnowAmount a : {SnowAmount::light, SnowAmount::snowy, SnowAmount::blizzard}) {
            SCOPED_TRACE(testing::Message() << c.display.width() << " " << c.reduced << c.saving << " amount " << int(a));
            // A new rig for each amount: the calm is asked again only after two seconds, so a
            // model carried over from the last case could still hold the old one. The workspace
            // must be set before this rig's first frame.
            SnowRig rig(11, c.display);
            rig.amount = a;
            rig.frame();
            ASSERT_NE(rig.field(), nullptr);
            EXPECT_EQ(int(rig.field()->flakes.size()), wanted[int(a)]);
            EXPECT_EQ(rig.field()->flakeSprites->sprites().size(), rig.field()->flakes.size());
        }
    }
}

TEST_F(SnowModel, ALighterAmountRemovesSurplusFlakesOnlyAsTheyLandOrLeave) {
    SnowRig rig;
    rig.amount = SnowAmount::blizzard;
    rig.frame();
    rig.amount = SnowAmount::light;
    rig.frame();
    EXPECT_EQ(rig.field()->flakes.size(), 213u) << "none is in the way yet";
    std::size_t last = 213;
    // 40 s of frames. The count may stand still or drop from frame to frame but not rise, and it
    // must stop at the light amount's 38 rather than fall below it.
    for (int i = 0; i < 60 * 40; ++i) {
        rig.frame();
        ASSERT_LE(rig.field()->flakes.size(), last);
        last = rig.field()->flakes.size();
    }
    EXPECT_EQ(last, 38u);
}

// The first frame reads a calm of 1. The change is still unseen after 1.9 s and is picked up by
// 2.1 s; the later 2.1 s is again long enough for one more reading. The two settings multiply:
// 0.45 * 0.55 = 0.2475.
TEST_F(SnowModel, CalmFollowsTheWorkspaceAtMostEveryTwoSeconds) {
    SnowRig rig;
    rig.frame();
    EXPECT_EQ(rig.snow.calm(), 1);
    workspace().reduced = true;
    rig.run(1.9);
    EXPECT_EQ(rig.snow.calm(), 1) << "not asked again yet";
    rig.run(0.2);
    EXPECT_DOUBLE_EQ(rig.snow.calm(), 0.45);
    workspace().saving = true;
    rig.run(2.1);
    EXPECT_DOUBLE_EQ(rig.snow.calm(), 0.45 * 0.55);
}

TEST_F(SnowModel, ALandingDotLaysDownItsShareAndNothingElseLands) {
    // Volume one dot adds, by amount. The heavier the snowfall, the smaller the share, as many
    // more flakes land.
    const double expected[] = {27.00, 18.26, 11.31};
    for (SnowAmount a : {SnowAmount::light, SnowAmount::snowy, SnowAmount::blizzard}) {
        EXPECT_NEAR(Snow::landingVolume(a), expected[int(a)], 0.005);
        SnowRig rig;
        rig.window(7, QRectF(100, 300, 600, 400));
        rig.frame();
        SnowPile& pile = *rig.pile(7);
        // A level bed, so the top above column 70 is the same as that of its neighbours and the
        // flake meets no slope.
        for (float& h : pile.heights) h = 3;
        Snow::Field& field = *rig.field();
        struct Case {
            const char* what;
            bool lands;
            double vy;
            double added;
        } cases[] = {
            {"a dot", true, 60, expected[int(a)]},
            {"a crystal", false, 60, 0},
            {"a dot pushed upwards", true, -500, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Built anew for each case, since an earlier landing has changed the heights that give
            // the flake its starting y.
            Snow::Flake f = dotAbove(pile, 70, c.vy);
            f.lands = c.lands;
            putFlake(field, f);
            const double before = volumeOf(pile);
            SnowTesting::stepFlakes(rig.snow, field, rig.screen, a, {&pile}, rig.now);
            EXPECT_NEAR(volumeOf(pile) - before, c.added, 0.01);
            EXPECT_EQ(field.flakes.size(), c.added > 0 ? 0u : 1u) << "a landed flake is gone (no snow is wanted)";
        }
    }
}

// Three steps on one rig: a covered column, an open but empty one, and two beds at the same place.
// Each step puts in a new flake and sets up the heights it needs, so their order carries no hidden
// state beyond the piles themselves.
TEST_F(SnowModel, AFlakeLandsOnlyOnOpenSnowAndOnTheFirstBedItCrossed) {
    SnowRig rig;
    // The back window's top runs from 100 to 700 at y 300; the front one covers 300 ... 500 of it.
    rig.window(8, QRectF(300, 250, 200, 300), 0);
    rig.window(7, QRectF(100, 300, 600, 400), 1);
    // Listed front to back: window 8 comes before window 7, so it covers part of 7's top and not
    // the reverse.
    rig.snap.occluders = {QRectF(300, 250, 200, 300), QRectF(100, 300, 600, 400)};
    rig.frame();
    SnowPile& back = *rig.pile(7);
    SnowPile& front = *rig.pile(8);
    Snow::Field& field = *rig.field();

    // Under the front window: the flake passes through the back pile.
    const std::size_t covered = 60;   // x = 114 + 242
    // Guards the set-up: if x = 356 were open, the unchanged volume below would say nothing about
    // covering.
    ASSERT_FALSE(std::any_of(back.exposed.begin(), back.exposed.end(),
                             [&](const ClosedRange& r) { return r.contains(back.origin.x() + 4.0 * covered + 2); }));
    putFlake(field, dotAbove(back, covered));
    double before = volumeOf(back);
    SnowTesting::stepFlakes(rig.snow, field, rig.screen, SnowAmount::snowy, {&front, &back}, rig.now);
    EXPECT_EQ(volumeOf(back), before);
    // The flake is still in the air; being covered must not use it up.
    EXPECT_EQ(field.flakes.size(), 1u);

    // An empty open stretch: the top is the surface line itself.
    for (float& h : back.heights) h = 0;
    // Column 10 lies at x = 156, left of the front window and so open.
    putFlake(field, dotAbove(back, 10));
    SnowTesting::stepFlakes(rig.snow, field, rig.screen, SnowAmount::snowy, {&front, &back}, rig.now);
    // A snowy dot lays down 18.26, so more than 18 means the whole share arrived, not a part of
    // it.
    EXPECT_GT(volumeOf(back), 18);

    // Two beds under one x, both crossed: the first in the order handed in takes it.
    SnowPile other = back;
    for (float& h : other.heights) h = 0;
    for (float& h : back.heights) h = 0;
    putFlake(field, dotAbove(back, 20));
    SnowTesting::stepFlakes(rig.snow, field, rig.screen, SnowAmount::snowy, {&other, &back}, rig.now);
    EXPECT_GT(volumeOf(other), 18);
    EXPECT_EQ(volumeOf(back), 0);
}

// Follows a pile from the least width that gets one, through melting, to being kept or dropped
// while its window is away. Every block uses its own rig, so no pile carries over.
TEST_F(SnowModel, PilesComeStayAndGo) {
    {
        SCOPED_TRACE("width");
        SnowRig rig;
        // The pile leaves 14 pt free at each end: 67 - 28 = 39 pt gets none, while 68 - 28 = 40 pt
        // gets 10 columns of 4 pt.
        rig.window(5, QRectF(0, 300, 67, 100));
        rig.window(6, QRectF(200, 300, 68, 100));
        rig.frame();
        EXPECT_EQ(rig.pile(5), nullptr) << "39 pt are too few";
        ASSERT_NE(rig.pile(6), nullptr);
        EXPECT_EQ(rig.pile(6)->count(), 10u);
    }
    {
        SCOPED_TRACE("seed");
        SnowRig rig;
        rig.window(0xFFFFFF01u, QRectF(0, 300, 600, 100));
        rig.frame();
        // The id is widened before it is multiplied. The product, about 1.14e19, needs all 64
        // unsigned bits; worked out in 32 bits it would wrap and give another seed.
        EXPECT_EQ(rig.pile(0xFFFFFF01u)->seed, std::uint64_t(0xFFFFFF01u) * 2654435769ull);
    }
    struct Case {
        const char* what;
        bool falling, settles;
        // Checked from both sides: the pile must still be there at 0.9 of this time and gone at
        // 1.05 of it, so 2.2 s means between 1.98 s and 2.31 s.
        double seconds;   // about how long the heap takes to go
    } melts[] = {{"settling off", true, false, 2.2}, {"falling off", false, true, 50}};
    for (const Case& c : melts) {
        SCOPED_TRACE(c.what);
        SnowRig rig;
        rig.window(7, QRectF(100, 300, 600, 400));
        rig.frame();
        rig.fill(7);
        rig.falling = c.falling;
        rig.settles = c.settles;
        rig.run(c.seconds * 0.9);
        ASSERT_NE(rig.pile(7), nullptr) << "still melting";
        EXPECT_GT(rig.volume(7), 0);
        rig.run(c.seconds * 0.15);
        EXPECT_EQ(rig.pile(7), nullptr) << "melted and discarded";
    }
    // How long a pile outlives its window. While it snows the limit lies between 600 s and 901 s;
    // with nothing falling the pile goes in the first frame without its window.
    struct Away {
        const char* what;
        bool falling;
        double seconds;
        bool kept;
    } aways[] = {{"600 s while it snows", true, 600, true}, {"901 s while it snows", true, 901, false},
                 {"a moment while nothing falls", false, 1.0 / 60, false}};
    for (const Away& c : aways) {
        SCOPED_TRACE(c.what);
        SnowRig rig;
        rig.window(7, QRectF(100, 300, 600, 400));
        rig.frame();
        rig.fill(7);
        const double full = rig.volume(7);
        rig.surfaces.clear();
        rig.falling = c.falling;
        // Jumps the clock instead of running thousands of frames. The frame() that follows adds
        // the last 1/60 s, so the window has been away for exactly `seconds`.
        rig.now += c.seconds - 1.0 / 60;
        rig.frame();
        EXPECT_EQ(rig.pile(7) != nullptr, c.kept);
        if (c.kept) {
            // A kept pile is out of sight but not emptied: its layers are hidden while the window
            // is away and shown again, with the same snow, once the same id returns.
            EXPECT_TRUE(rig.snow.pileLayers(7)->container->isHidden());
            rig.window(7, QRectF(100, 300, 600, 400));
            rig.frame();
            EXPECT_FALSE(rig.snow.pileLayers(7)->container->isHidden());
            EXPECT_NEAR(rig.volume(7), full, 1) << "back with its snow";
        }
    }
}

// The share shed grows with speed, from nothing at 600 pt/s to 31 % at 1400 and 60 % at 2096, and
// stays there at 3000. Turning round sheds 30 % even at 300 pt/s, and a leap of 420 pt in one
// frame counts as no shake at all.
TEST_F(SnowModel, AShakenWindowShedsWhatItsSpeedAsks) {
    struct Case {
        const char* what;
        // At 60 frames a second, 10 points a frame make 600 pt/s.
        std::vector<double> steps;   // x moves between fresh snapshots, points per frame
        bool fresh;
        double kept;   // share of the snow left after the last step
    } cases[] = {
        {"600 pt/s", {10}, true, 1},
        {"1400 pt/s", {1400.0 / 60}, true, 0.69},
        {"2096 pt/s", {2096.0 / 60}, true, 0.4},
        {"3000 pt/s", {50}, true, 0.4},
        {"a reversal at 300 pt/s", {5, -5}, true, 0.7},
        {"a jump", {420}, true, 1},
        {"between fresh snapshots", {1400.0 / 60}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SnowRig rig;
        rig.window(7, QRectF(100, 300, 600, 400));
        rig.frame();
        rig.falling = false;   // nothing lands; the pile melts a hair a frame
        rig.fill(7);
        rig.frame();
        // With `fresh` off the same move that costs 31 % must cost nothing: window speed is taken
        // from fresh snapshots only.
        rig.snap.fresh = c.fresh;
        double before = 0;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            // Taken anew before each step, so the share compares the last step alone. For the
            // reversal that is the turn back, not the first move out.
            before = rig.volume(7);
            rig.surfaces[0].frame.translate(c.steps[i], 0);
            rig.frame();
        }
        EXPECT_NEAR(rig.volume(7) / before, c.kept, 0.01);
        // Snow that leaves the pile must turn up as lumps in the field, and a pile that keeps its
        // snow must send none.
        if (c.kept < 1) EXPECT_GT(rig.field()->chunks.size(), 10u) << "the snow flies off in lumps";
        else EXPECT_TRUE(rig.field()->chunks.empty());
    }
}

// A window in front closes the part of the top it overlaps. On a top from 114 to 686, one covering
// 300 to 400 leaves two stretches, one ending at y 283 or starting at y 302 misses the line at y
// 300, and one over the whole width leaves none.
TEST_F(SnowModel, OpenStretchesAndMasksFollowTheWindowsInFront) {
    const QRectF back(100, 300, 600, 400);   // its top: 114 ... 686 at y 300
    struct Case {
        const char* what;
        QRectF front;
        std::vector<ClosedRange> open;
    } cases[] = {
        {"left", {50, 250, 200, 300}, {{250, 686}}},
        {"right", {500, 250, 400, 300}, {{114, 500}}},
        {"middle", {300, 250, 100, 300}, {{114, 300}, {400, 686}}},
        {"whole", {0, 250, 900, 300}, {}},
        {"too high", {300, 100, 100, 183}, {{114, 686}}},
        {"too low", {300, 302, 100, 300}, {{114, 686}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SnowRig rig;
        rig.window(7, back, 1);
        rig.snap.occluders = {c.front, back};
        rig.frame();
        std::vector<ClosedRange> open = rig.pile(7)->exposed;
        // Only the far end is trimmed, so the last stretch may reach past 686 while every other
        // edge must match exactly.
        for (ClosedRange& r : open) r.upper = std::min(r.upper, 686.0);
        EXPECT_EQ(open, c.open);
        // Window 7 has order 1, which gives 999.5: half a step above 1000 - 1, so the pile has a
        // level of its own between whole window levels.
        EXPECT_EQ(rig.snow.pileLayers(7)->container->zPosition(), 1000 - 1 + 0.5);
    }
    {
        SCOPED_TRACE("under the menu bar");
        // The bar is 24 pt high. A top at y 25, 1 pt below it, has no open snow; a top at y 26 has
        // one stretch. The Dock's surface is left open even at y 0.
        SnowRig rig(11, QRectF(0, 0, 1440, 900), 24);
        rig.window(7, QRectF(100, 25, 600, 400));
        rig.window(8, QRectF(100, 26, 600, 400));
        rig.window(dockSurfaceID, QRectF(100, 0, 600, 60));
        rig.frame();
        EXPECT_TRUE(rig.pile(7)->exposed.empty());
        EXPECT_EQ(rig.pile(8)->exposed.size(), 1u);
        EXPECT_EQ(rig.pile(dockSurfaceID)->exposed, (std::vector<ClosedRange>{{114, 686}})) << "the Dock is always open";
    }
    {
        SCOPED_TRACE("masks");
        SnowRig rig;
        rig.window(7, back, 1);
        rig.window(dockSurfaceID, QRectF(400, 822, 600, 66), 0);
        rig.snap.occluders = {QRectF(300, 250, 100, 300), back};
        rig.frame();
        const Snow::PileLayers& windowPile = *rig.snow.pileLayers(7);
        ASSERT_TRUE(windowPile.container->maskRects());
        // Turned over within the 900 pt display: the front window's y from 250 to 550 becomes 350
        // to 650.
        const QRectF under(300, 900 - 550, 100, 300);   // the front window in layer coordinates
        for (const QRectF& r : *windowPile.container->maskRects()) EXPECT_FALSE(r.intersects(under));
        const Snow::PileLayers& dockPile = *rig.snow.pileLayers(dockSurfaceID);
        EXPECT_EQ(dockPile.container->zPosition(), 2000);
        EXPECT_FALSE(dockPile.container->maskRects());
        Snow::Field& field = *rig.field();
        EXPECT_TRUE(field.far.maskRects()) << "the background snowfall always falls behind windows";
        EXPECT_FALSE(field.air->maskRects()) << "the flakes only with \"snow behind\"";
        rig.behind = true;
        rig.frame();
        ASSERT_TRUE(field.air->maskRects());
        EXPECT_EQ(*field.air->maskRects(), *field.far.maskRects());
        // The address of the rectangles is compared, since a mask built again for the same windows
        // would hold equal values and not show up otherwise.
        const QRectF* kept = field.air->maskRects()->data();
        rig.frame();
        EXPECT_EQ(field.air->maskRects()->data(), kept) << "the same windows rebuild no mask";
    }
}

// The limit is strict: at 30 pt/s the pile must keep its exact volume, at 31 pt/s it must lose a
// piece.
TEST_F(SnowModel, SweepingScoopsAboveThirtyPointsASecondAndSprays) {
    for (double speed : {30.0, 31.0}) {
        SCOPED_TRACE(speed);
        SnowRig rig;
        rig.amount = SnowAmount::light;
        rig.window(7, QRectF(100, 300, 600, 400));
        rig.frame();
        rig.fill(7);
        rig.frame();
        const double full = rig.volume(7);
        // 4 pt above the window's top, so the pointer moves through the heaped snow and not over
        // it.
        QPointF at(300, 296);
        bool scooped = false;
        for (int i = 0; i < 30 && !scooped; ++i) {
            // Half a point a frame at 30 pt/s, so the 30 frames cover at most 15.5 pt and stay
            // well inside the pile.
            at += QPointF(speed / 60, 0);
            // Copied before the frame, so the same scoop with radius 13 can be repeated on
            // untouched snow. Its volume must match what the real pile lost, which is why the loop
            // ends at the first scoop.
            SnowPile copy = *rig.pile(7);
            const double before = rig.volume(7);
            rig.pointer = Snow::Pointer{at, false};
            rig.frame();
            if (rig.volume(7) < before) {
                scooped = true;
                const auto piece = copy.scoop(at, 13);
                ASSERT_TRUE(piece);
                EXPECT_NEAR(before - rig.volume(7), piece->volume, 0.01) << "the pile loses the piece";
                EXPECT_FALSE(rig.field()->chunks.empty());
            }
        }
        EXPECT_EQ(scooped, speed > 30);
        if (!scooped) { EXPECT_EQ(rig.volume(7), full); }
    }
}

// A lump's radius is that of a disc with its share of the volume. 20 stays one lump, sqrt(20 / pi)
// = 2.523; 200 is split into 8 of 25 each; 0.4 is too little for any.
TEST_F(SnowModel, APieceSpraysAsLumpsWhileTheFieldHasRoom) {
    SnowRig rig;
    rig.frame();
    Snow::Field& field = *rig.field();
    struct Case {
        double volume;
        std::size_t lumps;
        double radius;
    } cases[] = {{20, 1, 2.523}, {200, 8, std::sqrt(25 / M_PI)}, {0.4, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        // Lumps and their sprites are emptied together, or the counts below would include the case
        // before.
        field.chunks.clear();
        field.chunkSprites->edit().clear();
        SnowTesting::spray(rig.snow, {500, 400, c.volume}, field, rig.screen);
        ASSERT_EQ(field.chunks.size(), c.lumps);
        for (const Snow::Chunk& ch : field.chunks) EXPECT_NEAR(ch.r, c.radius, 0.001);
        EXPECT_EQ(field.chunkSprites->sprites().size(), c.lumps);
    }
    field.chunks.assign(460, Snow::Chunk{500, 400, 0, 0, 2, 0});
    field.chunkSprites->edit().assign(460, {});
    SnowTesting::spray(rig.snow, {500, 400, 200}, field, rig.screen);
    EXPECT_EQ(field.chunks.size(), 460u) << "a full field takes no lump; the snow is lost";
}

// Each case starts just short of a limit, and one step of 1/60 s carries it over or not. The
// margins are 60 pt at the sides and 20 pt below, so a lump at x = 1490 stays although the display
// ends at 1440.
TEST_F(SnowModel, LumpsGoWhenOldOrOutOfTheDisplay) {
    SnowRig rig;
    rig.frame();
    Snow::Field& field = *rig.field();
    struct Case {
        const char* what;
        // Position, velocity, radius, age. An age of 7.999 becomes 8.016 in the step and is over 8
        // s; 7.9 becomes 7.917 and is not.
        Snow::Chunk chunk;
        bool gone;
    } cases[] = {
        {"8 s old", {500, 400, 0, -100, 2, 7.999}, true},
        {"young", {500, 400, 0, -100, 2, 7.9}, false},
        {"60 pt left", {-59.99, 400, -100, -100, 2, 0}, true},
        {"60 pt right", {1499.99, 400, 100, -100, 2, 0}, true},
        {"20 pt below", {500, 919.9, 0, 100, 2, 0}, true},
        {"inside", {1490, 400, 0, -100, 2, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        field.chunks = {c.chunk};
        field.chunkSprites->edit().assign(1, {});
        SnowTesting::stepChunks(rig.snow, field, rig.screen, {}, 1.0 / 60);
        EXPECT_EQ(field.chunks.empty(), c.gone);
        // Taking a lump out must take its sprite out as well.
        EXPECT_EQ(field.chunkSprites->sprites().size(), field.chunks.size());
    }
}

// A flurry needs three reversals close together and at least 1.6 s since the one before. The
// strokes count up to each limit in turn, so adding or dropping one shifts all the checks after
// it.
TEST_F(SnowModel, AFastToAndFroRaisesAFlurry) {
    SnowRig rig;
    rig.window(7, QRectF(100, 300, 600, 400));
    rig.frame();
    rig.fill(7);
    rig.frame();
    // Back and forth over the window at 1500 pt/s, 10 frames a way: a reversal every 1/6 s.
    QPointF at(300, 200);
    rig.pointer = Snow::Pointer{at, false};
    rig.frame();
    // Carries on from where the last stroke ended, as `at` is held by reference. A reversal arises
    // only between two calls with opposite signs.
    auto stroke = [&](double dir) {
        for (int i = 0; i < 10; ++i) {
            at += QPointF(dir * 25, 0);
            rig.pointer->at = at;
            rig.frame();
        }
    };
    const double full = rig.volume(7);
    stroke(1);
    stroke(-1);
    stroke(1);
    // Minus infinity stands for no flurry yet; any time is then more than 1.6 s later, so the
    // first one need not wait.
    EXPECT_EQ(SnowTesting::flurryAt(rig.snow), -std::numeric_limits<double>::infinity()) << "two reversals";
    stroke(-1);
    const double raised = SnowTesting::flurryAt(rig.snow);
    EXPECT_GT(raised, 0) << "the third";
    EXPECT_LT(rig.volume(7), 0.1 * full) << "the open snow leaps up";
    EXPECT_GT(rig.field()->chunks.size(), 60u);
    stroke(1);
    stroke(-1);
    stroke(1);
    EXPECT_EQ(SnowTesting::flurryAt(rig.snow), raised) << "three new reversals, but not 1.6 s yet";
    // Six strokes add 1 s to the 0.5 s of the three before and the up to 9 frames left of the
    // stroke that raised the first flurry. That makes up to 1.65 s, so the 1.6 s run out within
    // the last stroke.
    for (int i = 0; i < 3; ++i) {
        stroke(-1);
        stroke(1);
    }
    EXPECT_GT(SnowTesting::flurryAt(rig.snow), raised + 1.6);
}

// stirUp is called with an empty list of piles, and then the same flurry is raised through whole
// frames on a display without windows.
TEST_F(SnowModel, TheSwirlKicksFlakesAroundThePointerEvenWithoutPiles) {
    SnowRig rig;
    rig.frame();
    Snow::Field& field = *rig.field();
    // Two flakes at rest, so the velocity after the call is the kick alone.
    field.flakes.assign(2, Snow::Flake{});
    field.flakeSprites->edit().assign(2, {});
    field.flakes[0].x = 540;   // 40 pt right of the pointer
    field.flakes[0].y = 500;
    field.flakes[1].x = 1500;  // 1000 pt right
    field.flakes[1].y = 500;
    SnowTesting::stirUp(rig.snow, {500, 500}, {}, field, rig.screen);
    // Around the pointer (here straight down, the flake being to its right) and lifted a little.
    EXPECT_NEAR(field.flakes[0].vy / 0.65, 364, 1);
    // The kick weakens with distance but still reaches a flake 1000 pt away, at about a quarter of
    // its strength at 40 pt.
    EXPECT_NEAR(field.flakes[1].vy / 0.65, 87, 1);
    EXPECT_EQ(field.flakes[0].vx, 0);

    // Through the frame: a to-and-fro over a display with no pile raises the flurry all the same.
    double x = 300;
    rig.pointer = Snow::Pointer{{x, 500}, false};
    rig.frame();
    // Four strokes give the three reversals that raise a flurry.
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 10; ++i) {
            x += (r % 2 ? -25 : 25);
            rig.pointer->at = QPointF(x, 500);
            rig.frame();
        }
    EXPECT_GT(SnowTesting::flurryAt(rig.snow), 0);
}

// A field exists while something needs it, and `shown` names the displays whose snow has to be
// drawn. The steps build on each other: no need, snowfall, full screen, snowfall ending, and a
// display that goes.
TEST_F(SnowModel, FieldsComeAndGoWithWhatNeedsThem) {
    SnowRig rig;
    rig.falling = false;
    rig.frame();
    EXPECT_EQ(rig.field(), nullptr) << "nothing needs one";
    EXPECT_TRUE(rig.shown.empty());
    rig.falling = true;
    rig.frame();
    ASSERT_NE(rig.field(), nullptr);
    EXPECT_EQ(rig.shown, std::set<std::uint32_t>{1});
    EXPECT_NE(rig.field()->air->superlayer(), nullptr);

    // Full screen: hidden, not stepped, not requested.
    rig.snap.fullscreen = {1};
    // Kept to compare exactly: if the hidden field were stepped, this flake would have moved.
    const double y = rig.field()->flakes[0].y;
    rig.frame();
    EXPECT_TRUE(rig.field()->hidden());
    EXPECT_EQ(rig.field()->flakes[0].y, y);
    EXPECT_TRUE(rig.shown.empty());
    rig.snap.fullscreen.clear();

    // Snow stops: the air clears, then the field goes 5.5 s after the background snowfall stopped.
    rig.falling = false;
    rig.run(5);
    ASSERT_NE(rig.field(), nullptr) << "the background snowfall stopped less than 5.5 s ago";
    EXPECT_EQ(rig.shown, std::set<std::uint32_t>{1});
    // Long enough for the flakes in the air to leave too; the field waits for them as well as for
    // the 5.5 s.
    rig.run(85);
    EXPECT_EQ(rig.field(), nullptr);
    EXPECT_EQ(rig.root->sublayers().size(), 0u) << "its layers went with it";

    // A display that goes takes its field's layers.
    rig.falling = true;
    rig.frame();
    // Holds on to the layer so it can still be asked for its parent after its field is gone.
    LayerPtr air = rig.field()->air;
    // Called directly to pass no screens while the root is still given, so the layer must have
    // been taken off that root by the model itself. The rig's clock moves on along with it.
    rig.snow.update({.falling = true,
                     .amount = rig.amount,
                     .surfaces = {},
                     .snap = rig.snap,
                     .screens = {},
                     .roots = {{1, rig.root}},
                     .now = rig.now += 0.016,
                     .dt = 0.016});
    EXPECT_TRUE(rig.snow.fields.empty());
    EXPECT_EQ(air->superlayer(), nullptr);
}

// A blizzard fills the cover in 50 s: 25 s give 0.5, and the 51st second must not push it past 1.
// Without snowfall it falls from 1 to 0.5 in 25 s.
TEST_F(SnowModel, CoverRisesOverAFillTimeAndFallsOverFiftySeconds) {
    SnowRig rig;
    rig.amount = SnowAmount::blizzard;
    rig.run(25);
    EXPECT_NEAR(rig.snow.cover(), 0.5, 0.01);
    rig.run(26);
    EXPECT_EQ(rig.snow.cover(), 1);
    rig.falling = false;
    rig.run(25);
    EXPECT_NEAR(rig.snow.cover(), 0.5, 0.01);
    EXPECT_EQ(Snow(1).census().flakes, 0);
    // A model that has had no frame reports nothing, which also shows that each of these counters
    // starts at zero.
    const Snow::Census fresh = Snow(1).census();
    EXPECT_EQ(fresh.chunks + fresh.flying + fresh.resting + fresh.snowmen + fresh.gifts + fresh.motes + fresh.thrown, 0);
    EXPECT_TRUE(fresh.piles.empty());
    EXPECT_TRUE(fresh.lying.empty());
    EXPECT_FALSE(fresh.ploughing);
    EXPECT_EQ(fresh.carrying + fresh.leaning, 0);
}

// Five surfaces each have one bad value: an x or a width that is not finite, a width of 70000, a
// negative number or a nan further on. They are skipped one by one, so good window 6 still gets
// its pile.
TEST_F(SnowModel, BadFramesAndSurfacesAreBoundedOrSkipped) {
    SnowRig rig;
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    rig.window(1, QRectF(nan, 300, 600, 400));
    rig.window(2, QRectF(100, 300, inf, 400));
    rig.window(3, QRectF(100, 300, 70000, 400));
    rig.surfaces.push_back({4, QRectF(100, 300, 600, 400), 0, 1, -3, 14, nullptr, {}});
    rig.surfaces.push_back({5, QRectF(100, 300, 600, 400), 0, 1, 14, nan, nullptr, {}});
    rig.window(6, QRectF(100, 300, 600, 400), 1);
    // The bad rectangle stands in front of window 6, where it would close part of the top if it
    // counted.
    rig.snap.occluders = {QRectF(nan, nan, 10, 10), QRectF(100, 300, 600, 400)};
    rig.frame();
    EXPECT_EQ(rig.snow.piles.size(), 1u);
    ASSERT_TRUE(rig.pile(6));
    EXPECT_EQ(rig.pile(6)->exposed.size(), 1u) << "a window that is not finite covers nothing";

    // A `now` that is not finite skips the frame; a frame time is clamped.
    const double cover = rig.snow.cover();
    const std::vector<ScreenInfo> screens{rig.screen};
    const std::map<std::uint32_t, LayerPtr> roots{{1, rig.root}};
    // Passes its own `now` and `dt` to the model, so a bad value can be tried in one of them while
    // the other stays good.
    auto frameAt = [&](double now, double dt) {
        rig.snow.update({.falling = true,
                         .amount = rig.amount,
                         .surfaces = rig.surfaces,
                         .snap = rig.snap,
                         .screens = screens,
                         .roots = roots,
                         .now = now,
                         .dt = dt});
    };
    frameAt(nan, 0.01);
    EXPECT_EQ(rig.snow.cover(), cover);
    frameAt(rig.now += 1, inf);
    // Cover rises over 110 s at the rig's amount, so a frame adds dt / 110. The infinite dt counts
    // as 0.05 s, although the clock moved on by a whole second.
    EXPECT_NEAR(rig.snow.cover() - cover, 0.05 / 110, 1e-9) << "at most 0.05 s";
    frameAt(rig.now += 1, nan);
    EXPECT_NEAR(rig.snow.cover() - cover, (0.05 + 1.0 / 60) / 110, 1e-9) << "1/60 for no number";

    // A pointer that is not finite is no pointer.
    rig.pointer = Snow::Pointer{{nan, 300}, false};
    rig.frame();
    EXPECT_EQ(SnowTesting::pointerV(rig.snow), QPointF());
}

TEST_F(SnowModel, ResetEmptiesTheModelAndItsLayers) {
    SnowRig rig;
    rig.window(7, QRectF(100, 300, 600, 400));
    rig.frame();
    // Makes sure there are layers to lose, or the zero after reset() would prove nothing.
    ASSERT_GT(rig.root->sublayers().size(), 0u);
    rig.snow.reset();
    EXPECT_TRUE(rig.snow.fields.empty());
    EXPECT_TRUE(rig.snow.piles.empty());
    EXPECT_EQ(rig.root->sublayers().size(), 0u);
    EXPECT_FALSE(rig.snow.hasSnow(7));
}

// Without a compositor an overlay is cut to its pixels at least half opaque, and each shows as
// its premultiplied colour on black. The mound's foot then shows its bluish rim's soft edge (at
// least half the rim's colour) and nothing darker: where the shadow's faint edge added to the
// rim's, a cut overlay showed dark dashes along the foot.
TEST_F(SnowModel, WithoutACompositorTheMoundsCastNoShadow) {
    const QColor rim = SnowPile::Look::shade();
    auto darkShown = [&](const QImage& picture) {
        int dark = 0;
        for (int y = 290; y < 315; ++y)
            for (int x = 114; x < 686; ++x) {
                const QRgb p = picture.pixel(x, y);
                // Below half opaque a pixel is cut away, so its colour does not count.
                if (qAlpha(p) < 128) continue;
                // Dark means less than half the rim in any channel. The pixel is read
                // premultiplied, so pure rim colour at half opacity comes to about half the rim
                // and still passes, while shadow mixed in pulls it below.
                if (2 * qRed(p) < rim.red() || 2 * qGreen(p) < rim.green() || 2 * qBlue(p) < rim.blue()) ++dark;
            }
        return dark;
    };
    // The composited case is the control: its shadow has to give dark pixels at the foot, which
    // shows that the count finds them when they are there.
    struct Case {
        bool composited;
        double shadowOpacity;
        bool darkFoot;
    } cases[] = {{true, SnowPile::Look::shadowOpacity, true}, {false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.composited ? "composited" : "cut");
        SnowRig rig;
        rig.snow.composited = [&] { return c.composited; };
        rig.window(7, QRectF(100, 300, 600, 400));
        rig.frame();
        rig.fill(7);
        // Has the mound drawn again from the filled heights; the 0.3 s of frames leave time for it
        // before the picture is taken.
        rig.pile(7)->dirty = true;
        rig.run(0.3);
        EXPECT_EQ(rig.snow.pileLayers(7)->shade->shadowOpacity(), c.shadowOpacity);

        // At scale 1 a pixel is a point, so the window's own coordinates can be used to look into
        // the picture.
        Renderer renderer(rig.root, 1);
        QImage picture(renderer.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        renderer.damage(rig.now);
        renderer.paint(painter);
        painter.end();
        // A point 4 pt above the window's top must be nearly opaque; with no mound drawn, the cut
        // case would find no dark pixels and pass for the wrong reason.
        EXPECT_GT(qAlpha(picture.pixel(400, 296)), 250) << "the mound shows";
        EXPECT_EQ(darkShown(picture) > 0, c.darkFoot) << darkShown(picture) << " dark pixels shown at the foot";
    }
}

} // namespace
