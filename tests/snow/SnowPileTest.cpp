/*
 * Drives a row of 4 pt wide snow columns on a surface line through sizing, landing, scooping,
 * shedding, melting, settling, ploughing, masking and drawing. A test sizes a pile, fills
 * `heights` by hand or by landings, calls an operation and compares snow taken or spilled with
 * snow left. Two flags tie the operations together: `dirty` says the outline must be rebuilt by
 * `draw`, and `restless` counts the settling steps left, 14 after a stir. `resize` has to come
 * first, since it creates the columns, and `exposed` has to be set before anything that works on
 * open snow only. Landings and scoops take screen coordinates with y down, while the drawn outline
 * measures y up from the surface line.
 */
#include "snow/SnowPile.h"

#include "gfx/GfxTestUtil.h"
#include "gfx/ShapeLayer.h"
#include "support/TestPlatform.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

using namespace tw;

namespace {

constexpr double kLeft = 100;   // the surface line starts here...
constexpr double kLine = 500;   // ...at this height (top-left screen coordinates)

// A pile as the snow model leaves it before the frame's landings: placed, sized, open to the sky.
SnowPile makePile(double width, double limit = 14, std::uint64_t seed = 7ull * 2654435769ull) {
    // The order matters: `resize` makes the columns that later calls index, and `exposed` holds
    // screen x ranges, so it starts at `kLeft` and not at 0. Heights are left as `resize` makes
    // them, bare.
    SnowPile pile(seed, limit, 1);
    pile.origin = {kLeft, kLine};
    pile.resize(width);
    pile.exposed = {{kLeft, kLeft + width}};
    return pile;
}

// Volume here is an area in square points: each column counts its height times its 4 pt width. The
// float heights are summed as doubles so that adding up hundreds of columns brings in no error of
// its own.
double exactVolume(const SnowPile& pile) {
    double v = 0;
    for (float h : pile.heights) v += double(h) * 4;
    return v;
}

// Writes the heights directly, so neither `dirty` nor `restless` changes. A test that wants the
// outline rebuilt afterwards has to set `dirty` itself.
void fillToCapacity(SnowPile& pile) {
    for (std::size_t i = 0; i < pile.count(); ++i) pile.heights[i] = pile.capacity(i);
}

// Column i spans 4i to 4i + 4 points from the left end, so its centre lies 2 pt in: column 50 is
// centred on 100 + 200 + 2 = 302.
double centreOf(std::size_t i) { return kLeft + 4.0 * double(i) + 2; }

// Finds the largest height difference between neighbours, which is what settling limits. Testing
// `i + 1 < count` rather than `i < count - 1` keeps an empty pile from wrapping the unsigned
// count; it then gives 0.
double steepestPair(const SnowPile& pile) {
    double worst = 0;
    for (std::size_t i = 0; i + 1 < pile.count(); ++i)
        worst = std::max(worst, std::abs(double(pile.heights[i]) - double(pile.heights[i + 1])));
    return worst;
}

// Clears both flags so that whatever a test reads afterwards was set by the very next operation
// and not by the preparation.
void quiet(SnowPile& pile) {
    pile.dirty = false;
    pile.restless = 0;
}

} // namespace

// --- Sizing and the profile --------------------------------------------------------------------

TEST(SnowPileSizing, ColumnsFollowTheWidthAndSmallChangesAreIgnored) {
    SnowPile pile(1, 14, 1);
    // Only whole columns count: 3.9 / 4 is less than one, so the pile has none and its `room` list
    // is empty too.
    pile.resize(3.9);
    EXPECT_EQ(pile.count(), 0u);
    EXPECT_TRUE(pile.room.empty());

    // An empty pile that becomes wide enough for a column is sized at once, however small the step.
    pile.resize(4.2);
    EXPECT_EQ(pile.count(), 1u);
    EXPECT_EQ(pile.room.size(), 1u);

    // 401 / 4 is 100.25, which makes 100 columns and leaves the last point of the width without
    // one.
    pile.resize(401);
    ASSERT_EQ(pile.count(), 100u);
    const auto room = pile.room;
    pile.dirty = false;
    pile.resize(401.5);   // half a point: left alone
    EXPECT_FALSE(pile.dirty);
    EXPECT_EQ(pile.width, 401);
    // The step is measured from the stored 401, not from the ignored 401.5, so it is 2.9 pt. The
    // column count stays at 100 because 403.9 / 4 is still below 101; only `room` shows that the
    // profile was worked out again.
    pile.resize(403.9);
    EXPECT_TRUE(pile.dirty);
    EXPECT_EQ(pile.count(), 100u);
    EXPECT_NE(pile.room, room) << "a new width moves the right-hand taper";

    // A negative width is stored as 0, so later calls never meet a negative column count.
    pile.resize(-20);
    EXPECT_EQ(pile.width, 0);
    EXPECT_EQ(pile.count(), 0u);
    EXPECT_TRUE(pile.room.empty());
}

TEST(SnowPileSizing, EndsTaperOverSixteenPercentOfTheWidthAtMostThirtyPoints) {
    // The first column's centre lies 2 pt from the end: taper (3 - 2s) s^2 with s = 2 / e. The wave
    // multiplies it by 0.58 ... 1.
    struct Case {
        double width;
        double span;   // the taper's length
    };
    // 16 % of 1000 would be 160, so the cap of 30 applies; 100 and 60 stay under it with 16 and
    // 9.6.
    for (const Case c : {Case{1000, 30}, Case{100, 16}, Case{60, 9.6}}) {
        SCOPED_TRACE(c.width);
        SnowPile pile = makePile(c.width);
        const double s = 2 / c.span;
        // For the 30 pt taper s is 0.0667 and the result about 0.0127; for 16 pt it is 0.043 and
        // for 9.6 pt 0.112. A shorter taper is steeper, so its end column holds more.
        const double taper = (3 - 2 * s) * s * s;
        const std::size_t n = pile.count();
        // All three widths are multiples of 4, so the last column's centre is also 2 pt from its
        // end and the same bounds serve both ends.
        for (std::size_t end : {std::size_t(0), n - 1}) {
            EXPECT_GT(pile.room[end], 0) << "the ends hold little, but more than nothing";
            EXPECT_LE(pile.room[end], taper + 1e-6);
            EXPECT_GE(pile.room[end], 0.58 * taper - 1e-6);
        }
        for (std::size_t i = 0; i < n; ++i) {
            const double c0 = (double(i) + 0.5) * 4;
            EXPECT_LE(pile.room[i], 1.0f);
            // Past the taper only the wave is left, so the room lies in 0.58 ... 1. Inside the
            // taper the factor is below 1, which keeps the room strictly under 1 whatever the wave
            // does there.
            if (std::min(c0, c.width - c0) >= c.span) { EXPECT_GE(pile.room[i], 0.58f) << i; }
            if (std::min(c0, c.width - c0) < c.span) { EXPECT_LT(pile.room[i], 1.0f) << i; }
        }
    }
}

