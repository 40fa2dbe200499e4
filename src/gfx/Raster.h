#pragma once

// Antialiased path filling for the renderer's hot path (cords, snow outlines, rounded
// backgrounds), into an ARGB32 premultiplied bitmap.
//
// Why not QPainter::fillPath: Qt's antialiased rasterizer costs in proportion to the whole
// shape's box whatever the clip (about 2 ms for a 1920-pixel cord here) and hands large fills to
// its thread pool. This one accumulates signed edge areas per pixel over only the clipped part
// and sums them along each row: work in proportion to the pixels repainted, integer-exact
// results from the same input, on the calling thread.

#include <QColor>
#include <QPainterPath>
#include "gfx/PixelRegion.h"
#include <QTransform>

class QImage;

namespace tw::raster {

// Fills `path` (mapped by toDevice) with `colour` at `opacity`, source-over, inside `clip`.
void fill(QImage& dst, const PixelRegion& clip, const QPainterPath& path, const QTransform& toDevice, Qt::FillRule rule,
          const QColor& colour, double opacity, const QRect* cut = nullptr);

} // namespace tw::raster
