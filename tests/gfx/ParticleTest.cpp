#include "GfxTestUtil.h"
#include "support/TestPlatform.h"

#include "gfx/Canvas.h"
#include "gfx/ParticleLayer.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

QImage softDot() {
    Canvas c(QSizeF(16, 16), 2);
    c.layer([](QPainter& p) { p.setPen(Qt::NoPen); p.setBrush(Qt::white); p.drawEllipse(QRectF(3.6, 3.6, 8.8, 8.8)); },
            Shadow{{0, 0}, 2.2, Qt::white});
    return c.image();
}

// A snowfall like the background one: a line above the top edge, two kinds of dots.
std::shared_ptr<ParticleLayer> snowfall(std::uint64_t seed, const QRectF& bounds) {
    auto l = ParticleLayer::make();
    l->setFrame(bounds);
    l->setSeed(seed);
    l->setEmitterShape(ParticleLayer::Shape::line);
    l->setEmitterPosition({bounds.width() / 2, bounds.height() + 16});
    l->setEmitterSize({bounds.width() + 600, 1});
    const QImage dot = softDot();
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
        c.spin = 0.5;
        c.spinRange = 1;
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

} // namespace
} // namespace tw
