#pragma once
// A layer tree's renderer and the picture it keeps painting into, as a window keeps one: painted
// whole once on creation, then only what changes.
#include "gfx/Renderer.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <span>

namespace tw::bench {

struct Painted {
    Renderer renderer;
    QImage image;
    QPainter painter;

    Painted(LayerPtr root, double scale, double now = 0)
        : renderer(std::move(root), scale), image(renderer.size(), QImage::Format_ARGB32_Premultiplied), painter(&image) {
        frame(now);
    }
    // Brings the tree to `now` and repaints what changed; returns how many pixels that was, and
    // the region itself in `damaged` when asked (holding on to it costs the renderer a copy of
    // its pending region, an allocation, when it takes the painted part out).
    long frame(double now, QRegion* damaged = nullptr) {
        long pixels = 0;
        if (damaged) {
            *damaged = renderer.damage(now).toQRegion();
            pixels = area(*damaged);
        } else {
            pixels = area(renderer.damage(now));
        }
        renderer.paint(painter);
        return pixels;
    }
    // The same with the whole picture repainted.
    void whole(double now) {
        renderer.invalidate();
        frame(now);
    }
    static long area(std::span<const QRect> region) {
        long pixels = 0;
        for (const QRect& r : region) pixels += long(r.width()) * r.height();
        return pixels;
    }
};

} // namespace tw::bench
