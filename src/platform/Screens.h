#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace tw {

// One connected display as the desktop reports it, in points with the top-left origin of the
// global desktop coordinates (those of the window list and the pointer).
struct DisplayRecord {
    std::uint32_t number = 0; // stays the same while the display stays connected
    QString key;              // stable across sessions: a UUID from the monitor's EDID, else the number in decimal
    QRectF frame;
    QRectF visible;           // the frame less the panels and docks that reserve space
    double scale = 1.0;       // device pixels per point
    // A record may leave out these last two: they are then empty.
    QString name{};           // what the desktop calls the display; may be empty
    QString output{};         // the RandR output (or monitor) name on X11; empty elsewhere
};

// The space one panel keeps free of other windows along the edges of the whole desktop (the
// rectangle from the origin that holds every display), in that rectangle's own units. Indexed
// left, right, top, bottom: how far in from that edge, and over which stretch along it, the
// first and the last row or column both included.
struct Strut {
    enum Edge { left, right, top, bottom };
    double reserve[4] = {0, 0, 0, 0};
    double start[4] = {0, 0, 0, 0};
    double end[4] = {0, 0, 0, 0};

    bool operator==(const Strut&) const = default;
};

// Each display's visible frame: its frame less what the panels' struts keep free on it, given
// the displays' frames and the size of the desktop they lie in, all in the struts' units.
//
// A strut keeps free a band along an edge of the whole desktop; it takes space from the
// displays that band lies on, and from no other, so a panel along the bottom of one of two
// displays side by side leaves the other whole. A band that would cover a display from side to
// side (a panel between two displays can only say so by keeping free all of the display beyond
// it) takes nothing from that display. Of several bands on one edge of a display, the widest
// counts.
std::vector<QRectF> visibleFrames(const std::vector<QRectF>& displays, QSizeF desktop, const std::vector<Strut>& struts);

// The displays, in the desktop's order with the primary display first.
class Screens {
public:
    virtual ~Screens() = default;
    virtual std::vector<DisplayRecord> displays() const = 0;
    // Calls `changed` on the main thread after each change of the arrangement: a display came or
    // went, or one's frame, visible frame or scale changed. The changes that arrive together are
    // reported once. There is no way to stop watching: the watchers live as long as the program.
    virtual void watch(std::function<void()> changed) = 0;

    static Screens& shared();
    static void install(Screens* screens);
};

} // namespace tw
