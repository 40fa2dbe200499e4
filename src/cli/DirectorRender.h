#pragma once

#include <QImage>
#include <QString>

namespace tw::Snapshot {

// The "--director" picture: the director panel's content on the shared settings and display
// list, 392 by 700 points on the window colour of the fixed light or dark look, at `scale`
// pixels a point. The picker shows "Donde esté el puntero" (nothing in a command-line run sets
// the engine's target), so the picture does not depend on the displays. Nothing is written.
QImage director(bool dark, double scale);

// Writes it through the shared render writer.
int renderDirector(const QString& path, bool dark, bool twice);

} // namespace tw::Snapshot
