// Chains of lights glowing on a display's overlay: once warm, a frame's damage, its repaint and
// the boxes a window's put sends take nothing from the heap (the allocation counter of
// bench/support/Allocations.cpp stands in for the C allocator here). The chains' own update
// of their layers is not counted: only what the renderer and the window do with it.
#include "gfx/Layer.h"
#include "gfx/Renderer.h"
#include "lights/Lumvine.h"
#include "lights/LumvineLayer.h"
#include "alloc/CountedFrame.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tw {
namespace {

// Four window chains on a 1280 × 800 display, their bulbs' light rising and falling each in its
// own phase (as a lively rhythm has them), painted into a picture kept between frames by a
// painter kept open, as the overlay's host paints.
struct ChainScene {
    ScreenInfo screen;
    LayerPtr root = Layer::make();
    std::vector<std::unique_ptr<LumvineLayer>> layers;
    std::vector<Lumvine> chains;
    std::unique_ptr<Renderer> renderer;
    QImage image;
    std::unique_ptr<QPainter> painter;
    std::vector<QRect> boxes;

    explicit ChainScene(double scale) {
        screen.id = 1;
        screen.quartz = QRectF(0, 0, 1280, 800);
        screen.cocoa = QRectF(0, 0, 1280, 800);
        screen.visible = screen.cocoa;
        screen.scale = scale;
        root->setBounds(QRectF(0, 0, 1280, 800));
        for (int i = 0; i < 4; ++i) {
            layers.push_back(std::make_unique<LumvineLayer>(*root));
            chains.emplace_back(21 + i, LumvineKind::window(Drape::swags), BulbStyle::classic, QSizeF(520, 300),
                                QPointF(40 + 300 * i, 60 + 120 * i), 5, 0);
        }
        renderer = std::make_unique<Renderer>(root, scale);
        image = QImage(renderer->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        painter = std::make_unique<QPainter>(&image);
    }
    void light(double now) {
        Transaction t;
        for (std::size_t c = 0; c < chains.size(); ++c) {
            for (Bulb& b : chains[c].bulbs) b.bright = 0.6 + 0.4 * std::sin(4 * now + b.phase);
            layers[c]->render(chains[c], screen, Palette::classic, 1, now);
        }
    }
    // Damages, repaints and finds the put's boxes; returns the allocations of that and adds the
    // pixels it covered.
    long frame(double now, long& pixels) { return test::countedFrame(*renderer, *painter, now, boxes, pixels); }
};

TEST(ChainRepaint, AWarmGlowingFrameDamagesAndRepaintsWithoutAllocating) {
    for (const double scale : {1.0, 2.0}) {
        ChainScene scene(scale);
        long pixels = 0;
        double now = 5;
        // Ten seconds at 30 frames a second: every level of every bulb's light shown and kept.
        for (int k = 0; k < 300; ++k) {
            scene.light(now += 1.0 / 30);
            scene.frame(now, pixels);
        }
        pixels = 0;
        long allocations = 0;
        for (int k = 0; k < 30; ++k) {
            scene.light(now += 1.0 / 30);
            allocations += scene.frame(now, pixels);
        }
        EXPECT_EQ(allocations, 0) << "at " << scale << " pixels a point";
        EXPECT_GT(pixels, 0) << "at " << scale << " pixels a point";
    }
}

} // namespace
} // namespace tw
