#pragma once

#include "app/DockEdge.h"
#include "app/ScreenInfo.h"

#include <QRectF>
#include <cstdint>
#include <optional>
#include <vector>

// Where the Dock stands: the display that shows it, the edge it sits on and its rectangle, from
// the displays' visible frames and what the desktop tells of its Dock (platform/DockSource.h).
namespace tw::DockLocator {

struct Placement {
    QRectF rect;   // the Dock's usable area, global top-left coordinates
    DockEdge edge = DockEdge::bottom;
    std::uint32_t screen = 0; // the display that shows the Dock

    // Rectangles compare exactly: QRectF's own == forgives small differences, and a Dock that
    // moved by a fraction of a point has moved.
    friend bool operator==(const Placement& a, const Placement& b) {
        return a.rect.x() == b.rect.x() && a.rect.y() == b.rect.y() && a.rect.width() == b.rect.width() &&
               a.rect.height() == b.rect.height() && a.edge == b.edge && a.screen == b.screen;
    }
};

// The Dock's placement on `screens`, or none when there are no displays or the Dock takes no
// space on any of them (there is none, or it hides itself).
std::optional<Placement> locate(const std::vector<ScreenInfo>& screens);

// The Dock's own rectangle as the desktop tells it, when it tells a usable one: what `locate`
// starts from before checking it against the displays.
std::optional<QRectF> coreDockRect();

// Whether `r` can be the Dock along `edge` of `screen` (both top-left) for a Dock `thickness`
// thick: `r` lies within the screen grown by 2 points on every side, is within 10 points of that
// thickness across the edge, and touches the edge (within 3 points; along the bottom, also
// centred within 6 points).
bool plausible(const QRectF& r, const QRectF& screen, DockEdge edge, double thickness);

// `a` with its span along the Dock taken from `b` (grown by 1 pt at each end), when the two
// clearly measure the same Dock and differ by more than a point; else `a` as it is.
QRectF fitted(const QRectF& a, const QRectF& b, DockEdge edge);

// True when the latest placement had to be estimated rather than measured.
bool guessing();

} // namespace tw::DockLocator
