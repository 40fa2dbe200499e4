#pragma once

#include "app/Look.h"

#include <QImage>
#include <QSizeF>

namespace tw {

// The three images of one bulb look: the unlit bulb with its socket, the glowing glass (same
// canvas) and a square glow. The socket end is the top edge of `base`.
struct BulbSprites {
    QImage base;
    QImage lit;
    QImage halo;
    QSizeF size;             // of base and lit, in points
    double haloRadius = 0;   // half the halo's side, in points
    double glassCenter = 0;  // from the top edge of base down to the centre of the glass
};

namespace BulbArt {

// The sprites for a style, bulb colour, socket colour and display scale, drawn once per
// distinct set of inputs and kept for the life of the process. Main thread only.
const BulbSprites& sprites(BulbStyle style, const RGB& color, const RGB& socket, double scale);

} // namespace BulbArt
} // namespace tw
