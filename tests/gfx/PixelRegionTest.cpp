// The repaint's region of pixels against Qt's: the same pixels as a QRegion after every operation
// the frame uses, on rectangles that overlap, touch, nest, are empty or reach far out, always in
// bands as tall as they can be (which Qt's intersections and differences do not always make: a
// band right under one with the same columns is left apart).
#include "gfx/PixelRegion.h"

#include <QRegion>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>
#include <vector>

namespace tw {
namespace {

std::vector<QRect> rectsOf(const QRegion& r) { return {r.begin(), r.end()}; }
std::vector<QRect> rectsOf(const PixelRegion& r) { return {r.begin(), r.end()}; }

QRegion unionByQt(const std::vector<QRect>& rects) {
    QRegion r;
    for (const QRect& rect : rects) r += rect;
    return r;
}

// Whether two regions cover the same pixels, however they are cut into rectangles.
bool samePixels(const PixelRegion& ours, const QRegion& qt) { return (ours.toQRegion() ^ qt).isEmpty(); }

PixelRegion unionOf(std::vector<QRect> rects) {
    PixelRegion r;
    r.setUnion(rects);
    return r;
}

// What the pixel loops and the put's boxes rely on, whatever the rectangles' values: bands of
// equal rows top to bottom, left to right within one, none touching in a band, and no band
// right under one with the same columns.
void expectBanded(const PixelRegion& region, const char* what) {
    const std::vector<QRect> r = rectsOf(region);
    for (std::size_t i = 0; i < r.size(); ++i) {
        ASSERT_FALSE(r[i].isEmpty()) << what;
        if (i == 0) continue;
        const QRect& a = r[i - 1];
        const QRect& b = r[i];
        if (a.top() == b.top()) {
            ASSERT_EQ(a.bottom(), b.bottom()) << what;
            ASSERT_LT(std::int64_t(a.right()) + 1, std::int64_t(b.left())) << what;
        } else {
            ASSERT_LT(a.bottom(), b.top()) << what;
        }
    }
    if (r.empty()) { EXPECT_TRUE(region.boundingRect().isNull()) << what; }
    // Bands as tall as they can be: one right under another has other columns.
    auto columns = [&](std::size_t first) {
        std::vector<std::pair<int, int>> c;
        for (std::size_t i = first; i < r.size() && r[i].top() == r[first].top(); ++i) c.emplace_back(r[i].left(), r[i].right());
        return c;
    };
    for (std::size_t i = 1; i < r.size(); ++i) {
        if (r[i].top() == r[i - 1].top() || r[i].top() != r[i - 1].bottom() + 1) continue;
        std::size_t above = i - 1;
        while (above > 0 && r[above - 1].top() == r[i - 1].top()) --above;
        ASSERT_NE(columns(above), columns(i)) << what << ": a band could be taller";
    }
}

QRect randomRect(std::mt19937& rng, int span) {
    std::uniform_int_distribution<int> at(0, span), size(0, span / 2);
    return QRect(at(rng), at(rng), size(rng), size(rng));  // sizes of 0 give empty rectangles
}

std::vector<QRect> randomRects(std::mt19937& rng, int most, int span) {
    std::vector<QRect> rects(std::uniform_int_distribution<int>(0, most)(rng));
    for (QRect& r : rects) r = randomRect(rng, span);
    return rects;
}

TEST(PixelRegion, ListedCasesHoldTheSamePixelsAsQRegion) {
    constexpr int huge = 1 << 28;
    struct Case {
        const char* what;
        std::vector<QRect> a, b;
    };
    const std::vector<Case> cases = {
        {"both empty", {}, {}},
        {"empty rectangles only", {QRect(3, 3, 0, 5), QRect(1, 1, 4, 0)}, {QRect(2, 2, -3, 4)}},
        {"one and nothing", {QRect(1, 2, 3, 4)}, {}},
        {"side by side, touching", {QRect(0, 0, 4, 4), QRect(4, 0, 4, 4)}, {QRect(8, 0, 2, 4)}},
        {"one above the other, touching", {QRect(0, 0, 4, 4), QRect(0, 4, 4, 4)}, {QRect(0, 8, 4, 1)}},
        {"corners touching", {QRect(0, 0, 4, 4), QRect(4, 4, 4, 4)}, {QRect(4, 0, 4, 4)}},
        {"overlapping", {QRect(0, 0, 10, 10), QRect(5, 5, 10, 10)}, {QRect(3, 3, 4, 9)}},
        {"nested", {QRect(0, 0, 20, 20), QRect(5, 5, 2, 2)}, {QRect(6, 6, 1, 1)}},
        {"a ring", {QRect(0, 0, 9, 3), QRect(0, 6, 9, 3), QRect(0, 3, 3, 3), QRect(6, 3, 3, 3)}, {QRect(2, 2, 5, 5)}},
        {"the same", {QRect(2, 2, 6, 6)}, {QRect(2, 2, 6, 6)}},
        {"apart", {QRect(0, 0, 2, 2)}, {QRect(50, 50, 2, 2)}},
        {"huge", {QRect(-huge, -huge, 2 * huge, 2 * huge)}, {QRect(-5, -5, 10, 10), QRect(huge - 10, 0, 9, 1)}},
        {"huge beside small", {QRect(-huge, 0, huge, 3), QRect(0, 0, 3, 3)}, {QRect(-huge / 2, 1, huge, 1)}},
    };
    for (const Case& c : cases) {
        const QRegion qa = unionByQt(c.a), qb = unionByQt(c.b);
        const PixelRegion a = unionOf(c.a), b = unionOf(c.b);
        EXPECT_EQ(rectsOf(a), rectsOf(qa)) << c.what;
        EXPECT_EQ(a.boundingRect(), qa.boundingRect()) << c.what;
        EXPECT_EQ(rectsOf(PixelRegion(qa)), rectsOf(qa)) << c.what;
        EXPECT_EQ(rectsOf(a.toQRegion()), rectsOf(qa)) << c.what;
        PixelRegion u = a, i = a, s = a, ir = a;
        u.unite(b);
        i.intersect(b);
        s.subtract(b);
        const QRect box = qb.boundingRect();
        ir.intersect(box);
        EXPECT_EQ(rectsOf(u), rectsOf(qa | qb)) << c.what << ": union";
        EXPECT_TRUE(samePixels(i, qa & qb)) << c.what << ": intersection";
        EXPECT_TRUE(samePixels(s, qa - qb)) << c.what << ": difference";
        EXPECT_TRUE(samePixels(ir, qa & box)) << c.what << ": intersection with a rectangle";
        EXPECT_EQ(i.boundingRect(), (qa & qb).boundingRect()) << c.what;
        EXPECT_EQ(s.boundingRect(), (qa - qb).boundingRect()) << c.what;
        for (const PixelRegion* r : {&u, &i, &s, &ir}) expectBanded(*r, c.what);
    }
}

TEST(PixelRegion, RandomRectanglesHoldTheSamePixelsAsQRegionAfterEveryOperation) {
    std::mt19937 rng(20261217);
    // Small spans make most rectangles overlap or touch; larger ones scatter them (the largest
    // past the rows the union counts rectangles into, so that its sorted path is taken).
    for (const int span : {8, 40, 400, 20000}) {
        for (int round = 0; round < 400; ++round) {
            const std::vector<QRect> ra = randomRects(rng, 14, span), rb = randomRects(rng, 14, span);
            const QRegion qa = unionByQt(ra), qb = unionByQt(rb);
            PixelRegion a = unionOf(ra);
            const PixelRegion b = unionOf(rb);
            ASSERT_EQ(rectsOf(a), rectsOf(qa)) << "span " << span << ", round " << round;
            ASSERT_EQ(a.boundingRect(), qa.boundingRect());
            // A frame's chain of them, each on the last one's result, in one region.
            const QRect box = randomRect(rng, span);
            const int dx = std::uniform_int_distribution<int>(-span, span)(rng);
            QRegion q = qa;
            struct Step {
                const char* what;
                std::function<void()> ours;
                std::function<QRegion(const QRegion&)> qt;
            };
            const std::vector<Step> steps = {
                {"unite", [&] { a.unite(b); }, [&](const QRegion& r) { return r | qb; }},
                {"intersect a rectangle", [&] { a.intersect(box); }, [&](const QRegion& r) { return r & box; }},
                {"unite again", [&] { a.unite(unionOf(ra)); }, [&](const QRegion& r) { return r | qa; }},
                {"translate", [&] { a.translate(dx, -dx); }, [&](const QRegion& r) { return r.translated(dx, -dx); }},
                {"subtract", [&] { a.subtract(b); }, [&](const QRegion& r) { return r - qb; }},
                {"intersect", [&] { a.intersect(unionOf(ra)); }, [&](const QRegion& r) { return r & qa; }},
            };
            for (const Step& s : steps) {
                s.ours();
                q = s.qt(q);
                ASSERT_TRUE(samePixels(a, q)) << s.what << ", span " << span << ", round " << round;
                ASSERT_EQ(a.boundingRect(), q.boundingRect()) << s.what;
                expectBanded(a, s.what);
            }
        }
    }
}

TEST(PixelRegion, ARegionTakenFromItselfOrUnitedWithItselfIsRight) {
    // The renderer takes its painted region out of the pending one, which may be that very
    // region.
    PixelRegion r = unionOf({QRect(0, 0, 5, 5), QRect(3, 3, 5, 5)});
    const std::vector<QRect> before = rectsOf(r);
    r.unite(r);
    EXPECT_EQ(rectsOf(r), before);
    r.intersect(r);
    EXPECT_EQ(rectsOf(r), before);
    r.subtract(r);
    EXPECT_TRUE(r.isEmpty());
    EXPECT_TRUE(r.boundingRect().isNull());
}

} // namespace
} // namespace tw
