// The outing's planner on small made-up desktops: the intents, the destinations and what he does
// there, the path search and its moves, the hops' candidates, the way home, each step's start,
// the aimed hop's launch and the planner's log lines.
#include "ElfOutRig.h"
#include "support/TestPlatform.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tw {
namespace {

using test::ElfOutRig;
using namespace test::elfout;

// A top-left frame on the rig's first display (1080 high) from a box in the elf's points (y up).
QRectF up(double minX, double minY, double maxX, double maxY) { return QRectF(minX, 1080 - maxY, maxX - minX, maxY - minY); }

// The rig with the elf standing on `key` at x, this frame's stretches made.
struct Stand {
    ElfOutRig rig;
    // Points to the elf made by the rig, so it is good as long as this Stand is. It is set in the
    // constructor, after the desktop is laid.
    ElfOut* elf = nullptr;
    // The desktop is laid before the elf is made. The fixed default seed keeps his draws the same
    // from run to run.
    explicit Stand(const std::function<void(ElfOutRig&)>& desktop, std::uint64_t seed = 7) {
        desktop(rig);
        elf = &rig.makeQuiet(seed);
        elf->view.reset();
    }
    ElfOut& on(const Key& key, double x) {
        rig.standOn(key, x);
        // The model alone: his window's painting is not what these tests look at.
        elf->view.reset();
        // Marks the stretches as not made, so the next segs() builds them for the desktop as it is
        // now. Without it a test could plan over stretches from before he was placed.
        elf->segsMade = false;
        return *elf;
    }
    // A reference to the elf's own list. Indexes and references taken from it hold until the
    // stretches are made again, so look them up after on().
    const std::vector<Seg>& segs() { return elf->segs(); }
    // The index of the stretch of `key` that holds x.
    std::int64_t index(const Key& key, double x) {
        // Takes the first stretch of that key within 1 point of x. One window can have several
        // stretches when others cut it, which is why the key alone does not do.
        const auto& s = segs();
        for (std::size_t i = 0; i < s.size(); ++i)
            if (s[i].key == key && s[i].lo - 1 <= x && x <= s[i].hi + 1) return std::int64_t(i);
        // Records the failure and gives -1; the test itself goes on.
        ADD_FAILURE() << "no stretch of " << key.text().toStdString() << " at " << x;
        return -1;
    }
};

// Writes a plan as the log does, for example [walk(494.0), drop(1.0)], and an empty plan as [].
// Comparing texts makes a failed check readable.
std::string text(const std::vector<Step>& plan) {
    std::string s;
    for (const Step& step : plan) s += (s.empty() ? "" : ", ") + step.text().toStdString();
    return "[" + s + "]";
}

// The log's lines while `f` runs.
QStringList logged(const std::function<void()>& f) {
    const QString path = test::outputPath(QStringLiteral("elf-plan-test.log"));
    // The same path serves each call, so the lines of the call before are removed first.
    QFile::remove(path);
    ElfOut::checkLog() = path;
    f();
    ElfOut::checkLog().reset();
    QFile file(path);
    // If nothing was logged there may be no file at all, and that counts as no lines. The test
    // that a call writes nothing rests on this.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    // The first word of each line is cut off with the space after it, so callers compare just the
    // text that follows. The empty piece after the last line break is skipped.
    for (const QByteArray& l : file.readAll().split('\n'))
        if (!l.isEmpty()) lines << QString::fromUtf8(l.mid(l.indexOf(' ') + 1));
    return lines;
}

// Windows in their stacking order, front first, by their boxes in the elf's points.
std::function<void(ElfOutRig&)> windows(std::vector<QRectF> boxes) {
    // The boxes are captured by copy because the returned function runs after this call has ended.
    return [boxes](ElfOutRig& rig) {
        // Numbering starts at 301 each time the desktop is laid: three boxes become 301, 302 and
        // 303, front to back. The tests name windows by these numbers.
        std::uint32_t id = 301;
        for (const QRectF& b : boxes) rig.addWindow(id++, b);
    };
}

// ---- Hops -------------------------------------------------------------------------------------

TEST(ElfOutPlanHop, TheFirstCandidateThatFliesIsTaken) {
    struct Case {
        const char* name;
        std::vector<QRectF> boxes; // a = the first window's stretch, b = the second's
        double x;                  // where he stands on a
        // Take-off and landing x. A stretch ends 6 inside its window's edge, so a window ending at
        // 500 is left at 494, and one beginning at 560 is landed on at 560 + 6 + 26 = 592. In the
        // run-up from the right, b's stretch ends at 594: he leaves 46 beyond it, at 640, and
        // lands 28 inside, at 566.
        std::optional<ElfOut::Hop> want;
    } cases[] = {
        {"b to the right, level: 26 onto it", {up(100, 100, 500, 400), up(560, 100, 900, 400)}, 300, ElfOut::Hop{494, 592}},
        {"b to the left, level", {up(560, 100, 900, 400), up(100, 100, 500, 400)}, 700, ElfOut::Hop{566, 468}},
        {"b to the right, 160 up", {up(100, 100, 500, 400), up(560, 100, 900, 560)}, 300, ElfOut::Hop{494, 592}},
        {"b to the right, 161 up: too high", {up(100, 100, 500, 400), up(560, 100, 900, 561)}, 300, std::nullopt},
        {"b to the right, 320 down", {up(100, 100, 500, 400), up(560, 20, 900, 80)}, 300, ElfOut::Hop{494, 592}},
        {"b to the right, 321 down: too deep", {up(100, 100, 500, 400), up(560, 20, 900, 79)}, 300, std::nullopt},
        {"overlapping, 24 up: none", {up(100, 100, 500, 400), up(300, 100, 700, 424)}, 400, std::nullopt},
        {"overlapping, 25 up: straight up", {up(100, 100, 500, 400), up(300, 100, 700, 425)}, 400, ElfOut::Hop{400, 400}},
        {"overlapping higher from the middle: straight up", {up(100, 100, 900, 300), up(400, 200, 600, 400)}, 500, ElfOut::Hop{500, 500}},
        {"overlapping higher from the right: the run-up from the right comes first",
         {up(100, 100, 900, 300), up(400, 200, 600, 400)},
         850,
         ElfOut::Hop{640, 566}},
        {"a tall window between them: no flight clears it",
         {up(100, 100, 500, 400), up(530, 0, 550, 700), up(600, 100, 900, 400)},
         300,
         std::nullopt},
        {"too far for the speed bound", {up(100, 100, 500, 400), up(880, 100, 1200, 400)}, 300, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stand s(windows(c.boxes));
        // a is the first window, b the last.
        const std::uint32_t a = 301, b = 301 + std::uint32_t(c.boxes.size()) - 1;
        ElfOut& elf = s.on(Key::window(a), c.x);
        const auto& segs = s.segs();
        const Seg& A = segs[std::size_t(s.index(Key::window(a), c.x))];
        const Seg* B = nullptr;
        for (const Seg& g : segs)
            if (g.key == Key::window(b)) B = &g;
        ASSERT_TRUE(B);
        const auto got = elf.hop(A, c.x, *B);
        // Both must agree on whether there is a hop at all before the values are read.
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_DOUBLE_EQ(got->from, c.want->from);
            EXPECT_DOUBLE_EQ(got->to, c.want->to);
        }
    }
    {
        SCOPED_TRACE("overlapping lower: off the nearer end, 46 beyond it");
        // b (front, low and wide) under a (behind, high and narrow).
        Stand s(windows({up(100, 20, 900, 250), up(300, 100, 700, 400)}));
        // Window 302's stretch runs from 306 to 694. From 650 the right end is nearer and he lands
        // at 694 + 46 = 740; from 350 it is the left end, and 306 - 46 = 260.
        for (const auto& [x, want] : {std::pair{650.0, ElfOut::Hop{694, 740}}, std::pair{350.0, ElfOut::Hop{306, 260}}}) {
            ElfOut& elf = s.on(Key::window(302), x);
            const auto& segs = s.segs();
            const auto got = elf.hop(segs[std::size_t(s.index(Key::window(302), x))], x, segs[std::size_t(s.index(Key::window(301), 500))]);
            ASSERT_TRUE(got.has_value()) << x;
            EXPECT_DOUBLE_EQ(got->from, want.from) << x;
            EXPECT_DOUBLE_EQ(got->to, want.to) << x;
        }
    }
}

// The planner's flights are flown over only the blocks near their arcs: every answer is the
// one the whole world gives.
TEST(ElfOutPlanHop, AFlightOverTheBlocksNearItsArcLandsAsOverTheWholeWorld) {
    ElfOutRig rig;
    rig.busyDesktop();
    ElfOut& elf = rig.makeQuiet();
    const ElfOut::World world = elf.survey(rig.now);
    // One `near` serves all 4000 flights, so blocks left in it by one flight would show as a wrong
    // answer in a later one.
    ElfOut::World near;
    // A fixed seed, so a failing flight can be run again by its number.
    SplitMix r(99);
    int landed = 0, bumped = 0;
    for (int i = 0; i < 4000; ++i) {
        // Starts range over x -200 to 4500 and y -100 to 1500, so some lie outside the displays;
        // the speeds below run both left and right, upward and downward.
        const Vec p{-200 + 4700 * r.unit(), -100 + 1600 * r.unit()};
        const Vec v{-700 + 1400 * r.unit(), -400 + 1500 * r.unit()};
        const auto whole = ElfOut::simulate(p, v, world);
        const auto fast = ElfOut::simulate(p, v, world, near);
        ASSERT_EQ(whole.has_value(), fast.has_value()) << i;
        // No value means the flight did not end in a landing. That both agree was checked just
        // above, so there is nothing more to compare.
        if (!whole) {
            ++bumped;
            continue;
        }
        ++landed;
        // Compared exactly and without a margin: leaving out far blocks must not change the result
        // even in its last digit.
        ASSERT_EQ(whole->key, fast->key) << i;
        ASSERT_EQ(whole->x, fast->x) << i;
    }
    // These two keep the test from passing on a sample made up almost entirely of landings or of
    // bumps.
    EXPECT_GT(landed, 1000);
    EXPECT_GT(bumped, 100);
}

// ---- Moves and paths --------------------------------------------------------------------------

TEST(ElfOutPlanPath, MovesWalkHopAndClimbByTheRules) {
    // All the moves from a stretch that end on one other stretch, in the order the planner gives
    // them.
    const auto movesTo = [](Stand& s, std::int64_t from, double x, std::int64_t to) {
        std::vector<ElfOut::Move> out;
        for (ElfOut::Move& m : s.elf->moves(from, x, s.segs()))
            if (m.to == to) out.push_back(m);
        return out;
    };
    // A hop also has two steps, a walk and the hop itself, so the second step's kind is what tells
    // a climb.
    const auto climbsTo = [&](Stand& s, std::int64_t from, double x, std::int64_t to) {
        std::vector<ElfOut::Move> out;
        for (ElfOut::Move& m : movesTo(s, from, x, to))
            if (m.steps.size() == 2 && m.steps[1].kind == Step::Case::climb) out.push_back(m);
        return out;
    };
    {
        SCOPED_TRACE("two stretches of one window cut by a window in front: a hop, never a walk");
        // The window in front covers x 400 to 600 and its top is 2 points higher, so it cuts the
        // long window's top. The stretches end 14 clear of it, at 386 and 614, and the landing is
        // 26 further in, at 640.
        Stand s(windows({up(400, 200, 600, 302), up(100, 0, 900, 300)}));
        s.on(Key::window(302), 200);
        const auto from = s.index(Key::window(302), 200), to = s.index(Key::window(302), 800);
        ASSERT_NE(from, to);
        const auto m = movesTo(s, from, 200, to);
        ASSERT_EQ(m.size(), 1u);
        ASSERT_EQ(m[0].steps.size(), 2u);
        EXPECT_EQ(m[0].steps[0], Step::walk(386));
        EXPECT_EQ(m[0].steps[1], Step::hop(Key::window(302), 640));
        // The walk costs its length over 160, a hop 1.2 plus its width over 380: here 1.1625 + 1.2
        // + 0.668, about 3.03.
        EXPECT_NEAR(m[0].cost, (386 - 200) / 160.0 + 1.2 + (640 - 386) / 380.0, 1e-12);
        EXPECT_EQ(m[0].arrive, 640);
    }
    {
        SCOPED_TRACE("a stretch continuing within 12 points: a walk 3 points onto it, both ways");
        // The windows touch at x 500 but their stretches end at 494 and 506, a gap of 12, and the
        // tops differ by 8.
        Stand s(windows({up(100, 0, 500, 300), up(500, 0, 900, 308)}));
        s.on(Key::window(301), 200);
        const auto a = s.index(Key::window(301), 200), b = s.index(Key::window(302), 700);
        auto m = movesTo(s, a, 200, b);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(text(m[0].steps), "[walk(509.0)]");
        // The cost is counted to the stretch's near end at 506, while he walks 3 further, to 509,
        // so that he is surely on it.
        EXPECT_NEAR(m[0].cost, (506 - 200) / 160.0 + 0.05, 1e-12);
        EXPECT_EQ(m[0].arrive, 509);
        m = movesTo(s, b, 700, a);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(text(m[0].steps), "[walk(491.0)]");
    }
    {
        SCOPED_TRACE("a hop down of more than 160 costs 0.6 more");
        // The two drops lie on either side of 160. The shared part is 194 / 160 + 1.2 + 98 / 380,
        // about 2.67, and the deeper one comes to about 3.27.
        for (const double drop : {150.0, 170.0}) {
            Stand s(windows({up(100, 100, 500, 400), up(560, 20, 900, 400 - drop)}));
            s.on(Key::window(301), 300);
            // Index 0 is his own stretch: windows' stretches come first in the list, front window
            // first.
            const auto m = movesTo(s, 0, 300, s.index(Key::window(302), 700));
            ASSERT_EQ(m.size(), 1u) << drop;
            EXPECT_EQ(text(m[0].steps), "[walk(494.0), hop(window(302), 592.0)]");
            EXPECT_NEAR(m[0].cost, (494 - 300) / 160.0 + 1.2 + 98 / 380.0 + (drop > 160 ? 0.6 : 0), 1e-12) << drop;
        }
    }
    struct Climb {
        const char* name;
        std::vector<QRectF> boxes; // the climbed window is the last
        int sides;                 // how many climbs up: 2 both sides, 1 the right only, 0 none
    } ups[] = {
        {"the bottom 40 above him, the top 70", {up(600, 40, 900, 110)}, 2},
        {"the bottom 41 above him", {up(600, 41, 900, 300)}, 0},
        {"the top 69 above him", {up(600, 0, 900, 69)}, 0},
        {"its left side behind a window in front", {up(550, 0, 650, 200), up(600, 30, 900, 300)}, 1},
        {"its top marked low", {up(600, 30, 900, 1000)}, 0},
    };
    for (const Climb& c : ups) {
        SCOPED_TRACE(std::string("up: ") + c.name);
        Stand s(windows(c.boxes));
        s.on(Key::floor(0), 300);
        // The climbed window is the last box, so boxes before it stand in front of it and can hide
        // one of its sides.
        const Key k = Key::window(301 + std::uint32_t(c.boxes.size()) - 1);
        const QRectF& f = c.boxes.back();
        const double top = 1080 - f.top();
        int found = 0;
        // For each side, the foot of the climb lies 15 outside the window's edge and the arrival
        // 24 inside it. A window from 600 to 900 gives 585 and 624 on the left, 915 and 876 on the
        // right.
        for (const auto& [side, fx, xt] : {std::tuple{-1, f.left() - 15, f.left() + 24}, std::tuple{1, f.right() + 15, f.right() - 24}}) {
            std::int64_t to = -1;
            for (std::size_t i = 0; i < s.segs().size(); ++i)
                if (s.segs()[i].key == k) to = std::int64_t(i);
            // With no stretch on the window's top there is nowhere to arrive, and the count stays
            // as it is.
            if (to < 0) continue;
            for (const ElfOut::Move& m : climbsTo(s, s.index(Key::floor(0), 300), 300, to)) {
                // Both sides lead to the same stretch, so each pass picks out its own side's
                // climb.
                if (m.steps[1] != Step::climb(k, side, true)) continue;
                ++found;
                EXPECT_EQ(m.steps[0], Step::walk(fx));
                // The walk, then 2 for the climb, then the height over 110. For the left side of
                // the first row: 285 / 160 + 2 + 110 / 110, about 4.78.
                EXPECT_NEAR(m.cost, std::abs(fx - 300) / 160 + 2 + top / 110, 1e-12);
                EXPECT_EQ(m.arrive, xt);
            }
        }
        // Zero checks that the climb is refused, one that the side in the clear is still offered
        // when the other is hidden.
        EXPECT_EQ(found, c.sides);
    }
    struct Down {
        const char* name;
        std::vector<QRectF> boxes; // the climbed window is the first; a card may stand beside it
        std::optional<QRectF> card;
        // The first two rows differ by one point: a bottom at 214 less 64 is 150 above the floor
        // and allowed, 215 gives 151 and is not. With a card under the left side, its top at 229
        // is 71 below the window's 300 and takes the landing; at 230 he goes past it.
        std::optional<Key> lands; // on what, by the left side
    } downs[] = {
        {"onto the floor, 150 below its bottom less 64", {up(600, 214, 900, 500)}, std::nullopt, Key::floor(0)},
        {"151 below: none", {up(600, 215, 900, 500)}, std::nullopt, std::nullopt},
        {"a card 71 under the top is the landing", {up(600, 30, 900, 300)}, up(500, 0, 680, 229), Key::card(0xFFFFFF10)},
        {"a card only 70 under the top is passed over", {up(600, 30, 900, 300)}, up(500, 0, 680, 230), Key::floor(0)},
    };
    for (const Down& c : downs) {
        SCOPED_TRACE(std::string("down: ") + c.name);
        Stand s([&](ElfOutRig& rig) {
            windows(c.boxes)(rig);
            if (c.card) rig.cards = {{0xFFFFFF10, *c.card, 1}};
        });
        // The box is kept from the screen's top, so the height of the window's top above the
        // bottom is 1080 less its y.
        const double top = 1080 - c.boxes[0].top(), minX = c.boxes[0].left();
        s.on(Key::window(301), 750);
        const auto from = s.index(Key::window(301), 750);
        std::optional<ElfOut::Move> left;
        // Just the climb down the left side is followed, as the cards stand on that side.
        for (ElfOut::Move& m : s.elf->moves(from, 750, s.segs()))
            if (m.steps.size() == 2 && m.steps[1] == Step::climb(Key::window(301), -1, false)) left = m;
        ASSERT_EQ(left.has_value(), c.lands.has_value());
        if (!left) continue;
        const Seg& L = s.segs()[std::size_t(left->to)];
        EXPECT_EQ(L.key, *c.lands);
        // He goes over the side from 16 inside the window's edge and arrives 15 outside it: 616
        // and 585 for a window that begins at 600.
        EXPECT_EQ(left->steps[0], Step::walk(minX + 16));
        EXPECT_EQ(left->arrive, minX - 15);
        // The walk, 1.4 for the climb down, and the height lost over 200. For the first row: 134 /
        // 160 + 1.4 + 500 / 200, about 4.74.
        EXPECT_NEAR(left->cost, (750 - (minX + 16)) / 160 + 1.4 + (top - L.y) / 200, 1e-12);
    }
}

TEST(ElfOutPlanPath, TheCheapestWayWithinACostOf40) {
    {
        SCOPED_TRACE("from a stretch that already is the goal: only the final walk, held to it");
        Stand s(windows({up(100, 0, 500, 300)}));
        ElfOut& elf = s.on(Key::window(301), 200);
        const auto here = s.index(Key::window(301), 200);
        // The goal is given as a test on a stretch's index, and the last argument of path() picks
        // the x to end at on the stretch it reached. Here the start already passes the test.
        const auto is = [here](std::int64_t i) { return i == here; };
        EXPECT_EQ(text(*elf.path(here, s.segs(), is, [](const Seg&) { return 250.0; })), "[walk(250.0)]");
        // The stretch runs from 106 to 494, so a wish far beyond it ends at 494.
        EXPECT_EQ(text(*elf.path(here, s.segs(), is, [](const Seg&) { return 9999.0; })), "[walk(494.0)]");
    }
    {
        SCOPED_TRACE("the search gives up at a cost of 40");
        // Two displays side by side: the way onto the second's floor is a walk of (W − 18) / 160
        // + 0.05 from x 20.
        for (const auto& [W, found] : {std::pair{6400.0, true}, std::pair{6420.0, false}}) {
            // At 6400 the walk costs 6382 / 160 + 0.05 = 39.94, just inside the limit; at 6420 it
            // is 40.06, just outside. W is captured under its own name anew because C++17 does not
            // let a lambda capture a structured binding directly.
            Stand s([W = W](ElfOutRig& rig) {
                rig.screens = {ElfOutRig::display(1, QRectF(0, 0, W, 1080), 24, 0), ElfOutRig::display(2, QRectF(W, 0, 1000, 1080), 0, 0)};
                // The cabin goes so that its ledge offers no other way along the floor.
                rig.cabin.reset();
            });
            ElfOut& elf = s.on(Key::floor(0), 20);
            const auto way = elf.path(
                s.index(Key::floor(0), 20), s.segs(), [&](std::int64_t i) { return s.segs()[std::size_t(i)].key == Key::floor(1); },
                [](const Seg& g) { return g.lo + 100; });
            EXPECT_EQ(way.has_value(), found) << W;
            if (way) {
                // The second floor's stretch begins at W + 2. He crosses 3 points onto it, to W +
                // 5, then walks to the x asked for, W + 102. That last walk would add about 0.61
                // and take 6400 past 40 as well, so the limit must leave it out.
                EXPECT_EQ(text(*way), "[walk(" + std::to_string(int(W) + 5) + ".0), walk(" + std::to_string(int(W) + 102) + ".0)]");
            }
        }
    }
    {
        SCOPED_TRACE("equal costs take the lower index");
        // Two windows mirrored about him: their near sides' climbs cost the same.
        for (const bool leftFirst : {true, false}) {
            // The near feet are at 815 and 1105, each 145 from him at 960, and the windows are
            // equally high, so both climbs cost the same.
            std::vector<QRectF> boxes{up(600, 20, 800, 300), up(1120, 20, 1320, 300)};
            // Swapping the boxes swaps their stacking and with it their stretches' indexes, while
            // the picture stays the same. The answer has to follow the index, not the side.
            if (!leftFirst) std::swap(boxes[0], boxes[1]);
            Stand s(windows(boxes));
            ElfOut& elf = s.on(Key::floor(0), 960);
            const auto isWindow = [&](std::int64_t i) { return s.segs()[std::size_t(i)].key.is(Key::Case::window); };
            const auto way = elf.path(s.index(Key::floor(0), 960), s.segs(), isWindow, [](const Seg& g) { return g.lo; });
            ASSERT_TRUE(way);
            EXPECT_EQ(way->front(), Step::walk(leftFirst ? 815 : 1105));
        }
    }
}

// ---- Destinations and what he does there -----------------------------------------------------

// The destinations' desktop: him on the floor; windows whose stretches are 300, 1200 and 40
// wide; a window whose top lies under the menu bar; a card; the Dock; the cabin.
void destinations(ElfOutRig& rig) {
    // Each window is 12 wider than the stretch it is to give, since 6 are lost at each end: 312
    // for 300, 1212 for 1200, 52 for 40.
    rig.addWindow(301, up(60, 20, 372, 150));
    rig.addWindow(302, up(400, 20, 1612, 140));
    rig.addWindow(303, up(1640, 20, 1692, 130));
    rig.addWindow(304, up(1300, 700, 1600, 1010));
    rig.cards = {{0xFFFFFF10, up(1700, 20, 1900, 120), 1}};
    // This frame is given from the screen's top, unlike the boxes made by up(): the Dock's top
    // edge is 40 above the bottom.
    rig.dock = DockLocator::Placement{QRectF(700, 1040, 500, 40), DockEdge::bottom, 1};
    rig.cabin = QRectF(1400, 1080 - 8 - 315, 408, 315);
}

// What `outing` draws and gives, worked out from the generator's draws: the pick by the weights
// the planner is to use, its target x, and what he does there.
std::optional<std::vector<Step>> expectedOuting(Stand& s, std::int64_t here) {
    ElfOut& elf = *s.elf;
    const auto& segs = s.segs();
    // A copy, so that the draws foreseen here are still there for the planner. This function
    // therefore has to run before elf.outing, which uses them up.
    SplitMix draws = elf.rng;
    // Pairs of a stretch's index and its weight, in the order of the stretches; the pick depends
    // on this order.
    std::vector<std::pair<std::size_t, double>> candidates;
    for (std::size_t i = 0; i < segs.size(); ++i) {
        const Seg& g = segs[i];
        // The stretch he is on and the low ones are left out. Floors and the cabin get no weight
        // below, so they are not places to visit either.
        if (std::int64_t(i) == here || g.low) continue;
        // A wider window draws him more, up to a bound: 300 wide weighs 1.6 + 0.5 = 2.1, while
        // 1200 wide would add 2 but is held at 1.5 and weighs 3.1, about as much as the Dock.
        if (g.key.is(Key::Case::window)) candidates.push_back({i, 1.6 + std::min((g.hi - g.lo) / 600, 1.5)});
        if (g.key.is(Key::Case::card)) candidates.push_back({i, 1.4});
        if (g.key.is(Key::Case::dock)) candidates.push_back({i, 3.0});
    }
    // At most four places are tried, and each try uses two draws, one for the place and one for
    // the x, even if no path is found.
    for (int attempt = 0; attempt < 4 && !candidates.empty(); ++attempt) {
        double sum = 0;
        for (const auto& c : candidates) sum += c.second;
        double r = draws.unit() * sum;
        // Goes along the weights, taking each off r until nothing is left. With weights 2.1 and
        // 3.1 and r at 3, the first leaves 0.9, so the second is picked. The bound on k makes the
        // last candidate the answer if rounding leaves a remainder.
        std::size_t k = 0;
        while (k + 1 < candidates.size() && (r -= candidates[k].second) > 0) ++k;
        const std::size_t goal = candidates[k].first;
        // A place once tried is not drawn again, and the weights are summed afresh without it. The
        // goal was read out first, because k means another entry after this.
        candidates.erase(candidates.begin() + std::ptrdiff_t(k));
        const Seg& g = segs[goal];
        // The margin kept from both ends is 30, or half the width on a narrow stretch. A stretch
        // 40 wide has a margin of 20, so x is its middle whatever is drawn, but the draw is still
        // used.
        const double w = g.hi - g.lo, m = std::min(w / 2, 30.0);
        const double x = g.lo + m + draws.unit() * (w - 2 * m);
        auto way = elf.path(here, segs, [goal](std::int64_t i) { return std::size_t(i) == goal; }, [x](const Seg&) { return x; });
        // The search comes after the draw for x, so a place without a path still costs both draws.
        if (!way) continue;
        // One draw chooses what he does there. At the first place below 0.22 is a nap and up to
        // 0.55 a sit; at later places the nap's share goes to sitting, which rises from 0.33 to
        // 0.55. The rest is a look, a stroll and a look.
        const double u1 = draws.unit();
        if (u1 < 0.22 && elf.visits == 1)
            way->push_back(Step::nap(14 + 12 * draws.unit()));
        else if (u1 < 0.55)
            way->push_back(Step::sit(4 + 5 * draws.unit()));
        else {
            // The three draws are made in three statements, which fixes their order: the look's
            // length, where to stroll, the second look's length.
            way->push_back(Step::look(1.5 + 1.5 * draws.unit()));
            way->push_back(Step::walk(g.lo + w * draws.unit()));
            way->push_back(Step::look(1 + draws.unit()));
        }
        return way;
    }
    return std::nullopt;
}

TEST(ElfOutPlanOuting, PicksByWeightAndDoesWhatTheDrawsSay) {
    {
        Stand s(destinations);
        s.on(Key::floor(0), 300);
        // The widths and the low mark are checked first, because the weights and the exclusions
        // tried below depend on them.
        std::vector<double> widths;
        for (const Seg& g : s.segs())
            if (g.key.is(Key::Case::window)) widths.push_back(g.hi - g.lo);
        ASSERT_EQ(widths.size(), 4u);
        EXPECT_EQ(widths[0], 300);
        EXPECT_EQ(widths[1], 1200);
        EXPECT_EQ(widths[2], 40);
        EXPECT_TRUE(s.segs()[3].low) << "the window under the menu bar";
    }
    // Index 0 counts the first visit and 1 the second. The Dock has a single count over both.
    int naps[2] = {0, 0}, sits[2] = {0, 0}, strolls[2] = {0, 0}, dock = 0;
    for (std::uint64_t seed = 1; seed <= 120; ++seed) {
        for (const std::int64_t visits : {1, 2}) {
            // Two starting places, so the stretch left out as his own is the floor in one and
            // window 302, the heaviest window, in the other.
            for (const auto& [key, x] : {std::pair{Key::floor(0), 300.0}, std::pair{Key::window(302), 1000.0}}) {
                SCOPED_TRACE("seed " + std::to_string(seed) + " visit " + std::to_string(visits) + " on " + key.text().toStdString());
                Stand s(destinations, seed);
                ElfOut& elf = s.on(key, x);
                elf.visits = visits;
                const auto here = s.index(key, x);
                // Worked out before the planner is called, while his generator has not moved on.
                const auto want = expectedOuting(s, here);
                const auto got = elf.outing(here, s.segs());
                ASSERT_EQ(got.has_value(), want.has_value());
                if (!got) continue;
                ASSERT_EQ(text(*got), text(*want));
                // The last step tells what was chosen: a nap or a sit ends the plan itself, and a
                // stroll ends with a look.
                const Step& last = got->back();
                const int v = int(visits - 1);
                if (last.kind == Step::Case::nap) {
                    ++naps[v];
                    EXPECT_TRUE(last.x >= 14 && last.x < 26);
                } else if (last.kind == Step::Case::sit) {
                    ++sits[v];
                    EXPECT_TRUE(last.x >= 4 && last.x < 9);
                } else {
                    ++strolls[v];
                }
                for (const Step& step : *got)
                    if (step.kind == Step::Case::hop && step.key.is(Key::Case::dock)) ++dock;
            }
        }
    }
    EXPECT_GT(naps[0], 0) << "a nap at the first place";
    EXPECT_EQ(naps[1], 0) << "never at a later one";
    EXPECT_GT(sits[0], 0);
    EXPECT_GT(sits[1], sits[0]) << "a later place is sat at more often";
    EXPECT_GT(strolls[0] + strolls[1], 0);
    EXPECT_GT(dock, 0) << "the Dock is among the places";
}

TEST(ElfOutPlanOuting, NoPlaceToGoIsAStrollAndALook) {
    struct Case {
        const char* name;
        std::function<void(ElfOutRig&)> desktop;
    } cases[] = {
        {"every place out of reach", windows({up(100, 500, 500, 800), up(600, 500, 900, 800), up(1000, 500, 1300, 800),
                                              up(1400, 500, 1700, 800), up(1000, 820, 1300, 900)})},
        {"every window narrower than 20", windows({up(100, 20, 130, 100), up(600, 20, 631, 120)})},
        {"every window's top under the menu bar", windows({up(100, 20, 600, 1000), up(700, 20, 1300, 990)})},
    };
    for (const Case& c : cases) {
        for (std::uint64_t seed = 1; seed <= 10; ++seed) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            Stand s(c.desktop, seed);
            ElfOut& elf = s.on(Key::floor(0), 960);
            elf.intent = Intent::explore;
            elf.visits = 0;
            elf.wantVisits = 3;
            elf.outingStarted = s.rig.now;
            elf.outingEnds = s.rig.now + 100;
            SplitMix draws = elf.rng;
            // Counts the places the planner will try in vain. Windows too narrow for a stretch do
            // not appear in the list, since 30 and 31 wide leave 18 and 19, and low ones are
            // skipped.
            std::size_t candidates = 0;
            for (const Seg& g : s.segs()) candidates += !g.low && !g.key.is(Key::Case::floor) && !g.key.is(Key::Case::cabin);
            // Each place tried costs two draws, and no more than four are tried. With the five
            // windows of the first row that is eight draws before the stroll's own.
            for (std::size_t i = 0; i < std::min<std::size_t>(candidates, 4); ++i) {
                draws.unit();
                draws.unit();
            }
            // In the order of use: the direction, the distance and the length of the look.
            const double u1 = draws.unit(), u2 = draws.unit(), u = draws.unit();
            // One call both makes the plan and begins its first step, so the walk shows in act and
            // walkTo while just the look is left in the plan.
            elf.think(s.rig.now);
            const double d = 60 + 140 * u2;
            EXPECT_EQ(elf.act, Act::walk);
            // The stroll is 60 to 200 long and kept 20 from the display's sides. From 960 he stays
            // between 760 and 1160, so the bounds do not come into play here.
            EXPECT_NEAR(*elf.walkTo, std::clamp(960 + (u1 < 0.5 ? -d : d), 20.0, 1900.0), 1e-9);
            EXPECT_EQ(text(elf.plan), text({Step::look(1 + u)}));
            // A stroll counts as a visit. Without that, an elf with nowhere to go would not use up
            // his visits.
            EXPECT_EQ(elf.visits, 1);
            // Two more strolls, and he goes home; nothing fails on the way.
            ASSERT_TRUE(s.rig.until([&] { return elf.mode == Mode::home; }, 90));
            EXPECT_EQ(elf.visits, 3);
            EXPECT_EQ(elf.fails, 0);
        }
    }
}

