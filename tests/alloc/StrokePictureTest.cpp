// Repaints of a cord kept as a picture (a strand's or a resting chain's cord under twinkling
// bulbs, a window chain's cord carried along by whole pixels), counted for heap allocations
// with the benchmarks' counter against the same repaints without the cord (the painter's own
// state and clip are allocated at every repaint whatever is drawn).
#include "gfx/Layer.h"
#include "gfx/Renderer.h"
#include "gfx/ShapeLayer.h"
#include "support/Allocations.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tw {
namespace {

// A cord across a window with three bulb stand-ins on it whose opacity changes at every frame,
// so that each frame repaints the cord where they are.
struct StrokeScene {
    LayerPtr root = Layer::make();
    std::shared_ptr<ShapeLayer> cord = ShapeLayer::make();
    std::vector<LayerPtr> bulbs;
    Renderer renderer;
    QImage image;

    StrokeScene(double scale, bool withCord) : renderer(build(withCord), scale) {
        image = QImage(renderer.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    LayerPtr build(bool withCord) {
        root->setBounds(QRectF(0, 0, 400, 120));
        QPainterPath p;
        p.moveTo(10, 100);
        p.quadTo(200, 10, 390, 100);
        cord->setFrame(root->bounds());
        cord->setPath(p);
        cord->setFillColor(std::nullopt);
        cord->setStrokeColor(QColor(30, 60, 30));
        cord->setLineWidth(2);
        cord->setLineCap(Qt::RoundCap);
        if (withCord) root->addSublayer(cord);
        for (const double x : {100.0, 200.0, 300.0}) {
            auto b = Layer::make();
            b->setFrame(QRectF(x - 8, 50, 16, 16));
            b->setBackgroundColor(QColor(250, 200, 40));
            root->addSublayer(b);
            bulbs.push_back(b);
        }
        return root;
    }
    // Frame k: the bulbs fade in and out, and `step` does what else the frame changes; returns
    // the allocations of the repaint alone.
    long frame(int k, const std::function<void(int)>& step) {
        for (std::size_t i = 0; i < bulbs.size(); ++i) bulbs[i]->setOpacity(0.4 + 0.5 * ((k + int(i)) % 2));
        if (step) step(k);
        renderer.damage(k / 30.0);
        QPainter p(&image);
        const long before = bench::allocations();
        renderer.paint(p);
        return bench::allocations() - before;
    }
};

TEST(StrokePicture, RepaintsOfAStillOrCarriedCordAllocateNothingOnceWarm) {
    struct Case {
        const char* what;
        double scale;
        std::function<void(StrokeScene&, int)> step;
    };
    const std::vector<Case> cases = {
        {"still, scale 1", 1, nullptr},
        {"still, scale 2", 2, nullptr},
        // Back and forth by whole pixels: the same picture shown somewhere else.
        {"carried by whole pixels", 1, [](StrokeScene& s, int k) { s.cord->setPosition(QPointF(200 + (k % 4), 60 - (k % 3))); }},
    };
    constexpr int warm = 20, counted = 30;
    for (const Case& c : cases) {
        long allocations[2] = {0, 0};
        std::unique_ptr<StrokeScene> scenes[2];
        for (const bool withCord : {false, true}) {
            scenes[withCord] = std::make_unique<StrokeScene>(c.scale, withCord);
            StrokeScene& scene = *scenes[withCord];
            const std::function<void(int)> step = c.step ? std::function<void(int)>([&](int k) { c.step(scene, k); }) : nullptr;
            for (int k = 0; k < warm; ++k) scene.frame(k, step);
            for (int k = warm; k < warm + counted; ++k) allocations[withCord] += scene.frame(k, step);
        }
        EXPECT_EQ(allocations[1], allocations[0]) << c.what;
        // And what the repaints left is the tree as it stands.
        EXPECT_EQ(scenes[1]->image, renderImage(*scenes[1]->root, c.scale, (warm + counted - 1) / 30.0)) << c.what;
    }
}

} // namespace
} // namespace tw
