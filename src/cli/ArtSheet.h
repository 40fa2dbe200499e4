#pragma once

#include "snow/ToyArt.h"

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace tw::Snapshot {

// The rows of the art contact sheet in order: the lead reindeer's gallop, the plain reindeer's
// first four frames, the sleigh, the presents with the sparkles, the snow's images, then the
// toys' rows.
std::vector<ToyArt::SheetGroup> artGroups();

// The contact sheet of the groups named exactly `only` (all without a name), in pixels: every
// image scaled into a cell three times its group's size, 14 pixels apart and from the edges, the
// whole sheet twice, over night blue on the left and a pale grey-blue on the right. No group
// left gives the bare 200 by 14 sheet. A null image when the bitmap could not be made.
QImage artSheet(const std::optional<QString>& only);
// Writes the sheet and reports it ("wrote " and the path, or "failed: ..." with status 1).
int artSheet(const QString& path, const std::optional<QString>& only);

} // namespace tw::Snapshot
