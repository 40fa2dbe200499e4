// The Dock bough's artwork: its sizes, its place around the Dock, its ornaments and its caching.
#include "lights/DockBough.h"
#include "lights/Lumvine.h"
#include "support/TestPlatform.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <cmath>

using namespace tw;

namespace {

const RGB classicRibbon = ribbon(Palette::classic);

// A fresh drawing, not the one kept from an earlier call: the cache holds one art, so asking for
// another scale first pushes it out.
DockBough::Art drawn(const DockShape& shape, const RGB& ribbon, double scale) {
    DockBough::art(shape, ribbon, scale + 0.25);
    return DockBough::art(shape, ribbon, scale);
}

// The pixel at a point of the art plane (points, y downwards), unpremultiplied.
QColor at(const QImage& image, double scale, double x, double y) {
    return image.pixelColor(int(std::floor(x * scale)), int(std::floor(y * scale))).toRgb();
}

bool same(const QImage& a, const QImage& b) {
    return a.size() == b.size() && a.format() == b.format() &&
           std::equal(a.constBits(), a.constBits() + a.sizeInBytes(), b.constBits());
}

// A bottom Dock of 600 by 66 points: radius 16.51, its sides run down to 52 pt below its top.
const DockShape standard(QSizeF(600, 66), DockEdge::bottom);

} // namespace

TEST(DockBoughArt, ImagesCoverTheDockWithRoomAroundIt) {
    struct Case {
        QSizeF dock;
        DockEdge edge;
        double scale;
        QSizeF points;
        QSize pixels;
    };
    const Case cases[] = {
        {{800, 70}, DockEdge::bottom, 1, {844, 81}, {844, 81}}, // bottom = -56
        {{600, 66}, DockEdge::bottom, 2, {644, 77}, {1288, 154}},
        {{70, 500}, DockEdge::left, 1.5, {544, 81}, {816, 122}}, // 81 × 1.5 = 121.5 rounds up
        {{20, 300}, DockEdge::right, 1, {344, 34}, {344, 34}},    // shallow: bottom = -9
        {{1932, 31.5}, DockEdge::bottom, 1, {1976, 42.5}, {1976, 43}}, // depth of half a point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dock.width() << "x" << c.dock.height() << " @" << c.scale);
        const DockBough::Art a = DockBough::art(DockShape(c.dock, c.edge), classicRibbon, c.scale);
        EXPECT_EQ(a.back.size(), c.pixels);
        EXPECT_EQ(a.front.size(), c.pixels);
        EXPECT_EQ(a.back.format(), QImage::Format_ARGB32_Premultiplied);
        // Shown pixel for pixel: the drawn size rounded up to whole pixels, the Dock's corner
        // still 22 points from the left and 15 from the top.
        const QSizeF shown(c.pixels.width() / c.scale, c.pixels.height() / c.scale);
        EXPECT_DOUBLE_EQ(a.size.width(), shown.width());
        EXPECT_DOUBLE_EQ(a.size.height(), shown.height());
        EXPECT_LT(shown.height() - c.points.height(), 1 / c.scale);
        EXPECT_DOUBLE_EQ(a.anchor.x(), 22 / shown.width());
        EXPECT_DOUBLE_EQ(a.anchor.y(), 1 - 15 / shown.height());
    }
}

