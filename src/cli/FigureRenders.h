#pragma once

#include "elf/ElfLook.h"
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

// "--carried": the outdoor elf held under the pointer at four swings and once dazed, five cells
// of 160 by 170 points side by side, scaled 2.4 times to 1920 by 408 over night blue.
struct CarriedCell {
    double value;   // the swing in radians; above 5 the dazed figure
    bool randomLook; // the render's random look (seed 5) rather than the default one
    bool dazed() const { return value > 5; }
};
constexpr std::array<CarriedCell, 5> carriedCells{{{-0.8, false}, {-0.3, false}, {0, false}, {0.5, true}, {9, false}}};
// The cell's width and height, and the scale of the row.
constexpr double carriedCellWidth = 160, carriedCellHeight = 170, carriedZoom = 2.4;
// The random look of the render.
ElfLook carriedLook();
// The pointer's tip over a cell's elf hung at `swing`, in cell points.
QPointF carriedTip(double swing);
QImage carriedStrip(double scale);
int carried(const QString& path, bool twice);

} // namespace tw::Snapshot
