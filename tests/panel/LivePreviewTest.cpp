/*
 * Renders the light string preview into off-screen images and compares their pixels, beside direct
 * checks of the style numbers and the cord's geometry. The scene tests share one helper that
 * paints a frame from a scene, a time and a level function, so two frames that differ in one of
 * these show what that one changes. The time is passed in rather than read from a clock, which
 * makes a frame repeatable. The last test paints through the widget itself and compares the result
 * with a stored picture.
 */
#include "panel/LivePreview.h"

#include "support/TestPlatform.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace tw;

namespace {

// Doubles, because the geometry works with fractions of them; the images and pixel loops take the
// whole numbers 312 and 78.
constexpr double W = 312, H = 78;

QImage frame(const LivePreview::Scene& scene, double t, const LivePreview::Level& level) {
    QImage img(int(W), int(H), QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(17, 26, 51));
    QPainter p(&img);
    LivePreview::draw(p, QSizeF(W, H), t, scene, level);
    return img;
}

LivePreview::Level constant(double value) {
    return [value](int, int, int, double, double) { return value; };
}

// The brightest channel's sum around a point.
int light(const QImage& img, QPointF at) {
    // Reads the one pixel at the rounded point and adds its red, green and blue, so the result
    // runs from 0 to 765. The point has to lie inside the image.
    const QRgb p = img.pixel(at.toPoint());
    return qRed(p) + qGreen(p) + qBlue(p);
}

} // namespace

TEST(LivePreview, StyleTable) {
    struct Case {
        BulbStyle style;
        int bulbs;
        double cord, drop, glow;
    };
    for (const Case& c : {Case{BulbStyle::classic, 13, 1.5, 10, 18}, Case{BulbStyle::fairy, 22, 0.9, 0, 9},
                          Case{BulbStyle::globe, 9, 1.5, 12, 22}}) {
        const LivePreview::Style s = LivePreview::style(c.style);
        EXPECT_EQ(s.bulbs, c.bulbs);
        EXPECT_DOUBLE_EQ(s.cordWidth, c.cord);
        EXPECT_DOUBLE_EQ(s.drop, c.drop);
        EXPECT_DOUBLE_EQ(s.glow, c.glow);
    }
}

TEST(LivePreview, TheSwagsMeetTheTopLineAtTheirEndsAndTheMiddleBulbHangsThere) {
    // For H = 78 the top line is round(15.99) = 16 and the sag is round(17.004) = 17, so the
    // middle of the first swag lies at y = 33. The cord's parameter runs from 0 to 2, one unit a
    // swag, and ends at x = 298.
    const double y0 = std::round(0.205 * H);
    for (double s : {0.0, 1.0, 2.0}) EXPECT_DOUBLE_EQ(LivePreview::cordPoint(s, W, H).y(), y0) << s;
    EXPECT_DOUBLE_EQ(LivePreview::cordPoint(0.5, W, H).y(), y0 + std::round(0.218 * H));
    EXPECT_DOUBLE_EQ(LivePreview::cordPoint(2, W, H).x(), W - 14);
    for (BulbStyle style : {BulbStyle::classic, BulbStyle::globe}) {
        const int n = LivePreview::style(style).bulbs;
        // A bulb sits in the exact middle only with an odd count: index 6 of 13, or 4 of 9. Fairy
        // has 22 and is left out for that reason.
        ASSERT_EQ(n % 2, 1);
        const QPointF middle = LivePreview::bulbPoint(n / 2, n, W, H);
        EXPECT_NEAR(middle.x(), W / 2, 1e-9);
        EXPECT_NEAR(middle.y(), y0, 1e-9);
    }
}

TEST(LivePreview, TheSameTimeGivesTheSamePicture) {
    const auto scene = LivePreview::scene(BulbStyle::classic, Palette::classic, true, true);
    EXPECT_EQ(frame(scene, 812.25, constant(0.7)), frame(scene, 812.25, constant(0.7)));
    // The level is the same in both frames, so the difference has to come from what is drawn from
    // the time itself.
    EXPECT_NE(frame(scene, 812.25, constant(0.7)), frame(scene, 813.25, constant(0.7)));
}

