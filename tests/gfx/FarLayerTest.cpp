// Layers placed, scaled or turned by numbers far outside any screen, or by no number at all: a
// setting, a window or an animation can put them there. Drawing them must neither crash nor
// reach outside the target, nor leave a number the pixel loops cannot hold (run once under
// -fsanitize=undefined to see the conversions).
#include "GfxTestUtil.h"

#include "gfx/ParticleLayer.h"
#include "gfx/ShapeLayer.h"
#include "gfx/TextLayer.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace tw {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The kinds of drawing a layer does, each through its own path in the renderer: background
// fills (plain and rounded, with shadows), images (whole-pixel, scaled and turned), fills and
// strokes of shapes, text, a group faded as one under a mask, and particles.
struct Kind {
    const char* name;
    std::function<LayerPtr()> make;
};

QImage picture(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgba(40 + x % 200, 200 - y % 150, 90, 255));
    return image;
}

std::vector<Kind> kinds() {
    return {
        {"background", [] { return test::box(QRectF(10, 10, 30, 20), QColor(200, 30, 30)); }},
        {"rounded with shadow",
         [] {
             auto l = test::box(QRectF(10, 10, 30, 20), QColor(30, 200, 30));
             l->setCornerRadius(6);
             l->setShadowOpacity(0.8);
             l->setShadowRadius(6);
             l->setShadowOffset({2, -3});
             return l;
         }},
        {"image",
         [] {
             auto l = Layer::make();
             l->setFrame(QRectF(10, 10, 24, 16));
             l->setContents(picture(24, 16));
             return l;
         }},
        {"large image",
         [] {
             auto l = Layer::make();
             l->setFrame(QRectF(4, 4, 40, 30));
             l->setContents(picture(400, 300));
             return l;
         }},
        {"shape fill and stroke",
         [] {
             auto s = ShapeLayer::make();
             QPainterPath path;
             path.moveTo(0, 0);
             path.cubicTo(10, 20, 30, -10, 40, 10);
             path.lineTo(20, 30);
             path.closeSubpath();
             s->setPath(path);
             s->setFillColor(QColor(30, 30, 200));
             s->setStrokeColor(QColor(250, 250, 250));
             s->setLineWidth(2);
             s->setPosition({20, 10});
             s->setShadowOpacity(0.6);
             s->setShadowRadius(4);
             s->setShadowPath(path);
             return LayerPtr(s);
         }},
        {"bare stroke",
         [] {
             auto s = ShapeLayer::make();
             QPainterPath path;
             path.moveTo(0, 0);
             path.quadTo(20, 30, 50, 5);
             s->setPath(path);
             s->setFillColor(std::nullopt);
             s->setStrokeColor(QColor(250, 200, 0));
             s->setLineWidth(1.5);
             s->setPosition({5, 5});
             return LayerPtr(s);
         }},
        {"text",
         [] {
             auto t = TextLayer::make();
             t->setString("Ho ho");
             t->setFontSize(12);
             t->setForegroundColor(Qt::white);
             t->setFrame(QRectF(4, 10, 50, 16));
             return LayerPtr(t);
         }},
        {"faded group under a mask",
         [] {
             auto g = Layer::make();
             g->setFrame(QRectF(6, 6, 40, 30));
             g->addSublayer(test::box(QRectF(0, 0, 25, 20), Qt::red));
             g->addSublayer(test::box(QRectF(12, 8, 25, 20), Qt::blue));
             g->setOpacity(0.6);
             auto mask = ShapeLayer::make();
             QPainterPath oval;
             oval.addEllipse(QRectF(0, 0, 40, 30));
             mask->setPath(oval);
             mask->setFillColor(Qt::black);
             mask->setStrokeColor(Qt::black);
             mask->setLineWidth(1);
             g->setMask(mask);
             g->setShadowOpacity(0.5);
             g->setShadowRadius(3);
             return g;
         }},
        {"particles",
         [] {
             auto p = ParticleLayer::make();
             p->setFrame(QRectF(0, 0, 64, 48));
             p->setSeed(7);
             p->setEmitterPosition({32, 40});
             p->setEmitterSize({60, 1});
             p->setEmitterShape(ParticleLayer::Shape::line);
             ParticleCell cell;
             cell.contents = test::softDot();
             cell.contentsScale = 2;
             cell.scale = 0.4;
             cell.velocity = 10;
             cell.emissionLongitude = -M_PI / 2;
             cell.spinRange = 2;
             cell.lifetime = 20;
             cell.birthRate = 30;
             p->setCells({cell});
             for (int i = 0; i < 60; ++i) p->step(1.0 / 30);
             return LayerPtr(p);
         }},
    };
}

