#include "GfxTestUtil.h"
#include "support/TestPlatform.h"

#include "gfx/Blit.h"
#include "gfx/Canvas.h"
#include "gfx/ParticleLayer.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace tw {
namespace {

// A snowfall like the background one: a line above the top edge, two kinds of dots, turning
// at `spin` radians a second (give or take `spinRange`).
std::shared_ptr<ParticleLayer> snowfall(std::uint64_t seed, const QRectF& bounds, double spin = 0.5, double spinRange = 1) {
    auto l = ParticleLayer::make();
    l->setFrame(bounds);
    l->setSeed(seed);
    l->setEmitterShape(ParticleLayer::Shape::line);
    l->setEmitterPosition({bounds.width() / 2, bounds.height() + 16});
    l->setEmitterSize({bounds.width() + 600, 1});
    const QImage dot = test::softDot();
    std::vector<ParticleCell> cells;
    for (const auto& [name, scale, speed, range, alpha] :
         std::vector<std::tuple<QString, double, double, double, double>>{{"far", 0.24, 26, 8, 0.62}, {"mid", 0.36, 40, 10, 0.8}}) {
        ParticleCell c;
        c.name = name;
        c.contents = dot;
        c.contentsScale = 2;
        c.scale = scale;
        c.scaleRange = 0.06;
        c.emissionRange = M_PI / 16;
        c.velocity = speed * 1.55;
        c.velocityRange = range * 1.55;
        c.lifetime = (bounds.height() + 70) / ((speed - range) * 0.85);
        c.color = QColor::fromRgbF(1, 1, 1, alpha);
        c.alphaRange = 0.2;
        c.birthRate = 60;
        c.spin = spin;
        c.spinRange = spinRange;
        cells.push_back(c);
    }
    l->setCells(cells);
    return l;
}

QImage run(std::uint64_t seed, int frames, double dt) {
    auto root = test::rootOf(300, 200);
    auto snow = snowfall(seed, root->bounds());
    root->addSublayer(snow);
    for (int i = 0; i < frames; ++i) snow->step(dt);
    return renderImage(*root, 2, 0);
}

TEST(ParticleLayer, SameSeedAndStepsGiveTheSamePixels) {
    const QImage a = run(42, 120, 1.0 / 60);
    const QImage b = run(42, 120, 1.0 / 60);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, run(43, 120, 1.0 / 60));
    // The picture is not empty: dots fell into it.
    int lit = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) lit += qAlpha(a.pixel(x, y)) > 0;
    EXPECT_GT(lit, 500);
    a.save(test::outputPath("gfx-particles.png"));
}

TEST(ParticleLayer, RendererAdvancesToTheFrameTimeLikeSteppingByHand) {
    auto rootA = test::rootOf(300, 200);
    auto snowA = snowfall(7, rootA->bounds());
    rootA->addSublayer(snowA);
    Renderer renderer(rootA, 1);
    for (int i = 0; i <= 90; ++i) renderer.damage(100 + i / 60.0);

    // The same steps by hand: the differences of the frame times.
    auto snowB = snowfall(7, rootA->bounds());
    for (int i = 1; i <= 90; ++i) snowB->step((100 + i / 60.0) - (100 + (i - 1) / 60.0));
    ASSERT_EQ(snowA->particleCount(), snowB->particleCount());
    auto rootB = test::rootOf(300, 200);
    rootB->addSublayer(snowB);
    EXPECT_EQ(renderImage(*rootA, 1, 0), renderImage(*rootB, 1, 0));
}

TEST(ParticleLayer, BirthRateLifetimeAndDirection) {
    auto l = ParticleLayer::make();
    l->setSeed(1);
    l->setEmitterPosition({0, 0});
    QImage dot(2, 2, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::white);
    ParticleCell c;
    c.contents = dot;
    c.birthRate = 50;
    c.lifetime = 1;
    c.velocity = 10;
    c.emissionLongitude = M_PI / 2;  // to the right
    l->setCells({c});
    for (int i = 0; i < 30; ++i) l->step(0.01);
    EXPECT_NEAR(double(l->particleCount()), 15, 1);  // 50 a second for 0.3 s
    for (int i = 0; i < 100; ++i) l->step(0.01);
    EXPECT_NEAR(double(l->particleCount()), 50, 1);  // steady: one second's worth alive
    // Every particle flies right along y = 0.
    const QImage img = [&] {
        auto root = test::rootOf(20, 20);
        l->setPosition({0, 10});
        l->setBounds(QRectF(0, 0, 0, 0));
        l->setAnchorPoint({0, 0});
        root->addSublayer(l);
        return renderImage(*root, 1, 0);
    }();
    EXPECT_GT(qAlpha(img.pixel(5, 9)), 0);
    EXPECT_EQ(qAlpha(img.pixel(5, 3)), 0);
    EXPECT_EQ(qAlpha(img.pixel(5, 16)), 0);

    l->setBirthRate(0);
    for (int i = 0; i < 101; ++i) l->step(0.01);
    EXPECT_EQ(l->particleCount(), 0u);
}

