#include "snow/SnowFall.h"

#include "snow/SnowArt.h"
#include "support/TestPlatform.h"

#include "gfx/Renderer.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

using namespace tw;

namespace {

LayerPtr rootOf(double w, double h) {
    auto root = Layer::make();
    root->setBounds(QRectF(0, 0, w, h));
    return root;
}

const ParticleCell& cellOf(const SnowFall& fall, int index) { return fall.layer()->cells().at(std::size_t(index)); }

// The wind's x acceleration of a kind at a media time, as the snowfall computes it.
double windAt(double now, double strength, double drift) {
    return (0.7 * std::cos(0.23 * now) + 0.3 * std::cos(0.61 * now + 1.3)) * strength * drift;
}

int litPixels(const QImage& img) {
    int lit = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) lit += qAlpha(img.pixel(x, y)) > 0;
    return lit;
}

TEST(SnowFall, BuildsUnderTheRootSwitchedOff) {
    auto root = rootOf(800, 600);
    SnowFall fall(*root, 9);
    ASSERT_EQ(root->sublayers().size(), 1u);
    EXPECT_EQ(root->sublayers()[0], fall.container());
    EXPECT_EQ(fall.container()->zPosition(), 900);
    ASSERT_EQ(fall.container()->sublayers().size(), 1u);
    EXPECT_EQ(fall.container()->sublayers()[0], fall.layer());
    EXPECT_EQ(fall.layer()->birthRate(), 0);
    EXPECT_EQ(fall.layer()->emitterShape(), ParticleLayer::Shape::line);
    EXPECT_EQ(fall.layer()->seed(), 9u);
    EXPECT_EQ(fall.size(), QSizeF(0, 0));
    EXPECT_FALSE(fall.amount());
    EXPECT_FALSE(fall.on());
    EXPECT_EQ(fall.stoppedAt(), -INFINITY);

    // Without a seed the system's random source picks one in 1 ... 2^32 - 1.
    SnowFall other(*root);
    EXPECT_GE(other.layer()->seed(), 1u);
    EXPECT_LE(other.layer()->seed(), 0xFFFFFFFFu);
}

