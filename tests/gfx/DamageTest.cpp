#include "GfxTestUtil.h"

#include "gfx/ParticleLayer.h"
#include "gfx/ShapeLayer.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tw {
namespace {

using test::box;
using test::rootOf;
using test::Target;

long areaOf(const QRegion& r) {
    long area = 0;
    for (const QRect& rect : r) area += long(rect.width()) * rect.height();
    return area;
}

TEST(Damage, FirstFrameIsWholeThenNothingChangedIsNothing) {
    auto root = rootOf(200, 100);
    root->addSublayer(box(QRectF(10, 10, 20, 20), Qt::red));
    Target t(root, 1);
    EXPECT_EQ(t.frame(0), QRegion(0, 0, 200, 100));
    EXPECT_TRUE(t.frame(1.0 / 60).isEmpty());
    EXPECT_TRUE(t.renderer.pending().isEmpty());
}

TEST(Damage, SettingEqualValuesDamagesNothing) {
    auto root = rootOf(200, 100);
    auto l = box(QRectF(10, 10, 20, 20), Qt::red);
    root->addSublayer(l);
    Target t(root, 1);
    t.frame(0);
    l->setFrame(QRectF(10, 10, 20, 20));
    l->setBackgroundColor(Qt::red);
    l->setOpacity(1);
    l->setHidden(false);
    l->setTransform(QTransform());
    l->setMaskRects(std::nullopt);
    EXPECT_TRUE(t.frame(1).isEmpty());
}

TEST(Damage, MovedLayerDamagesExactlyItsOldAndNewRectangles) {
    for (double scale : {1.0, 2.0}) {
        auto root = rootOf(200, 100);
        auto moving = box(QRectF(10, 10, 20, 20), Qt::red);
        root->addSublayer(box(QRectF(100, 50, 30, 30), Qt::blue));
        root->addSublayer(moving);
        Target t(root, scale);
        t.frame(0);
        moving->setPosition(moving->position() + QPointF(40, 0));
        const QRegion d = t.frame(1);
        // y flips: the layer's rows 10 .. 30 from the bottom are image rows 70 .. 90.
        const QRegion expected = QRegion(QRect(10 * scale, 70 * scale, 20 * scale, 20 * scale)) +
                                 QRegion(QRect(50 * scale, 70 * scale, 20 * scale, 20 * scale));
        EXPECT_EQ(d, expected) << scale;
        // Painting only the damage gives the same picture as painting everything.
        EXPECT_EQ(t.image, renderImage(*root, scale, 1)) << scale;
    }
}

TEST(Damage, ManyMovingLayersDamageTheUnionOfTheirRectanglesInFewerPieces) {
    // Overlapping boxes in a cluster, all moving a little (as lights sway): the damage covers the
    // union of their old and new rectangles and at most an eighth more, in fewer pieces than the
    // union itself has (a layer's old and new rectangles go as their box).
    auto root = rootOf(300, 200);
    std::vector<LayerPtr> boxes;
    for (int i = 0; i < 60; ++i) {
        auto l = box(QRectF(10 + (i * 37) % 230, 10 + (i * 23) % 150, 12 + i % 30, 9 + (i * 7) % 35), QColor(200, 40 + 3 * i, 90, 160));
        root->addSublayer(l);
        boxes.push_back(l);
    }
    Target t(root, 1);
    t.frame(0);
    for (int frame = 1; frame <= 3; ++frame) {
        QRegion expected;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            auto& l = boxes[i];
            if ((i + frame) % 3 == 0) continue;  // some stay put
            const QRect before = QRectF(l->frame().x(), 200 - l->frame().bottom(), l->frame().width(), l->frame().height()).toAlignedRect();
            l->setPosition(l->position() + QPointF(0.5 * frame - 1.3 * (i % 4), 0.7 * ((i + frame) % 5) - 1.1));
            const QRect after = QRectF(l->frame().x(), 200 - l->frame().bottom(), l->frame().width(), l->frame().height()).toAlignedRect();
            expected += before;
            expected += after;
        }
        const QRegion d = t.frame(frame);
        EXPECT_TRUE((expected - d).isEmpty()) << frame;
        EXPECT_LE(areaOf(d) * 8, areaOf(expected) * 9) << frame;
        EXPECT_LT(d.rectCount(), expected.rectCount()) << frame;
        EXPECT_EQ(t.image, renderImage(*root, 1, frame)) << frame;
    }
}

