#include "app/Geometry.h"
#include "app/SplitMix.h"

#include <gtest/gtest.h>

using namespace tw;

TEST(Subtract, CutsHolesIntoBandsAndSides) {
    const QRectF r(0, 0, 100, 60);
    struct Case {
        const char* name;
        std::vector<QRectF> holes;
        std::vector<QRectF> left;
    };
    const Case cases[] = {
        {"no holes", {}, {r}},
        {"a hole covering it exactly", {r}, {}},
        {"a hole larger than it", {QRectF(-10, -10, 200, 200)}, {}},
        // Above, below, then left and right within the hole's height.
        {"a hole in the middle",
         {QRectF(30, 20, 40, 10)},
         {QRectF(0, 0, 100, 20), QRectF(0, 30, 100, 30), QRectF(0, 20, 30, 10), QRectF(70, 20, 30, 10)}},
        {"a hole outside", {QRectF(200, 0, 10, 10), QRectF(0, -50, 100, 40)}, {r}},
        {"a hole touching an edge", {QRectF(100, 0, 30, 60), QRectF(0, 60, 100, 5)}, {r}},
        {"a hole over the left edge", {QRectF(-20, 10, 50, 20)}, {QRectF(0, 0, 100, 10), QRectF(0, 30, 100, 30), QRectF(30, 10, 70, 20)}},
        {"a band across the whole width", {QRectF(-5, 20, 200, 10)}, {QRectF(0, 0, 100, 20), QRectF(0, 30, 100, 30)}},
        {"a hole over the top right corner", {QRectF(80, -10, 40, 30)}, {QRectF(0, 20, 100, 40), QRectF(0, 0, 80, 20)}},
        // The first hole leaves the band below it, then the part on its right; the second cuts
        // those two in their order.
        {"overlapping holes",
         {QRectF(0, 0, 60, 30), QRectF(40, 10, 60, 50)},
         {QRectF(0, 30, 40, 30), QRectF(60, 0, 40, 10)}},
        {"the same hole twice", {QRectF(30, 20, 40, 10), QRectF(30, 20, 40, 10)},
         {QRectF(0, 0, 100, 20), QRectF(0, 30, 100, 30), QRectF(0, 20, 30, 10), QRectF(70, 20, 30, 10)}},
        // An empty hole covers nothing; an empty rectangle has nothing to cut.
        {"an empty hole", {QRectF(50, 30, 0, 20), QRectF(10, 10, 30, 0)}, {r}},
    };
    for (const Case& k : cases) EXPECT_EQ(subtract(r, k.holes), k.left) << k.name;

    const QRectF empty(10, 10, 0, 30);
    EXPECT_EQ(subtract(empty, std::vector<QRectF>{QRectF(0, 0, 100, 100)}), std::vector<QRectF>{empty});
}

TEST(Subtract, LeavesExactlyTheUncoveredArea) {
    // Random holes on a grid of whole points: every point's cell must be covered by exactly one
    // piece when no hole covers it, and by none when one does.
    SplitMix rng(5);
    const QRectF r(10, 20, 80, 50);
    std::vector<QRectF> out;
    for (int round = 0; round < 200; ++round) {
        std::vector<QRectF> holes;
        const int n = int(rng.unit() * 8);
        for (int i = 0; i < n; ++i)
            holes.emplace_back(int(rng.unit() * 110), int(rng.unit() * 90), int(rng.unit() * 50), int(rng.unit() * 40));
        subtract(r, holes, out);
        ASSERT_LE(out.size(), 4u * holes.size() + 1);
        for (double y = r.top() + 0.5; y < r.bottom(); y += 1)
            for (double x = r.left() + 0.5; x < r.right(); x += 1) {
                const QPointF p(x, y);
                int inHole = 0, inPiece = 0;
                for (const QRectF& h : holes) inHole += h.contains(p);
                for (const QRectF& q : out) inPiece += q.contains(p);
                ASSERT_EQ(inPiece, inHole ? 0 : 1) << "round " << round << " at " << x << "," << y;
            }
        for (const QRectF& q : out) {
            EXPECT_GT(q.width(), 0);
            EXPECT_GT(q.height(), 0);
            EXPECT_TRUE(r.contains(q));
        }
    }
}

TEST(Subtract, StopsCuttingPastOneHundredAndSixtyPieces) {
    // A row of one-point holes along a line: the first leaves four pieces (above, below, left,
    // right of it), each further one splits the strip on its right in two. So n holes leave
    // n + 3 pieces: 157 leave 160, 158 leave 161.
    auto run = [](int small) {
        std::vector<QRectF> holes;
        const QRectF r(0, 0, 1000, 1000);
        for (int i = 0; i < small; ++i) holes.emplace_back(500 + 2 * i, 500, 1, 1);
        // Then a hole over everything.
        holes.push_back(r);
        return subtract(r, holes).size();
    };
    EXPECT_EQ(run(157), 0u);
    // Past 160 the remaining holes are ignored, the last big one included.
    EXPECT_EQ(run(158), 161u);
}