TEST(SnowPileSizing, TheProfileKeepsItsShapeWhenTheSurfaceWidensAndDiffersBySeed) {
    SnowPile pile = makePile(400);
    const auto narrow = pile.room;
    fillToCapacity(pile);
    // At both 400 and 600 pt the taper is capped at 30 pt, so the left end is unchanged. The old
    // right taper began 370 pt along, and column 89 is centred on 358, which is why the comparison
    // stops at 90 columns.
    pile.resize(600);
    // Away from the right-hand taper, the columns measure from the left end and keep their room.
    for (std::size_t i = 0; i < 90; ++i) EXPECT_EQ(pile.room[i], narrow[i]) << i;
    for (std::size_t i = 100; i < 150; ++i) EXPECT_EQ(pile.heights[i], 0.0f) << "new columns start bare";

    // Narrowing caps the snow at the new capacities.
    pile.resize(200);
    ASSERT_EQ(pile.count(), 50u);
    for (std::size_t i = 0; i < 50; ++i) EXPECT_LE(pile.heights[i], pile.capacity(i));
    // `narrow[49] * 14` is what this column could hold in the middle of the 400 pt pile. Now its
    // centre is 2 pt from the right end, so the snow it was filled with has to be cut down.
    EXPECT_LT(pile.heights[49], narrow[49] * 14.0f) << "the new right end tapers";

    // Same width and limit, another seed: both the wave in `room` and the phase of the lip have to
    // come from the seed.
    SnowPile other = makePile(400, 14, 8ull * 2654435769ull);
    EXPECT_NE(other.room, narrow);
    EXPECT_NE(other.lipPhase, pile.lipPhase);
    EXPECT_GE(other.lipPhase, 0);
    EXPECT_LT(other.lipPhase, 6.28);
}

// Three points hold no column, so each operation here runs against empty lists. The hard landing
// must not even raise `restless`, since there is nothing to settle, and queries answer with
// nothing instead of reading column 0.
TEST(SnowPileSizing, APileWithoutColumnsDoesNothing) {
    SnowPile pile = makePile(3);
    ASSERT_EQ(pile.count(), 0u);
    pile.add(50, kLeft + 1, 18, false);
    EXPECT_EQ(pile.restless, 0);
    EXPECT_FALSE(pile.top(kLeft + 1));
    EXPECT_FALSE(pile.scoop({kLeft + 1, kLine}, 10));
    EXPECT_TRUE(pile.shed(1, 3, false).empty());
    pile.dust(1);
    pile.melt(1);
    pile.settle();
    EXPECT_EQ(pile.plough(kLeft - 10, kLeft + 10, 1.2, 30), 0);
    EXPECT_TRUE(pile.lower().empty());
    pile.draw({0, 0}, 2, 0, true);
    EXPECT_TRUE(pile.layers().outline.isEmpty());
}

// --- Landing and the top -------------------------------------------------------------------------