TEST(Damage, ChangesOfEachKindDamageTheLayer) {
    struct Case {
        const char* what;
        std::function<void(Layer&)> change;
    };
    const std::vector<Case> cases = {
        {"opacity", [](Layer& l) { l.setOpacity(0.5); }},
        {"hidden", [](Layer& l) { l.setHidden(true); }},
        {"colour", [](Layer& l) { l.setBackgroundColor(Qt::green); }},
        {"contents", [](Layer& l) {
             QImage i(4, 4, QImage::Format_ARGB32_Premultiplied);
             i.fill(Qt::yellow);
             l.setContents(i);
         }},
        {"z", [](Layer& l) { l.setZPosition(5); }},
        {"mask", [](Layer& l) { l.setMaskRects(std::vector<QRectF>{QRectF(0, 0, 5, 5)}); }},
        {"removed", [](Layer& l) { l.removeFromSuperlayer(); }},
    };
    for (const auto& c : cases) {
        auto root = rootOf(100, 100);
        auto l = box(QRectF(10, 10, 20, 20), Qt::red);
        root->addSublayer(box(QRectF(60, 60, 20, 20), Qt::blue));
        root->addSublayer(l);
        Target t(root, 1);
        t.frame(0);
        c.change(*l);
        EXPECT_EQ(t.frame(1), QRegion(10, 70, 20, 20)) << c.what;
        EXPECT_EQ(t.image, renderImage(*root, 1, 1)) << c.what;
    }
}

TEST(Damage, ChildrenOfAMovedContainerAndNewLayers) {
    auto root = rootOf(200, 100);
    auto container = Layer::make();
    container->setFrame(QRectF(0, 0, 200, 100));
    auto a = box(QRectF(10, 10, 10, 10), Qt::red);
    auto b = box(QRectF(50, 10, 10, 10), Qt::red);
    container->addSublayer(a);
    container->addSublayer(b);
    root->addSublayer(container);
    Target t(root, 1);
    t.frame(0);

    // The container's painted extent is what its sublayers cover.
    container->setPosition(container->position() + QPointF(0, 20));
    EXPECT_EQ(t.frame(1), QRegion(10, 80, 50, 10) + QRegion(10, 60, 50, 10));

    // A layer added deep inside damages only its own place.
    auto c = box(QRectF(100, 50, 5, 5), Qt::green);
    b->addSublayer(c);  // in b's space: b is at (50, 30) in the root
    EXPECT_EQ(t.frame(2), QRegion(150, 15, 5, 5));
    EXPECT_EQ(t.image, renderImage(*root, 1, 2));
}

TEST(Damage, RunningAnimationDamagesEveryFrameUntilItEnds) {
    auto root = rootOf(100, 100);
    auto l = box(QRectF(10, 10, 20, 20), Qt::red);
    root->addSublayer(l);
    Target t(root, 1);
    t.frame(0);
    Animation a;
    a.key = Animation::Key::opacity;
    a.from = 0.0;
    a.to = 1.0;
    a.duration = 0.05;
    a.beginTime = 0.01;
    l->addAnimation(a, "in");
    const QRegion at(10, 70, 20, 20);
    EXPECT_EQ(t.frame(0.02), at);
    EXPECT_EQ(t.frame(0.04), at);
    EXPECT_EQ(t.frame(0.07), at);  // over: one last frame shows the model value
    EXPECT_FALSE(l->hasAnimations());
    EXPECT_TRUE(t.frame(0.08).isEmpty());
    EXPECT_EQ(t.image, renderImage(*root, 1, 0.08));
}

TEST(Damage, AnOpacityChangeDamagesOnlyWhenEightBitsShowIt) {
    // Levels are 1/255 apart: 0.4 is level 102 exactly.
    constexpr double level = 1.0 / 255;
    struct Case {
        const char* what;
        double from;
        std::vector<double> steps;  // set one after the other, a frame after each
        std::vector<bool> damaged;
    };
    const std::vector<Case> cases = {
        {"less than half a level up", 0.4, {0.4 + 0.4 * level}, {false}},
        {"more than half a level up", 0.4, {0.4 + 0.6 * level}, {true}},
        {"less than half a level down", 0.4, {0.4 - 0.4 * level}, {false}},
        {"a clear change", 0.4, {0.9}, {true}},
        {"from nothing to less than a level", 0.0, {0.3 * level}, {false}},
        {"just under full", 1.0, {1 - 0.4 * level}, {false}},
        {"a level under full", 1.0, {1 - level}, {true}},
        {"beyond full", 1.0, {1.5}, {false}},
        {"small steps add up to a level", 0.4, {0.4 + 0.3 * level, 0.4 + 0.45 * level, 0.4 + 0.55 * level}, {false, false, true}},
        {"back and forth within a level", 0.4, {0.4 + 0.4 * level, 0.4 - 0.4 * level, 0.4 + 0.3 * level}, {false, false, false}},
        {"not a number", 0.4, {std::nan("")}, {true}},
    };
    for (const Case& c : cases) {
        auto root = rootOf(100, 100);
        auto l = box(QRectF(10, 10, 20, 20), Qt::red);
        // A neighbour that overlaps a corner of the layer and moves at the end.
        auto neighbour = box(QRectF(25, 25, 20, 20), QColor(0, 0, 255, 128));
        l->setOpacity(c.from);
        root->addSublayer(l);
        root->addSublayer(neighbour);
        Target t(root, 1);
        t.frame(0);
        const QImage before = t.image;
        double now = 0;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            l->setOpacity(c.steps[i]);
            const double kept = l->opacity();
            EXPECT_TRUE(kept == c.steps[i] || (std::isnan(kept) && std::isnan(c.steps[i])))
                << c.what << ": the value set is kept";
            EXPECT_EQ(!t.frame(now += 1).isEmpty(), c.damaged[i]) << c.what << ", step " << i;
        }
        if (std::find(c.damaged.begin(), c.damaged.end(), true) == c.damaged.end()) {
            EXPECT_EQ(t.image, before) << c.what << ": nothing painted";
        }
        // The neighbour moves over the layer and away: the part repainted shows the layer as it
        // was last damaged, the same bytes as a whole picture of the tree.
        neighbour->setPosition(neighbour->position() + QPointF(-8, -8));
        t.frame(now += 1);
        neighbour->setPosition(neighbour->position() + QPointF(40, 40));
        t.frame(now += 1);
        EXPECT_EQ(t.image, renderImage(*root, 1, now)) << c.what;
    }
}

