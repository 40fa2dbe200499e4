#pragma once

#include <QRect>

#include <span>
#include <vector>

namespace tw {

// What one more put of pixels to a window costs the X server and the compositor (the request,
// its damage and the region work behind it), counted in pixels: what a put box may hold beyond
// the changed pixels to save one. A box's every pixel is damage the compositor paints again
// (several times over, as it repaints the damage of its frames before too), so the extra pixels
// are kept few: with twenty twinkling strands on a real desktop this joined their ~880 changed
// rectangles a frame into ~85 boxes, 11 % more pixels, and cost the X server a third less than
// one put a rectangle; 2048 joined them into ~47 boxes but with half again as many pixels.
constexpr long long pixelsPerPut = 512;
// The same for an overlay a snowfall falls over. Its change is a few hundred dots and their trails
// scattered all over the display (about 760 rectangles a frame in a blizzard on 1920 × 1080),
// which 512 joined into about 236 boxes of 0.2 Mpx a frame: the X server then spent its time on
// the pieces (their requests, damage and regions), not on the pixels. Measured on that blizzard
// (Xvfb, picom's xrender backend, four xterms), the X server took 29 % of a core at 512, 23 % at
// 2048 (about 60 boxes of 0.48 Mpx), as much at 8192 (9 boxes, 0.76 Mpx) and 28–30 % for whole
// bands across the display (one box per 64 or 135 rows, 1 Mpx), whose extra pixels are
// composited again; fewer requests cost Tindlewick less too.
constexpr long long snowfallPixelsPerPut = 2048;

// Few boxes that hold every pixel of `region` (a region's rectangles: disjoint, in bands of equal
// rows from the top, each band left to right), to send changed pixels in few pieces, where each
// piece costs about as much as `perBox` more pixels would. Two pieces become their bounding box
// while that box holds fewer than `perBox` pixels beyond the two, so the boxes hold fewer than
// `perBox` pixels more than the region for each piece saved. Boxes may overlap. Boxes that hold
// most of their bounding box between them (a change all over the window) become that one box.
// Runs every frame: a few steps a rectangle of the region, whatever its shape. Reuses `boxes`'
// storage (cleared first); nothing is allocated once it has grown.
void coverBoxes(std::span<const QRect> region, long long perBox, std::vector<QRect>& boxes);

} // namespace tw