// ---- Intents ---------------------------------------------------------------------------------

TEST(ElfOutPlanThink, IntentsTurnAsTheyShould) {
    const auto desk = windows({up(100, 20, 500, 300)});
    // Puts all that the intent depends on into a known state: out for 10 s, 50 s left, no visits
    // of two made and no failures. Tests call it again on the same Stand to start over.
    const auto fresh = [&](Stand& s, Intent intent) -> ElfOut& {
        ElfOut& elf = s.on(Key::window(301), 300);
        elf.intent = intent;
        elf.plan.clear();
        elf.visits = 0;
        elf.wantVisits = 2;
        elf.fails = 0;
        elf.outingStarted = s.rig.now - 10;
        elf.outingEnds = s.rig.now + 50;
        return elf;
    };
    {
        SCOPED_TRACE("thrown and knocked: linger");
        Stand s(desk);
        ElfOut& elf = fresh(s, Intent::explore);
        elf.bonk(QPointF(300, 300));
        EXPECT_EQ(elf.intent, Intent::linger);
        fresh(s, Intent::explore);
        s.rig.carryFrom({300, 400});
        // Set back by hand after he is picked up, so that only letGo can account for the linger
        // that follows.
        elf.intent = Intent::explore;
        elf.letGo();
        EXPECT_EQ(elf.intent, Intent::linger);
    }
    struct Case {
        const char* name;
        std::function<void(ElfOut&, double now)> set;
        Intent before;
        Intent after;
        std::int64_t visits; // after the call
    } cases[] = {
        {"exploring with visits to make: a plan to a place", [](ElfOut&, double) {}, Intent::explore, Intent::explore, 1},
        {"past outingEnds: home", [](ElfOut& e, double now) { e.outingEnds = now - 0.01; }, Intent::explore, Intent::home, 0},
        {"visits made: home", [](ElfOut& e, double) { e.visits = 2; }, Intent::explore, Intent::home, 2},
        {"older than 240 s: home", [](ElfOut& e, double now) { e.outingStarted = now - 240.5; }, Intent::explore, Intent::home, 0},
        {"240 s old: still out", [](ElfOut& e, double now) { e.outingStarted = now - 240; }, Intent::explore, Intent::explore, 1},
        {"a linger plan turns home", [](ElfOut&, double) {}, Intent::linger, Intent::home, 0},
        {"lingering over 240 s: home", [](ElfOut& e, double now) { e.outingStarted = now - 300; }, Intent::linger, Intent::home, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stand s(desk);
        ElfOut& elf = fresh(s, c.before);
        c.set(elf, s.rig.now);
        // The setter has run before this, so just the lines of this one call are collected.
        const QStringList lines = logged([&] { elf.think(s.rig.now); });
        EXPECT_EQ(elf.intent, c.after);
        EXPECT_EQ(elf.visits, c.visits);
        ASSERT_EQ(lines.size(), 1) << "one new plan, at once: " << lines.join(" | ").toStdString();
        // The line names the intent after the call. In the linger rows it reads home although the
        // plan is the linger's own, because the intent turns as soon as that plan is made.
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("think %1 on Optional(window(301)) at 300: [")
                                            .arg(QLatin1String(ElfOut::name(c.after)))))
            << lines[0].toStdString();
    }
    {
        SCOPED_TRACE("with one visit wanted the first call plans it and the next turns home");
        Stand s(desk);
        ElfOut& elf = fresh(s, Intent::explore);
        elf.wantVisits = 1;
        elf.think(s.rig.now);
        EXPECT_EQ(elf.intent, Intent::explore);
        EXPECT_EQ(elf.visits, 1);
        // With steps left he would merely take the next one; an empty plan makes the second call
        // decide anew.
        elf.plan.clear();
        elf.think(s.rig.now);
        EXPECT_EQ(elf.intent, Intent::home);
    }
    {
        SCOPED_TRACE("the third replan turns home, and home is then taken without a search");
        Stand s(desk);
        ElfOut& elf = fresh(s, Intent::explore);
        // The failures add up from one replan to the next, and the third turns him home. Planning
        // is left for later: he stands idle for 0.35 s first.
        const QStringList lines = logged([&] {
            for (int i = 0; i < 3; ++i) elf.replan(s.rig.now);
        });
        EXPECT_EQ(lines, (QStringList{"replan (1)", "replan (2)", "replan (3)"}));
        EXPECT_EQ(elf.intent, Intent::home);
        EXPECT_EQ(elf.mode, Mode::stand);
        EXPECT_EQ(elf.act, Act::idle);
        EXPECT_DOUBLE_EQ(elf.until, s.rig.now + 0.35);
        // A path home exists from here (down to the floor and up onto the cabin), but with three
        // failures he drops off the end toward the door.
        elf.fails = 0;
        elf.think(s.rig.now);
        EXPECT_TRUE(std::any_of(elf.plan.begin(), elf.plan.end(), [](const Step& st) { return st.kind == Step::Case::hop; }))
            << "a path home: " << text(elf.plan);
        fresh(s, Intent::home);
        // Set after fresh(), which puts the count back to 0.
        elf.fails = 3;
        elf.think(s.rig.now);
        // The walk has already been begun and so has left the plan. It leads to 494, the end of
        // the stretch on the side of the door at 904.
        EXPECT_EQ(text(elf.plan), "[drop(1.0)]") << "after walk(494.0)";
        EXPECT_EQ(*elf.walkTo, 494);
    }
    {
        SCOPED_TRACE("the think line: intent, ledge, his x and the whole new plan");
        Stand s(desk);
        ElfOut& elf = fresh(s, Intent::linger);
        // The log is to show 300, so his x is cut and not rounded.
        elf.pos.x = 300.7;
        SplitMix draws = elf.rng;
        const double u1 = draws.unit(), u2 = draws.unit();
        // The first draw chooses between sitting and looking, the second the length: 3 to 6 s for
        // a sit, 1.2 to 2.4 s for a look.
        const Step want = u1 < 0.5 ? Step::sit(3 + 3 * u2) : Step::look(1.2 + 1.2 * u2);
        EXPECT_EQ(logged([&] { elf.think(s.rig.now); }),
                  QStringList{QStringLiteral("think home on Optional(window(301)) at 300: [") + want.text() + QLatin1Char(']')});
        fresh(s, Intent::home);
        // With no ledge there is no end to walk to, so the plan is a lone drop toward the door,
        // and the line writes the ledge as nil.
        elf.ledge.reset();
        EXPECT_EQ(logged([&] { elf.think(s.rig.now); }), QStringList{"think home on nil at 300: [drop(1.0)]"});
        fresh(s, Intent::home);
        elf.fails = 3;
        // The line holds the walk although it is begun in the same call: the plan is logged whole,
        // before its first step is taken.
        EXPECT_EQ(logged([&] { elf.think(s.rig.now); }),
                  QStringList{"think home on Optional(window(301)) at 300: [walk(494.0), drop(1.0)]"});
    }
    {
        SCOPED_TRACE("a call that takes the next step writes nothing");
        Stand s(desk);
        ElfOut& elf = fresh(s, Intent::explore);
        elf.plan = {Step::look(1), Step::sit(2)};
        EXPECT_TRUE(logged([&] { elf.think(s.rig.now); }).isEmpty());
        EXPECT_EQ(elf.act, Act::look);
        EXPECT_EQ(text(elf.plan), "[sit(2.0)]");
    }
}

