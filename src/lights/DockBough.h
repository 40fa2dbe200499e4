#pragma once

#include "app/Look.h"
#include "lights/DockShape.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The Dock's evergreen bough, painted in code along a DockShape: a back image (a dark green band
// thick with needles and a little frost) that lies behind the wire, and a front image (sparse
// needles, a holly sprig in the middle and a ribbon bow on each corner) that lies over the wire
// and under the bulbs. The random choices come from fixed seeds, so the bough is the same on
// every run and every draw gives the same bytes.
namespace tw::DockBough {

struct Art {
    QImage back;
    QImage front;
    // In points: the shape's length plus 22 pt at each end, and from 14 pt above the Dock's top
    // edge to 10 pt below the outline's lowest point, each rounded up to whole pixels (the
    // images' size at the scale they were drawn for).
    QSizeF size;
    // Where the Dock rectangle's corner lies in the images, as a unit point measured from the
    // bottom left (the layer anchor convention).
    QPointF anchor;
};

// The bough for `shape` with bows in `ribbon`, at `scale` pixels a point (device pixel ratio 1:
// show the images with a contents scale of `scale`). The last art drawn is kept: a call whose
// shape rounds to the same length and depth, with the same ribbon and scale, gets it back
// without drawing. Main thread only.
Art art(const DockShape& shape, const RGB& ribbon, double scale);

// Where the bough is laid for a Dock whose usable area is `dock` (global top-left points) on
// `edge`: that rectangle moved out past the Dock's inner edge and drawn out past its ends, so
// that the bough and its bulbs lie around the Dock, against it, and leave what the Dock shows in
// view. A panel's content fills it right up to its edges, unlike a Dock whose items sit well
// inside it.
QRectF outside(const QRectF& dock, DockEdge edge);
// The top (global top-left points) of the snow shelf on a bottom Dock that wears the bough: a
// little above the bough's outline. Snow settles there, and the outdoor elf stands in it.
double shelfTop(const QRectF& dock);

} // namespace tw::DockBough
