#pragma once

// Pixel loops for the renderer's hot path: images composited into an ARGB32 premultiplied
// bitmap, source-over, through an affine map with bilinear sampling, clipped to device
// rectangles.
//
// Why not QPainter::drawImage: Qt 6's raster engine hands every fill of 96 spans or more to its
// global thread pool and waits for it, which costs more than the pixels of a bulb sprite or a
// halo. These loops run on the calling thread, in integer arithmetic, so the same input gives the
// same bytes.

#include <QImage>
#include <QRegion>
#include <QTransform>

namespace tw::blit {

// True when `image` can be a target or a source of these loops.
bool usable(const QImage& image);

// Composites the `source` rectangle of `src` into `dst`: `toDevice` maps the source rectangle's
// pixel space (its top-left pixel's corner at (0, 0)) to dst pixels. alpha is 0 ... 256. Pixels
// outside `clip` are left alone.
void image(QImage& dst, const QRegion& clip, const QImage& src, const QRect& source, const QTransform& toDevice, int alpha);

// Sets every pixel of the region to transparent.
void clear(QImage& dst, const QRegion& region);

} // namespace tw::blit
