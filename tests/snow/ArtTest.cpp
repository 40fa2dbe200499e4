// The snow's and Santa's drawn images: their pixel sizes, stable bytes, a few probes that catch a
// flipped, shifted or mis-scaled drawing, and an art sheet of every image to look at.
#include "snow/SantaArt.h"
#include "snow/SnowArt.h"
#include "snow/ToyArt.h"

#include "support/TestPlatform.h"

#include <QColorSpace>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace tw;

namespace {

struct Named {
    QString name;
    QImage image;
    QSizeF points;
};

std::vector<Named> everyImage() {
    std::vector<Named> all;
    for (SnowArt::Sprite s : SnowArt::sprites) {
        const QImage* image = nullptr;
        switch (s) {
        case SnowArt::Sprite::dot: image = &SnowArt::dot(); break;
        case SnowArt::Sprite::crystal: image = &SnowArt::crystal(); break;
        case SnowArt::Sprite::ball: image = &SnowArt::ball(); break;
        case SnowArt::Sprite::face: image = &SnowArt::face(); break;
        case SnowArt::Sprite::arms: image = &SnowArt::arms(); break;
        }
        all.push_back({QString("snow-") + SnowArt::name(s), *image, SnowArt::size(s)});
    }
    for (const auto& [set, frames] : {std::pair{"reindeer", &SantaArt::reindeer()}, std::pair{"rudolph", &SantaArt::rudolph()},
                                      std::pair{"reindeerFar", &SantaArt::reindeerFar()}})
        for (int i = 0; i < 8; ++i) all.push_back({QString("santa-%1-%2").arg(set).arg(i), (*frames)[i], SantaArt::reindeerSize});
    all.push_back({"santa-sleigh", SantaArt::sleigh(), SantaArt::sleighSize});
    for (int i = 0; i < 3; ++i) all.push_back({QString("santa-gift-%1").arg(i), SantaArt::gifts()[i], SantaArt::giftSize});
    for (int i = 0; i < 2; ++i) all.push_back({QString("santa-sparkle-%1").arg(i), SantaArt::sparkles()[i], SantaArt::sparkleSize});
    all.push_back({"toy-plow", ToyArt::plow(RGB::bytes(31, 122, 77), RGB::bytes(246, 208, 177)), ToyArt::plowSize});
    all.push_back({"toy-plowLamp", ToyArt::plowLamp(), ToyArt::plowSize});
    return all;
}

// Every image in a row-wrapped grid on a night-blue ground, drawn at `zoom` times its pixels.
QImage sheet(const std::vector<Named>& images, int zoom, int columns) {
    int cell = 0;
    for (const Named& n : images) cell = std::max({cell, n.image.width(), n.image.height()});
    cell = cell * zoom + 8;
    const int rows = int((images.size() + std::size_t(columns) - 1) / std::size_t(columns));
    QImage out(columns * cell, rows * cell, QImage::Format_ARGB32_Premultiplied);
    out.fill(QColor(44, 62, 96));
    QPainter p(&out);
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int x = int(i % std::size_t(columns)) * cell, y = int(i / std::size_t(columns)) * cell;
        p.fillRect(QRect(x + 2, y + 2, cell - 4, cell - 4), QColor(60, 84, 126));
        const QImage& img = images[i].image;
        p.drawImage(QRect(x + 4, y + 4, img.width() * zoom, img.height() * zoom), img);
    }
    return out;
}

QByteArray hashOf(const QImage& image) {
    return QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()),
                                    QCryptographicHash::Sha256);
}

// The colour at a point of an image drawn at two pixels a point, y up from the bottom-left corner.
QColor at(const QImage& image, double x, double y) {
    return image.pixelColor(int(std::floor(x * 2)), int(std::floor(image.height() - y * 2)));
}

bool near(const QColor& c, int r, int g, int b, int tolerance = 3) {
    return c.alpha() == 255 && std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance &&
           std::abs(c.blue() - b) <= tolerance;
}

