// The outdoor elf's world of blocks and what is made of it: the survey, its queries, the
// walkable stretches and their ends, walls, ceilings, floors, and the jump solver.
#include "ElfOutRig.h"

#include "lights/DockBough.h"
#include "snow/Snow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tw {
namespace {

using test::ElfOutRig;
using namespace test::elfout;

// Filters the full list from segments by key and keeps its order, so a test can index a surface's
// stretches from left to right. An empty result means the surface has none to walk on.
std::vector<ElfOut::Seg> worldSegsOf(const World& w, const Key& k) {
    std::vector<ElfOut::Seg> out;
    for (const ElfOut::Seg& s : ElfOut::segments(w))
        if (s.key == k) out.push_back(s);
    return out;
}

// Two displays side by side, 1920 × 1080 each, the second with no top panel.
void worldTwoDisplays(ElfOutRig& rig, double secondBottom = 0) {
    // Has to run before rig.make(), as the tests do. The ids 1 and 2 given here are display ids,
    // while World::screens is indexed from 0. The 24 is the top panel's height, which puts the
    // strip at y 1056 to 1080.
    rig.screens = {ElfOutRig::display(1, QRectF(0, 0, 1920, 1080), 24, 0),
                   ElfOutRig::display(2, QRectF(1920, 0, 1920, 1080), 0, secondBottom)};
}

// A survey turns the rig's displays, windows, cards, Dock and cabin into one World. The rig's
// rectangles have y growing downwards from the top; the World's boxes have y growing upwards from
// the bottom.
TEST(ElfOutWorld, TheSurvey) {
    {
        SCOPED_TRACE("no display: the empty world, nothing read");
        ElfOutRig rig;
        rig.screens.clear();
        rig.addWindow(1, QRectF(100, 100, 300, 300));
        rig.dock = DockLocator::Placement{QRectF(600, 1000, 700, 80), DockEdge::bottom, 1};
        ElfOut& elf = rig.make();
        const World w = elf.survey(rig.now);
        EXPECT_TRUE(w.blocks.empty());
        EXPECT_TRUE(w.covers.empty());
        EXPECT_TRUE(w.screens.empty());
        EXPECT_FALSE(w.cabin.has_value());
        // With no display the survey returns before it asks for the Dock, although one is set.
        EXPECT_EQ(rig.dockReads, 0);
        // The time of the last display reading stays at minus infinity, so an empty survey does
        // not count as a reading.
        EXPECT_EQ(elf.infosAt, -std::numeric_limits<double>::infinity());
    }
    {
        SCOPED_TRACE("full-screen windows cover but are no blocks; the 25th window never is one");
        ElfOutRig rig;
        worldTwoDisplays(rig);
        // Added first, this window lies in front of the others, at cover index 0. The thirty that
        // follow take the indices 1 to 30.
        rig.addWindow(500, QRectF(1920, 0, 1920, 1080), 2);
        for (std::uint32_t i = 0; i < 30; ++i) rig.addWindow(1 + i, QRectF(10.0 * i, 200, 300, 300));
        rig.fullscreen = {2};
        ElfOut& elf = rig.make();
        const World w = elf.survey(rig.now);
        // The limit of 24 applies to blocks and not to covers: all 1 + 30 windows can hide
        // something.
        EXPECT_EQ(w.covers.size(), 31u);
        // The first 24 windows are number 500 and numbers 1 to 23. Number 500 counts towards the
        // 24 and is then dropped, so 23 blocks remain and the last is window 23.
        ASSERT_EQ(w.blocks.size(), 23u) << "the first 24, less the one on the full-screen display";
        EXPECT_EQ(w.blocks.back().key, Key::window(23));
        EXPECT_TRUE(w.screens[1].full);
        EXPECT_FALSE(w.screens[0].full);
        EXPECT_TRUE(w.hidden({2000, 500}, 1)) << "its rectangle still hides what lies behind it";
        // A block's z is its index among the covers, not among the blocks. The first block is
        // window 1, and the dropped full-screen window still holds index 0.
        EXPECT_EQ(w.blocks.front().z, 1);
        // The y axis is flipped here: a top of 200 and a height of 300 on a display 1080 high
        // become 1080 - 500 = 580 and 1080 - 200 = 880.
        EXPECT_EQ(w.blocks.front().box, (Box{0, 580, 300, 880}));
    }
    {
        SCOPED_TRACE("cards and the record player lie behind every window");
        ElfOutRig rig;
        rig.addWindow(1, QRectF(100, 100, 300, 300));
        rig.cards = {{deskCardSurfaceID + 1, QRectF(1500, 700, 200, 150), 1}};
        rig.record = CardFrame{QRectF(1200, 800, 220, 120), 1};
        ElfOut& elf = rig.make();
        const World w = elf.survey(rig.now);
        ASSERT_EQ(w.blocks.size(), 3u);
        EXPECT_EQ(w.blocks[1].key, Key::card(0xFFFFFF11));
        // There is one window, so z 1 places the card just past the last cover: each window counts
        // as in front of it.
        EXPECT_EQ(w.blocks[1].z, 1);
        EXPECT_EQ(w.blocks[2].key, Key::card(4294967040u));
        // Flipped like a window's box: 1080 - (800 + 120) = 160 at the bottom and 1080 - 800 = 280
        // at the top.
        EXPECT_EQ(w.blocks[2].box, (Box{1200, 160, 1420, 280}));
        ASSERT_TRUE(w.cabin.has_value());
        EXPECT_NEAR(w.cabin->y, 323 - 283.2, 1e-9);
        EXPECT_NEAR(w.cabin->door, 904, 1e-9);
        rig.cabin.reset();
        // The time has not moved since the last survey, yet the cabin is gone: unlike the displays
        // and the Dock, it is not kept between surveys.
        EXPECT_FALSE(elf.survey(rig.now).cabin.has_value()) << "the cabin hidden: no cabin";
    }
}

// The Dock's top edge is at 1000 of 1080, thus 80 above the bottom. With the bough on, his ground
// there is the snow shelf 13.5 higher, at 93.5. Both the settings and the look decide this; the
// tour stands in for the settings but not for the look.
TEST(ElfOutWorld, TheDockAndItsBough) {
    const double shelf = 1000 - DockBough::shelfTop(QRectF(600, 1000, 700, 80));
    struct Case {
        const char* name;
        DockEdge edge;
        ElfOut::DockDress dress;
        std::optional<double> top; // none: no Dock block
    } cases[] = {
        {"the bough on: raised to the snow shelf", DockEdge::bottom, {true, true, true, false, DockLook::lumvine}, 80 + shelf},
        {"the strand look", DockEdge::bottom, {true, true, true, false, DockLook::strand}, 80},
        {"the Dock lights off", DockEdge::bottom, {true, true, false, false, DockLook::lumvine}, 80},
        {"decorations off", DockEdge::bottom, {false, true, true, false, DockLook::lumvine}, 80},
        {"the tour shows the bough", DockEdge::bottom, {false, false, false, true, DockLook::lumvine}, 80 + shelf},
        {"the tour with the strand look", DockEdge::bottom, {false, false, false, true, DockLook::strand}, 80},
        {"on a side edge: no Dock", DockEdge::left, {true, true, true, false, DockLook::lumvine}, std::nullopt},
    };
    // Pins the shelf's height itself. The cases below add the same computed value to 80, so they
    // alone would not notice if it changed.
    EXPECT_EQ(shelf, 13.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElfOutRig rig;
        rig.dock = DockLocator::Placement{QRectF(600, 1000, 700, 80), c.edge, 1};
        rig.dress = c.dress;
        ElfOut& elf = rig.make();
        const World w = elf.survey(rig.now);
        const ElfOut::Block* dock = w.block(Key::dock());
        ASSERT_EQ(dock != nullptr, c.top.has_value());
        if (!dock) continue;
        EXPECT_EQ(dock->box.maxY, *c.top);
        EXPECT_EQ(dock->box.minY, 0);
        // With z -1 no cover counts as in front of the Dock, so windows never hide it or cut its
        // stretch.
        EXPECT_EQ(dock->z, -1);
        EXPECT_FALSE(dock->solid);
    }
}

// Displays and Dock are read again by the first survey that comes later than their keeping time,
// each on its own clock. Nothing is read between surveys.
TEST(ElfOutWorld, TheDisplaysAndTheDockAreReadNowAndThen) {
    ElfOutRig rig;
    rig.dock = DockLocator::Placement{QRectF(600, 1000, 700, 80), DockEdge::bottom, 1};
    ElfOut& elf = rig.make();
    elf.survey(rig.now);
    EXPECT_EQ(rig.dockReads, 1);
    const double first = elf.infosAt;
    // Ten quarter seconds end exactly 2.5 s after the first survey, and the Dock is still kept at
    // that moment. The displays were kept at 2.0 s and read again at 2.25 s, which is the value
    // infosAt shows.
    for (int i = 0; i < 10; ++i) {
        rig.now += 0.25;
        elf.survey(rig.now);
    }
    EXPECT_EQ(rig.dockReads, 1) << "the Dock is kept 2.5 s";
    EXPECT_EQ(elf.infosAt, first + 2.25) << "the displays are kept 2 s";
    rig.now += 0.25;
    elf.survey(rig.now);
    EXPECT_EQ(rig.dockReads, 2);
}

// Covers are ordered from front to back, and hidden(p, z) looks at those with an index below z. So
// z 0 and -1 are behind nothing, and z 1 is behind the first cover alone.
TEST(ElfOutWorld, Queries) {
    World w;
    w.covers = {{0, 0, 100, 100}, {200, 0, 300, 100}};
    EXPECT_FALSE(w.hidden({50, 50}, 0));
    EXPECT_FALSE(w.hidden({50, 50}, -1));
    EXPECT_TRUE(w.hidden({50, 50}, 1));
    EXPECT_FALSE(w.hidden({250, 50}, 1));
    EXPECT_TRUE(w.hidden({250, 50}, 9)) << "beyond the covers, every cover counts";
    EXPECT_FALSE(w.hidden({100, 50}, 2)) << "the far sides are outside";

    // The first box is the whole display, the second is what the top panel leaves free. The strip
    // is the difference between them, here y 1056 to 1080.
    w.screens = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1056}, false}};
    for (double x : {-5000.0, 10.0, 9000.0}) EXPECT_EQ(w.screen(x, 500), 0u);
    EXPECT_EQ(w.beneath(10, 500), std::nullopt);
    EXPECT_EQ(w.beneath(10, -10), 0u);
    EXPECT_EQ(w.beneath(-10, -10), std::nullopt) << "no display under that x";
    // The last two arguments are a span of heights: 1000 to 1060 reaches past 1056 into the strip,
    // while 900 to 1050 stays under it.
    EXPECT_TRUE(w.inMenuBar(10, 1000, 1060));
    EXPECT_FALSE(w.inMenuBar(10, 900, 1050));

    // Side by side, the second one's floor 100 higher and taller than the first.
    w.screens.push_back({{1920, 100, 3840, 1300}, {1920, 100, 3840, 1300}, false});
    EXPECT_EQ(w.screen(1000, 500), 0u);
    EXPECT_EQ(w.screen(2000, 500), 1u);
    // The point at y 50 is below the second display's floor at 100 and above the first's at 0, but
    // x decides, since the first display does not reach 2000.
    EXPECT_EQ(w.screen(2000, 50), 1u) << "none whose floor is under: the one under x";
    EXPECT_EQ(w.screen(-100, 500), 0u) << "beyond both, the nearer middle";
    EXPECT_EQ(w.screen(9000, 500), 1u);
    EXPECT_EQ(w.beneath(2000, 50), 1u);
    EXPECT_FALSE(w.inMenuBar(2000, 1250, 1350)) << "no top strip";
    w.screens[0].full = true;
    EXPECT_FALSE(w.inMenuBar(10, 1000, 1060)) << "a full-screen display shows no strip";
}

