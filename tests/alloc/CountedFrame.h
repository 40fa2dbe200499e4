#pragma once
// A window's frame as the overlay's host makes it, counted for heap allocations: the damage
// found, the boxes a put sends it in, the repaint.
#include "gfx/Renderer.h"
#include "platform/x11/Boxes.h"
#include "support/Allocations.h"

#include <QPainter>

#include <vector>

namespace tw::test {

// Brings the renderer's tree to `now` and repaints; returns the allocations of the whole frame
// and adds the pixels it repainted. `boxes`: the put's, kept from frame to frame.
inline long countedFrame(Renderer& renderer, QPainter& painter, double now, std::vector<QRect>& boxes, long& pixels) {
    const long before = bench::allocations();
    const PixelRegion& damage = renderer.damage(now);
    for (const QRect& r : damage) pixels += long(r.width()) * r.height();
    coverBoxes(damage.rects(), pixelsPerPut, boxes);
    renderer.paint(painter);
    return bench::allocations() - before;
}

} // namespace tw::test
