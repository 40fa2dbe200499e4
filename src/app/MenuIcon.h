#pragma once

#include <QColor>
#include <QImage>

class QPainter;

namespace tw::MenuIcon {

// The candy cane of the menu-bar item, 18 by 18 points: the shank on the left, the hook bending
// over to the right, stripes rising at 45 degrees.
constexpr double size = 18.0;

// Draws the cane in one colour, as a template image is drawn to be tinted, in the painter's
// current coordinates (top-left origin, 18 by 18 units).
void draw(QPainter& painter, const QColor& ink);

// The cane in its own colours for the system tray, which shows icons as they are drawn: cream
// with red stripes inside a thin outline, dark unless `behind` (the tray's colour, when it could
// be seen; invalid when not) is dark, then light, so that it reads on any panel. Fitted whole
// into `pixels` by `pixels`, its shank's edges on whole pixels; the columns at the left and right
// edges stay transparent, so the tray's own colour shows there.
QImage tray(int pixels, const QColor& behind);

// Whether a tray of colour `behind` calls for the light outline.
bool darkBehind(const QColor& behind);

} // namespace tw::MenuIcon