bool isRed(const QColor& c) { return c.alpha() > 200 && c.red() > 180 && c.green() < 90 && c.blue() < 90; }

TEST(Art, EveryImageHasItsPixelSizeAndIsSharedByReference) {
    for (const Named& n : everyImage()) {
        SCOPED_TRACE(n.name.toStdString());
        EXPECT_EQ(n.image.size(), (n.points * 2).toSize());
        EXPECT_EQ(n.image.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_TRUE(n.image.colorSpace() == QColorSpace::SRgb);
        EXPECT_FALSE(n.image.isNull());
    }
    // Drawn once: later calls give the very same images.
    EXPECT_EQ(&SnowArt::ball(), &SnowArt::ball());
    EXPECT_EQ(SnowArt::dot().cacheKey(), SnowArt::dot().cacheKey());
    EXPECT_EQ(&SantaArt::reindeer(), &SantaArt::reindeer());
    EXPECT_EQ(SantaArt::sleigh().cacheKey(), SantaArt::sleigh().cacheKey());
    EXPECT_EQ(SantaArt::gifts()[1].cacheKey(), SantaArt::gifts()[1].cacheKey());
}

TEST(Art, DrawingAgainGivesTheSameBytes) {
    for (SnowArt::Sprite s : SnowArt::sprites) {
        const QImage again = SnowArt::draw(s);
        EXPECT_EQ(hashOf(again), hashOf(SnowArt::draw(s))) << SnowArt::name(s);
        EXPECT_EQ(hashOf(again), hashOf(everyImage()[std::size_t(s)].image)) << SnowArt::name(s);
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(hashOf(SantaArt::drawReindeer(i, false, false)), hashOf(SantaArt::reindeer()[i])) << i;
        EXPECT_EQ(hashOf(SantaArt::drawReindeer(i, true, false)), hashOf(SantaArt::rudolph()[i])) << i;
        EXPECT_EQ(hashOf(SantaArt::drawReindeer(i, false, true)), hashOf(SantaArt::reindeerFar()[i])) << i;
    }
    EXPECT_EQ(hashOf(SantaArt::drawSleigh()), hashOf(SantaArt::sleigh()));
    EXPECT_EQ(hashOf(SantaArt::drawGift(RGB::bytes(196, 43, 51), RGB::bytes(237, 185, 60))), hashOf(SantaArt::gifts()[0]));
    EXPECT_EQ(hashOf(SantaArt::drawSparkle(RGB{1, 1, 1})), hashOf(SantaArt::sparkles()[1]));
}

TEST(Art, SnowColoursAreTheSnowsWhiteAndShade) {
    EXPECT_EQ(SnowArt::white(), QColor(255, 255, 255));
    EXPECT_EQ(SnowArt::shade(), QColor(195, 209, 229));
}

TEST(Art, SnowImagesProbe) {
    // The dot: solid white in the middle, a soft glow around it, nothing in the corners.
    const QImage& dot = SnowArt::dot();
    EXPECT_TRUE(near(at(dot, 8, 8), 255, 255, 255, 0));
    const int glow = at(dot, 8 + 5.4, 8).alpha();
    EXPECT_GT(glow, 10);
    EXPECT_LT(glow, 220);
    EXPECT_EQ(at(dot, 0.5, 0.5).alpha(), 0);

    // The crystal: spokes straight up and down (and at ±60° from them), none across.
    const QImage& crystal = SnowArt::crystal();
    EXPECT_GT(at(crystal, 16, 27).alpha(), 200);
    EXPECT_GT(at(crystal, 16, 5).alpha(), 200);
    EXPECT_GT(at(crystal, 16 + 10 * std::cos(M_PI / 6), 16 + 10 * std::sin(M_PI / 6)).alpha(), 200);
    EXPECT_EQ(at(crystal, 27, 16).alpha(), 0);
    EXPECT_EQ(at(crystal, 5, 16).alpha(), 0);

    // The ball: lit at the upper left, a shaded crescent at the lower right, a speckle in the
    // middle, and its shadow below rather than above.
    const QImage& ball = SnowArt::ball();
    const double r = 20.5;
    EXPECT_TRUE(near(at(ball, 24 + r * M_SQRT1_2, 24 - r * M_SQRT1_2), 195, 209, 229));
    EXPECT_TRUE(near(at(ball, 24 - r * M_SQRT1_2, 24 + r * M_SQRT1_2), 255, 255, 255));
    EXPECT_TRUE(near(at(ball, 24, 24), 221, 230, 241));
    EXPECT_GT(at(ball, 24, 1).alpha(), at(ball, 24, 47).alpha() + 20);

    // The face: hat on top, scarf below, the carrot pointing right.
    const QImage& face = SnowArt::face();
    EXPECT_TRUE(near(at(face, 30, 46), 38, 33, 31));
    EXPECT_TRUE(near(at(face, 25, 19.5), 196, 43, 51));
    EXPECT_TRUE(near(at(face, 35.6, 12), 196, 43, 51));  // the scarf's tail hangs down
    EXPECT_TRUE(near(at(face, 26.1, 32.75), 42, 37, 35));
    EXPECT_TRUE(near(at(face, 36, 28.6), 240, 132, 44));
    EXPECT_EQ(at(face, 24, 28.6).alpha(), 0);

    // The arms: two twigs reaching up and out, one the mirror image of the other.
    const QImage& arms = SnowArt::arms();
    EXPECT_TRUE(near(at(arms, 21.25, 31), 110, 74, 44, 8));
    EXPECT_TRUE(near(at(arms, 84 - 21.25, 31), 110, 74, 44, 8));
    EXPECT_EQ(at(arms, 42, 30).alpha(), 0);
    const QImage mirrored = arms.mirrored(true, false);
    int worst = 0;
    for (int y = 0; y < arms.height(); ++y)
        for (int x = 0; x < arms.width(); ++x) worst = std::max(worst, std::abs(qAlpha(arms.pixel(x, y)) - qAlpha(mirrored.pixel(x, y))));
    EXPECT_LE(worst, 40);
}

TEST(Art, OnlyTheLeadReindeerHasTheRedNose) {
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const double bob = 1.6 * std::sin(2 * i * M_PI / 4);
        EXPECT_TRUE(isRed(at(SantaArt::rudolph()[i], 70, 50 + bob)));
        const QColor plain = at(SantaArt::reindeer()[i], 70, 50 + bob);
        EXPECT_TRUE(near(plain, 46, 27, 20));
        EXPECT_FALSE(isRed(at(SantaArt::reindeerFar()[i], 70, 50 + bob)));
        // The far reindeer is the plain one under a navy veil: darker and bluer fur.
        const QColor fur = at(SantaArt::reindeer()[i], 30, 36 + bob), farFur = at(SantaArt::reindeerFar()[i], 30, 36 + bob);
        EXPECT_TRUE(near(fur, 154, 98, 56));
        EXPECT_NEAR(farFur.red(), 154 * 0.74 + 27 * 0.26, 3);
        EXPECT_NEAR(farFur.blue(), 56 * 0.74 + 74 * 0.26, 3);
        EXPECT_EQ(farFur.alpha(), 255);
        // The veil falls on the reindeer only.
        EXPECT_EQ(at(SantaArt::reindeerFar()[i], 4, 72).alpha(), 0);
    }
}