TEST(DockBoughArt, TheLastArtIsKeptAndEveryDrawingIsTheSame) {
    const DockBough::Art first = DockBough::art(standard, classicRibbon, 2);
    const DockBough::Art again = DockBough::art(standard, classicRibbon, 2);
    EXPECT_EQ(again.back.cacheKey(), first.back.cacheKey()) << "the same inputs draw nothing new";
    EXPECT_EQ(again.front.cacheKey(), first.front.cacheKey());
    // The key rounds the Dock's length and depth and ignores the edge: a left Dock of the same
    // size has the same bough, turned by its layer.
    const DockBough::Art near = DockBough::art(DockShape(QSizeF(66.2, 599.8), DockEdge::left), classicRibbon, 2);
    EXPECT_EQ(near.back.cacheKey(), first.back.cacheKey());

    const DockBough::Art other = DockBough::art(standard, classicRibbon, 1);
    EXPECT_NE(other.back.cacheKey(), first.back.cacheKey()) << "another scale draws afresh";
    EXPECT_EQ(other.back.size(), QSize(644, 77));
    const DockBough::Art redrawn = DockBough::art(standard, classicRibbon, 2);
    EXPECT_NE(redrawn.back.cacheKey(), first.back.cacheKey()) << "only the last art is kept";
    // Fixed seeds and no other source of chance: a new drawing has the very same bytes.
    EXPECT_TRUE(same(redrawn.back, first.back));
    EXPECT_TRUE(same(redrawn.front, first.front));

    const DockBough::Art gold = DockBough::art(standard, ribbon(Palette::gold), 2);
    EXPECT_TRUE(same(gold.back, first.back)) << "the ribbon colours only the bows";
    EXPECT_FALSE(same(gold.front, first.front));
}

TEST(DockBoughArt, TheBandFollowsTheOutlineAndStaysOffTheDock) {
    const double k = 2;
    const QImage back = drawn(standard, classicRibbon, k).back;
    // The Dock's top edge lies 15 pt below the image's top, its ends 22 pt in from the sides.
    // The band runs along the top (y 11 to 17 along the middle) and down both ends.
    for (double x : {100.0, 322.0, 540.0}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(at(back, k, x, 14).alpha(), 255) << "the band's core is solid";
        EXPECT_EQ(at(back, k, x, 2).alpha(), 0) << "nothing reaches 12 pt out from the Dock";
        EXPECT_EQ(at(back, k, x, 45).alpha(), 0) << "the Dock's face stays clear";
    }
    for (double x : {21.0, 623.0}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(at(back, k, x, 50).alpha(), 255) << "the band runs down each end";
        EXPECT_EQ(at(back, k, x, 76.5).alpha(), 0) << "and stops above the image's bottom";
    }
    // The band's green is dark; below it a shadow falls onto the Dock.
    const QColor core = at(back, k, 322, 14.5);
    EXPECT_LT(core.green(), 110);
    EXPECT_GT(core.green(), core.red());
}

