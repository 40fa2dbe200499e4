#pragma once

#include "elf/ElfStudioView.h"

#include <QImage>
#include <QString>

namespace tw::Snapshot {

// The "--studio" picture: the workshop's view on `page`, light or dark, at `scale` pixels a
// point, as a window with nothing around it would show it. The view reads the elf's store and
// the clock (the stage's pose follows the time); its "Done" does nothing. The style and palette
// are fixed (Fusion, a fixed light or dark palette), so the picture does not depend on the
// desktop it was made on.
QImage studio(ElfStudioView::Page page, bool dark, double scale);

// Writes it through the shared render writer.
int renderStudio(const QString& path, ElfStudioView::Page page, bool dark, bool twice);

} // namespace tw::Snapshot