// The first row, from the top, in which some pixel of the columns x0 ... x1 is more than half
// opaque.
int topRow(const QImage& image, int x0, int x1) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x <= x1; ++x)
            if (qAlpha(image.pixel(x, y)) > 128) return y;
    return -1;
}

TEST(Art, TheGallopRisesAndFallsWithTheStride) {
    // The antlers' tips reach y = 69.8 pt at rest (row 12.4 from the top); the figure sits 1.6 pt
    // higher in frames 1 and 5 and 1.6 pt lower in frames 3 and 7.
    const double rise[] = {0, 1.6, 0, -1.6, 0, 1.6, 0, -1.6};
    for (const auto* set : {&SantaArt::reindeer(), &SantaArt::rudolph(), &SantaArt::reindeerFar()}) {
        const int rest = topRow((*set)[0], 90, 120);
        EXPECT_NEAR(rest, 12.4, 1);
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(topRow((*set)[i], 90, 120), rest - 2 * rise[i], 1) << i;
    }
    // Frames four apart carry the legs in opposite phases: the same height, other legs.
    EXPECT_NE(hashOf(SantaArt::reindeer()[0]), hashOf(SantaArt::reindeer()[4]));
}

TEST(Art, SleighFacesRight) {
    const QImage& sleigh = SantaArt::sleigh();
    EXPECT_TRUE(near(at(sleigh, 50, 9), 237, 185, 60));     // the runner along the bottom
    EXPECT_TRUE(near(at(sleigh, 101, 28), 237, 185, 60));   // curling up at the front
    EXPECT_TRUE(near(at(sleigh, 31, 60), 31, 122, 77));     // the sack at the back
    EXPECT_TRUE(near(at(sleigh, 55, 64.2), 229, 142, 126)); // Santa's nose
    EXPECT_TRUE(near(at(sleigh, 50, 22), 158, 26, 34));     // the dark lower band of the body
    EXPECT_TRUE(near(at(sleigh, 50, 26.5), 246, 235, 221)); // and its cream stripe
    EXPECT_TRUE(near(at(sleigh, 56, 31), 237, 185, 60));    // the star
    EXPECT_TRUE(near(at(sleigh, 77, 43.6), 46, 27, 20));    // the mitten, in front of him
    // The band is clipped to the body: nothing of it in front of the bow or behind the back.
    EXPECT_LT(at(sleigh, 104, 20).alpha(), 60);
    EXPECT_EQ(at(sleigh, 100, 80).alpha(), 0);
    EXPECT_EQ(at(sleigh, 2, 86).alpha(), 0);
}