// ---- Going home ------------------------------------------------------------------------------

TEST(ElfOutPlanHome, TheWayHomeWithAndWithoutAPath) {
    // The rig's cabin: panel x 700, door at 904, floor stretch 756.8 … 1010.4 at 39.8.
    const double door = 904;
    struct Case {
        const char* name;
        std::function<void(ElfOutRig&)> desktop;
        std::optional<Key> on;
        double x;
        // Three failures skip the path search, so those rows see the plain rules for going home by
        // ledge and not a path that happens to exist.
        std::int64_t fails;
        std::string plan; // the whole plan, its first step included
    } cases[] = {
        {"on the cabin: to the door and in", windows({}), Key::cabin(), 800, 0, "[walk(904.0), enter]"},
        {"on a floor, no search: below the door and in", windows({}), Key::floor(0), 300, 3, "[walk(904.0), enter]"},
        {"on the Dock, no search", [](ElfOutRig& r) { r.dock = DockLocator::Placement{QRectF(100, 1010, 400, 70), DockEdge::bottom, 1}; },
         Key::dock(), 300, 3, "[walk(904.0), enter]"},
        {"the door-side end open: drop there", windows({up(100, 20, 500, 300)}), Key::window(301), 300, 3, "[walk(494.0), drop(1.0)]"},
        {"the door side walled by a window in front: the other end",
         windows({up(480, 20, 560, 340), up(100, 20, 600, 300)}), Key::window(302), 300, 3, "[walk(106.0), drop(-1.0)]"},
        {"the door side continued by a stretch: the other end", windows({up(100, 20, 500, 300), up(500, 20, 800, 305)}),
         Key::window(301), 300, 3, "[walk(106.0), drop(-1.0)]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stand s(c.desktop);
        ElfOut& elf = s.on(*c.on, c.x);
        elf.intent = Intent::home;
        elf.fails = c.fails;
        // Starts above zero so that a drop's setting it back can be seen.
        elf.boxed = 3;
        std::vector<Step> plan;
        bool entered = false;
        s.rig.arrivals.clear();
        // Plans and takes the first step in one call. Entering at once shows as an arrival, a walk
        // as the act.
        elf.think(s.rig.now);
        entered = !s.rig.arrivals.empty();
        // The first step has begun: a walk, or in at once.
        if (elf.act == Act::walk && !entered) plan.push_back(Step::walk(*elf.walkTo));
        // The begun walk is put back in front of what is left, which gives the whole plan for the
        // comparison.
        plan.insert(plan.end(), elf.plan.begin(), elf.plan.end());
        if (!entered) { EXPECT_EQ(text(plan), c.plan); }
        if (c.plan.find("drop") != std::string::npos) { EXPECT_EQ(elf.boxed, 0) << "a drop sets boxed back"; }
    }
    {
        SCOPED_TRACE("lost: a drop toward the door");
        for (const double x : {300.0, 1500.0}) {
            Stand s(windows({}));
            ElfOut& elf = s.on(Key::floor(0), x);
            elf.ledge.reset();
            elf.intent = Intent::home;
            elf.think(s.rig.now);
            // He is left of the door at 300 and right of it at 1500, so the direction turns round.
            // The drop is still pending because he looks down before he goes.
            EXPECT_EQ(*elf.pendingDrop, x < door ? 1 : -1);
            EXPECT_TRUE(elf.plan.empty());
        }
    }
    {
        SCOPED_TRACE("walled at both ends: four sits of 6 to 10 s, then in where he stands");
        // The two tall windows in front cover both ends of the third one's top, so he can neither
        // hop off nor drop past them.
        Stand s(windows({up(90, 20, 160, 340), up(440, 20, 520, 340), up(100, 20, 500, 300)}));
        ElfOut& elf = s.on(Key::window(303), 300);
        elf.intent = Intent::home;
        elf.boxed = 0;
        for (int i = 1; i <= 4; ++i) {
            // Copied anew each round, since the call before has moved the generator on.
            SplitMix draws = elf.rng;
            const double u = draws.unit();
            // Each round has to make a new plan of its own, which is how the count goes up by one.
            elf.plan.clear();
            elf.think(s.rig.now);
            EXPECT_EQ(elf.act, Act::sit) << i;
            EXPECT_NEAR(elf.until - s.rig.now, 6 + 4 * u, 1e-9) << i;
            EXPECT_EQ(elf.boxed, i);
        }
        elf.think(s.rig.now);
        ASSERT_EQ(s.rig.arrivals.size(), 1u);
        EXPECT_TRUE(s.rig.arrivals[0].inside);
        // He goes in with the scene x that matches his place, even far outside the cabin: (300 -
        // 752.8) / 1.2 + 44 is about -333. It is not pulled to the door.
        EXPECT_NEAR(*s.rig.arrivals[0].at, (300 - (700 + 52.8)) / 1.2 + 44, 1e-9);
    }
}

// ---- Steps and launches ----------------------------------------------------------------------

TEST(ElfOutPlanBegin, EachStepStartsAsItShould) {
    const auto desk = windows({up(100, 20, 500, 300), up(700, 20, 900, 400)});
    struct Case {
        const char* name;
        Step step;
        std::function<void(const ElfOut&, double now)> check;
    } cases[] = {
        {"walk", Step::walk(450),
         [](const ElfOut& e, double now) {
             EXPECT_EQ(e.act, Act::walk);
             EXPECT_EQ(*e.walkTo, 450);
             // The clock is left alone here: a walk is described by its target, while the standing
             // acts below each set a time.
             EXPECT_EQ(e.until, now + 1000) << "until stays";
         }},
        {"hop: a look of 0.4 s at the landing", Step::hop(Key::window(302), 750),
         [](const ElfOut& e, double now) {
             EXPECT_EQ(e.act, Act::look);
             EXPECT_DOUBLE_EQ(e.until, now + 0.4);
             // The hop is only pending: begin() has him look across first, and the launch comes
             // after the look.
             EXPECT_EQ(e.pendingHop->key, Key::window(302));
             EXPECT_EQ(e.pendingHop->x, 750);
             // He looks 10 above the target's top, which is at 400. The landing at 750 is right of
             // his 300, so he faces right.
             EXPECT_EQ(*e.lookAt, (Vec{750, 410}));
             EXPECT_EQ(e.face, 1);
         }},
        {"hop to nothing: replan", Step::hop(Key::window(999), 750),
         [](const ElfOut& e, double now) {
             // A window that cannot be found counts as a failure, and he stands idle briefly
             // before thinking again.
             EXPECT_EQ(e.fails, 1);
             EXPECT_EQ(e.act, Act::idle);
             EXPECT_DOUBLE_EQ(e.until, now + 0.35);
         }},
        {"climb down the left side: a look of 0.5 s at its foot", Step::climb(Key::window(301), -1, false),
         [](const ElfOut& e, double now) {
             EXPECT_EQ(e.act, Act::look);
             EXPECT_DOUBLE_EQ(e.until, now + 0.5);
             // He looks 40 outside the window's left edge at 100 and at the height of its bottom,
             // 20; the right side gives 500 + 40 = 540.
             EXPECT_EQ(*e.lookAt, (Vec{60, 20}));
             EXPECT_EQ(e.face, -1);
             EXPECT_EQ(e.pendingClimb->side, -1);
         }},
        {"climb down the right side", Step::climb(Key::window(301), 1, false),
         [](const ElfOut& e, double) {
             EXPECT_EQ(*e.lookAt, (Vec{540, 20}));
             EXPECT_EQ(e.face, 1);
         }},
        {"climb down a window that is gone: replan", Step::climb(Key::window(999), 1, false),
         [](const ElfOut& e, double) { EXPECT_EQ(e.fails, 1); }},
        {"drop: a look of 0.55 s down ahead", Step::drop(-1),
         [](const ElfOut& e, double now) {
             EXPECT_EQ(e.act, Act::look);
             EXPECT_DOUBLE_EQ(e.until, now + 0.55);
             EXPECT_EQ(*e.pendingDrop, -1);
             // The sideways part takes its sign from the drop's direction, 70 to that side and 260
             // down from where he is.
             EXPECT_EQ(*e.lookAt, (e.pos + Vec{-70, -260}));
             EXPECT_EQ(e.face, -1);
         }},
        {"sit", Step::sit(5),
         [](const ElfOut& e, double now) {
             EXPECT_EQ(e.act, Act::sit);
             EXPECT_EQ(e.until, now + 5);
         }},
        {"nap", Step::nap(20),
         [](const ElfOut& e, double now) {
             EXPECT_EQ(e.act, Act::nap);
             EXPECT_EQ(e.until, now + 20);
         }},
        {"look", Step::look(1.5),
         [](const ElfOut& e, double now) {
             EXPECT_EQ(e.act, Act::look);
             EXPECT_EQ(e.until, now + 1.5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stand s(desk);
        ElfOut& elf = s.on(Key::window(301), 300);
        elf.lookAt = Vec{1, 1};
        // A value no step would set, so the check after begin() shows that each kind of step notes
        // its own start.
        elf.since = 0;
        elf.begin(c.step, s.rig.now);
        EXPECT_EQ(elf.since, s.rig.now);
        c.check(elf, s.rig.now);
    }
    {
        SCOPED_TRACE("climb up: at once");
        Stand s(desk);
        // The foot of window 302's left side is 15 outside its edge at 700, so he already stands
        // where the climb begins.
        ElfOut& elf = s.on(Key::floor(0), 685);
        elf.begin(Step::climb(Key::window(302), -1, true), s.rig.now);
        EXPECT_EQ(elf.mode, Mode::climb);
        EXPECT_EQ(elf.climbKey, Key::window(302));
    }
    {
        SCOPED_TRACE("enter: his scene x while the cabin shows, none when it does not");
        for (const bool shown : {true, false}) {
            Stand s(desk);
            // He is stood there while the cabin still shows; it is hidden afterwards, so just the
            // entering meets its absence.
            ElfOut& elf = s.on(Key::floor(0), 850);
            if (!shown) s.rig.cabin.reset();
            elf.begin(Step::enter(), s.rig.now);
            ASSERT_EQ(s.rig.arrivals.size(), 1u);
            EXPECT_TRUE(s.rig.arrivals[0].inside);
            EXPECT_EQ(s.rig.arrivals[0].at.has_value(), shown);
            // (850 - 752.8) / 1.2 + 44 = 125, the way from the desktop back to the scene that
            // venture takes in the other direction.
            if (shown) { EXPECT_NEAR(*s.rig.arrivals[0].at, (850 - 752.8) / 1.2 + 44, 1e-9); }
        }
    }
}

TEST(ElfOutPlanLaunch, AnAimedHopOrAReplan) {
    const auto desk = windows({up(100, 100, 500, 400), up(560, 100, 900, 400)});
    {
        SCOPED_TRACE("accepted: aimed, spinless, squashed, looking at the landing");
        Stand s(desk);
        ElfOut& elf = s.on(Key::window(301), 494);
        // Both start away from rest: the spin has to be cleared, while the take-off adds 2.6 to
        // the squash already there and gives 3.1.
        elf.spin = 3;
        elf.squashV = 0.5;
        elf.plan = {Step::walk(700), Step::sit(5)};
        elf.launch(Key::window(302), 592, s.rig.now);
        EXPECT_EQ(elf.mode, Mode::air);
        EXPECT_TRUE(elf.aimed);
        EXPECT_EQ(elf.spin, 0);
        EXPECT_DOUBLE_EQ(elf.squashV, 3.1);
        EXPECT_EQ(elf.face, 1);
        EXPECT_EQ(*elf.lookAt, (Vec{592, 410}));
        // The tops are level at 400, so the arc is aimed from (494, 400) to (592, 400). Launch
        // must use this very velocity, as it is compared exactly.
        const auto v = ElfOut::aim({494, 400}, {592, 400});
        EXPECT_EQ(elf.vel, *v);
        EXPECT_EQ(text(elf.plan), "[walk(700.0), sit(5.0)]") << "what follows the hop waits for its landing";
        // He lands on the target and goes on with the plan.
        ASSERT_TRUE(s.rig.until([&] { return elf.mode == Mode::stand && elf.act == Act::sit; }, 10));
        EXPECT_EQ(elf.ledge, Key::window(302));
        // The landing is at 592, so being at 700 shows that he went on with the walk that waited
        // in the plan.
        EXPECT_NEAR(elf.pos.x, 700, 1.5);
    }
    {
        SCOPED_TRACE("landing elsewhere than the hop's target: the rest of the plan is dropped");
        Stand s(desk);
        ElfOut& elf = s.on(Key::window(301), 494);
        elf.launch(Key::window(302), 592, s.rig.now);
        // The plan is set after the launch, as steps that would follow the landing on window 302.
        elf.plan = {Step::walk(700), Step::sit(5)};
        // Carried off course: he comes down on the floor.
        elf.pos.x = 1500;
        ASSERT_TRUE(s.rig.until([&] { return elf.mode == Mode::stand; }, 10));
        // At 1500 there is no window below him, as the second one ends at 900, so he comes down on
        // the floor.
        EXPECT_EQ(elf.ledge, Key::floor(0));
        elf.think(s.rig.now);
        EXPECT_NE(elf.act, Act::sit);
        EXPECT_FALSE(elf.walkTo == 700.0 && elf.act == Act::walk) << text(elf.plan);
    }
    struct Miss {
        const char* name;
        std::function<void(ElfOutRig&)> change;
    } misses[] = {
        {"moved away", [](ElfOutRig& r) { r.moveWindow(302, up(1200, 100, 1540, 400)); }},
        {"closed", [](ElfOutRig& r) { r.closeWindow(302); }},
        {"covered by a window in front", [](ElfOutRig& r) {
             // Put in at the head of both lists by hand, because it has to be in front of the
             // other windows. It spans 520 to 960 and hides the whole target.
             r.windows.insert(r.windows.begin(), TrackedWindow{399, up(520, 0, 960, 600), 0, 1});
             r.covers.insert(r.covers.begin(), up(520, 0, 960, 600));
             // A window's z is its place in the list, so all of them are numbered again after the
             // insertion.
             for (std::size_t i = 0; i < r.windows.size(); ++i) r.windows[i].z = int(i);
         }},
        {"raised beyond a jump", [](ElfOutRig& r) { r.moveWindow(302, up(560, 100, 900, 700)); }},
    };
    for (const Miss& m : misses) {
        SCOPED_TRACE(m.name);
        Stand s(desk);
        ElfOut& elf = s.on(Key::window(301), 494);
        m.change(s.rig);
        // The launch judges the hop by the elf's own survey. Without a new one it would still see
        // the target where it was.
        elf.world = elf.survey(s.rig.now);
        // A step after the hop, so that the replan can be seen to throw the rest of the plan away.
        elf.plan = {Step::walk(700)};
        const QStringList lines = logged([&] { elf.launch(Key::window(302), 592, s.rig.now); });
        EXPECT_EQ(lines, QStringList{"replan (1)"});
        EXPECT_EQ(elf.mode, Mode::stand);
        EXPECT_TRUE(elf.plan.empty());
        EXPECT_EQ(elf.act, Act::idle);
    }
    {
        SCOPED_TRACE("a target moved before each of three hops: home");
        Stand s(desk);
        ElfOut& elf = s.on(Key::window(301), 300);
        elf.intent = Intent::explore;
        // The times and the three wanted visits leave plenty of room, so that the failures alone
        // can turn him home.
        elf.outingStarted = s.rig.now;
        elf.outingEnds = s.rig.now + 100;
        elf.wantVisits = 3;
        for (int i = 1; i <= 3; ++i) {
            // The plan is given again each round because the replan of the round before has
            // emptied it.
            elf.plan = {Step::walk(494), Step::hop(Key::window(302), 592), Step::walk(700)};
            elf.think(s.rig.now);
            // While he walks to the take-off, the target moves out of reach, and back after.
            ASSERT_TRUE(s.rig.until([&] { return elf.act == Act::prep; }, 10)) << i;
            // Moved during the short preparation, after the hop was begun and before the launch.
            // The gap grows from 60 to 700, far beyond a jump.
            s.rig.moveWindow(302, up(1200, 100, 1540, 400));
            // The failures must add up over the rounds, 1, 2 and 3; were the count set back in
            // between, he would not turn home.
            ASSERT_TRUE(s.rig.until([&] { return elf.fails == i; }, 2)) << i;
            // Back in its place, so the next round's hop has the same target to begin with.
            s.rig.moveWindow(302, up(560, 100, 900, 400));
        }
        EXPECT_EQ(elf.intent, Intent::home);
    }
}

} // namespace
} // namespace tw
