#include "GfxTestUtil.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace tw {
namespace {

using test::box;
using test::rootOf;

// A root whose change handler paints at once, as an overlay does at the end of a frame: every
// change, made outside any transaction, must be on the picture when the handler returns.
TEST(ChangeHandler, APaintingHandlerSeesEveryChangeComplete) {
    auto root = rootOf(100, 100);
    Renderer renderer(root, 1);
    QImage image(renderer.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    auto frame = [&] {
        renderer.damage(0);
        QPainter p(&image);
        renderer.paint(p);
    };
    root->setChangeHandler(frame);
    frame();

    auto a = box(QRectF(10, 10, 20, 20), Qt::red);
    auto b = box(QRectF(50, 50, 20, 20), Qt::blue);
    root->addSublayer(a);
    root->addSublayer(b);
    EXPECT_TRUE(test::isColour(test::at(image, 20, 80), 255, 0, 0));
    EXPECT_TRUE(test::isColour(test::at(image, 60, 40), 0, 0, 255));

    a->removeFromSuperlayer();
    EXPECT_TRUE(test::isClear(test::at(image, 20, 80))) << "a removed layer is gone from the picture";

    // Moving a layer below its sibling, and back on top, repaints the overlap each time.
    b->setPosition(QPointF(25, 25));
    root->addSublayer(a);
    EXPECT_TRUE(test::isColour(test::at(image, 28, 72), 255, 0, 0));
    root->insertSublayerBelow(a, b.get());
    EXPECT_TRUE(test::isColour(test::at(image, 28, 72), 0, 0, 255));
    root->insertSublayerAbove(a, b.get());
    EXPECT_TRUE(test::isColour(test::at(image, 28, 72), 255, 0, 0));
}

} // namespace
} // namespace tw