TEST(Art, PresentsDifferOnlyInColour) {
    const auto& gifts = SantaArt::gifts();
    for (int y = 0; y < gifts[0].height(); ++y)
        for (int x = 0; x < gifts[0].width(); ++x) {
            ASSERT_EQ(qAlpha(gifts[0].pixel(x, y)), qAlpha(gifts[1].pixel(x, y))) << x << "," << y;
            ASSERT_EQ(qAlpha(gifts[0].pixel(x, y)), qAlpha(gifts[2].pixel(x, y))) << x << "," << y;
        }
    const int boxes[3][3] = {{196, 43, 51}, {31, 122, 77}, {246, 235, 221}};
    const int ribbons[3][3] = {{237, 185, 60}, {196, 43, 51}, {196, 43, 51}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(near(at(gifts[i], 6, 7), boxes[i][0], boxes[i][1], boxes[i][2]));
        EXPECT_TRUE(near(at(gifts[i], 6, 14), int(boxes[i][0] * 0.88), int(boxes[i][1] * 0.88), int(boxes[i][2] * 0.88), 4));
        EXPECT_TRUE(near(at(gifts[i], 11, 7), ribbons[i][0], ribbons[i][1], ribbons[i][2]));
        EXPECT_TRUE(near(at(gifts[i], 6.5, 18), ribbons[i][0], ribbons[i][1], ribbons[i][2]));  // the bow on top
    }
}

TEST(Art, SparklesAreFourPointedStars) {
    const auto& sparkles = SantaArt::sparkles();
    EXPECT_TRUE(near(at(sparkles[0], 7, 7), 237, 185, 60));
    EXPECT_TRUE(near(at(sparkles[1], 7, 7), 255, 255, 255));
    for (const QImage& s : sparkles) {
        for (const QPointF tip : {QPointF(12, 7), QPointF(7, 12), QPointF(2, 7), QPointF(7, 2)}) EXPECT_GT(at(s, tip.x(), tip.y()).alpha(), 60);
        EXPECT_EQ(at(s, 10.5, 10.5).alpha(), 0);  // no points on the diagonals
        EXPECT_EQ(at(s, 3.5, 3.5).alpha(), 0);
    }
}

