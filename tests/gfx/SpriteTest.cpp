// Pre-scaled sprites and averaged levels (gfx/Sprites.h), and the copy loop that draws them.
#include "GfxTestUtil.h"

#include "gfx/Blit.h"
#include "gfx/Canvas.h"
#include "gfx/Sprites.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tw {
namespace {

// A hard-edged, coloured image: averaging must keep its colour weight too.
QImage block() {
    QImage img(20, 12, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    for (int y = 2; y < 10; ++y)
        for (int x = 3; x < 17; ++x) img.setPixel(x, y, qRgba(200 * (x % 2), 100, 30, 200));
    return img;
}

double sum(const QImage& image, int shift) {
    double s = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) s += (image.pixel(x, y) >> shift) & 0xff;
    return s;
}

double sum(const SpriteSheet::Sprite& s, int shift) {
    double total = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) total += (s.pixels[std::size_t(y * s.stride + x)] >> shift) & 0xff;
    return total;
}

TEST(Sprites, EveryPhaseKeepsTheImagesWeight) {
    for (const QImage& image : {test::softDot(), block()}) {
        for (const double k : {0.12, 0.18, 0.31, 0.5, 0.77, 1.0}) {
            for (int py = 0; py < SpriteSheet::phases; ++py)
                for (int px = 0; px < SpriteSheet::phases; ++px) {
                    SCOPED_TRACE(testing::Message() << image.width() << " k " << k << " phase " << px << "," << py);
                    const double ox = double(px) / SpriteSheet::phases, oy = double(py) / SpriteSheet::phases;
                    const SpriteSheet::Sprite s = sprite::render(image, k, ox, oy);
                    // Each pixel is rounded once: the totals stay within half a level a pixel.
                    const double slack = 0.5 * s.width * s.height + 1;
                    for (const int shift : {24, 16, 8})
                        EXPECT_NEAR(sum(s, shift), sum(image, shift) * k * k, slack) << "channel " << shift;
                    // Nothing drawn outside the scaled image's pixels, and the trimmed box is tight.
                    EXPECT_GE(s.x, 0);
                    EXPECT_GE(s.y, 0);
                    EXPECT_LE(s.x + s.width, int(std::ceil(ox + image.width() * k)));
                    EXPECT_LE(s.y + s.height, int(std::ceil(oy + image.height() * k)));
                    EXPECT_EQ(s.stride % 8, 0);
                    EXPECT_GE(s.pixels.size(), std::size_t(s.stride) * std::size_t(s.height + 1));
                    for (int y = 0; y < s.height; ++y)
                        for (int x = 0; x < s.width; ++x) {
                            const QRgb p = s.pixels[std::size_t(y * s.stride + x)];
                            ASSERT_LE(qRed(p), qAlpha(p));  // still premultiplied
                            ASSERT_LE(qGreen(p), qAlpha(p));
                        }
                }
        }
    }
}

TEST(Sprites, StepsAreTheNearestSixteenthOfAnOctave) {
    for (double k = 1.0 / 70; k < 1.1; k *= 1.0137) {
        const double exact = std::log2(k) * SpriteSheet::stepsPerOctave;
        if (std::abs(exact - std::floor(exact) - 0.5) < 1e-9) continue;  // a tie either way
        EXPECT_EQ(SpriteSheet::stepOf(k), std::lround(exact)) << k;
    }
    EXPECT_EQ(SpriteSheet::stepOf(1.0), 0);
    EXPECT_EQ(SpriteSheet::stepOf(0.5), -16);
    EXPECT_EQ(SpriteSheet::stepOf(0.25), -32);
}

