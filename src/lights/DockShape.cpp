/*
 * Fixes the outline's measures once in the constructor, then turns a distance along it into a
 * point and a direction by walking side, corner, top, corner and side in turn.
 */
#include "lights/DockShape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tw {
namespace {
}

// A Dock 60 pt deep gets a radius of 0.235 * 60 + 1 = 15.1 and a bottom of min(-46, -14.1) = -46.
// The second term of the minimum keeps side() from going below 0.
DockShape::DockShape(QSizeF size, DockEdge edge)
    : edge(edge), size(size), length(edge == DockEdge::bottom ? size.width() : size.height()),
      depth(edge == DockEdge::bottom ? size.height() : size.width()),
      // The corners grow with the Dock's thickness, within what still reads as a bough's end.
      radius(std::clamp(0.235 * depth, 9.0, 22.0) + 1), right(length + 1),
      bottom(std::min(14 - depth, 1 - radius)) {}

double DockShape::arc() const { return radius * std::numbers::pi / 2; }

double DockShape::straight() const { return std::max(right - radius - (left + radius), 0.0); }

DockShape::Point DockShape::at(double d) const {
    const double s = side(), a = arc(), st = straight();
    d = std::clamp(d, 0.0, total());
    if (d < s) return {left, bottom + d, 0, 1};
    if (d < s + a) {
        // The angle falls from pi to pi / 2, so the direction turns from (0, 1) to (1, 0) and
        // joins the side and the top without a kink.
        const double t = std::numbers::pi - (d - s) / radius;
        return {left + radius + radius * std::cos(t), top - radius + radius * std::sin(t), std::sin(t),
                -std::cos(t)};
    }
    if (d < s + a + st) return {left + radius + (d - s - a), top, 1, 0};
    if (d < s + 2 * a + st) {
        const double t = std::numbers::pi / 2 - (d - s - a - st) / radius;
        return {right - radius + radius * std::cos(t), top - radius + radius * std::sin(t), std::sin(t),
                -std::cos(t)};
    }
    return {right, top - radius - (d - s - 2 * a - st), 0, -1};
}

} // namespace tw