TEST(ParticleLayer, WindMovesParticlesAlreadyInTheAir) {
    auto l = snowfall(5, QRectF(0, 0, 300, 200));
    for (int i = 0; i < 60; ++i) l->step(1.0 / 60);
    auto still = snowfall(5, QRectF(0, 0, 300, 200));
    for (int i = 0; i < 60; ++i) still->step(1.0 / 60);
    l->cell("far")->xAcceleration = 30;
    l->cell("mid")->xAcceleration = 30;
    ASSERT_EQ(l->cell("none"), nullptr);
    for (int i = 0; i < 60; ++i) {
        l->step(1.0 / 60);
        still->step(1.0 / 60);
    }
    auto root = test::rootOf(300, 200);
    root->addSublayer(l);
    auto rootStill = test::rootOf(300, 200);
    rootStill->addSublayer(still);
    EXPECT_NE(renderImage(*root, 1, 0), renderImage(*rootStill, 1, 0));
}

TEST(ParticleLayer, CullRectDropsWhatFellBelowIt) {
    auto culled = snowfall(9, QRectF(0, 0, 300, 200));
    culled->setCullRect(QRectF(0, 100, 300, 130));
    auto plain = snowfall(9, QRectF(0, 0, 300, 200));
    for (int i = 0; i < 600; ++i) {
        culled->step(1.0 / 60);
        plain->step(1.0 / 60);
    }
    EXPECT_LT(culled->particleCount(), plain->particleCount());
    EXPECT_GT(culled->particleCount(), 0u);
    // What is drawn inside the cull rectangle is the same.
    auto a = test::rootOf(300, 200);
    a->addSublayer(culled);
    auto b = test::rootOf(300, 200);
    b->addSublayer(plain);
    const QImage ia = renderImage(*a, 1, 0), ib = renderImage(*b, 1, 0);
    EXPECT_EQ(ia.copy(0, 0, 300, 90), ib.copy(0, 0, 300, 90));
}

// One still dot of the soft image centred at `centre` (layer points, in a 40 × 40 layer), turned
// by `angle`.
std::shared_ptr<ParticleLayer> oneDot(QPointF centre, double scale, double angle = 0) {
    auto l = ParticleLayer::make();
    l->setFrame(QRectF(0, 0, 40, 40));
    l->setEmitterPosition(centre);
    ParticleCell c;
    c.contents = test::softDot();
    c.contentsScale = 2;
    c.scale = scale;
    c.lifetime = 100;
    c.birthRate = 1;
    c.spin = angle;
    l->setCells({c});
    l->step(1);  // one birth, at the end of the step: at the emitter, age 0
    l->setBirthRate(0);
    l->step(1);  // still, turned by `angle`
    return l;
}

struct Weight {
    double alpha = 0;  // the sum of the alpha of every pixel
    QPointF centre;    // of the alpha, in pixels
};

Weight weigh(const QImage& image) {
    Weight w;
    double sx = 0, sy = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(image.pixel(x, y));
            w.alpha += a;
            sx += a * (x + 0.5);
            sy += a * (y + 0.5);
        }
    if (w.alpha > 0) w.centre = QPointF(sx / w.alpha, sy / w.alpha);
    return w;
}

// Sampling a 32-pixel image down to a few pixels without averaging made a dot up to a third
// brighter or dimmer depending on where it fell between pixels; a dot now weighs the same
// wherever it falls, and its weight's centre follows it smoothly. Upright dots (sprites) keep
// their weight within half a percent; turned ones are resampled bilinearly, which for a dot of
// three pixels turned by a large angle still moves its weight by up to a tenth.
TEST(ParticleLayer, ADotIsEquallyBrightWhereverItFalls) {
    struct Case {
        double scale;   // of the particle
        double pixels;  // per point
        double angle;
        double spread;  // the brightest over the dimmest, at most
    };
    for (const Case c : {Case{0.24, 1, 0, 1.01}, Case{0.36, 1, 0, 1.01}, Case{0.18, 1, 0, 1.01}, Case{0.36, 2, 0, 1.01},
                         Case{0.24, 1, 0.3, 1.03}, Case{0.36, 2, 0.3, 1.03}, Case{0.18, 1, 2, 1.1}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " at " << c.pixels << "x, turned " << c.angle);
        double lightest = 0, darkest = 1e18;
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i) {
                const QPointF centre(20 + i / 8.0 / c.pixels, 20 + j / 8.0 / c.pixels);
                auto root = test::rootOf(40, 40);
                root->addSublayer(oneDot(centre, c.scale, c.angle));
                const Weight w = weigh(renderImage(*root, c.pixels, 0));
                lightest = std::max(lightest, w.alpha);
                darkest = std::min(darkest, w.alpha);
                // y down in the image.
                EXPECT_NEAR(w.centre.x(), centre.x() * c.pixels, 0.15) << i << "," << j;
                EXPECT_NEAR(w.centre.y(), (40 - centre.y()) * c.pixels, 0.15) << i << "," << j;
            }
        EXPECT_GT(darkest, 0);
        EXPECT_LT(lightest / darkest, c.spread);
    }
}

