#pragma once

#include <QRect>
#include <QRegion>

#include <vector>

namespace tw {

// What one more put of pixels to a window costs the X server and the compositor (the request,
// its damage and the region work behind it), counted in pixels: about what sending and
// compositing this many more pixels does, as measured with the lights twinkling on a real
// desktop.
constexpr long long pixelsPerPut = 2048;

// Few boxes that hold every pixel of `region`, to send changed pixels in few pieces, where each
// piece costs about as much as `perBox` more pixels would. Two pieces become their bounding box
// while that box holds fewer than `perBox` pixels beyond the two, so the boxes hold fewer than
// `perBox` pixels more than the region for each piece saved. Boxes may overlap.
// Runs every frame: a few steps a rectangle of the region, whatever its shape. Reuses `boxes`'
// storage (cleared first); nothing is allocated once it has grown.
void coverBoxes(const QRegion& region, long long perBox, std::vector<QRect>& boxes);

} // namespace tw
