#pragma once

#include "elf/ElfLook.h"
#include "elf/ElfPose.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

namespace tw::ElfArt {

// What a picture of the elf is framed to.
enum class Part { whole, head, clothes, feet };

// The painter's design box is 120 by 170 units, y down, the figure's centre line at x = 60 and
// the soles near y = 161. These anchors follow the look's build and the pose.
struct Anchors {
    double legLength, torsoLength;
    double hipY, shoulderY;
    double headY; // the face's centre
};
Anchors anchors(const ElfLook& look, const ElfPose& pose);

// The box in design units that `part` fills.
QRectF box(Part part, const Anchors& a);

// Design units to the caller's coordinates: `box` centred in `rect` at one scale for both axes.
QTransform fit(const QRectF& box, const QRectF& rect);

// Paints the elf in `look` and `pose` fitted into `rect` (in the painter's current coordinates),
// whole or framed to one part. Nothing is clipped to the part's box. The painter comes back with
// its transform, clip and settings as they were. A pose with a number that is not finite, or a
// rectangle with no area, paints nothing.
void draw(QPainter& painter, const ElfLook& look, const ElfPose& pose, const QRectF& rect, Part part = Part::whole);

// The same into a transparent image of `size` points at `scale` pixels a point (device pixel
// ratio 1).
QImage image(const ElfLook& look, const ElfPose& pose, Part part, QSizeF size, double scale);

} // namespace tw::ElfArt
