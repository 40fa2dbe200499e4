#pragma once

#include "gfx/Canvas.h"
#include "gfx/Layer.h"
#include "gfx/Renderer.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRegion>

namespace tw::test {

// A plain layer with a background colour in the given frame.
inline LayerPtr box(const QRectF& frame, const QColor& colour) {
    auto l = Layer::make();
    l->setFrame(frame);
    l->setBackgroundColor(colour);
    return l;
}

// A window stand-in: a renderer over a tree and the image it keeps painting into, only ever
// repainting what the renderer reports.
struct Target {
    LayerPtr root;
    Renderer renderer;
    QImage image;

    Target(LayerPtr r, double scale) : root(std::move(r)), renderer(root, scale) {
        image = QImage(renderer.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    QRegion frame(double now) {
        const QRegion d = renderer.damage(now).toQRegion();
        QPainter p(&image);
        renderer.paint(p);
        return d;
    }
};

inline LayerPtr rootOf(double w, double h) {
    auto root = Layer::make();
    root->setBounds(QRectF(0, 0, w, h));
    return root;
}

inline QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

inline bool isColour(const QColor& c, int r, int g, int b, int tolerance = 2) {
    return c.alpha() == 255 && std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance &&
           std::abs(c.blue() - b) <= tolerance;
}

inline bool isClear(const QColor& c) { return c.alpha() == 0; }

// A white dot with a soft edge, 32 × 32 pixels (16 points at 2 pixels a point): a snowflake.
inline QImage softDot() {
    Canvas c(QSizeF(16, 16), 2);
    c.layer([](QPainter& p) { p.setPen(Qt::NoPen); p.setBrush(Qt::white); p.drawEllipse(QRectF(3.6, 3.6, 8.8, 8.8)); },
            Shadow{{0, 0}, 2.2, Qt::white});
    return c.image();
}

} // namespace tw::test