// Every image on its own and on sheets, to look at: build/tests/test-output/art-*.png.
TEST(Art, Sheet) {
    const auto all = everyImage();
    for (const Named& n : all) EXPECT_TRUE(n.image.save(test::outputPath("art-" + n.name + ".png")));
    EXPECT_TRUE(sheet(all, 1, 8).save(test::outputPath("art-sheet.png")));
    // Closer looks, group by group.
    auto group = [&](const QString& prefix) {
        std::vector<Named> some;
        for (const Named& n : all)
            if (n.name.startsWith(prefix)) some.push_back(n);
        return some;
    };
    EXPECT_TRUE(sheet(group("snow-"), 4, 5).save(test::outputPath("art-snow-4x.png")));
    EXPECT_TRUE(sheet(group("santa-reindeer-"), 3, 4).save(test::outputPath("art-reindeer-3x.png")));
    EXPECT_TRUE(sheet(group("santa-rudolph-"), 3, 4).save(test::outputPath("art-rudolph-3x.png")));
    EXPECT_TRUE(sheet(group("santa-reindeerFar-"), 3, 4).save(test::outputPath("art-reindeerFar-3x.png")));
    EXPECT_TRUE(sheet(group("santa-sleigh"), 4, 1).save(test::outputPath("art-sleigh-4x.png")));
    auto small = group("santa-gift-");
    for (const Named& n : group("santa-sparkle-")) small.push_back(n);
    EXPECT_TRUE(sheet(small, 8, 5).save(test::outputPath("art-gifts-8x.png")));
    EXPECT_TRUE(sheet(group("toy-"), 4, 2).save(test::outputPath("art-plow-4x.png")));
}

TEST(Art, ThePloughWearsTheDriversColoursAndItsLampLightsTheRoof) {
    struct Case {
        RGB hat, skin;
    } cases[] = {{RGB::bytes(31, 122, 77), RGB::bytes(246, 208, 177)}, {RGB::bytes(123, 92, 196), RGB::bytes(90, 54, 34)}};
    for (const Case& c : cases) {
        const QImage plow = ToyArt::plow(c.hat, c.skin);
        ASSERT_EQ(plow.size(), QSize(124, 96));
        const QColor hat = c.hat.color(), skin = c.skin.color();
        EXPECT_TRUE(near(at(plow, 18.6, 30.5), hat.red(), hat.green(), hat.blue())) << at(plow, 18.6, 30.5).name().toStdString();
        EXPECT_TRUE(near(at(plow, 18.6, 26), skin.red(), skin.green(), skin.blue())) << at(plow, 18.6, 26).name().toStdString();
        EXPECT_TRUE(near(at(plow, 12, 30), 196, 43, 51));        // the cab
        EXPECT_TRUE(near(at(plow, 20, 14.9), 246, 235, 221));    // the stripe
        EXPECT_TRUE(near(at(plow, 25, 7), 138, 148, 163, 6));     // a wheel
        EXPECT_TRUE(near(at(plow, 20, 41.4), 255, 255, 255));    // snow on the roof
        EXPECT_EQ(at(plow, 60, 45).alpha(), 0);                  // open sky
        EXPECT_EQ(at(plow, 22, 33.5).alpha(), 255);              // the window behind the driver
        // The driver only shows through the window: his hat's tip is cut at the window's top.
        EXPECT_FALSE(near(at(plow, 18.6, 35.3), hat.red(), hat.green(), hat.blue(), 10));
    }
    const QImage lamp = ToyArt::plowLamp();
    ASSERT_EQ(lamp.size(), QSize(124, 96));
    EXPECT_TRUE(near(at(lamp, 19.5, 44.4), 255, 233, 160));
    EXPECT_GT(at(lamp, 15, 41).alpha(), 60);   // the glow
    EXPECT_LT(at(lamp, 15, 41).alpha(), 140);
    EXPECT_EQ(at(lamp, 30, 20).alpha(), 0);
}

} // namespace