TEST(ElfOutWays, TheStretches) {
    {
        SCOPED_TRACE("a half-covered window: two stretches 14 clear of the cover");
        World w;
        w.screens = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1056}, false}};
        // The second cover is the window itself. The block's z is 1, so its own cover is not
        // counted as lying in front of it; with z 2 it would hide its own top edge.
        w.covers = {{500, 300, 600, 700}, {400, 0, 1000, 580}};
        w.blocks = {{Key::window(2), {400, 0, 1000, 580}, 1, true}};
        const auto s = worldSegsOf(w, Key::window(2));
        ASSERT_EQ(s.size(), 2u);
        // The outer ends are 6 inside the window, 400 + 6 and 1000 - 6. The inner ones keep 14
        // from the cover at 500 to 600, which gives 486 and 614.
        EXPECT_EQ(s[0].lo, 406);
        EXPECT_EQ(s[0].hi, 486);
        EXPECT_EQ(s[1].lo, 614);
        EXPECT_EQ(s[1].hi, 994);
        EXPECT_EQ(s[0].y, 580);
    }
    // A cover cuts the top edge at 580 if it starts below 580 + 60 = 640 and ends above 580 - 2 =
    // 578. Both bounds are strict, so each pair of cases sits on a bound and a tenth past it.
    for (const auto& [name, cover, cuts] :
         {std::tuple{"a cover starting 60 above does not cut", Box{500, 640, 600, 700}, false},
          std::tuple{"one starting just under 60 above does", Box{500, 639.9, 600, 700}, true},
          std::tuple{"a cover ending 2 below does not cut", Box{500, 300, 600, 578}, false},
          std::tuple{"one ending just over 2 below does", Box{500, 300, 600, 578.1}, true}}) {
        SCOPED_TRACE(name);
        World w;
        w.covers = {cover};
        w.blocks = {{Key::window(2), {400, 0, 1000, 580}, 1, true}};
        EXPECT_EQ(worldSegsOf(w, Key::window(2)).size(), cuts ? 2u : 1u);
    }
    {
        SCOPED_TRACE("a card narrower than 52 has no stretch; a zero-size window none");
        World w;
        // The width limit is tested on both sides: 51.9 gives nothing and 52 gives one stretch.
        // Less the 6 inset at each end, 52 leaves 40 points to walk.
        w.blocks = {{Key::card(1), {0, 0, 51.9, 50}, 0, true},
                    {Key::card(2), {0, 0, 52, 50}, 0, true},
                    {Key::window(3), {10, 10, 10, 10}, 0, true}};
        EXPECT_TRUE(worldSegsOf(w, Key::card(1)).empty());
        EXPECT_EQ(worldSegsOf(w, Key::card(2)).size(), 1u);
        EXPECT_TRUE(worldSegsOf(w, Key::window(3)).empty());
    }
    {
        SCOPED_TRACE("the floor stops 8 inside the Dock's ends; the cabin comes last");
        World w;
        w.screens = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1056}, false}};
        w.blocks = {{Key::dock(), {600, 0, 1300, 13.5}, -1, false}};
        w.cabin = World::Cabin{100, 400, 30, 250};
        const auto all = ElfOut::segments(w);
        ASSERT_EQ(all.size(), 4u);
        // The order is blocks, then floors, then the cabin. The floor is split in two by the Dock,
        // and its parts run up to 608 and from 1292, so they meet the Dock's stretch without a
        // gap.
        EXPECT_EQ(all[0].key, Key::dock());
        EXPECT_EQ(all[0].lo, 608);
        EXPECT_EQ(all[1].hi, 608);
        EXPECT_EQ(all[2].lo, 1292);
        EXPECT_EQ(all[3].key, Key::cabin());
        EXPECT_EQ(all[3].lo, 104);
        // The door at x 250 decides which display the cabin belongs to.
        w.screens[0].full = true;
        EXPECT_TRUE(worldSegsOf(w, Key::cabin()).empty()) << "its door on a full-screen display";
    }
}

