#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace tw::Snapshot {

// The record player's card as it stands on the desktop, 30 points of panel margin and 40 more
// of the "cabin" painting around it (the standard grey without the painting). Unless `idle`,
// the shared now-playing model first gets the sample track, playing 80 s into its 200 s, with
// the cover read from `cover` when one is given and it decodes. The card then runs 0.8 s of
// frames on a clock of its own stepped by 1/30 s, so the picture is the same on every run.
QImage recordPlayerPicture(const std::optional<QString>& cover, bool idle, double scale);
int renderWidget(const QString& path, const std::optional<QString>& cover, bool idle, bool twice);

} // namespace tw::Snapshot
