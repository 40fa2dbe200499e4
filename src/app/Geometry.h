#pragma once

#include <QRectF>
#include <cmath>
#include <span>
#include <vector>

namespace tw {

// Whether every coordinate of `r` is a finite number: rectangles from outside (other clients'
// windows, stored places) must pass this before any arithmetic is built on them.
inline bool finite(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// The parts of `rect` that no hole covers, as rectangles (sizes are taken to be non-negative).
// Holes are taken in order; a piece a hole overlaps is replaced by up to four pieces, each of
// positive size: the full-width band above the overlap, the full-width band below it, then the
// parts left and right of it within the overlap's height. A hole overlaps a piece only when they
// share some area, so a piece that merely touches a hole, and an empty rectangle, stay as they
// are; without holes the answer is `rect` itself.
//
// The piece count is bounded: once more than 160 pieces are left after a hole, the remaining
// holes are ignored. The mask then shows a little too much rather than costing a frame.
std::vector<QRectF> subtract(const QRectF& rect, std::span<const QRectF> holes);

// The same, into `out` (cleared first), so a caller that keeps `out` allocates nothing once its
// capacity has grown.
void subtract(const QRectF& rect, std::span<const QRectF> holes, std::vector<QRectF>& out);

} // namespace tw