// How a layer is put out of all reach.
struct Placement {
    std::string name;
    std::function<void(Layer&)> apply;
};

std::vector<Placement> placements() {
    std::vector<Placement> out;
    for (double v : {1e10, -1e10, 1e300, -1e300, inf, -inf, nan}) {
        out.push_back({"x " + std::to_string(v), [v](Layer& l) { l.setPosition({v, 20}); }});
        out.push_back({"y " + std::to_string(v), [v](Layer& l) { l.setPosition({20, v}); }});
        out.push_back({"scale " + std::to_string(v), [v](Layer& l) { l.setTransform(QTransform::fromScale(v, v)); }});
        out.push_back({"stretch " + std::to_string(v), [v](Layer& l) { l.setTransform(QTransform::fromScale(v, 1)); }});
        out.push_back({"turn " + std::to_string(v), [v](Layer& l) { l.setTransform(QTransform().rotateRadians(v)); }});
        out.push_back({"shear " + std::to_string(v), [v](Layer& l) { l.setTransform(QTransform(1, 0, v, 1, 0, 0)); }});
        out.push_back({"opacity " + std::to_string(v), [v](Layer& l) { l.setOpacity(v); }});
    }
    for (double v : {1e-10, -1e-10, 1e-300, 5e-324}) out.push_back({"scale " + std::to_string(v), [v](Layer& l) { l.setTransform(QTransform::fromScale(v, v)); }});
    return out;
}

constexpr QRgb sentinel = 0xff123456u;
constexpr int margin = 16;
constexpr double scale = 2;

// The tree drawn into the middle of a larger image, by the renderer's frames and by a one-off
// render; the pixels around it are the sentinel.
struct Drawn {
    QImage framed;   // the renderer's frames, the root drawn `margin` pixels in
    QImage whole;    // renderImage
};

Drawn draw(const LayerPtr& root) {
    Drawn d;
    Renderer renderer(root, scale);
    const QSize size = renderer.size();
    d.framed = QImage(size.width() + 2 * margin, size.height() + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    d.framed.fill(sentinel);
    for (double now : {0.0, 0.5}) {
        const QRegion dirty = renderer.damage(now).toQRegion();
        QPainter painter(&d.framed);
        painter.translate(margin, margin);
        renderer.paint(painter, dirty);
    }
    d.whole = renderImage(*root, scale, 0.5);
    return d;
}

bool frameKept(const QImage& image, QSize inner) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool inside = x >= margin && y >= margin && x < margin + inner.width() && y < margin + inner.height();
            if (!inside && image.pixel(x, y) != sentinel) return false;
        }
    return true;
}

int drawnPixels(const QImage& image, QRect area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += qAlpha(image.pixel(x, y)) != 0;
    return n;
}

TEST(LayerRender, NoPlaceScaleTurnOrOpacityDrawsOutsideTheTarget) {
    const QSize inner(64 * int(scale), 48 * int(scale));
    for (const Kind& kind : kinds()) {
        // Placed sensibly, every kind draws something: the cases below test real drawing.
        {
            auto root = test::rootOf(64, 48);
            root->addSublayer(kind.make());
            const Drawn d = draw(root);
            EXPECT_GT(drawnPixels(d.framed, QRect(QPoint(margin, margin), inner)), 0) << kind.name;
            EXPECT_GT(drawnPixels(d.whole, d.whole.rect()), 0) << kind.name;
        }
        for (const Placement& place : placements()) {
            // Alone, and under a parent that is placed so (its children inherit the map).
            for (bool parent : {false, true}) {
                auto root = test::rootOf(64, 48);
                auto layer = kind.make();
                if (parent) {
                    auto holder = Layer::make();
                    holder->setFrame(QRectF(0, 0, 64, 48));
                    holder->addSublayer(layer);
                    place.apply(*holder);
                    root->addSublayer(holder);
                } else {
                    place.apply(*layer);
                    root->addSublayer(layer);
                }
                const Drawn d = draw(root);
                ASSERT_EQ(d.whole.size(), inner);
                EXPECT_TRUE(frameKept(d.framed, inner)) << kind.name << ", " << place.name << (parent ? " of the parent" : "");
            }
        }
    }
}

} // namespace
} // namespace tw
