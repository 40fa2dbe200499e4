// A repaint gives the painter its clip only when something draws through the painter itself;
// whatever does must stay inside the repainted region all the same, and the painter must come
// back from a repaint as it went in.
#include "GfxTestUtil.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>

namespace tw {
namespace {

// A layer that fills its bounds straight through the context's painter, in a colour it is told
// to use without telling the renderer (so that a repaint shows where it reached).
class PainterFill : public Layer {
public:
    QColor colour = Qt::red;

protected:
    void drawContent(DrawContext& context) const override { context.painter.fillRect(bounds(), colour); }
};

TEST(PainterClip, WhatDrawsThroughThePainterStaysInsideTheRepaint) {
    struct Case {
        const char* what;
        // A layer over the whole 100 × 100 root that draws through QPainter; `repaint` makes
        // what it draws differ from the first frame without damaging anything.
        std::function<LayerPtr(std::function<void()>& repaint)> make;
    };
    const std::vector<Case> cases = {
        {"a subclass filling through its painter", [](std::function<void()>& repaint) {
             auto l = std::make_shared<PainterFill>();
             l->setFrame(QRectF(0, 0, 100, 100));
             repaint = [l] { l->colour = Qt::blue; };
             return LayerPtr(l);
         }},
        {"a half-clear picture scaled beyond the loops' size", [](std::function<void()>& repaint) {
             // Drawn again over itself outside the repaint, its alpha would add up.
             QImage picture(300, 300, QImage::Format_ARGB32_Premultiplied);
             picture.fill(QColor::fromRgbF(0, 0, 0.5f, 0.5f));
             auto l = Layer::make();
             l->setFrame(QRectF(0, 0, 100, 100));
             l->setContents(picture);
             repaint = [] {};
             return l;
         }},
        {"a painter fill under a rounded clip", [](std::function<void()>& repaint) {
             auto holder = Layer::make();
             holder->setFrame(QRectF(0, 0, 100, 100));
             holder->setCornerRadius(10);
             holder->setMasksToBounds(true);
             auto l = std::make_shared<PainterFill>();
             l->setFrame(QRectF(0, 0, 100, 100));
             holder->addSublayer(l);
             repaint = [l] { l->colour = Qt::blue; };
             return holder;
         }},
    };
    for (const Case& c : cases) {
        auto root = Layer::make();
        root->setBounds(QRectF(0, 0, 100, 100));
        std::function<void()> repaint;
        root->addSublayer(c.make(repaint));
        // A dot drawn by the pixel loops, moved to damage a small square.
        auto dot = test::box(QRectF(10, 10, 10, 10), Qt::white);
        root->addSublayer(dot);
        test::Target target(root, 1);
        target.frame(0);
        const QImage first = target.image.copy();
        repaint();
        dot->setPosition(QPointF(60, 60));
        const QRegion damaged = target.frame(1);
        ASSERT_FALSE(damaged.isEmpty()) << c.what;
        long outside = 0, inside = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const bool same = target.image.pixel(x, y) == first.pixel(x, y);
                if (damaged.contains(QPoint(x, y))) inside += !same;
                else outside += !same;
            }
        EXPECT_EQ(outside, 0) << c.what;
        // (And the repaint did draw: the dot moved.)
        EXPECT_GT(inside, 0) << c.what;
    }
}

// The painter's transform, opacity, hints, composition mode and clip are the caller's again
// after a repaint, whether it drew only by the pixel loops or through the painter too.
TEST(PainterClip, ARepaintLeavesThePainterAsItCame) {
    struct Case {
        const char* what;
        bool throughPainter;
    };
    for (const Case& c : std::vector<Case>{{"pixel loops only", false}, {"through the painter", true}}) {
        auto root = Layer::make();
        root->setBounds(QRectF(0, 0, 40, 40));
        if (c.throughPainter) {
            auto l = std::make_shared<PainterFill>();
            l->setFrame(QRectF(0, 0, 40, 40));
            root->addSublayer(l);
        }
        root->addSublayer(test::box(QRectF(5, 5, 10, 10), Qt::green));
        Renderer renderer(root, 1);
        QImage image(renderer.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        const QTransform transform = QTransform::fromTranslate(3, 4);
        painter.setTransform(transform);
        painter.setOpacity(0.75);
        painter.setRenderHints(QPainter::TextAntialiasing);
        painter.setClipRect(QRect(0, 0, 30, 30));
        renderer.damage(0);
        renderer.paint(painter);
        EXPECT_EQ(painter.worldTransform(), transform) << c.what;
        EXPECT_EQ(painter.opacity(), 0.75) << c.what;
        EXPECT_EQ(painter.renderHints(), QPainter::RenderHints(QPainter::TextAntialiasing)) << c.what;
        EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver) << c.what;
        EXPECT_TRUE(painter.hasClipping()) << c.what;
        EXPECT_EQ(painter.clipBoundingRect(), QRectF(0, 0, 30, 30)) << c.what;
    }
}

} // namespace
} // namespace tw