// An end is an open edge he can step off, another stretch he can walk onto, or a wall. Each case
// places him first, then asks for the walkway of the surface under him; windows added earlier lie
// in front.
TEST(ElfOutWays, WalkwayEnds) {
    struct Case {
        const char* name;
        std::function<void(ElfOutRig&)> set;
        Key on;
        double x;
        ElfOut::End::Case left, right;
        double lo, hi;
    } cases[] = {
        {"a lone window: open edges", [](ElfOutRig& r) { r.addWindow(1, QRectF(400, 500, 600, 400)); }, Key::window(1), 600,
         ElfOut::End::Case::edge, ElfOut::End::Case::edge, 406, 994},
        {"another stretch within 12 and 14 points",
         [](ElfOutRig& r) {
             // Its top is at 570, 10 below the other's 580, and its stretch starts at 1006, 12
             // past the end at 994. Though in front, it does not cut the other window, as it ends
             // more than 2 below that top.
             r.addWindow(2, QRectF(1000, 510, 300, 400));
             r.addWindow(1, QRectF(400, 500, 600, 400));
         },
         Key::window(1), 600, ElfOut::End::Case::edge, ElfOut::End::Case::onto, 406, 994},
        {"a window in front cut it: a wall",
         [](ElfOutRig& r) {
             // It spans heights 330 to 630 and so crosses the top at 580 from x 900 on. The
             // stretch ends 14 before it, at 886.
             r.addWindow(3, QRectF(900, 450, 300, 300));
             r.addWindow(1, QRectF(400, 500, 600, 400));
         },
         Key::window(1), 600, ElfOut::End::Case::edge, ElfOut::End::Case::wall, 406, 886},
        {"a floor: walls", [](ElfOutRig&) {}, Key::floor(0), 300, ElfOut::End::Case::wall, ElfOut::End::Case::wall, 20, 1900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElfOutRig rig;
        rig.cabin.reset();
        c.set(rig);
        ElfOut& elf = rig.make();
        rig.standOn(c.on, c.x);
        const ElfOut::Walkway w = elf.walkway(*elf.surface(c.on));
        EXPECT_EQ(w.left.kind, c.left);
        EXPECT_EQ(w.right.kind, c.right);
        EXPECT_EQ(w.lo, c.lo);
        EXPECT_EQ(w.hi, c.hi);
        // The edge point lies 2 beyond the window's side at 1000 and 8 beyond the last walkable x,
        // 994.
        if (c.right == ElfOut::End::Case::edge) { EXPECT_EQ(w.right.x, 1002); }
        if (c.right == ElfOut::End::Case::onto) { EXPECT_EQ(w.right.seg.key, Key::window(2)); }
    }
    {
        SCOPED_TRACE("side-by-side displays continue onto each other, 2 from the shared edge");
        ElfOutRig rig;
        worldTwoDisplays(rig, 10);
        ElfOut& elf = rig.make();
        rig.standOn(Key::floor(0), 1800);
        const ElfOut::Walkway w = elf.walkway(*elf.surface(Key::floor(0)));
        EXPECT_EQ(w.hi, 1918);
        ASSERT_EQ(w.right.kind, ElfOut::End::Case::onto);
        EXPECT_EQ(w.right.seg.key, Key::floor(1));
        EXPECT_EQ(w.right.seg.lo, 1922);
        // Walking on, he steps onto the other display's floor.
        elf.act = ElfOut::Act::walk;
        // The goal lies past the shared edge at 1920, so the walk has to change from one floor to
        // the other, which is 10 higher, without a stop.
        elf.walkTo = 2100;
        ASSERT_TRUE(rig.until([&] { return elf.act != ElfOut::Act::walk; }, 10))
            << elf.pos.x << " " << int(elf.mode) << " " << (elf.ledge ? elf.ledge->text().toStdString() : "");
        EXPECT_EQ(elf.ledge, Key::floor(1));
        // His position is a sole's height above the ground he stands on, so the floor at 10 is not
        // his y.
        EXPECT_NEAR(elf.pos.y, 10 + ElfOut::sole, 1e-9);
    }
}

// wall takes a move in x at one height, ceiling and floor a move in y at one x. Each returns what
// the move meets between its two ends, or nothing.
TEST(ElfOutWays, WallsCeilingsAndFloors) {
    World w;
    // The first cover stands in front of the window's right part, x 900 to 1000, and is taller
    // than it. It therefore hides both the window's right side and that part of its top.
    w.screens = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1056}, false}};
    w.covers = {{900, 0, 1100, 1000}, {400, 0, 1000, 580}};
    w.blocks = {{Key::window(1), {400, 0, 1000, 580}, 1, true}};
    EXPECT_EQ(ElfOut::wall(w, 300, 300, 100), std::nullopt) << "from = to";
    // A window's side stops him half a point earlier than a display's edge does: 14.5 against 14.
    EXPECT_EQ(ElfOut::wall(w, 300, 400, 100), 400 - 14.5);
    EXPECT_EQ(ElfOut::wall(w, 1100, 900, 100), std::nullopt) << "its right side lies behind a window in front";
    EXPECT_EQ(ElfOut::wall(w, 1100, 1100, 100), std::nullopt);
    EXPECT_EQ(ElfOut::wall(w, 1800, 1950, 700), 1920 - 14) << "the display's edge, 14 short";
    EXPECT_EQ(ElfOut::wall(w, 100, -50, 700), 14);
    // The variations work on copies, so that one change to the world does not reach the checks
    // after it.
    World two = w;
    two.screens.push_back({{1920, 0, 3840, 1080}, {1920, 0, 3840, 1080}, false});
    EXPECT_EQ(ElfOut::wall(two, 1800, 1950, 700), std::nullopt) << "another display continues";

    EXPECT_EQ(ElfOut::ceiling(w, 1500, 1000, 1100), 1056) << "the top panel's strip";
    EXPECT_EQ(ElfOut::ceiling(w, 1500, 900, 1000), std::nullopt);
    World under = w;
    under.blocks.push_back({Key::window(5), {1400, 700, 1600, 900}, 0, true});
    // Going up, he meets the window's underside at 700, not its top at 900.
    EXPECT_EQ(ElfOut::ceiling(under, 1500, 650, 750), 700);

    // The fall from 600 to 570 passes the top at 580. The last argument names a surface to fall
    // through.
    EXPECT_EQ(ElfOut::floor(w, 500, 600, 570, std::nullopt)->key, Key::window(1));
    EXPECT_EQ(ElfOut::floor(w, 500, 600, 570, Key::window(1)), std::nullopt) << "skipping it, nothing between";
    EXPECT_EQ(ElfOut::floor(w, 950, 600, 570, std::nullopt), std::nullopt) << "its top is hidden there";
    World cabin = w;
    cabin.cabin = World::Cabin{1100, 1400, 40, 1250};
    // The fall from 50 to 30 passes the cabin's ground at 40, and naming it as the surface to skip
    // makes no difference.
    EXPECT_EQ(ElfOut::floor(cabin, 1200, 50, 30, Key::cabin())->key, Key::cabin()) << "the cabin is never skipped";
    // The whole move lies below the floor at 0, so no surface is crossed on the way. A falling
    // body is put back on the lowest ground under its x instead of sinking for good.
    const auto caught = ElfOut::floor(w, 1500, -200, -210, std::nullopt);
    ASSERT_TRUE(caught.has_value()) << "a body sunk below every floor";
    EXPECT_EQ(caught->key, Key::floor(0));
    EXPECT_EQ(caught->y, 0);
    World dock = w;
    dock.blocks.push_back({Key::dock(), {1300, 0, 1700, 13.5}, -1, false});
    EXPECT_EQ(ElfOut::floor(dock, 1500, -200, -210, std::nullopt)->key, Key::dock()) << "over the Dock, on the Dock";
    // The same place, but rising from -200 to -190: the catch applies to downward moves.
    EXPECT_EQ(ElfOut::floor(w, 1500, -200, -190, std::nullopt), std::nullopt) << "not falling";
}

