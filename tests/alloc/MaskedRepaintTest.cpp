// Repaints under a layer masked by one rectangle (a pile of snow on a window, cut where the
// window's edge or the windows above end): counted for heap allocations, as the benchmarks count
// them (bench/support/Allocations.cpp takes the place of the C allocator in this binary).
#include "gfx/Layer.h"
#include "gfx/Renderer.h"
#include "gfx/ShapeLayer.h"
#include "support/Allocations.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>

namespace tw {
namespace {

struct Mask {
    const char* what;
    // Masks `container` (bounds 0, 0, 160, 60) to its rectangle (40, 10, 80, 40).
    std::function<void(Layer& container)> apply;
};

const std::vector<Mask>& masks() {
    static const std::vector<Mask> all = {
        {"mask rectangles", [](Layer& c) { c.setMaskRects(std::vector<QRectF>{QRectF(40, 10, 80, 40)}); }},
        {"bounds", [](Layer& c) {
             c.setBounds(QRectF(40, 10, 80, 40));
             c.setMasksToBounds(true);
         }},
        {"shape mask", [](Layer& c) {
             auto m = ShapeLayer::make();
             m->setFrame(c.bounds());
             QPainterPath p;
             p.addRect(QRectF(40, 10, 80, 40));
             m->setPath(p);
             m->setFillColor(Qt::white);
             c.setMask(m);
         }},
        // The same rectangle in pieces, as a pile behind other windows is cut.
        {"mask rectangles in pieces",
         [](Layer& c) { c.setMaskRects(std::vector<QRectF>{QRectF(40, 10, 30, 40), QRectF(70, 10, 50, 25), QRectF(70, 35, 50, 15)}); }},
        {"shape mask in pieces", [](Layer& c) {
             auto m = ShapeLayer::make();
             m->setFrame(c.bounds());
             QPainterPath p;
             p.addRect(QRectF(40, 10, 45, 40));
             p.addRect(QRectF(85, 10, 35, 40));
             m->setPath(p);
             m->setFillColor(Qt::white);
             c.setMask(m);
         }},
    };
    return all;
}

// A pile's layers: a container over a window's top, a mound with a shadow reaching past the mask
// on every side, and a dot moving across it from frame to frame, so that each frame repaints a
// part of the container.
struct Scene {
    LayerPtr root = Layer::make();
    LayerPtr container = Layer::make();
    std::shared_ptr<ShapeLayer> mound = ShapeLayer::make();
    LayerPtr dot = Layer::make();
    Renderer renderer;
    QImage image;

    explicit Scene(const Mask* mask) : renderer(build(mask), 1) {
        image = QImage(renderer.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    LayerPtr build(const Mask* mask) {
        root->setBounds(QRectF(0, 0, 200, 100));
        container->setFrame(QRectF(20, 20, 160, 60));
        QPainterPath p;
        p.moveTo(-10, 0);
        p.cubicTo(30, 70, 130, 70, 170, 0);
        p.closeSubpath();
        mound->setFrame(QRectF(0, 0, 160, 60));
        mound->setPath(p);
        mound->setFillColor(QColor(240, 246, 255));
        mound->setShadowPath(p);
        mound->setShadowOpacity(0.5);
        mound->setShadowRadius(3);
        mound->setShadowOffset(QPointF(0, -2));
        container->addSublayer(mound);
        dot->setFrame(QRectF(0, 0, 6, 6));
        dot->setBackgroundColor(Qt::white);
        container->addSublayer(dot);
        root->addSublayer(container);
        if (mask) mask->apply(*container);
        return root;
    }
    // Frame k: the dot moves on; returns the allocations of the repaint alone.
    long frame(int k) {
        dot->setPosition(QPointF(10 + (k * 7) % 140, 10 + (k * 3) % 40));
        renderer.damage(k / 60.0);
        QPainter p(&image);
        const long before = bench::allocations();
        renderer.paint(p);
        return bench::allocations() - before;
    }
};

TEST(MaskedRepaint, AMaskOfRectanglesAllocatesNothingMoreThanNoMask) {
    constexpr int warm = 30, counted = 40;
    Scene plain(nullptr);
    for (int k = 0; k < warm; ++k) plain.frame(k);
    long unmasked = 0;
    for (int k = warm; k < warm + counted; ++k) unmasked += plain.frame(k);
    for (const Mask& mask : masks()) {
        Scene scene(&mask);
        for (int k = 0; k < warm; ++k) scene.frame(k);
        long masked = 0;
        for (int k = warm; k < warm + counted; ++k) masked += scene.frame(k);
        EXPECT_EQ(masked, unmasked) << mask.what;
        // And it cut: nothing shows outside the mask, the mound shows inside it (device pixels,
        // y down: the mask is x 60 ... 139, y 30 ... 69).
        const QRect inside(60, 30, 80, 40);
        bool outside = false;
        for (int y = 0; y < scene.image.height(); ++y)
            for (int x = 0; x < scene.image.width(); ++x)
                if (!inside.contains(x, y) && qAlpha(scene.image.pixel(x, y)) != 0) outside = true;
        EXPECT_FALSE(outside) << mask.what;
        EXPECT_EQ(qAlpha(scene.image.pixel(100, 66)), 255) << mask.what;
        EXPECT_EQ(scene.image, renderImage(*scene.root, 1, (warm + counted - 1) / 60.0)) << mask.what;
    }
}

// Under a mask of several rectangles, something drawn through the painter (a picture stretched
// far larger than a sprite) is clipped to them as the pixel loops are.
TEST(MaskedRepaint, APictureDrawnThroughThePainterKeepsToAMaskOfPieces) {
    auto root = Layer::make();
    root->setBounds(QRectF(0, 0, 200, 100));
    auto container = Layer::make();
    container->setFrame(QRectF(20, 20, 160, 60));
    container->setMaskRects(std::vector<QRectF>{QRectF(40, 10, 30, 40), QRectF(90, 10, 30, 40)});
    QImage picture(8, 8, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(200, 40, 40));
    auto wall = Layer::make();
    wall->setFrame(QRectF(0, 0, 160, 60));
    wall->setContents(picture);
    auto mound = ShapeLayer::make();
    QPainterPath p;
    p.addEllipse(QRectF(30, 0, 100, 50));
    mound->setPath(p);
    mound->setFillColor(Qt::white);
    container->addSublayer(wall);
    container->addSublayer(mound);
    root->addSublayer(container);
    const double scale = 4;   // the picture covers 640 × 240 pixels: the painter draws it
    Renderer renderer(root, scale);
    QImage image(renderer.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int k = 0; k < 3; ++k) {
        mound->setPosition(QPointF(double(k), 0));
        renderer.damage(k / 60.0);
        QPainter painter(&image);
        renderer.paint(painter);
    }
    // The mask's pieces in device pixels, y down: x 240 ... 359 and 440 ... 559, y 120 ... 279.
    const QRect left(240, 120, 120, 160), right(440, 120, 120, 160);
    int outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!left.contains(x, y) && !right.contains(x, y) && qAlpha(image.pixel(x, y)) != 0) ++outside;
    EXPECT_EQ(outside, 0);
    // The picture in the pieces' top corners, beside the mound.
    EXPECT_EQ(image.pixelColor(245, 125), QColor(200, 40, 40));
    EXPECT_EQ(image.pixelColor(555, 125), QColor(200, 40, 40));
    EXPECT_EQ(image, renderImage(*root, scale, 2 / 60.0));
}

} // namespace
} // namespace tw