TEST(SnowFall, RatesAndSpeedsFollowTheAmountTheWidthAndTheCalm) {
    struct Case {
        double width, height;
        SnowAmount amount;
        double calm;
        double far, mid;  // dots per second
        double hurry;
    };
    // The emitter line is 600 pt wider than the display; the rates are per 1000 pt of it.
    const Case cases[] = {
        {1440, 900, SnowAmount::light, 1, 1.6 * 2.04, 0.9 * 2.04, 0.85},
        {1440, 900, SnowAmount::snowy, 1, 4.2 * 2.04, 2.4 * 2.04, 1.0},
        {2560, 1440, SnowAmount::blizzard, 1, 28 * 3.16, 13 * 3.16, 1.55},
        {800, 600, SnowAmount::snowy, 0.45, 4.2 * 0.63, 2.4 * 0.63, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        auto root = rootOf(c.width, c.height);
        SnowFall fall(*root, 1);
        fall.update(root->bounds(), c.amount, c.calm, true, 10);
        const auto& layer = *fall.layer();
        EXPECT_EQ(layer.emitterSize(), QSizeF(c.width + 600, 1));
        EXPECT_EQ(layer.emitterPosition(), QPointF(c.width / 2, c.height + 16));
        EXPECT_EQ(layer.cullRect(), QRectF(0, 0, c.width, c.height));
        ASSERT_EQ(layer.cells().size(), 2u);
        const ParticleCell& far = cellOf(fall, 0);
        const ParticleCell& mid = cellOf(fall, 1);
        EXPECT_EQ(far.name, "far");
        EXPECT_EQ(mid.name, "mid");
        EXPECT_NEAR(far.birthRate, c.far, 1e-4);
        EXPECT_NEAR(mid.birthRate, c.mid, 1e-4);
        EXPECT_DOUBLE_EQ(far.velocity, 26 * c.hurry);
        EXPECT_DOUBLE_EQ(far.velocityRange, 8 * c.hurry);
        EXPECT_DOUBLE_EQ(mid.velocity, 40 * c.hurry);
        EXPECT_DOUBLE_EQ(mid.velocityRange, 10 * c.hurry);
        EXPECT_DOUBLE_EQ(SnowFall::hurry(c.amount), c.hurry);
        // Long enough for the slowest dot at the lightest amount to fall past the bottom edge.
        EXPECT_NEAR(far.lifetime, (c.height + 70) / (18 * 0.85), 1e-3);
        EXPECT_NEAR(mid.lifetime, (c.height + 70) / (30 * 0.85), 1e-3);
        EXPECT_NEAR(far.scale, 0.24, 1e-12);
        EXPECT_NEAR(mid.scale, 0.36, 1e-12);
        EXPECT_NEAR(far.color.alphaF(), 0.62, 1e-3);
        EXPECT_NEAR(mid.color.alphaF(), 0.8, 1e-3);
        EXPECT_NEAR(far.alphaRange, 0.3, 1e-6);
        EXPECT_NEAR(far.emissionRange, M_PI / 16, 1e-12);
        EXPECT_EQ(far.emissionLongitude, 0);  // straight down
        EXPECT_EQ(far.contents.cacheKey(), SnowArt::dot().cacheKey());
        EXPECT_EQ(far.contentsScale, 2);
        // The wind is there from the first frame.
        EXPECT_NEAR(far.xAcceleration, windAt(10, c.calm * SnowFall::windStrength(c.amount), 0.5), 1e-9);
        EXPECT_NEAR(mid.xAcceleration, windAt(10, c.calm * SnowFall::windStrength(c.amount), 0.75), 1e-9);
    }
}

TEST(SnowFall, AChangeOfAmountOrCalmRetunesWithoutARebuild) {
    auto root = rootOf(1440, 900);
    SnowFall fall(*root, 3);
    double now = 0;
    for (int i = 0; i < 600; ++i) fall.update(root->bounds(), SnowAmount::snowy, 1, true, now += 1.0 / 60);
    const std::size_t inAir = fall.layer()->particleCount();
    ASSERT_GT(inAir, 50u);
    const double lifetime = cellOf(fall, 0).lifetime;
    // A mark the snowfall never sets: a rebuild would make fresh cells without it.
    fall.layer()->cell("far")->spin = 0.25;

    fall.update(root->bounds(), SnowAmount::blizzard, 1, true, now += 1.0 / 60);
    EXPECT_EQ(fall.amount(), SnowAmount::blizzard);
    EXPECT_EQ(cellOf(fall, 0).spin, 0.25);
    EXPECT_NEAR(cellOf(fall, 0).birthRate, 28 * 2.04, 1e-4);
    EXPECT_NEAR(cellOf(fall, 1).birthRate, 13 * 2.04, 1e-4);
    EXPECT_DOUBLE_EQ(cellOf(fall, 0).velocity, 26 * 1.55);
    EXPECT_DOUBLE_EQ(cellOf(fall, 1).velocityRange, 10 * 1.55);
    EXPECT_EQ(cellOf(fall, 0).lifetime, lifetime);
    EXPECT_GE(fall.layer()->particleCount(), inAir - 5);  // the dots in the air keep falling
    // The retune writes the wind for the new amount at once.
    EXPECT_NEAR(cellOf(fall, 1).xAcceleration, windAt(now, 14, 0.75), 1e-9);
    EXPECT_EQ(fall.windAt(), now);

    // The calm factor alone retunes the rates, not the speeds.
    fall.update(root->bounds(), SnowAmount::blizzard, 0.5, true, now += 1.0 / 60);
    EXPECT_EQ(cellOf(fall, 0).spin, 0.25);
    EXPECT_NEAR(cellOf(fall, 0).birthRate, 28 * 1.02, 1e-4);
    EXPECT_DOUBLE_EQ(cellOf(fall, 0).velocity, 26 * 1.55);
    EXPECT_NEAR(cellOf(fall, 0).xAcceleration, windAt(now, 0.5 * 14, 0.5), 1e-9);

    // A new display size rebuilds the cells for it.
    auto wide = QRectF(0, 0, 1920, 1080);
    fall.update(wide, SnowAmount::blizzard, 0.5, true, now += 1.0 / 60);
    EXPECT_EQ(fall.size(), QSizeF(1920, 1080));
    EXPECT_EQ(cellOf(fall, 0).spin, 0);
    EXPECT_NEAR(cellOf(fall, 0).lifetime, (1080 + 70) / (18 * 0.85), 1e-3);
    EXPECT_NEAR(cellOf(fall, 0).birthRate, 28 * 0.5 * 2.52, 1e-4);
    EXPECT_EQ(fall.layer()->emitterSize(), QSizeF(2520, 1));
}

TEST(SnowFall, WindIsWrittenAtMostEveryThreeTenthsOfASecond) {
    auto root = rootOf(600, 400);
    SnowFall fall(*root, 3);
    fall.update(root->bounds(), SnowAmount::blizzard, 1, true, 5);
    const double first = cellOf(fall, 0).xAcceleration;
    EXPECT_NEAR(first, windAt(5, 14, 0.5), 1e-9);
    fall.update(root->bounds(), SnowAmount::blizzard, 1, true, 5.2);
    EXPECT_EQ(cellOf(fall, 0).xAcceleration, first);
    fall.update(root->bounds(), SnowAmount::blizzard, 1, true, 5.31);
    EXPECT_NEAR(cellOf(fall, 0).xAcceleration, windAt(5.31, 14, 0.5), 1e-9);
    EXPECT_NE(cellOf(fall, 0).xAcceleration, first);
}

TEST(SnowFall, SwitchingOffFadesOverFiveSecondsAndOnShowsItAtOnce) {
    auto root = rootOf(600, 400);
    SnowFall fall(*root, 4);
    double now = 100;
    for (int i = 0; i < 300; ++i) fall.update(root->bounds(), SnowAmount::snowy, 1, true, now += 1.0 / 60);
    ASSERT_TRUE(fall.on());
    EXPECT_EQ(fall.layer()->birthRate(), 1);
    const std::size_t inAir = fall.layer()->particleCount();
    ASSERT_GT(inAir, 0u);

    const double off = now += 1.0 / 60;
    fall.update(root->bounds(), SnowAmount::snowy, 1, false, off);
    EXPECT_FALSE(fall.on());
    EXPECT_EQ(fall.stoppedAt(), off);
    EXPECT_EQ(fall.layer()->birthRate(), 0);
    EXPECT_EQ(fall.layer()->opacity(), 0);
    ASSERT_NE(fall.layer()->animation("fade"), nullptr);
    EXPECT_NEAR(fall.layer()->presentedOpacity(off), 1, 1e-9);
    EXPECT_NEAR(fall.layer()->presentedOpacity(off + 2.5), 0.5, 1e-9);
    EXPECT_NEAR(fall.layer()->presentedOpacity(off + 5), 0, 1e-9);

    // Two seconds into the fade: the dots still fall, fainter.
    for (int i = 0; i < 120; ++i) fall.update(root->bounds(), SnowAmount::snowy, 1, false, now += 1.0 / 60);
    EXPECT_GT(fall.layer()->particleCount(), 0u);
    EXPECT_NEAR(fall.layer()->presentedOpacity(now), 1 - (now - off) / 5, 1e-9);

    // Back on: no fade, full opacity at once.
    fall.update(root->bounds(), SnowAmount::snowy, 1, true, now += 1.0 / 60);
    EXPECT_TRUE(fall.on());
    EXPECT_EQ(fall.layer()->animation("fade"), nullptr);
    EXPECT_EQ(fall.layer()->opacity(), 1);
    EXPECT_EQ(fall.layer()->presentedOpacity(now), 1);
    EXPECT_EQ(fall.layer()->birthRate(), 1);
    EXPECT_EQ(fall.stoppedAt(), off);
    const QImage shown = renderImage(*root, 1, now);
    EXPECT_GT(litPixels(shown), 0);

    // Off again: a new fade from what is shown.
    const double again = now += 1.0 / 60;
    fall.update(root->bounds(), SnowAmount::snowy, 1, false, again);
    EXPECT_EQ(fall.stoppedAt(), again);
    EXPECT_NEAR(fall.layer()->presentedOpacity(again + 1), 0.8, 1e-9);
}

TEST(SnowFall, DotsBelowTheDisplayAreDropped) {
    // A short display: the dots cross it in a few seconds but live for many more.
    auto root = rootOf(400, 60);
    SnowFall fall(*root, 6);
    double now = 0;
    for (int i = 0; i < 60 * 40; ++i) fall.update(root->bounds(), SnowAmount::blizzard, 1, true, now += 1.0 / 60);
    const double width = 1.0;  // thousands of points of emitter line
    const double born = (28 + 13) * width * 40;
    const double crossing = (60 + 16 + 10) / ((26 - 8) * 1.55);  // the slowest far dot, plus margins
    // Without the cull every dot born in the last lifetime would still be here.
    EXPECT_GT(cellOf(fall, 0).lifetime, 8);
    EXPECT_LT(double(fall.layer()->particleCount()), (28 + 13) * width * crossing * 1.3);
    EXPECT_LT(double(fall.layer()->particleCount()), born / 5);
    EXPECT_GT(fall.layer()->particleCount(), 20u);
}

QImage runFrames(std::uint64_t seed, int frames) {
    auto root = rootOf(320, 200);
    SnowFall fall(*root, seed);
    Renderer renderer(root, 2);
    QImage target(renderer.size(), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    double now = 50;
    for (int i = 0; i < frames; ++i) {
        now += 1.0 / 60;
        // The amount changes on the way, and the snow stops for a while.
        const SnowAmount amount = i < frames / 3 ? SnowAmount::snowy : SnowAmount::blizzard;
        const bool on = i < frames / 2 || i > frames * 2 / 3;
        fall.update(root->bounds(), amount, 1, on, now);
        renderer.damage(now);
        renderer.paint(painter);
    }
    painter.end();
    return target;
}

TEST(SnowFall, TheSameSeedDrawsTheSamePictures) {
    const QImage a = runFrames(77, 900);
    const QImage b = runFrames(77, 900);
    EXPECT_EQ(a, b);
    EXPECT_GT(litPixels(a), 300);
    EXPECT_NE(a, runFrames(78, 900));
}

// Over a night sky, to look at: a blizzard at one and at two pixels a point.
TEST(SnowFall, Pictures) {
    for (const double scale : {1.0, 2.0}) {
        auto root = rootOf(480, 270);
        SnowFall fall(*root, 5);
        double now = 0;
        for (int i = 0; i < 60 * 20; ++i) fall.update(root->bounds(), SnowAmount::blizzard, 1, true, now += 1.0 / 60);
        QImage sky(int(480 * scale), int(270 * scale), QImage::Format_ARGB32_Premultiplied);
        sky.fill(QColor(44, 62, 96));
        QPainter p(&sky);
        p.drawImage(0, 0, renderImage(*root, scale, now));
        p.end();
        EXPECT_TRUE(sky.save(test::outputPath(QString("snowfall-blizzard-%1x.png").arg(scale))));
    }
}

TEST(SnowFall, MaskShowsOnlyTheOpenRectangles) {
    auto root = rootOf(300, 200);
    SnowFall fall(*root, 12);
    double now = 0;
    for (int i = 0; i < 60 * 20; ++i) fall.update(root->bounds(), SnowAmount::blizzard, 1, true, now += 1.0 / 60);
    ASSERT_GT(litPixels(renderImage(*root, 1, now)), 500);

    fall.setMask(std::vector<QRectF>{});
    EXPECT_EQ(fall.container()->maskRects(), std::vector<QRectF>{});
    EXPECT_EQ(litPixels(renderImage(*root, 1, now)), 0);

    // Only the left half (layer coordinates, y up) shows.
    fall.setMask(std::vector<QRectF>{QRectF(0, 0, 150, 200)});
    const QImage half = renderImage(*root, 1, now);
    int left = 0, right = 0;
    for (int y = 0; y < half.height(); ++y)
        for (int x = 0; x < half.width(); ++x) (x < 150 ? left : right) += qAlpha(half.pixel(x, y)) > 0;
    EXPECT_GT(left, 200);
    EXPECT_EQ(right, 0);

    fall.setMask(std::nullopt);
    EXPECT_FALSE(fall.container()->maskRects());
    EXPECT_FALSE(fall.maskRects());
    EXPECT_GT(litPixels(renderImage(*root, 1, now)), 500);
}

} // namespace
