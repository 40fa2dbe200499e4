#pragma once

#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

namespace tw {

// What the desktop tells of its Dock, in the terms the Dock locator reads: the edge the Dock is
// set to sit on, the Dock's own rectangle, and the frame of its row of items.
struct DockReading {
    // "bottom", "left" or "right"; empty when there is no Dock.
    QString orientation;
    // The Dock's rectangle, in points, global top-left coordinates; none when there is no Dock.
    std::optional<QRectF> rect;
    // The frame of the Dock's row of items, when the desktop publishes one.
    std::optional<QRectF> items;
    // How much space the Dock keeps free of other windows at its edge (its strut), in device
    // pixels; 0 when it keeps none (it floats over the windows, or hides itself).
    double reserved = 0;
};

// The Dock as the desktop describes it. On X11 the Dock is a dock-type window (a panel) on the
// bottom, left or right edge of the screen.
class DockSource {
public:
    virtual ~DockSource() = default;
    virtual DockReading read() = 0;

    static DockSource& shared();
    static void install(DockSource* source);
};

// One dock-type window on screen.
struct PanelWindow {
    QRectF frame; // points, global top-left coordinates
    // The space the panel keeps free of other windows at the left, right, top and bottom edge of
    // the screen (its strut); all 0 when it reserves none.
    double reserve[4] = {0, 0, 0, 0};
};

// The Dock among `panels` (front to back) on the displays given by their top-left frames.
//
// A panel's edge is the one it reserves the most space at; a panel that reserves none lies on
// the edge of its display (the one holding its centre) nearest to it: the top or bottom for a
// panel at least as wide as it is tall, the left or right otherwise. A panel on the top edge is
// no Dock: a Dock has no top edge. Of the rest, the first that reserves space is the Dock, else
// the first that does not (a panel that hides itself). Its frame is the Dock's rectangle; a
// panel publishes no frame for its items. The reading tells how much it reserves at its edge.
DockReading dockAmong(const std::vector<PanelWindow>& panels, const std::vector<QRectF>& displays);

} // namespace tw