TEST(LivePreview, FlakesFallInTheOpenSkyAndNeverOverTheDrifts) {
    const double t = 4321.5;
    auto on = LivePreview::scene(BulbStyle::fairy, Palette::classic, false, true);
    auto off = on;
    off.snow = false;
    const QImage with = frame(on, t, constant(0)), without = frame(off, t, constant(0));
    int differing = 0, inSky = 0;
    for (const QPointF& c : LivePreview::flakes(W, H, t)) {
        // Keeps flakes at least 2 points from the sides and the top and above y = 42.9, so the
        // pixel lookups stay in range. The check after it undoes the cord's x mapping, s = (x -
        // 14) / 142, which gives 1 at x = 156, and skips flakes less than 6 points above or below
        // the cord there.
        if (c.x() < 2 || c.x() > W - 2 || c.y() < 2 || c.y() > 0.55 * H) continue;
        // Away from the cord and the bulbs, in the open sky.
        if (std::abs(c.y() - LivePreview::cordPoint((c.x() - 14) / ((W - 28) / 2), W, H).y()) < 6) continue;
        ++inSky;
        if (with.pixel(c.toPoint()) != without.pixel(c.toPoint())) ++differing;
    }
    // Without this the comparison below could pass with no flake examined.
    EXPECT_GT(inSky, 3);
    EXPECT_EQ(differing, inSky);
    // The drifts are drawn over the flakes: the bottom rows are the same.
    for (int y = int(H) - 4; y < int(H); ++y)
        for (int x = 0; x < int(W); ++x) ASSERT_EQ(with.pixel(x, y), without.pixel(x, y)) << x << "," << y;
}

TEST(LivePreview, OffBulbsAreDimAndALevelThatIsNoNumberCountsAsNothing) {
    const auto onScene = LivePreview::scene(BulbStyle::globe, Palette::classic, true, false);
    auto offScene = onScene;
    offScene.on = false;
    const double t = 100;
    // A level never asked for when the lights are off.
    int asked = 0;
    const LivePreview::Level counting = [&asked](int, int, int, double, double) {
        ++asked;
        return 1.0;
    };
    const QImage off = frame(offScene, t, counting);
    EXPECT_EQ(asked, 0);
    const QImage lit = frame(onScene, t, constant(1));
    const QImage nan = frame(onScene, t, constant(std::nan("")));
    const QImage zero = frame(onScene, t, constant(0));
    EXPECT_EQ(nan, zero);
    // Bulb 4 of 9 is the middle one. The 12 points are the globe's drop from the style table, so
    // the sample lies on the hanging bulb and not on the cord.
    const QPointF globe = LivePreview::bulbPoint(4, 9, W, H) + QPointF(0, 12);
    EXPECT_GT(light(lit, globe), light(off, globe) + 100);
    // 0.06, not zero: the bulbs stay visible but dim.
    EXPECT_NE(off, zero);
}

TEST(LivePreview, APaletteOfTwoColoursAlternatesAlongTheString) {
    const RGB two[] = {RGB{1, 0, 0}, RGB{0, 0, 1}};
    LivePreview::Scene scene{BulbStyle::globe, two, RGB{0.1, 0.3, 0.1}, true, false};
    std::vector<int> colours;
    // Called once a bulb, from left to right, so the recorded list is also the order of drawing:
    // nine entries for a globe string.
    const LivePreview::Level level = [&colours](int, int color, int colors, double, double) {
        EXPECT_EQ(colors, 2);
        colours.push_back(color);
        return 1.0;
    };
    const QImage img = frame(scene, 50, level);
    EXPECT_EQ(colours, (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1, 0}));
    for (int i = 0; i < 9; ++i) {
        const QRgb p = img.pixel((LivePreview::bulbPoint(i, 9, W, H) + QPointF(0, 12)).toPoint());
        if (i % 2 == 0)
            EXPECT_GT(qRed(p), qBlue(p) + 60) << i;
        else
            EXPECT_GT(qBlue(p), qRed(p) + 60) << i;
    }
}

TEST(LivePreview, GoldenFrameWithTheLightsOff) {
    LivePreview preview;
    preview.resize(312, 78);
    preview.setScene(LivePreview::scene(BulbStyle::classic, Palette::classic, false, true));
    preview.setCountdown("5 days to Christmas");
    QImage img(312, 78, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor::fromRgbF(0.16f, 0.16f, 0.16f));
    {
        // The painter has to end before the image is saved and compared, hence the scope.
        QPainter p(&img);
        preview.paintAt(p, 789000000.5);
    }
    const QString golden = QStringLiteral(TW_SOURCE_DIR "/tests/panel/golden/preview-off.png");
    // Saved before the comparison, so a failed run leaves its picture to look at.
    img.save(test::outputPath("preview-off.png"));
    QImage expected(golden);
    // Writes the golden image only where none can be loaded; an existing one is not replaced,
    // whatever the variable says. The run that writes it compares the picture with itself and
    // passes.
    if (expected.isNull() && qEnvironmentVariableIsSet("TW_WRITE_GOLDEN")) {
        img.save(golden);
        expected = img;
    }
    ASSERT_FALSE(expected.isNull()) << "no golden image; run once with TW_WRITE_GOLDEN=1 and look at it";
    // A loaded PNG may come back in another pixel format than the premultiplied one painted here,
    // so both are brought to one format first.
    EXPECT_EQ(img.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
}
