/*
 * Checks the bulb pictures BulbArt draws and caches: their pixel sizes, the reuse of one entry for
 * equal inputs, and sample pixels of the unlit base, the lit glass and the halo. Tests keep
 * references to cached sprites while asking for more, so entries must stay where they are as the
 * cache grows. The last test lays the pictures out on a sheet and saves it for viewing.
 */
#include "lights/BulbArt.h"
#include "support/TestPlatform.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace tw;

namespace {
const RGB red = RGB::bytes(242, 70, 58);
const RGB cord = cordColor(Palette::classic, BulbStyle::classic);
} // namespace

TEST(BulbArt, SizesFollowTheStyleAndScale) {
    struct Case {
        BulbStyle style;
        double scale;
        QSize base, halo;
        double haloRadius, glassCenter;
    };
    // Image sizes are in pixels and grow with the scale, while haloRadius and glassCenter stay in
    // unscaled units. The halo's side is twice its radius times the scale: 2 × 32 × 2 = 128 for
    // the first case, 2 × 38 × 1.5 = 114 for the globe.
    const Case cases[] = {
        {BulbStyle::classic, 2, {24, 42}, {128, 128}, 32, 12.5},
        {BulbStyle::classic, 1, {12, 21}, {64, 64}, 32, 12.5},
        {BulbStyle::globe, 1.5, {24, 35}, {114, 114}, 38, 14.2}, // 23 × 1.5 = 34.5 rounds up
        {BulbStyle::fairy, 2, {12, 12}, {60, 60}, 15, 2.5},
    };
    for (const Case& c : cases) {
        const BulbSprites& s = BulbArt::sprites(c.style, red, cord, c.scale);
        EXPECT_EQ(s.base.size(), c.base);
        EXPECT_EQ(s.lit.size(), c.base);
        EXPECT_EQ(s.halo.size(), c.halo);
        EXPECT_EQ(s.haloRadius, c.haloRadius);
        EXPECT_EQ(s.glassCenter, c.glassCenter);
    }
}

TEST(BulbArt, EachSetOfInputsIsDrawnOnce) {
    const BulbSprites& a = BulbArt::sprites(BulbStyle::globe, red, cord, 2);
    const BulbSprites& b = BulbArt::sprites(BulbStyle::globe, red, cord, 2);
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.base.cacheKey(), b.base.cacheKey());
    // A step of 0.01 is about 2.5 of 255 levels: small enough to catch a key that rounds colours
    // coarsely, large enough to change pixels.
    for (RGB socket : {RGB{cord.r, cord.g + 0.01, cord.b}, RGB{cord.r, cord.g, cord.b + 0.01}}) {
        const BulbSprites& c = BulbArt::sprites(BulbStyle::globe, red, socket, 2);
        EXPECT_NE(&a, &c);
        EXPECT_NE(a.base, c.base) << "the socket colour shows in the base";
    }
    // Later inserts never move what was handed out before.
    const QImage before = a.base;
    // Forty different colours make forty new entries, enough to make a container that moves its
    // elements do so, which would leave the reference `a` dangling.
    for (int i = 0; i < 40; ++i) BulbArt::sprites(BulbStyle::fairy, RGB{i / 40.0, 0.5, 0.5}, cord, 1);
    EXPECT_EQ(a.base, before);
}

TEST(BulbArt, ClassicBulbHangsFromItsSocket) {
    const BulbSprites& s = BulbArt::sprites(BulbStyle::classic, red, cord, 2);
    // The socket is at the top edge and opaque; the glass tip near the bottom; the corners empty.
    EXPECT_EQ(qAlpha(s.base.pixel(12, 4)), 255);
    EXPECT_GT(qAlpha(s.base.pixel(12, 38)), 200);
    EXPECT_EQ(qAlpha(s.base.pixel(0, 41)), 0);
    EXPECT_EQ(qAlpha(s.lit.pixel(12, 4)), 0) << "the lit image is glass only";
    // The lit glass is brightest near its centre and takes the bulb's hue.
    const QColor centre = s.lit.pixelColor(11, 23), edge = s.lit.pixelColor(12, 39);
    EXPECT_GT(centre.lightness(), edge.lightness());
    // Even at the rim the red must stand well clear of the green, so the glow is not washed out to
    // white.
    EXPECT_GT(edge.red(), edge.green() + 60);
    // The halo fades to nothing at its rim.
    EXPECT_GT(qAlpha(s.halo.pixel(64, 64)), 200);
    // This corner lies about 82 pixels from the centre, beyond the radius of 64, so it is exactly
    // empty. The next point is 62 away, just inside the rim, where a trace may remain.
    EXPECT_EQ(qAlpha(s.halo.pixel(6, 6)), 0);
    EXPECT_LT(qAlpha(s.halo.pixel(64, 2)), 3);
}

TEST(BulbArt, WhiteBulbsGlowWhiteThroughout) {
    const BulbSprites& s = BulbArt::sprites(BulbStyle::classic, RGB{1, 1, 1}, cord, 2);
    for (QPoint p : {QPoint(11, 23), QPoint(12, 36), QPoint(8, 16)}) {
        const QRgb px = s.lit.pixel(p);
        // The pixels are premultiplied, so white at any coverage has each channel equal to its
        // alpha, such as 128 in all four. A tint would pull a channel below it.
        EXPECT_EQ(qRed(px), qAlpha(px));
        EXPECT_EQ(qGreen(px), qAlpha(px));
        EXPECT_EQ(qBlue(px), qAlpha(px));
    }
}

TEST(BulbArt, SheetForTheEye) {
    // Every style in two colours, base, lit and halo side by side, for a person to look at.
    QImage sheet(560, 260, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(20, 24, 40));
    QPainter p(&sheet);
    int y = 10;
    for (BulbStyle style : allCases<BulbStyle>()) {
        int x = 10;
        for (RGB c : {red, RGB::bytes(61, 123, 255)}) {
            const BulbSprites& s = BulbArt::sprites(style, c, cordColor(Palette::classic, style), 2);
            p.drawImage(x, y, s.base);
            p.drawImage(x + 40, y, s.lit);
            p.drawImage(x + 80, y, s.halo);
            // Puts the glass's centre on the halo's centre. glassCenter is unscaled, so it is
            // doubled to match the scale of 2: for the classic bulb the top edge lands 64 − 25 =
            // 39 pixels below y. The lit glass follows at the same place, over the base.
            p.drawImage(QPointF(x + 80 + s.halo.width() / 2.0 - s.base.width() / 2.0,
                                y + s.halo.height() / 2.0 - s.glassCenter * 2),
                        s.base);
            p.drawImage(QPointF(x + 80 + s.halo.width() / 2.0 - s.lit.width() / 2.0,
                                y + s.halo.height() / 2.0 - s.glassCenter * 2),
                        s.lit);
            x += 270;
        }
        y += 85;
    }
    // The painter outlives the drawing loop, so it has to be ended before the sheet is saved.
    p.end();
    EXPECT_TRUE(sheet.save(test::outputPath("bulb-sprites.png")));
}
