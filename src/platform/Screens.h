#pragma once

#include <QRectF>
#include <QString>
#include <cstdint>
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
};

// The displays, in the desktop's order with the primary display first.
class Screens {
public:
    virtual ~Screens() = default;
    virtual std::vector<DisplayRecord> displays() const = 0;

    static Screens& shared();
    static void install(Screens* screens);
};

} // namespace tw
