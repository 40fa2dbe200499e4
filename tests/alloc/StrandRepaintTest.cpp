// Desktop strands twinkling: once warm, a frame (its damage, its repaint and the boxes it is put
// in) takes nothing from the heap (the allocation counter of bench/support/Allocations.cpp stands
// in for the C allocator here).
#include "gfx/Layer.h"
#include "gfx/Renderer.h"
#include "lights/StrandLayer.h"
#include "lights/StrandShape.h"
#include "alloc/CountedFrame.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tw {
namespace {

// A strand window of 960 × 540 points with six twinkling classic strands, painted into a picture
// kept between frames by a painter kept open, as a window's host paints.
struct StrandScene {
    static constexpr double width = 960, height = 540;
    LayerPtr root = Layer::make();
    std::vector<std::unique_ptr<StrandLayer>> strands;
    std::unique_ptr<Renderer> renderer;
    QImage image;
    std::unique_ptr<QPainter> painter;
    std::vector<QRect> boxes;

    explicit StrandScene(double scale) {
        root->setBounds(QRectF(0, 0, width, height));
        for (int i = 0; i < 6; ++i) {
            const double x = 40 + (i % 2) * 460, y = 60 + (i / 2) * 160;
            strands.push_back(std::make_unique<StrandLayer>(*root));
            strands.back()->show(StrandShape(std::vector<QPointF>{{x, y}, {x + 190, y + 40}, {x + 380, y}}, BulbStyle::classic, 0.4), Palette::classic,
                                 height, scale, StrandLook{true, 1}, 0x9E3779B97F4A7C15ull * std::uint64_t(i + 1));
        }
        renderer = std::make_unique<Renderer>(root, scale);
        image = QImage(renderer->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        painter = std::make_unique<QPainter>(&image);
    }
    // Brings the strands to `now`, repaints and finds the boxes a window's put sends; returns the
    // allocations of all that and adds the pixels it covered.
    long frame(double now, long& pixels) { return test::countedFrame(*renderer, *painter, now, boxes, pixels); }
};

TEST(StrandRepaint, AWarmTwinkleFrameDamagesAndRepaintsWithoutAllocating) {
    // Ten seconds: a few whole twinkles of every bulb (one lasts at most 6.4 s), so that the
    // pictures of a bulb at each level of its light the counted frames show are composed and
    // kept (BulbBody) before the count.
    constexpr int warm = 300;
    for (const double scale : {1.0, 2.0}) {
        StrandScene scene(scale);
        long pixels = 0;
        double now = 0;
        for (int k = 0; k < warm; ++k) scene.frame(now += 1.0 / 30, pixels);
        pixels = 0;
        long allocations = 0;
        for (int k = 0; k < 30; ++k) allocations += scene.frame(now += 1.0 / 30, pixels);
        EXPECT_EQ(allocations, 0) << "at " << scale << " pixels a point";
        // (The twinkle did repaint.)
        EXPECT_GT(pixels, 0) << "at " << scale << " pixels a point";
    }
}

} // namespace
} // namespace tw
