#pragma once

// Internal to gfx: how the Renderer reads and paints layers. Not for use outside src/gfx.

#include "gfx/Layer.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QTransform>

#include <cstdint>
#include <vector>

namespace tw::detail {

struct ShadowCache {
    QImage image;
    QPointF origin;  // top-left of image relative to where the layer's origin lands, device px
    double m11 = 0, m12 = 0, m21 = 0, m22 = 0;
    std::uint64_t version = ~std::uint64_t(0);
};

// Offscreen buffers for groups (opacity, masks, shadows of composites), one per nesting depth,
// kept between frames and only ever grown.
struct ScratchPool {
    // Held by pointer: a QPainter may be open on a buffer while a deeper one is added.
    std::vector<std::unique_ptr<QImage>> images;
    // A buffer at least `size` large whose top-left `size` area is transparent.
    QImage& acquire(std::size_t depth, QSize size);
};

// The map from a layer's space to its superlayer's, with presented values at `now`.
QTransform presentedToSuperlayer(const Layer& layer, double now);

// Walks the tree for a frame: binds animations, drops finished ones, advances particle layers,
// refreshes each layer's painted extent (root coordinates) and collects the damage.
struct Walker {
    double now;
    std::vector<QRectF> damage;  // root coordinates

    QRectF visit(Layer& layer, const QTransform& toRoot, bool covered, bool isRoot);
};

// Paints a tree into a QPainter.
struct Painter {
    QPainter& p;
    double now;
    ScratchPool& pool;
    std::size_t depth;
    bool useExtents;           // cull with the extents the Walker stored
    QTransform rootToDevice;   // root space → device pixels of p's device
    QTransform deviceScale;    // p's logical units → device pixels (its device pixel ratio)

    // Paints `layer` with `world` mapping its space to p's logical coordinates (for the root;
    // for others `world` maps the superlayer's space). acc: the opacity of the ancestors.
    void paint(Layer& layer, const QTransform& world, double acc, const QRect& clip, bool isRoot);

private:
    void paintGroup(Layer& layer, const QTransform& world, double acc, double opacity, const QRect& clip);
    void drawOwn(QPainter& q, const Layer& layer, const QTransform& world, double opacity);
    void drawPathShadow(QPainter& q, const Layer& layer, const QPainterPath& path, const QTransform& world, const QTransform& toDevice,
                        double opacity);
    QPointF shadowOffsetOnDevice(const Layer& layer, const QTransform& layerToDevice) const;
    QRectF extentOnDevice(const Layer& layer, const QTransform& layerToDevice) const;
};

} // namespace tw::detail