TEST(Damage, AnAnimatedFadeDamagesOnlyTheFramesItsLevelChanges) {
    // Fades watched for three seconds at 60 frames a second. Three levels up over three seconds:
    // three repaints, not 180. A level a frame: shown when three levels have gathered or at the
    // slow pace's ten beats a second, about every third frame. Eight levels a frame (a fade of
    // half a second): every frame of it.
    struct Case {
        double from, to, duration;
        int most, least;
    };
    for (const Case& c : {Case{0.4, 0.4 + 3.0 / 255, 3, 4, 3}, Case{0.2, 0.2 + 180.0 / 255, 3, 90, 60},
                          Case{0.0, 1.0, 0.5, 31, 29}}) {
        auto root = rootOf(100, 100);
        auto l = box(QRectF(10, 10, 20, 20), Qt::red);
        l->setOpacity(c.to);
        root->addSublayer(l);
        Target t(root, 1);
        t.frame(0);
        Animation a;
        a.key = Animation::Key::opacity;
        a.from = c.from;
        a.to = c.to;
        a.duration = c.duration;
        a.beginTime = 0.5;
        l->addAnimation(a, "fade");
        t.frame(0.5);
        int damaged = 0;
        for (int frame = 1; frame <= 180; ++frame) damaged += !t.frame(0.5 + frame / 60.0).isEmpty();
        EXPECT_LE(damaged, c.most) << c.to;
        EXPECT_GE(damaged, c.least) << c.to;
        // Over: the model value shows, already at that level.
        t.frame(4);
        EXPECT_FALSE(l->hasAnimations());
        EXPECT_TRUE(t.frame(4.1).isEmpty());
        EXPECT_EQ(t.image, renderImage(*root, 1, 4.1));
    }
}

TEST(Damage, ShadowAndStrokeReachBeyondTheBounds) {
    auto root = rootOf(100, 100);
    auto l = box(QRectF(40, 40, 20, 20), Qt::white);
    l->setShadowOpacity(1);
    l->setShadowRadius(2);
    l->setShadowOffset({3, -3});
    root->addSublayer(l);
    Target t(root, 1);
    t.frame(0);
    l->setPosition(l->position() + QPointF(1, 0));
    const QRect bound = t.frame(1).boundingRect();
    // The blur (3 standard deviations) and the offset grow the rectangles.
    EXPECT_LE(bound.left(), 40 - 3 + 3 - 1);
    EXPECT_GE(bound.right(), 61 + 3 + 3 - 1);
    EXPECT_GE(bound.bottom(), 60 + 3 + 3 - 1);
    EXPECT_EQ(t.image, renderImage(*root, 1, 1));
}


