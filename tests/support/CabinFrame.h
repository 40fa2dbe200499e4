#pragma once
// For the cabin's frame counts: the view's last tick painted as a paint event paints it.
#include "cabin/CabinView.h"
#include "support/Allocations.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

namespace tw::test {

// Paints what the view's last tick marked onto `target` (`pixels` device pixels a point) and
// returns the heap allocations of the scene's painting. The repaint's region is the device's
// own clip, as in a paint event. The painter, its clip and the spans Qt makes of that clip at
// the first draw through it belong to the widget system and come before the count: a
// transparent pixel drawn through the clip makes them, and changes no pixel.
inline long paintDamage(CabinView& view, QImage& target, double pixels) {
    QRegion clip;
    for (const QRect& r : view.lastDamageRects()) clip += QRect(r.topLeft() * pixels, r.size() * pixels);
    target.paintEngine()->setSystemClip(clip);
    static const QImage clear = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }();
    QPainter p(&target);
    if (!clip.isEmpty()) p.drawImage(clip.boundingRect().topLeft(), clear);
    p.scale(pixels * view.scale(), pixels * view.scale());
    const long before = bench::allocations();
    view.paintScene(p, pixels * view.scale(), view.lastDamageRects());
    return bench::allocations() - before;
}

} // namespace tw::test