TEST(SnowPileLanding, TheVolumeLandsWithTriangularWeights) {
    struct Case {
        const char* what;
        std::size_t column;
        double spread;
        std::vector<std::size_t> columns;   // the columns that receive snow, left to right
        std::vector<double> weights;        // their shares
    };
    // The spread in columns is k = spread / 4 rounded, at least 1: 18 / 4 = 4.5 gives 5 and 10 / 4
    // = 2.5 gives 3. A column d steps from the landing weighs k + 1 - d, so k = 5 runs 1 ... 6 ...
    // 1.
    const std::vector<Case> cases = {
        {"spread 18 pt in the middle: k = 5", 100, 18, {95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105},
         {1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1}},
        {"at the first column only columns 0 to 5 exist", 0, 18, {0, 1, 2, 3, 4, 5}, {6, 5, 4, 3, 2, 1}},
        {"at the last column", 249, 18, {244, 245, 246, 247, 248, 249}, {1, 2, 3, 4, 5, 6}},
        {"spread 10 pt rounds half away from zero: k = 3", 50, 10, {47, 48, 49, 50, 51, 52, 53}, {1, 2, 3, 4, 3, 2, 1}},
        {"no spread is still k = 1", 50, 0, {49, 50, 51}, {1, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A tall limit keeps every column below its capacity, even at the tapered ends.
        SnowPile pile = makePile(1000, 1e6);
        const double volume = 0.42;
        // The landing point is 0.7 pt off the column's centre on purpose: the weights depend on
        // which column is hit, not on where inside it.
        pile.add(volume, centreOf(c.column) + 0.7, c.spread, true);
        EXPECT_NEAR(exactVolume(pile), volume, 1e-6) << "all the volume lands";
        // The shares are divided by the weights of the columns that exist, so nothing is lost at
        // an end. In the middle the sum is 36 and the hit column rises by 0.42 / 4 * 6 / 36 =
        // 0.0175 pt; at column 0 the sum is 21 and it rises by 0.03 pt.
        const double sum = std::accumulate(c.weights.begin(), c.weights.end(), 0.0);
        for (std::size_t i = 0; i < pile.count(); ++i) {
            const auto at = std::find(c.columns.begin(), c.columns.end(), i);
            const double expected =
                at == c.columns.end() ? 0 : volume / 4 / sum * c.weights[std::size_t(at - c.columns.begin())];
            EXPECT_NEAR(pile.heights[i], expected, 1e-7) << "column " << i;
        }
    }
}

TEST(SnowPileLanding, LandingsAreCappedStirOnlyWhenHardAndIgnoreWhatMissesThePile) {
    SnowPile pile = makePile(400);
    // Far more than the pile can hold: what exceeds a column's capacity is dropped, not passed on
    // to its neighbours. The landing point is 200 / 4 = 50 columns in.
    pile.add(1e5, kLeft + 200, 18, true);
    for (std::size_t i = 0; i < pile.count(); ++i) EXPECT_LE(pile.heights[i], pile.capacity(i));
    EXPECT_FLOAT_EQ(pile.heights[50], pile.capacity(50)) << "the landing column is full";
    EXPECT_TRUE(pile.dirty);
    EXPECT_EQ(pile.restless, 0) << "a gentle landing does not stir the pile";

    // The columns around the landing are already full, so no height can rise, yet a hard landing
    // still stirs the pile for 14 steps.
    pile.add(1, kLeft + 200, 18, false);
    EXPECT_EQ(pile.restless, 14);

    quiet(pile);
    const auto before = pile.heights;
    // These landings must leave no trace at all. The point at `kLeft + 400` would be column 100,
    // one past the last. A NaN volume passes a check such as `volume <= 0`, because comparisons
    // with NaN are false, and would then poison the heights it is added to.
    pile.add(10, kLeft - 0.01, 18, false);   // just left of the pile
    pile.add(10, kLeft + 400, 18, false);    // the right end is outside
    pile.add(0, kLeft + 200, 18, false);
    pile.add(-3, kLeft + 200, 18, false);
    pile.add(std::nan(""), kLeft + 200, 18, false);
    EXPECT_EQ(pile.heights, before);
    EXPECT_FALSE(pile.dirty);
    EXPECT_EQ(pile.restless, 0);

    // While the plough's blade is down, snow heaps up to 60 pt.
    pile.blade = 10;
    // The blade stands at column 10 and the snow lands at column 50, so the raised ceiling holds
    // for the whole pile and not only around the blade.
    pile.add(1e5, kLeft + 200, 18, false);
    EXPECT_FLOAT_EQ(pile.heights[50], 60.0f);
}

// The top is a screen y, so deeper snow gives a smaller value: the line minus the height of the
// column under x. It needs both an open range and a column at that x.
TEST(SnowPileLanding, TheTopIsReadOnlyWhereTheSkyIsOpen) {
    SnowPile pile = makePile(400);
    fillToCapacity(pile);
    pile.exposed = {{kLeft, kLeft + 100}, {kLeft + 300, kLeft + 400}};
    ASSERT_TRUE(pile.top(kLeft + 50));
    // 50 / 4 = 12.5, so x lies over column 12.
    EXPECT_DOUBLE_EQ(*pile.top(kLeft + 50), kLine - double(pile.heights[12]));
    EXPECT_TRUE(pile.top(kLeft + 100)) << "ranges are closed at both ends";
    EXPECT_FALSE(pile.top(kLeft + 200)) << "under a window in front";
    EXPECT_FALSE(pile.top(kLeft - 1));
    // This x is the closed end of the second open range, but it is past the last column, so there
    // is still no top to report.
    EXPECT_FALSE(pile.top(kLeft + 400));
    // An empty list of open ranges means covered everywhere, not open everywhere.
    pile.exposed.clear();
    EXPECT_FALSE(pile.top(kLeft + 50));
}

// --- Scooping ------------------------------------------------------------------------------------

TEST(SnowPileScoop, TheScoopReturnsExactlyWhatItTook) {
    struct Case {
        const char* what;
        QPointF centre;
        double radius;
    };
    // The cases cover different cuts: a circle centred on the line, one that only grazes the top,
    // one whose centre is outside the pile but reaches in, and one centred below the line that
    // spans about 30 columns.
    for (const Case c : {Case{"a hand on the surface line", {kLeft + 200, kLine}, 12},
                         Case{"a ball skimming the top", {kLeft + 123, kLine - 16}, 8},
                         Case{"across the left end", {kLeft - 3, kLine - 4}, 10},
                         Case{"a wide sweep", {kLeft + 250, kLine + 20}, 60}}) {
        SCOPED_TRACE(c.what);
        SnowPile pile = makePile(400);
        fillToCapacity(pile);
        quiet(pile);
        const double before = exactVolume(pile);
        const auto piece = pile.scoop(c.centre, c.radius);
        ASSERT_TRUE(piece);
        EXPECT_GT(piece->volume, 0);
        // One part in a billion is finer than a float height can resolve, so the piece's volume
        // has to agree with the heights as stored after the cut, rounding included.
        EXPECT_NEAR(before - exactVolume(pile), piece->volume, 1e-9 * before);
        EXPECT_GT(piece->x, c.centre.x() - c.radius);
        // The piece appears where the snow was: horizontally inside the circle, vertically between
        // the surface line and the 14 pt limit above it.
        EXPECT_LT(piece->x, c.centre.x() + c.radius);
        EXPECT_LT(piece->y, kLine);
        EXPECT_GT(piece->y, kLine - 14);
        EXPECT_TRUE(pile.dirty);
        EXPECT_EQ(pile.restless, 14);
    }
}

TEST(SnowPileScoop, TheSnowUnderTheCircleStays) {
    SnowPile pile = makePile(400);
    fillToCapacity(pile);
    const std::size_t i = 50;
    const double h = pile.heights[i];
    // The circle reaches from 4 to 8 pt above the line, so the column has to be well over 4 pt
    // deep for the scoop to bite.
    ASSERT_GT(h, 7);
    // A circle of radius 2 whose centre is 6 pt above the line, straight over column 50: it reaches
    // down to 4 pt above the line, so 4 pt stay there; the top it cut from was the full column.
    const auto piece = pile.scoop({centreOf(i), kLine - 6}, 2);
    ASSERT_TRUE(piece);
    EXPECT_FLOAT_EQ(pile.heights[i], 4.0f);
    EXPECT_NEAR(piece->x, centreOf(i), 1e-9) << "one column, symmetric neighbours untouched";
    // The piece sits halfway between the surface line and the old top, not in the middle of the
    // slice: for h = 10 that is y 495, while the slice from 4 to 10 pt has its middle at 493.
    EXPECT_DOUBLE_EQ(piece->y, (kLine + (kLine - h)) / 2);
    // Everything above the circle's lower edge is taken, including snow higher than the circle's
    // own top, so no snow is left hanging in the air.
    EXPECT_NEAR(piece->volume, (h - 4) * 4, 1e-5);
    EXPECT_EQ(pile.heights[i - 1], pile.capacity(i - 1)) << "the neighbour's centre lies 4 pt away, outside";
}

TEST(SnowPileScoop, ColumnsUnderAWindowInFrontAreLeftAlone) {
    SnowPile pile = makePile(400);
    fillToCapacity(pile);
    // A window in front covers x 180 ... 220 of the surface (columns 20 to 29 by their centres).
    pile.exposed = {{kLeft, kLeft + 80}, {kLeft + 120, kLeft + 400}};
    const auto before = pile.heights;
    // The circle spans x 160 ... 240 and so overlaps open snow on both sides of the window. One
    // scoop has to gather from both stretches and skip the columns between them.
    const auto piece = pile.scoop({kLeft + 100, kLine}, 40);
    ASSERT_TRUE(piece);
    for (std::size_t i = 0; i < pile.count(); ++i) {
        const double cx = centreOf(i);
        if (cx > kLeft + 80 && cx < kLeft + 120) {
            EXPECT_EQ(pile.heights[i], before[i]) << "covered column " << i;
        } else if (std::abs(cx - (kLeft + 100)) < 39) {
            // Centres lie 2, 6, ... 38 pt from the circle's centre, so a limit of 39 takes in each
            // column the circle covers. Even at 38 pt the circle still reaches about 12 pt below
            // the line, so each of them is really cut.
            EXPECT_LT(pile.heights[i], before[i]) << "open column " << i;
        }
    }
    pile.exposed.clear();
    EXPECT_FALSE(pile.scoop({kLeft + 300, kLine}, 40)) << "nothing is open";
}

TEST(SnowPileScoop, CirclesThatMissTheSnowTakeNothing) {
    struct Case {
        const char* what;
        QPointF centre;
        double radius;
    };
    // The second case puts the circle's lowest point 15 pt above the line, over the 14 pt limit.
    // In the fifth it comes down to 5 pt over column 0, which holds at most 0.0127 * 14, or about
    // 0.18 pt, because of the taper.
    const std::vector<Case> cases = {
        {"wholly under the surface line", {kLeft + 200, kLine + 10}, 10},
        {"wholly above the deepest possible snow", {kLeft + 200, kLine - 14 - 1 - 10}, 10},
        {"left of the pile", {kLeft - 10, kLine}, 10},
        {"right of the pile", {kLeft + 410, kLine}, 10},
        {"above this column's snow though below the limit", {kLeft + 2, kLine - 10}, 5},
        {"too thin a slice: 0.02 pt or less", {kLeft + 200, kLine - 13.99 - 3}, 3},
        {"a point", {kLeft + 200, kLine}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SnowPile pile = makePile(400);
        fillToCapacity(pile);
        pile.heights[50] = 14;   // the "too thin" case skims this column at 13.99 pt
        quiet(pile);
        const auto before = pile.heights;
        // A miss has to be free of side effects: a changed `dirty` would cost a needless redraw
        // and a changed `restless` would set a resting pile sliding.
        EXPECT_FALSE(pile.scoop(c.centre, c.radius));
        EXPECT_EQ(pile.heights, before);
        EXPECT_FALSE(pile.dirty);
        EXPECT_EQ(pile.restless, 0);
    }
}

// --- Shaking, dusting, melting --------------------------------------------------------------------

TEST(SnowPileShed, GroupsThatLoseEnoughFallAsPieces) {
    SnowPile pile = makePile(400);
    fillToCapacity(pile);
    quiet(pile);
    const double before = exactVolume(pile);
    const auto full = pile.heights;
    const auto pieces = pile.shed(0.5, 3, false);
    // 100 columns in groups of 3: 34 groups, the last one a single column.
    std::vector<std::size_t> expected;   // first column of each group that loses more than 0.3 pt
    double lostQuietly = 0;              // what the other groups lose
    // Group 33 starts at column 99, so its end is cut to 100 both here and in the piece checks
    // below.
    for (std::size_t first = 0; first < 100; first += 3) {
        float loss = 0;
        for (std::size_t i = first; i < std::min<std::size_t>(first + 3, 100); ++i) {
            // Columns of 0.1 pt or less keep their snow. The sum is kept in float like the
            // heights, so that a group near the 0.3 limit falls on the same side as in the pile.
            if (full[i] > 0.1f) loss += full[i] * 0.5f;
        }
        if (loss > 0.3f) expected.push_back(first);
        else lostQuietly += double(loss) * 4;
    }
    ASSERT_EQ(pieces.size(), expected.size());
    // Column 99 is a group by itself and holds between 0.103 and 0.178 pt: enough to pass the 0.1
    // limit and lose snow, but half of it is far below 0.3, so at least this group makes no piece.
    ASSERT_LT(expected.size(), 34u) << "the tapered ends lose too little for a piece";
    double fell = 0;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const std::size_t first = expected[p], end = std::min<std::size_t>(first + 3, 100);
        // The centre is the mean of the first and the end column times 4, hence times 2: columns 0
        // to 2 give 100 + 3 * 2 = 106, the middle of their 12 pt.
        EXPECT_DOUBLE_EQ(pieces[p].x, kLeft + double(first + end) * 2) << "the group's centre";
        const float deepest = *std::max_element(full.begin() + long(first), full.begin() + long(end));
        // The piece starts at 0.6 of the deepest height in its group as it was before the shaking,
        // which is why the heights were copied first.
        EXPECT_NEAR(pieces[p].y, kLine - 0.6 * deepest, 1e-6);
        fell += pieces[p].volume;
    }
    for (std::size_t i = 0; i < 100; ++i)
        if (full[i] > 0.1f) { EXPECT_FLOAT_EQ(pile.heights[i], full[i] * 0.5f); }
    // The groups too light for a piece lose their snow without one.
    EXPECT_GT(lostQuietly, 0);
    // The volume balance needs both parts: what fell as pieces and what the light groups lost
    // without one.
    EXPECT_NEAR(fell + lostQuietly, before - exactVolume(pile), 1e-3);
    EXPECT_EQ(pile.restless, 14);
    EXPECT_TRUE(pile.dirty);
}

TEST(SnowPileShed, LightLossesMakeNoPiecesAndOnlyOpenSnowFalls) {
    {
        SnowPile pile = makePile(400);
        std::fill(pile.heights.begin(), pile.heights.end(), 0.2f);
        quiet(pile);
        // Each column loses 0.2 * 0.4 = 0.08 pt, so three together reach 0.24 and stay under the
        // 0.3 needed for a piece. The snow goes all the same.
        EXPECT_TRUE(pile.shed(0.4, 3, false).empty()) << "each group loses 0.24 pt";
        EXPECT_FLOAT_EQ(pile.heights[50], 0.12f);
        EXPECT_EQ(pile.restless, 0) << "no pieces, no settling";
        EXPECT_TRUE(pile.dirty) << "but the outline must show the snow is gone";
    }
    {
        SnowPile pile = makePile(400);
        fillToCapacity(pile);
        quiet(pile);
        const auto before = pile.heights;
        pile.exposed.clear();
        // The last argument limits shedding to open columns, so with no open range the full
        // fraction takes nothing.
        EXPECT_TRUE(pile.shed(1, 3, true).empty()) << "with no open stretch nothing is shed";
        EXPECT_EQ(pile.heights, before);
        EXPECT_FALSE(pile.dirty);
        EXPECT_TRUE(pile.shed(0, 3, false).empty());
        EXPECT_TRUE(pile.shed(-1, 3, false).empty());
        EXPECT_EQ(pile.heights, before);

        // The open half only; the fraction is capped at 1 and a group of 0 counts as 1.
        pile.exposed = {{kLeft, kLeft + 200}};
        // Fraction 5 acts as 1, which empties the columns instead of driving them negative, and
        // group 0 acts as 1, so a piece stands for a single column and the grouping never steps by
        // zero.
        const auto pieces = pile.shed(5, 0, true);
        for (std::size_t i = 0; i < 100; ++i) EXPECT_EQ(pile.heights[i], i < 50 ? 0.0f : before[i]) << i;
        for (const auto& p : pieces) EXPECT_LT(p.x, kLeft + 200);
        // Fifty columns are emptied, but those at the tapered left end hold too little for a
        // piece: column 0 has at most 0.18 pt. So the count is near 50 without reaching it.
        EXPECT_GT(pieces.size(), 40u);
    }
}

TEST(SnowPileDust, FreshSnowSettlesOnlyOnOpenColumnsUpToCapacity) {
    SnowPile pile = makePile(400);
    pile.exposed = {{kLeft, kLeft + 200}};
    quiet(pile);
    // The amount is a fraction of each column's own capacity, not a depth, so fresh snow follows
    // the shape of the profile and thins out at the ends.
    pile.dust(0.25);
    for (std::size_t i = 0; i < 100; ++i) {
        if (i < 50) { EXPECT_FLOAT_EQ(pile.heights[i], pile.capacity(i) * 0.25f) << i; }
        else { EXPECT_EQ(pile.heights[i], 0.0f) << "covered " << i; }
    }
    EXPECT_TRUE(pile.dirty);
    EXPECT_EQ(pile.restless, 0);
    // Five more quarters would make one and a half capacities, so the last ones run into the cap,
    // and the heights then equal the capacity exactly.
    for (int k = 0; k < 5; ++k) pile.dust(0.25);
    for (std::size_t i = 0; i < 50; ++i) EXPECT_EQ(pile.heights[i], pile.capacity(i)) << "never above capacity";

    // A pile already full where it is open does not change, so its outline need not be rebuilt.
    pile.dirty = false;
    // The covered half is still bare, so `dirty` may only follow from columns that can take the
    // snow and really change.
    pile.dust(0.5);
    EXPECT_FALSE(pile.dirty);
    pile.dust(0);
    pile.dust(-1);
    EXPECT_FALSE(pile.dirty);
}

TEST(SnowPileMelt, EveryColumnThawsUntilOnlyAThinFilmIsLeft) {
    SnowPile pile = makePile(400);
    // 0.15f widened to double is slightly more than 0.15, so this height stays a film only if the
    // limit is compared as a float.
    std::fill(pile.heights.begin(), pile.heights.end(), 0.15f);
    quiet(pile);
    pile.melt(1);
    EXPECT_EQ(pile.heights[10], 0.15f) << "a film of 0.15 pt or less stays";
    EXPECT_FALSE(pile.dirty);

    // One column above the film limit is enough to make the whole pile thaw; the limit looks at
    // the deepest column, not at each one.
    pile.heights[30] = 2;
    pile.heights[31] = 0;
    pile.melt(0.5);
    EXPECT_FLOAT_EQ(pile.heights[30], 1.5f);
    EXPECT_EQ(pile.heights[10], 0.0f) << "once a deeper column exists the film goes with the rest";
    // A bare column stays at 0 instead of going to -0.5, since a negative height would take volume
    // from the pile.
    EXPECT_EQ(pile.heights[31], 0.0f);
    EXPECT_TRUE(pile.dirty);
    EXPECT_EQ(pile.restless, 0);

    pile.dirty = false;
    pile.melt(0);
    pile.melt(-2);
    EXPECT_FALSE(pile.dirty);
    EXPECT_FLOAT_EQ(pile.heights[30], 1.5f);
}

// --- Settling ------------------------------------------------------------------------------------

TEST(SnowPileSettle, DisturbancesSlumpToAtMostThreePointThreePerColumn) {
    struct Case {
        const char* what;
        std::function<void(SnowPile&)> disturb;
    };
    // Setting the blade for a moment lifts the ceiling to 60 pt, so the lump can stand above
    // capacity: 600 over three columns makes 37.5, 60 and 37.5 pt. With the blade gone again,
    // settling both caps and slumps it.
    const std::vector<Case> cases = {
        {"a lump lands hard in a narrow heap", [](SnowPile& p) { p.blade = 0; p.add(600, kLeft + 300, 4, false); p.blade.reset(); }},
        {"a deep scoop", [](SnowPile& p) { fillToCapacity(p); p.scoop({kLeft + 500, kLine}, 14); }},
        {"a narrow ball-sized hole", [](SnowPile& p) { fillToCapacity(p); p.scoop({kLeft + 500, kLine - 2}, 5); }},
        {"a plough bank let down",
         [](SnowPile& p) {
             fillToCapacity(p);
             p.plough(kLeft + 200, kLeft + 260, 1.2, 30);
             p.lower();
         }},
        {"a single spike of 14 pt", [](SnowPile& p) { p.heights[120] = 14; p.restless = 14; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SnowPile pile = makePile(1000);
        c.disturb(pile);
        // Both checks guard the test itself: the disturbance has to have stirred the pile and left
        // a slope too steep, or the steps below would prove nothing.
        ASSERT_EQ(pile.restless, 14);
        ASSERT_GT(steepestPair(pile), 3.3);
        double before = exactVolume(pile);
        // Each step uses up one of the 14 counted in `restless`. The volume may shrink from
        // capping, but growth beyond float rounding would mean snow made from nothing.
        for (int step = 0; step < 14; ++step) {
            pile.settle();
            EXPECT_LE(exactVolume(pile), before + 1e-3) << "settling moves or caps snow, never makes it";
            before = exactVolume(pile);
        }
        EXPECT_EQ(pile.restless, 0);
        // Each sweep can steepen a pair it already levelled by moving its right-hand column's snow
        // on; the sweeps converge fast, and what is left after 14 is far below a pixel.
        EXPECT_LE(steepestPair(pile), 3.3 + 1e-2);
        for (std::size_t i = 0; i < pile.count(); ++i) EXPECT_LE(pile.heights[i], pile.capacity(i));

        // A quiet pile stays as it is.
        const auto settled = pile.heights;
        pile.dirty = false;
        // With `restless` at 0 the call returns without touching the heights or marking the
        // outline, so a resting pile costs no redraw.
        pile.settle();
        EXPECT_EQ(pile.heights, settled);
        EXPECT_FALSE(pile.dirty);
    }
}

TEST(SnowPileSettle, OnePairStepEndsExactlyAtTheBoundAndMovesNoSnowAway) {
    SnowPile pile = makePile(40, 1e6);   // ten columns, capacity out of the way
    std::fill(pile.heights.begin(), pile.heights.end(), 0.0f);
    pile.heights[4] = 10;
    // One step only, so the result of a single sweep from left to right can be worked out by hand.
    pile.restless = 1;
    pile.settle();
    // Pair (3, 4): 10 pt apart, 3.35 moves left, leaving exactly 3.3 between them; pair (4, 5)
    // then sees 6.65 - 0 and moves 1.675 right.
    EXPECT_FLOAT_EQ(pile.heights[3], 3.35f);
    EXPECT_FLOAT_EQ(pile.heights[4], 4.975f);
    EXPECT_FLOAT_EQ(pile.heights[5], 1.675f);
    // Column 3 now stands 3.35 above column 2, which is 0.05 too much. Pair (2, 3) was passed
    // before the snow arrived, so a second step would be needed to move 0.025 on.
    EXPECT_FLOAT_EQ(pile.heights[2], 0.0f) << "a pair already done is not revisited in the same step";
    EXPECT_NEAR(exactVolume(pile), 40, 1e-5);
    EXPECT_EQ(pile.restless, 0);
    pile.settle();
    EXPECT_FLOAT_EQ(pile.heights[2], 0.0f) << "no steps left";

    // A pile this narrow is left as it is, slope and counter included: `restless` stays at 5
    // instead of running down.
    SnowPile tiny = makePile(8);   // two columns never settle
    tiny.heights = {10, 0};
    tiny.restless = 5;
    tiny.settle();
    EXPECT_EQ(tiny.heights, (std::vector<float>{10, 0}));
    EXPECT_EQ(tiny.restless, 5);
}

// With the blade at column 40, pairs (39, 40) and (40, 41) are skipped. Otherwise the bank would
// slide back over the stretch just cleared. Pair (41, 42) is free, so the bank still spreads out
// ahead.
TEST(SnowPileSettle, TheBladesPairsHoldTheirBankAndNothingIsCappedWhileItIsDown) {
    SnowPile pile = makePile(400);
    std::fill(pile.heights.begin(), pile.heights.end(), 0.0f);
    pile.heights[40] = 50;
    pile.heights[41] = 50;
    pile.blade = 40;
    pile.restless = 14;
    for (int k = 0; k < 14; ++k) pile.settle();
    EXPECT_EQ(pile.heights[40], 50.0f) << "both of the blade's pairs are skipped";
    EXPECT_GT(pile.heights[41], pile.capacity(41)) << "no capping while the blade is down";
    EXPECT_LT(pile.heights[41], 50.0f) << "the pair past the blade slumps";
    EXPECT_EQ(pile.heights[39], 0.0f);
}

// --- The plough ----------------------------------------------------------------------------------

TEST(SnowPilePlough, TheBladeCutsAndPushesTheBankAhead) {
    struct Case {
        const char* what;
        double from, to;
        std::size_t cutFirst, cutLast;   // columns cut to 1.2 pt
        long blade;
        std::vector<long> bank;          // the four columns ahead, nearest first
    };
    // The pass covers the columns under both ends: 80 / 4 = 20 to 101 / 4 = 25. Its direction
    // decides on which side the bank goes. Beyond an end the blade stops one column outside, here
    // at -1, and bank columns that don't exist turn into spill.
    const std::vector<Case> cases = {
        {"left to right", kLeft + 80, kLeft + 101, 20, 25, 25, {26, 27, 28, 29}},
        {"right to left", kLeft + 301, kLeft + 280, 70, 75, 70, {69, 68, 67, 66}},
        {"stopping at the right end", kLeft + 380, kLeft + 397, 95, 99, 99, {100, 101, 102, 103}},
        {"running past the left end", kLeft + 6, kLeft - 30, 0, 1, -1, {-2, -3, -4, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SnowPile pile = makePile(400);
        std::fill(pile.heights.begin(), pile.heights.end(), 6.0f);
        quiet(pile);
        const auto before = pile.heights;
        const double spilled = pile.plough(c.from, c.to, 1.2, 30);
        // In the first case six columns lose 4.8 pt each, so 6 * 4.8 * 4 = 115.2 is moved.
        const double cut = double(c.cutLast - c.cutFirst + 1) * (6 - 1.2f) * 4;
        ASSERT_TRUE(pile.blade);
        EXPECT_EQ(*pile.blade, c.blade);
        EXPECT_EQ(pile.restless, 14);
        EXPECT_TRUE(pile.dirty);
        const double shares[] = {0.4, 0.3, 0.2, 0.1};
        double expectedSpill = 0;
        for (std::size_t s = 0; s < 4; ++s) {
            const long j = c.bank[s];
            if (j < 0 || j >= 100) {
                // A share whose column lies off the pile is not given to the others; it falls over
                // the edge and is returned to the caller. At both ends here that is the whole cut.
                expectedSpill += shares[s] * cut;
                continue;
            }
            // A share is a volume, so it is divided by the 4 pt width to give a height: 0.4 *
            // 115.2 / 4 raises the nearest column by 11.52 to 17.52 pt.
            EXPECT_NEAR(pile.heights[std::size_t(j)], 6 + shares[s] * cut / 4, 1e-4) << "column " << j;
        }
        EXPECT_NEAR(spilled, expectedSpill, 1e-4);
        for (std::size_t i = 0; i < 100; ++i) {
            const bool inBank = std::find(c.bank.begin(), c.bank.end(), long(i)) != c.bank.end();
            if (i >= c.cutFirst && i <= c.cutLast) { EXPECT_FLOAT_EQ(pile.heights[i], 1.2f) << i; }
            else if (!inBank) { EXPECT_EQ(pile.heights[i], before[i]) << i; }
        }
        EXPECT_NEAR(exactVolume(pile) + spilled, 6.0 * 4 * 100, 1e-3) << "the plough moves snow, never loses it";
    }
}

TEST(SnowPilePlough, ABankTallerThanAllowedAndABareStretchAnswerTheirWay) {
    SnowPile pile = makePile(400);
    std::fill(pile.heights.begin(), pile.heights.end(), 14.0f);
    // 20 columns of 12.8 pt cut: 1024 sq pt; 0.4 of it would raise column 30 by 102.4 pt.
    const double spilled = pile.plough(kLeft + 0, kLeft + 79, 1.2, 30);
    EXPECT_EQ(pile.heights[20], 30.0f);
    EXPECT_EQ(pile.heights[21], 30.0f);
    const double cut = 20 * 12.8 * 4;
    double expected = 0;
    // All four columns go past the 30 pt ceiling: their excesses of 86.4, 60.8, 35.2 and 9.6 pt
    // make 192 pt, or 768 of the 1024 cut. Only 16 pt in each of them, 256 in all, stays on the
    // pile.
    for (double share : {0.4, 0.3, 0.2, 0.1}) expected += std::max(14 + share * cut / 4 - 30, 0.0) * 4;
    EXPECT_NEAR(spilled, expected, 1e-2);

    // A pass over snow no deeper than what it leaves cuts nothing, moves the blade and stirs nothing.
    SnowPile bare = makePile(400);
    std::fill(bare.heights.begin(), bare.heights.end(), 1.0f);
    quiet(bare);
    // The snow is 1 pt deep and the blade leaves 1.2, so the cut has to stop at zero; otherwise
    // the pass would add snow.
    EXPECT_EQ(bare.plough(kLeft + 10, kLeft + 200, 1.2, 30), 0);
    EXPECT_EQ(bare.blade, 50);
    EXPECT_EQ(bare.restless, 0);
    EXPECT_FALSE(bare.dirty);
    EXPECT_EQ(bare.heights, std::vector<float>(100, 1.0f));
    // Column 250 would be far off the pile. Clamping to 100 matches the -1 at the left end, so the
    // blade's position is at most one column outside.
    EXPECT_EQ(bare.plough(kLeft + 900, kLeft + 1000, 1.2, 30), 0);
    EXPECT_EQ(bare.blade, 100) << "clamped to one past the end";
}

TEST(SnowPilePlough, LiftingTheBladeDropsTheBankAboveCapacity) {
    SnowPile pile = makePile(400);
    fillToCapacity(pile);
    const double full = exactVolume(pile);
    pile.plough(kLeft + 100, kLeft + 200, 1.2, 30);
    const double spilledBefore = full - exactVolume(pile);
    ASSERT_GE(spilledBefore, 0);
    // The plough has already set both flags. They are cleared here so that the checks below show
    // `lower` setting them itself.
    quiet(pile);
    // The pieces are placed at the old tops, so the bank has to be copied before `lower` cuts it.
    const auto bank = pile.heights;
    const double before = exactVolume(pile);
    const auto pieces = pile.lower();
    EXPECT_FALSE(pile.blade);
    EXPECT_EQ(pile.restless, 14);
    EXPECT_TRUE(pile.dirty);
    ASSERT_FALSE(pieces.empty());
    double fell = 0;
    for (const auto& p : pieces) {
        // Turns the piece's centre back into its column, the inverse of `centreOf`: x 402 gives
        // (402 - 102) / 4 = 75.
        const auto i = std::size_t((p.x - kLeft - 2) / 4);
        EXPECT_DOUBLE_EQ(p.x, centreOf(i));
        EXPECT_GT(bank[i], pile.capacity(i) + 0.5f);
        EXPECT_DOUBLE_EQ(p.y, kLine - double(bank[i]));
        // A column over the limit falls back to its capacity, not to capacity plus the half point
        // that is tolerated.
        EXPECT_EQ(pile.heights[i], pile.capacity(i));
        fell += p.volume;
    }
    EXPECT_NEAR(before - exactVolume(pile), fell, 1e-3);
    for (std::size_t i = 0; i < 100; ++i) EXPECT_LE(pile.heights[i], pile.capacity(i) + 0.5f) << i;

    // Half a point over capacity stays where it is.
    SnowPile slight = makePile(400);
    fillToCapacity(slight);
    // Exactly half a point over is still allowed, because the excess has to be more than 0.5
    // before a piece falls.
    slight.heights[50] += 0.5f;
    EXPECT_TRUE(slight.lower().empty());
    EXPECT_EQ(slight.heights[50], slight.capacity(50) + 0.5f);
}

// --- Mask and drawing ----------------------------------------------------------------------------

TEST(SnowPileMask, NoneShowsAllEmptyHidesAllAndRepeatsChangeNothing) {
    // `maskVersion` lets whoever shows the layers see that the mask is new, so it may only move on
    // a real change. No mask and an empty mask are opposites: the first shows everything, the
    // second nothing.
    SnowPile pile = makePile(400);
    EXPECT_FALSE(pile.layers().mask);
    pile.setMask(std::nullopt);
    EXPECT_EQ(pile.layers().maskVersion, 0u) << "unmasked already";

    pile.setMask(std::vector<QRectF>{});
    ASSERT_TRUE(pile.layers().mask);
    EXPECT_TRUE(pile.layers().mask->isEmpty());
    EXPECT_EQ(pile.layers().maskVersion, 1u);

    const std::vector<QRectF> open = {{0, 0, 100, 50}, {80, 0, 100, 50}, {300, 0, 50, 50}};
    pile.setMask(open);
    EXPECT_EQ(pile.layers().maskVersion, 2u);
    const QPainterPath& m = *pile.layers().mask;
    EXPECT_TRUE(m.contains(QPointF(10, 10)));
    // The point lies in both the first and the second rectangle. Under Qt's default odd-even
    // filling, two plain rectangles in one path would cancel out there and leave a hole in the
    // snow.
    EXPECT_TRUE(m.contains(QPointF(90, 10))) << "where two rectangles overlap it still shows";
    EXPECT_FALSE(m.contains(QPointF(250, 10)));
    EXPECT_TRUE(m.contains(QPointF(320, 10)));
    pile.setMask(open);
    EXPECT_EQ(pile.layers().maskVersion, 2u);
    // Only the last rectangle differs, by one point of height, so the lists have to be compared by
    // value throughout, not just by length.
    pile.setMask(std::vector<QRectF>{{0, 0, 100, 50}, {80, 0, 100, 50}, {300, 0, 50, 51}});
    EXPECT_EQ(pile.layers().maskVersion, 3u);
    pile.setMask(std::nullopt);
    EXPECT_FALSE(pile.layers().mask);
    EXPECT_EQ(pile.maskRects, std::nullopt);
}

TEST(SnowPileDraw, QuietPilesAreRedrawnAtMostFourTimesASecond) {
    auto host = std::make_shared<SnowPile::Host>(SnowPile::Host{{0, 0, 1440, 900}});
    SnowPile pile(3, 14, 1, host);
    pile.origin = {kLeft, kLine};
    pile.resize(400);
    pile.exposed = {{kLeft, kLeft + 400}};
    EXPECT_EQ(pile.layers().frame, QRectF(0, 0, 1440, 900));
    // A reference, so the checks below read what the latest `draw` wrote without fetching the
    // layers again.
    const auto& layers = pile.layers();
    auto builds = [&] { return layers.outlineVersion; };

    pile.dust(0.5);
    pile.draw({100, 400}, 2, 10.0, false);
    EXPECT_EQ(builds(), 1u) << "the first drawing is due at once";
    EXPECT_EQ(layers.contentsScale, 2);
    EXPECT_EQ(layers.stripPosition, QPointF(100, 400));
    EXPECT_FALSE(pile.dirty);

    // Gentle changes: redrawn only once more than 0.25 s has passed.
    struct Step {
        double now;
        bool change;
        bool urgent;
        std::uint64_t builds;
    };
    // The interval counts from the last rebuild: after the one at 10.00, a change at 10.10 waits
    // until 10.26. The change at 10.61 is drawn at once because 0.35 s have passed since then, and
    // the one at 10.62 only because it is urgent.
    const std::vector<Step> steps = {
        {10.10, true, false, 1}, {10.20, true, false, 1}, {10.25, true, false, 1},   // 0.25 s is not more
        {10.26, false, false, 2},                                                     // still dirty: now due
        {10.30, false, false, 2}, {10.60, false, false, 2},                           // nothing changed
        {10.61, true, false, 3}, {10.62, true, true, 4}, {10.63, false, true, 4},     // urgent, but only if dirty
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        // A gentle landing leaves `restless` at 0, so only the interval and the urgent flag can
        // decide about a rebuild here.
        if (s.change) pile.add(0.5, kLeft + 200, 18, true);
        pile.draw({100 + s.now, 400}, 2, s.now, s.urgent);
        EXPECT_EQ(builds(), s.builds);
        EXPECT_EQ(layers.stripPosition.x(), 100 + s.now) << "the strip follows the surface every frame";
    }

    // A stirred pile is redrawn every frame while it settles. The last step leaves it quiet, so
    // that step's change waits its turn.
    pile.add(20, kLeft + 200, 4, false);
    for (int frame = 1; frame <= 14; ++frame) {
        pile.settle();
        pile.draw({100, 400}, 2, 10.63 + frame / 60.0, false);
        // After step 13 one step is still to come, so that frame is drawn. After step 14
        // `restless` is 0 and the interval applies again, which holds the count at 4 + 13 = 17.
        EXPECT_EQ(builds(), 4u + std::uint64_t(std::min(frame, 13)));
    }
    EXPECT_EQ(pile.restless, 0);
    EXPECT_TRUE(pile.dirty);
    // Time is taken from `drawnAt`, the moment of the last rebuild, so the 0.26 s are just enough
    // to show the change left over from the last step.
    pile.draw({100, 400}, 2, pile.drawnAt + 0.26, false);
    EXPECT_EQ(builds(), 18u);

    // A new contents scale marks the outline dirty but waits its turn like any quiet change.
    const double t = pile.drawnAt;
    pile.draw({100, 400}, 1, t + 0.1, false);
    // The new scale is handed to the layers at once, while the outline built for the old one stays
    // until the interval is over.
    EXPECT_EQ(layers.contentsScale, 1);
    EXPECT_EQ(builds(), 18u);
    pile.draw({100, 400}, 1, t + 0.3, false);
    EXPECT_EQ(builds(), 19u);

    // The container follows the host's bounds; a host that is gone leaves the frame alone.
    host->bounds = {0, 0, 1920, 1080};
    pile.draw({100, 400}, 1, t + 0.4, false);
    EXPECT_EQ(layers.frame, QRectF(0, 0, 1920, 1080));
    host.reset();
    pile.draw({100, 400}, 1, t + 0.5, false);
    EXPECT_EQ(layers.frame, QRectF(0, 0, 1920, 1080));
}

TEST(SnowPileDraw, TheOutlineCoversTheSnowAndItsLipAndNothingWhenBare) {
    SnowPile pile = makePile(400);
    std::fill(pile.heights.begin(), pile.heights.end(), 0.15f);
    pile.draw({0, 0}, 2, 0, true);
    EXPECT_TRUE(pile.layers().outline.isEmpty()) << "a film of 0.15 pt or less draws nothing";

    fillToCapacity(pile);
    pile.heights[60] = 0;   // a bare column in the middle
    // The heights were written directly, so without this `draw` would keep the empty outline of
    // the film, urgent or not.
    pile.dirty = true;
    pile.draw({0, 0}, 2, 1, true);
    const QPainterPath& path = pile.layers().outline;
    ASSERT_FALSE(path.isEmpty());
    const QRectF box = path.boundingRect();
    EXPECT_NEAR(box.left(), 0, 1e-9);
    EXPECT_NEAR(box.right(), 400, 1e-9);
    // The outline's y runs up from the surface line, so the rectangle's `bottom`, its largest y,
    // is the crest of the mound, and `top`, its smallest, is the lowest point of the lip.
    EXPECT_LE(box.bottom(), 14 + 1e-6);
    EXPECT_GT(box.bottom(), 10) << "the mound rises close to its deepest column";
    EXPECT_GE(box.top(), -3.4 - 1e-9) << "the lip hangs at most 3.4 pt below the line";
    EXPECT_LT(box.top(), -1.1);
    // Inside the mound above column 40, not above the bare column's centre a little up.
    EXPECT_TRUE(path.contains(QPointF(162, pile.heights[40] * 0.5)));
    EXPECT_TRUE(path.contains(QPointF(162, -0.5))) << "the lip overhangs below the surface line";
    // x 242 is the centre of column 60, emptied above, and 162 that of column 40. Both are
    // measured from the pile's left end, as the outline is.
    EXPECT_FALSE(path.contains(QPointF(242, 3))) << "the bare column dips to the line";
    EXPECT_FALSE(path.contains(QPointF(162, 15)));
}

// Draws a pile the way its layers show it (the shade with its shadow 1.7 pt lower, the white body
// on top) into a picture, two pixels a point, for a person to look at.
TEST(SnowPileDraw, APileLooksLikeASoftMoundWithABluishRim) {
    SnowPile pile = makePile(400);
    fillToCapacity(pile);
    pile.scoop({kLeft + 260, kLine - 4}, 9);     // a hand went through here
    // The scoop left 14 steps to go, so this brings the pile to rest and the picture shows the
    // slopes of the hole after they have slumped.
    for (int k = 0; k < 14; ++k) pile.settle();
    pile.dirty = true;
    pile.draw({20, 30}, 2, 0, true);
    const QPainterPath& path = pile.layers().outline;
    ASSERT_FALSE(path.isEmpty());

    const double scale = 2;
    QImage image(QSize(440, 60) * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(60, 80, 110));   // a dark window edge colour behind
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // y-up layer coordinates of a 60 pt high host, strip at (20, 30).
        QTransform up;
        // QTransform applies the call made last first: a point is moved to the strip, flipped,
        // shifted down by the host's 60 pt and then scaled. The surface line at y 0 becomes 30,
        // then -30, then 30, and ends at pixel row 60.
        up.scale(scale, scale);
        up.translate(0, 60);
        up.scale(1, -1);
        up.translate(pile.layers().stripPosition.x(), pile.layers().stripPosition.y());
        // The surface the snow lies on, under the line.
        painter.setTransform(up);
        painter.fillRect(QRectF(0, -30, 400, 30), QColor(230, 230, 235));
        // Shadow: the shade's outline, blurred roughly by a few offset passes.
        const QPointF shade = SnowPile::Look::shadePosition;
        // Three strokes of falling width, each with a third of the opacity, overlap most near the
        // outline, so the shadow fades outwards.
        for (int r = 3; r >= 1; --r) {
            QColor c = SnowPile::Look::shadowColor();
            c.setAlphaF(float(SnowPile::Look::shadowOpacity / 3));
            // In a Qt matrix product the left factor acts first, so the shade's offset is applied
            // in y-up layer coordinates, before the flip. The other way round it would shift in
            // pixels with y down.
            painter.setTransform(QTransform::fromTranslate(shade.x() + SnowPile::Look::shadowOffset.x(),
                                                           shade.y() + SnowPile::Look::shadowOffset.y())
                                 * up);
            painter.setPen(QPen(c, r * SnowPile::Look::shadowRadius / 3));
            painter.setBrush(c);
            painter.drawPath(path);
        }
        painter.setPen(Qt::NoPen);
        painter.setTransform(QTransform::fromTranslate(shade.x(), shade.y()) * up);
        painter.fillPath(path, SnowPile::Look::shade());
        painter.setTransform(up);
        // The white body goes on last with the same outline but without the offset, so the shade
        // stays visible only where it sticks out below the lip.
        painter.fillPath(path, SnowPile::Look::white());
    }
    const QString out = test::outputPath("snowpile.png");
    ASSERT_TRUE(image.save(out));

    // Probes, in image pixels: y_img = (60 - (30 + y_up)) * 2.
    auto at = [&](double x, double yUp) { return image.pixelColor(int((20 + x) * scale), int((30 - yUp) * scale)); };
    EXPECT_EQ(at(160, 4), QColor(Qt::white)) << "snow above the line in the middle";
    EXPECT_EQ(at(160, 0.5), QColor(Qt::white));
    EXPECT_EQ(at(160, 25), QColor(60, 80, 110)) << "open sky above the mound";
    EXPECT_EQ(at(160, -10), QColor(230, 230, 235)) << "the surface well below the lip";
    // Column 0 holds at most about 0.18 pt, so at 6 pt above the line the background has to show.
    EXPECT_NE(at(2, 6), QColor(Qt::white)) << "the ends taper away";
    // The bluish rim: the shade hangs 1.7 pt lower than the white body, so it shows under the lip.
    bool rim = false;
    // The lip's depth at this place is not fixed, so the rim is searched for downwards. A step of
    // 0.25 pt is half a pixel at this scale, so no pixel row is skipped.
    for (double y = 0; y > -6 && !rim; y -= 0.25) {
        const QColor c = at(162, y);
        rim = std::abs(c.red() - 195) < 12 && std::abs(c.green() - 209) < 12 && std::abs(c.blue() - 229) < 12;
    }
    EXPECT_TRUE(rim);
}

namespace {

// A pile's layers as a display's overlay holds them: the shade with its shadow, the white body
// over it, on a dark window edge. Given the pile's outline each time it is drawn, with the parts
// it changed in.
struct PileScene {
    LayerPtr root = Layer::make();
    LayerPtr strip = Layer::make();
    std::shared_ptr<ShapeLayer> shade = ShapeLayer::make();
    std::shared_ptr<ShapeLayer> body = ShapeLayer::make();

    PileScene() {
        root->setFrame(QRectF(0, 0, 480, 80));
        root->setBackgroundColor(QColor(60, 80, 110));
        strip->setAnchorPoint({0, 0});
        shade->setAnchorPoint({0, 0});
        shade->setPosition(SnowPile::Look::shadePosition);
        shade->setFillColor(SnowPile::Look::shade());
        shade->setShadowColor(SnowPile::Look::shadowColor());
        shade->setShadowOpacity(SnowPile::Look::shadowOpacity);
        shade->setShadowRadius(SnowPile::Look::shadowRadius);
        shade->setShadowOffset(SnowPile::Look::shadowOffset);
        body->setAnchorPoint({0, 0});
        body->setFillColor(SnowPile::Look::white());
        // The order of adding is the order of drawing: the shade has to come first so that the
        // body covers all but its lower edge.
        strip->addSublayer(shade);
        strip->addSublayer(body);
        root->addSublayer(strip);
    }
    // The fill of both shapes and the shadow take the same outline and the same list of changed
    // parts. Leaving one out would let it show an earlier state of the pile beside the new one.
    void show(const SnowPile::Layers& l) {
        strip->setPosition(l.stripPosition);
        shade->setPath(l.outline, l.outlineParts);
        shade->setShadowPath(l.outline, l.outlineParts);
        body->setPath(l.outline, l.outlineParts);
    }
};

} // namespace

// A pile whose outline changes in a few columns gives the parts that changed: its layers then
// make their shadow and repaint again only there, and show, state after state, what layers given
// the whole outline afresh show.
TEST(SnowPileDraw, APileChangedInPlacesShowsWhatItsWholeOutlineShows) {
    SnowPile pile = makePile(400);
    pile.dust(0.6);
    const QPointF left(30, 22.5);
    // Marks the pile dirty and draws urgently, because the states follow each other by 1/60 s and
    // would otherwise wait for the quarter-second interval.
    auto draw = [&](double now) {
        pile.dirty = true;
        pile.draw(left, 2, now, true);
    };
    draw(0);
    PileScene kept;
    kept.show(pile.layers());
    test::Target target(kept.root, 2);
    // A first frame before any change, so that the damage returned later belongs to the change
    // alone and not to the first painting of the scene.
    target.frame(0);

    struct State {
        const char* what;
        std::function<void()> change;
        bool inParts;   // whether the outline changed in parts, or as a whole
    };
    // The states build on one another, so their order matters: settling needs the scoop before it,
    // and lifting the blade needs the plough's pass. Melting 40 pt is more than any column holds
    // here and empties the outline. Going to or from an empty outline has no parts and counts as a
    // whole change.
    const std::vector<State> states = {
        {"a hand through the middle", [&] { pile.scoop({kLeft + 200, kLine - 6}, 8); }, true},
        {"its slopes settling", [&] { pile.settle(); }, true},
        {"a lump landing at the left end", [&] { pile.add(60, kLeft + 6, 6, false); }, true},
        {"flakes landing here and there",
         [&] {
             for (double x : {40.0, 130.0, 260.0, 390.0}) pile.add(2, kLeft + x, 18, true);
         },
         true},
        {"the plough's pass", [&] { pile.plough(kLeft + 300, kLeft + 340, 1.2, 30); }, true},
        {"the blade lifted", [&] { pile.lower(); }, true},
        {"fresh snow everywhere", [&] { pile.dust(0.3); }, true},
        {"thawing", [&] { pile.melt(0.4); }, true},
        {"all gone", [&] { pile.melt(40); }, false},
        {"snow again", [&] { pile.dust(0.5); }, false},
    };
    double now = 0;
    for (const State& s : states) {
        SCOPED_TRACE(s.what);
        s.change();
        draw(now += 1.0 / 60);
        EXPECT_EQ(pile.layers().outlineParts.empty(), !s.inParts);
        kept.show(pile.layers());
        const QRegion damage = target.frame(now);

        PileScene fresh;
        SnowPile::Layers whole = pile.layers();
        // Clearing the parts in a copy makes the fresh scene take the outline as new from end to
        // end, which gives a reference that doesn't depend on partial repainting.
        whole.outlineParts.clear();
        fresh.show(whole);
        test::Target again(fresh.root, 2);
        again.frame(0);
        int worst = 0;
        for (int y = 0; y < again.image.height(); ++y)
            for (int x = 0; x < again.image.width(); ++x) {
                const QRgb p = target.image.pixel(x, y), q = again.image.pixel(x, y);
                // Keeps the largest difference in any colour channel of any pixel. A difference of
                // 1 is allowed for rounding; a part left unpainted would stand out far more.
                worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            }
        EXPECT_LE(worst, 1);
        if (s.inParts) {
            long area = 0;
            // The rectangles of a QRegion don't overlap, so their areas can simply be added up.
            for (const QRect& r : damage) area += long(r.width()) * r.height();
            long parts = 0;
            // Each part may grow by 5 pt on every side for the shade's offset and the shadow, at
            // two pixels a point: a part of 40 by 10 pt allows 100 * 40 = 4000 pixels.
            for (const QRectF& r : pile.layers().outlineParts) parts += long(std::ceil((r.width() + 10) * 2 * (r.height() + 10) * 2));
            EXPECT_LE(area, parts) << "repainted more than the parts and their shadow";
        }
    }
}
