#pragma once

#include <QRectF>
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
    QString name;             // what the desktop calls the display; may be empty
};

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