TEST(Damage, SwayingWireDamagesAroundItselfOnly) {
    // A stroke along a long sagging path (a wire between hooks), redrawn each frame a little
    // lower: the damage follows the wire, old and new, not the box it spans.
    auto root = rootOf(400, 200);
    root->addSublayer(box(QRectF(150, 20, 100, 40), Qt::blue));  // something under the wire
    auto wire = ShapeLayer::make();
    wire->setFrame(QRectF(0, 0, 400, 200));
    wire->setFillColor(std::nullopt);
    wire->setStrokeColor(QColor(30, 60, 20));
    wire->setLineWidth(1.6);
    wire->setLineCap(Qt::RoundCap);
    wire->setLineJoin(Qt::RoundJoin);
    auto sag = [](double depth) {
        QPainterPath p;
        p.moveTo(10, 180);
        for (int i = 0; i < 4; ++i) p.quadTo(55 + 95 * i, 180 - depth, 105 + 95 * i, 180);
        p.lineTo(390, 30);  // and a long straight drop at the end
        return p;
    };
    wire->setPath(sag(120));
    root->addSublayer(wire);
    Target t(root, 1);
    t.frame(0);
    for (int i = 1; i <= 4; ++i) {
        wire->setPath(sag(120 + 3 * i));
        const QRegion d = t.frame(i);
        EXPECT_FALSE(d.isEmpty()) << i;
        EXPECT_LT(areaOf(d), 380 * 150 / 2) << i;  // the wire's box
        EXPECT_EQ(t.image, renderImage(*root, 1, i)) << i;
    }
    // Hiding it damages where it was; a fill damages the whole shape.
    wire->setHidden(true);
    t.frame(5);
    EXPECT_EQ(t.image, renderImage(*root, 1, 5));
    wire->setHidden(false);
    t.frame(6);
    wire->setFillColor(QColor(200, 0, 0, 128));
    wire->setPath(sag(140));
    EXPECT_GE(areaOf(t.frame(7)), 380 * 130);
    EXPECT_EQ(t.image, renderImage(*root, 1, 7));
}

TEST(Damage, WiresTakingTurnsRepaintOnlyWhereTheMovingOneIsAndWas) {
    // Two wires damaging by parts: while one sways the other rests, and then they swap. A resting
    // wire adds nothing; the one that moves again is repainted where it was when it last moved,
    // however many frames ago.
    auto root = rootOf(400, 200);
    auto wireAt = [&] {
        auto wire = ShapeLayer::make();
        wire->setFrame(QRectF(0, 0, 400, 200));
        wire->setFillColor(std::nullopt);
        wire->setStrokeColor(QColor(30, 60, 20));
        wire->setLineWidth(2);
        root->addSublayer(wire);
        return wire;
    };
    auto sag = [](double y, double depth) {
        QPainterPath p;
        p.moveTo(10, y);
        p.quadTo(200, y - depth, 390, y);
        return p;
    };
    auto upper = wireAt(), lower = wireAt();
    upper->setPath(sag(170, 20));
    lower->setPath(sag(60, 20));
    Target t(root, 1);
    t.frame(0);
    struct Step {
        double upperDepth, lowerDepth;  // < 0: left as it is
    };
    const Step steps[] = {{24, -1}, {28, -1}, {-1, -1}, {-1, 26}, {-1, 32}, {-1, -1}, {-1, -1}, {40, -1}, {-1, 10}, {12, 44}};
    double now = 0;
    for (const Step& step : steps) {
        now += 1;
        if (step.upperDepth >= 0) upper->setPath(sag(170, step.upperDepth));
        if (step.lowerDepth >= 0) lower->setPath(sag(60, step.lowerDepth));
        const QRegion d = t.frame(now);
        SCOPED_TRACE(now);
        // Upper wire between y = 20 and 52 or so (y down), lower between 128 and 150.
        EXPECT_EQ(d.intersects(QRect(0, 0, 400, 100)), step.upperDepth >= 0);
        EXPECT_EQ(d.intersects(QRect(0, 110, 400, 90)), step.lowerDepth >= 0);
        EXPECT_EQ(t.image, renderImage(*root, 1, now));
    }
}

TEST(Damage, ParticleLayerDamagesWhileParticlesFly) {
    auto root = rootOf(100, 100);
    auto snow = ParticleLayer::make();
    snow->setFrame(QRectF(0, 0, 100, 100));
    snow->setSeed(3);
    snow->setEmitterPosition({50, 100});
    QImage dot(4, 4, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::white);
    ParticleCell cell;
    cell.contents = dot;
    cell.birthRate = 30;
    cell.lifetime = 0.5;
    cell.velocity = 100;
    snow->setCells({cell});
    root->addSublayer(snow);
    Target t(root, 1);
    t.frame(0);
    for (int i = 1; i <= 6; ++i) {
        const QRegion d = t.frame(i / 60.0);
        EXPECT_EQ(d.isEmpty(), snow->particleCount() == 0) << i;
        // Only around the dots: far less than the layer.
        EXPECT_LT(areaOf(d), 100 * 100 / 2);
        EXPECT_EQ(t.image, renderImage(*root, 1, i / 60.0)) << i;
    }
    EXPECT_FALSE(t.frame(0.1).isEmpty());
    snow->setBirthRate(0);
    t.frame(0.2);
    t.frame(0.7);  // every particle's life is over
    EXPECT_EQ(snow->particleCount(), 0u);
    EXPECT_TRUE(t.frame(0.8).isEmpty());
    EXPECT_EQ(t.image, renderImage(*root, 1, 0.8));
}

} // namespace
} // namespace tw
