#pragma once

#include <QImage>
#include <QString>

namespace tw::Snapshot {

// The "--cabin" sheet: nine stills of the cabin scene, three by three, each 408 × 314.4 points
// with the elf in another activity, hour and weather, padded 16 over the "snowday" painting, at
// `scale` pixels a point.
QImage cabinSheet(double scale);
int cabin(const QString& path, bool twice);

} // namespace tw::Snapshot
