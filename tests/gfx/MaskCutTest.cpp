// A layer masked by one rectangle keeps the rectangle beside the clip region, for the pixel
// loops; what its sublayers draw through QPainter must be cut by it all the same.
#include "GfxTestUtil.h"

#include "gfx/ShapeLayer.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>

namespace tw {
namespace {

TEST(MaskCut, WhatDrawsThroughQPainterUnderAMaskOfOneRectangleStaysInsideIt) {
    struct Case {
        const char* what;
        std::function<LayerPtr()> make;  // a sublayer covering all of the container and more
    };
    const QRectF over(-20, -20, 200, 100);
    const std::vector<Case> cases = {
        {"a picture scaled beyond the loops' size", [&] {
             QImage picture(300, 300, QImage::Format_ARGB32_Premultiplied);
             picture.fill(Qt::red);
             auto l = Layer::make();
             l->setFrame(over);
             l->setContents(picture);
             return l;
         }},
        {"a group at half opacity", [&] {
             auto l = Layer::make();
             l->setFrame(over);
             l->setOpacity(0.5);
             l->addSublayer(test::box(QRectF(QPointF(), over.size()), Qt::red));
             l->addSublayer(test::box(QRectF(10, 10, 20, 20), Qt::blue));
             return l;
         }},
        {"a shadow of its drawn shape", [&] {
             auto l = ShapeLayer::make();
             l->setFrame(over);
             QPainterPath p;
             p.addRect(QRectF(10, 10, 180, 80));
             l->setPath(p);
             l->setFillColor(Qt::red);
             l->setShadowOpacity(1);
             l->setShadowRadius(4);
             return l;
         }},
    };
    for (const Case& c : cases) {
        auto root = test::rootOf(200, 100);
        auto container = Layer::make();
        container->setFrame(QRectF(20, 20, 160, 60));
        container->setMaskRects(std::vector<QRectF>{QRectF(40, 10, 80, 40)});
        container->addSublayer(c.make());
        root->addSublayer(container);
        Renderer renderer(root, 2);  // the picture then covers more than the loops take
        QImage image(renderer.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        renderer.damage(0);
        {
            QPainter p(&image);
            renderer.paint(p);
        }
        // The mask in device pixels (y down, two a point): x 120 ... 279, y 60 ... 139.
        const QRect inside(120, 60, 160, 80);
        int outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!inside.contains(x, y) && qAlpha(image.pixel(x, y)) != 0) ++outside;
        EXPECT_EQ(outside, 0) << c.what;
        EXPECT_GT(qAlpha(image.pixel(200, 100)), 100) << c.what;
        EXPECT_GT(qAlpha(image.pixel(121, 61)), 100) << c.what;
        EXPECT_GT(qAlpha(image.pixel(278, 138)), 100) << c.what;
    }
}

} // namespace
} // namespace tw
