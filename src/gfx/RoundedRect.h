#pragma once

#include <QPainterPath>
#include <QRectF>

namespace tw {

// A rectangle with continuous corners: each corner leaves its straight edges with no jump in
// curvature (unlike a quarter circle, which jumps from none to 1/r at once), so it reads as one
// smooth outline. `radius` is the corner's radius as for a circular corner; the rounding starts
// about 1.53 radii from the corner. A radius too large for the rectangle blends toward circular
// corners and at half the shorter side gives a capsule. Filled with the non-zero rule.
QPainterPath continuousRoundedRect(const QRectF& rect, double radius);

} // namespace tw
