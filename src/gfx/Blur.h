#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>

namespace tw {

// Blurs an 8-bit alpha plane (QImage::Format_Alpha8) in place: three box passes each way,
// which come within a few percent of a Gaussian of standard deviation sigma (in pixels).
// Outside the image counts as transparent. Integer arithmetic only: the same input always gives
// the same bytes. sigma below 0.5 leaves the plane as it is.
void blurAlpha(QImage& alpha8, double sigma);

// How far a blur of this sigma spreads beyond what it blurs, in whole pixels (3 sigma, rounded up).
// A sigma above 256 pixels blurs as 256 does.
int blurMargin(double sigma);

// The alpha of an image (any format) as an Alpha8 plane, with `margin` transparent pixels added
// on every side.
QImage alphaPlane(const QImage& image, int margin);
QImage alphaPlane(const QImage& image, const QRect& source, int margin);

// A drop shadow of an image: its alpha, grown by blurMargin(sigma) on every side, blurred, and
// filled with `colour` (whose alpha scales the shadow). ARGB32 premultiplied. Draw it at the
// image's own place minus `margin` (set here) plus the shadow's offset.
QImage shadowImage(const QImage& image, double sigma, const QColor& colour, int* margin);
// The same for a part of an image.
QImage shadowImage(const QImage& image, const QRect& source, double sigma, const QColor& colour, int* margin);
// The same into images the caller keeps: `plane` (the blurred alpha) and `out` (the shadow) are
// written in place when they already have the size and format needed, so a shadow made again at
// the same size allocates nothing.
void shadowInto(const QImage& image, const QRect& source, double sigma, const QColor& colour, QImage& plane, QImage& out,
                int* margin);
// Makes columns first ... last of `out` again, a shadow that shadowInto made of the same source
// rectangle, colour and sigma, from the image as it is now: the same pixels as the whole made
// again. For an image changed in a few columns (a pile of snow's outline under a landing), where
// they shadow. Does nothing when `out` is not of the size shadowInto gives.
void shadowColumnsInto(const QImage& image, const QRect& source, double sigma, const QColor& colour, int first, int last,
                       QImage& out);

} // namespace tw
