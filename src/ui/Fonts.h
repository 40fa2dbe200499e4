#pragma once

#include <QFont>

class QWidget;

namespace tw::ui {

// The application's font at `pixels` device-independent pixels. Sizes in the Parts are in
// points of the screen, which are Qt's device-independent pixels; they become a point size
// through the logical DPI of `widget`'s screen (96 when there is none), so a fractional size
// such as 11.5 stays fractional instead of rounding to a whole pixel.
QFont font(double pixels, QFont::Weight weight = QFont::Normal, const QWidget* widget = nullptr);

// The resolution `font` turns pixels into points with when no widget is given: what a picture
// must have for such a font to come out at its size in pixels.
double fontDpi();

// The same size and weight in the serif family of the desktop.
QFont serifFont(double pixels, QFont::Weight weight = QFont::Normal, const QWidget* widget = nullptr);

} // namespace tw::ui
