#pragma once

#include "gfx/Layer.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QTextStream>

#include <array>

namespace tw::Snapshot {

// "--santa": four flights of one seed over a 1440 by 620 point night-blue display (the "cabin"
// painting when there is one), each stopped at a later moment, so the four sleighs stand along
// one path; the second has just been hit by a snowball. Only simulated time is used, so the
// same picture comes every run.
struct SantaFlights {
    SantaFlights();
    // When each flight is stopped, in seconds of its own flight.
    static constexpr std::array<double, 4> stops{1.7, 3.3, 4.9, 6.4};
    // Frames the second flight runs on after its snowball.
    static constexpr int cheerFrames = 18;

    LayerPtr root;
    LayerPtr backdrop;                 // the painting's layer; none without the painting
    std::array<QRectF, 4> sleighs;     // each flight's sleigh where it stopped, top-left points
    int presents = 0;   // dropped by the four flights together
    double last = 0;    // the moment the last flight stopped
};

// Prints "presents dropped along the way: N", then writes the picture and reports it.
int santa(const QString& path, QTextStream& out);

} // namespace tw::Snapshot
