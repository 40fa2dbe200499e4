#pragma once

#include <QImage>
#include <QString>

namespace tw::Snapshot {

// The desk snowman's build stages and dress variants: eight fresh figures in two rows of four
// (stages 0, 1, 3 and 6; then 8, the complete one saying "Ta-da!", the bobble hat with the green
// scarf and the Santa hat with the navy one, both in snow), 24 points of the cabin painting
// around them, 928 by 632 points; plain grey behind them when the painting is missing.
QImage snowmenPicture(double scale);
int renderSnowmen(const QString& path);

} // namespace tw::Snapshot