// A round dot turned looks the same as upright: the turned ones go the general way (averaged
// levels, bilinear sampling), the upright ones through sprites, and the two pictures agree.
TEST(ParticleLayer, UprightDotsLookLikeTurnedOnes) {
    auto run = [](double spin) {
        auto root = test::rootOf(300, 200);
        auto snow = snowfall(11, root->bounds(), spin, 0);
        root->addSublayer(snow);
        for (int i = 0; i < 150; ++i) snow->step(1.0 / 60);
        return renderImage(*root, 1, 0);
    };
    const QImage upright = run(0), turned = run(0.4);
    upright.save(test::outputPath("gfx-particles-upright.png"));
    turned.save(test::outputPath("gfx-particles-turned.png"));
    const Weight a = weigh(upright), b = weigh(turned);
    ASSERT_GT(a.alpha, 20000);
    EXPECT_NEAR(a.alpha / b.alpha, 1, 0.03);
    // Pixel by pixel, blurred over 3 × 3 pixels: the sprites' quarter-pixel places and scale
    // steps move a dot's light a little, and the turned dots, resampled bilinearly from their
    // averaged image, come out a little softer (31 here); the upright picture moved by half a
    // pixel differs by 42, by a pixel 84.
    auto blurred = [](const QImage& img, int x, int y) {
        int s = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) s += qAlpha(img.pixel(std::clamp(x + dx, 0, img.width() - 1), std::clamp(y + dy, 0, img.height() - 1)));
        return s / 9.0;
    };
    double worst = 0;
    for (int y = 0; y < upright.height(); ++y)
        for (int x = 0; x < upright.width(); ++x) worst = std::max(worst, std::abs(blurred(upright, x, y) - blurred(turned, x, y)));
    EXPECT_LT(worst, 36);
}

// The renderer repaints a snowfall by parts of the target (its damage): the parts must make the
// same picture as one whole repaint, through masks and a fade, frame after frame.
TEST(ParticleLayer, RepaintInPartsEqualsTheWhole) {
    for (const double scale : {1.0, 2.0, 1.5}) {
        SCOPED_TRACE(scale);
        // The eight-pixel loop at one scale, the four-pixel one at the others: the same bytes.
        blit::allowWide(scale == 1.0);
        auto root = test::rootOf(300, 200);
        auto holder = Layer::make();
        holder->setFrame(root->bounds());
        root->addSublayer(holder);
        auto snow = snowfall(21, root->bounds(), 0, 0);
        snow->setCullRect(root->bounds());
        // Hard-edged squares too: their edges reach the last pixel of their boxes.
        std::vector<ParticleCell> cells = snow->cells();
        ParticleCell square = cells[0];
        square.name = "square";
        square.contents = QImage(10, 10, QImage::Format_ARGB32_Premultiplied);
        square.contents.fill(QColor(255, 240, 200));
        square.contentsScale = 2;
        square.scale = 0.5;
        square.scaleRange = 0.3;
        cells.push_back(square);
        snow->setCells(cells);
        holder->addSublayer(snow);
        Renderer renderer(root, scale);
        QImage target(renderer.size(), QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        QPainter painter(&target);
        double now = 5;
        for (int frame = 0; frame < 150; ++frame) {
            now += 1.0 / 60;
            if (frame == 40) holder->setMaskRects(std::vector<QRectF>{QRectF(0, 0, 130, 200), QRectF(170.5, 60.25, 100, 90)});
            if (frame == 80) snow->setOpacity(0.55);
            if (frame == 110) holder->setMaskRects(std::nullopt);
            const QRegion damage = renderer.damage(now).toQRegion();
            if (frame % 2) {
                renderer.paint(painter);
            } else {
                // Two halves cut through dots: a band of odd rows, and the rest.
                QRegion band;
                for (int y = 3; y < target.height(); y += 7) band += QRect(0, y, target.width(), 3);
                renderer.paint(painter, damage & band);
                renderer.paint(painter, damage - band);
            }
            if (frame % 10 == 9) {
                ASSERT_EQ(target, renderImage(*root, scale, now)) << "frame " << frame;
            }
        }
    }
    blit::allowWide(true);
}

} // namespace
} // namespace tw
