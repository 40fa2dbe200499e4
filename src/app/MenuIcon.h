#pragma once

#include <QColor>
#include <QImage>

class QPainter;

namespace tw::MenuIcon {

// The candy cane of the tray icon, 18 by 18 points, drawn in one colour like a template image:
// the shank on the left, the hook bending over to the right, stripes rising at 45 degrees.
constexpr double size = 18.0;

// Draws the cane in the painter's current coordinates (top-left origin, 18 by 18 units).
void draw(QPainter& painter, const QColor& ink);

// The cane as an image of `pixels` by `pixels`, transparent around the drawing.
QImage image(int pixels, const QColor& ink);

} // namespace tw::MenuIcon
