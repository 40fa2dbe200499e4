#pragma once

#include <QImage>
#include <QString>

namespace tw::Snapshot {

// The "--panel" picture: the control panel on the page it opens on, at its fitting size (344
// points wide), on flat opaque grey, 0.16 when dark and 0.93 when light, at `scale` pixels a
// point. It reads the settings and writes none.
QImage panel(bool dark, double scale);

// Writes it through the shared render writer.
int renderPanel(const QString& path, bool dark, bool twice);

} // namespace tw::Snapshot