// aim gives the starting velocity for a jump between two points; simulate then flies it through
// the world and tells where it lands. A jump can have a velocity and still fail in flight.
TEST(ElfOutWays, Jumps) {
    const auto v = ElfOut::aim({0, 0}, {100, 10});
    ASSERT_TRUE(v.has_value());
    // A positive y is upwards. At 264.6 points a second sideways, the 100 points take about 0.38
    // s.
    EXPECT_NEAR(v->y, 480, 1e-9);
    EXPECT_NEAR(v->x, 264.6, 0.05);
    // A target that needs too much sideways speed gets no velocity at all, rather than one that is
    // capped and falls short.
    EXPECT_EQ(ElfOut::aim({0, 0}, {600, 10}), std::nullopt) << "|vx| about 1055.5";

    World w;
    w.screens = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1056}, false}};
    w.blocks = {{Key::window(1), {300, 0, 500, 120}, 0, true}};
    const auto onto = ElfOut::aim({200, 0}, {400, 120});
    ASSERT_TRUE(onto.has_value());
    const auto landed = ElfOut::simulate({200, 0}, *onto, w);
    ASSERT_TRUE(landed.has_value());
    EXPECT_EQ(landed->key, Key::window(1));
    // The flight is computed in steps, so the landing is found near the target and not exactly on
    // it.
    EXPECT_NEAR(landed->x, 400, 10);

    // Too flat: it grazes the window's side and is rejected.
    EXPECT_EQ(ElfOut::simulate({200, 0}, {400, 700}, w), std::nullopt);
    // Nothing to land on: after 200 steps, none.
    World empty;
    // This world has no display either, so there is no floor to catch the fall; the limit on steps
    // is what ends the search.
    EXPECT_EQ(ElfOut::simulate({200, 0}, {0, 100}, empty), std::nullopt);
}

} // namespace
} // namespace tw
