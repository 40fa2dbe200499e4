#pragma once

#include "app/DockEdge.h"

#include <QSizeF>

namespace tw {

// The outline of the Dock's evergreen bough, shared by the bough's chain and its artwork: the
// Dock's top edge with rounded corners that run down the Dock's two ends.
//
// It lives in a plane of its own: x runs along the Dock from its start (the left end of a bottom
// Dock, the top of a left Dock, the bottom of a right Dock), y grows away from the Dock, and the
// Dock's top edge is y = 0. The outline runs 1 pt outside the Dock's top and 1 pt beyond each
// end: up the start side, round the start corner, along the top, round the end corner and down
// the end side.
struct DockShape {
    // A point of the outline and its unit direction of travel.
    struct Point {
        double x, y, dx, dy;
    };

    DockShape(QSizeF size, DockEdge edge);

    DockEdge edge;
    QSizeF size;   // the Dock rectangle's width and height
    double length; // along the Dock
    double depth;  // across the Dock
    double radius; // of the two corners
    double top = 1;
    double left = -1;
    double right;
    // Where the sides end: 14 pt above the Dock's far edge. A Dock too shallow for that has no
    // sides, and its outline starts and ends on its corners.
    double bottom;

    double side() const { return top - radius - bottom; }
    double arc() const; // one corner's length
    // The top's length; 0 when the Dock is too short for one and the two corners meet.
    double straight() const;
    double total() const { return 2 * side() + 2 * arc() + straight(); }

    // The point at distance `d` along the outline, `d` held to [0, total()].
    Point at(double d) const;
};

} // namespace tw