TEST(DockBoughArt, HollyInTheMiddleBowsOnTheCornersAndSparseNeedlesBetween) {
    const double k = 2;
    const DockBough::Art art = drawn(standard, classicRibbon, k);
    const QImage& front = art.front;
    auto isRed = [](QColor c) { return c.alpha() > 200 && c.red() > 120 && c.green() < 70 && c.blue() < 80; };
    auto isGreen = [](QColor c) { return c.alpha() > 200 && c.green() > c.red() + 40 && c.green() > c.blue() + 20; };

    // The holly sits on the middle of the top, (322, 14) in the art plane, at 1.45 times its
    // size: berries on the centre, two leaves rising to either side of it.
    EXPECT_TRUE(isRed(at(front, k, 322, 14 + 1.45 * 1.3))) << "the lower berry";
    EXPECT_TRUE(isRed(at(front, k, 322 - 1.45 * 2.1, 14 - 1.45 * 1)));
    for (double side : {-1.0, 1.0}) {
        // Half way along a leaf: 4.75 pt turned 0.42 rad up from the level, then lifted 0.6 pt.
        const double x = 322 + side * 1.45 * 4.75 * std::cos(0.42);
        const double y = 14 + 1.45 * (-4.75 * std::sin(0.42) - 0.6);
        EXPECT_TRUE(isGreen(at(front, k, x, y))) << "leaf " << side;
        EXPECT_FALSE(isGreen(at(front, k, x, 2 * 14 - y))) << "no leaf hangs down " << side;
    }

    // The bows' knots on the middle of each corner: 16.51 pt in from each end of the outline's
    // top, on its quarter circle. The knot is 0.86 of the ribbon's colour.
    const double in = 16.51 * (1 - std::sqrt(0.5));
    for (double x : {21 + in, 623 - in}) {
        SCOPED_TRACE(x);
        const QColor knot = at(front, k, x, 14 + in);
        EXPECT_NEAR(knot.red(), 0.86 * 200, 3);
        EXPECT_NEAR(knot.green(), 0.86 * 31, 3);
        EXPECT_EQ(knot.alpha(), 255);
        // The loops spread to both sides of the knot and the tails hang below it.
        EXPECT_TRUE(isRed(at(front, k, x - 1.25 * 8, 14 + in - 1.25 * 2.5))) << "left loop";
        EXPECT_TRUE(isRed(at(front, k, x + 1.25 * 8, 14 + in - 1.25 * 2.5))) << "right loop";
        EXPECT_EQ(at(front, k, x, 14 + in - 1.25 * 9).alpha(), 0) << "nothing tall above the knot";
    }

    // Between the ornaments the front is sparse: most of the band shows through it.
    int covered = 0, total = 0;
    for (double x = 60; x < 280; x += 0.5) {
        for (double y = 10; y < 18; y += 0.5, ++total) covered += at(front, k, x, y).alpha() > 128;
    }
    EXPECT_GT(covered, total / 50) << "there are needles";
    EXPECT_LT(covered, total / 3) << "but only a few";
    // They are all of one mid green, while the back is thick with much darker greens (the band
    // and its dark needles) under its lighter needles.
    int dark = 0, opaque = 0;
    for (double x = 60; x < 280; x += 0.5) {
        for (double y = 10; y < 18; y += 0.5) {
            const QColor f = at(front, k, x, y), b = at(art.back, k, x, y);
            if (f.alpha() == 255) {
                EXPECT_NEAR(f.green(), 113, 2) << x << "," << y;
                EXPECT_NEAR(f.red(), 47, 2) << x << "," << y;
            }
            if (b.alpha() == 255) ++opaque, dark += b.green() < 80;
        }
    }
    EXPECT_GT(opaque, total / 2);
    EXPECT_GT(dark, opaque / 10);
}

TEST(DockBoughArt, ThePictureOfABottomDock) {
    // Written to look at: back, front, and the two over a wire as the Dock shows them.
    const double k = 2;
    const DockBough::Art art = DockBough::art(standard, classicRibbon, k);
    ASSERT_TRUE(art.back.save(test::outputPath("dock-bough-back.png")));
    ASSERT_TRUE(art.front.save(test::outputPath("dock-bough-front.png")));

    // The wire of a classic bough chain, laid on the same shape; a chain's points are offsets
    // from the Dock's top-left corner, which lies at (22, 15) in the art.
    const Lumvine chain(1, LumvineKind::bough(DockEdge::bottom), BulbStyle::classic, QSizeF(600, 66), QPointF(), 5, 0);
    QPainterPath wire;
    const std::vector<int>& points = chain.chains.front();
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF p(chain.x[points[i]] + 22, chain.y[points[i]] + 15);
        i == 0 ? wire.moveTo(p) : wire.lineTo(p);
    }
    QImage composite(art.back.size(), QImage::Format_ARGB32_Premultiplied);
    composite.fill(QColor(58, 62, 74)); // a Dock-like grey behind, to judge the edges against
    {
        QPainter p(&composite);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(QRectF(22 * k, 15 * k, 600 * k, 66 * k), QColor(92, 96, 110));
        p.drawImage(0, 0, art.back);
        p.save();
        p.scale(k, k);
        p.strokePath(wire, QPen(cordColor(Palette::classic, BulbStyle::classic).color(), 1.2));
        p.restore();
        p.drawImage(0, 0, art.front);
    }
    ASSERT_TRUE(composite.save(test::outputPath("dock-bough-composite.png")));
    // The wire runs over the band and under the front: the front's ornaments stay on top.
    const double in = 16.51 * (1 - std::sqrt(0.5));
    EXPECT_EQ(composite.pixelColor(int((21 + in) * k), int((14 + in) * k)), art.front.pixelColor(int((21 + in) * k), int((14 + in) * k)));
}