TEST(Sprites, UprightPlacesToTheNearestQuarterPixel) {
    SpriteSheet sheet;
    const QImage dot = test::softDot();  // 32 × 32 pixels
    sheet.setImage(dot);
    const double k = 0.25;        // a step exactly: 8 × 8 device pixels
    struct Case {
        double x, y;      // centre
        QPoint at;        // the placement: the image's top-left corner, whole pixels
        int phaseX, phaseY;
    };
    const Case cases[] = {
        {14.0, 14.0, {10, 10}, 0, 0},
        {14.26, 14.0, {10, 10}, 1, 0},  // 10.26: the quarter at 10.25
        {14.6, 13.4, {10, 9}, 2, 2},    // 10.6 → 10.5; 9.4 → 9.5
        {14.88, 14.0, {11, 10}, 0, 0},  // 10.88 → 11
        {-3.3, -0.9, {-8, -5}, 3, 0},   // -7.3 → -7.25 = -8 + 3/4; -4.9 → -5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        QPoint at;
        const SpriteSheet::Sprite* s = sheet.upright(k, c.x, c.y, at);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(at, c.at);
        const SpriteSheet::Sprite expected = sprite::render(dot, k, c.phaseX / 4.0, c.phaseY / 4.0);
        EXPECT_EQ(s->x, expected.x);
        EXPECT_EQ(s->y, expected.y);
        EXPECT_EQ(s->pixels, expected.pixels);
    }
    // Magnified, or too small to keep: the general way.
    QPoint at;
    EXPECT_EQ(sheet.upright(1.5, 10, 10, at), nullptr);
    EXPECT_EQ(sheet.upright(0.001, 10, 10, at), nullptr);
    EXPECT_EQ(SpriteSheet().upright(0.5, 10, 10, at), nullptr);
}

TEST(Sprites, LevelsAverageBlocksOfTheImage) {
    SpriteSheet sheet;
    const QImage dot = test::softDot();
    sheet.setImage(dot);
    for (const auto& [k, want] : std::vector<std::pair<double, int>>{{1.0, 0}, {0.85, 0}, {0.8, 1}, {0.5, 1}, {0.26, 2}, {0.12, 3}, {0.09, 4}, {0.01, 5}}) {
        int shift = -1;
        const QImage& level = sheet.level(k, shift);
        EXPECT_EQ(shift, want) << k;
        EXPECT_EQ(level.width(), dot.width() >> shift);
        // The same weight, to the rounding of each level (a percent): each pixel is its block's average.
        EXPECT_NEAR(sum(level, 24) * (1 << (2 * shift)), sum(dot, 24), 0.01 * sum(dot, 24)) << k;
        // The bordered one: the same pixels inside a transparent frame.
        int same = -1;
        const QImage& framed = sheet.level(k, same, true);
        EXPECT_EQ(same, shift);
        if (shift == 0) continue;
        ASSERT_EQ(framed.size(), level.size() + QSize(2, 2));
        EXPECT_EQ(framed.copy(1, 1, level.width(), level.height()), level);
        EXPECT_EQ(sum(framed, 24), sum(level, 24));
    }
}

// The sprite copy loop is image()'s arithmetic at whole-pixel offsets: the same bytes, whichever
// vector width the processor takes, cut by any clip.
TEST(Sprites, CopyLoopMatchesImageCompositing) {
    QImage src(13, 9, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const int a = (x * 37 + y * 91) % 256;
            src.setPixel(x, y, qRgba(a * (x % 3) / 2, a / 3, a, a));
        }
    // The sprite layout: rows padded to eight pixels with transparent ones, and a row more.
    const int stride = 16;
    std::vector<uint> pixels(std::size_t(stride) * (src.height() + 1), 0);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) pixels[std::size_t(y * stride + x)] = src.pixel(x, y);

    QRegion clip = QRegion(0, 0, 40, 30).subtracted(QRegion(9, 0, 3, 30)).subtracted(QRegion(0, 13, 40, 2));
    clip += QRect(30, 13, 10, 2);
    blit::RegionRows rows;
    rows.reset(clip);
    for (const bool avx2 : {true, false}) {
        blit::allowWide(avx2);
        for (const int alpha : {256, 171, 3})
            for (const QPoint at : {QPoint(3, 4), QPoint(-5, 8), QPoint(31, 11), QPoint(2, 25)}) {
                SCOPED_TRACE(testing::Message() << "alpha " << alpha << " at " << at.x() << "," << at.y() << (avx2 ? " avx2" : ""));
                QImage expected(40, 30, QImage::Format_ARGB32_Premultiplied);
                expected.fill(QColor(20, 90, 60, 140));
                QImage actual = expected;
                blit::image(expected, clip, src, src.rect(), QTransform::fromTranslate(at.x(), at.y()), alpha);
                blit::Target target(actual);
                blit::pixels(target, rows, pixels.data(), stride, src.width(), src.height(), at.x(), at.y(), alpha);
                EXPECT_EQ(actual, expected);
            }
    }
    blit::allowWide(true);
}

} // namespace
} // namespace tw
