#pragma once

#include "elf/ElfLook.h"
#include "elf/ElfPose.h"

#include <QImage>
#include <QString>
#include <array>
#include <optional>

namespace tw::Snapshot {

// The twelve looks of the elf sheet: the default look, then eleven drawn in a row from seed 2026.
std::array<ElfLook, 12> sheetLooks();

// The poses of the elf at home, with their captions.
struct HomePose {
    const char* name;
    ElfPose pose;
};
std::array<HomePose, 8> homePoses();

// The figures of the outing row: a look of the sheet held at a swing, or dazed without one.
struct OutingFigure {
    std::size_t look;
    std::optional<double> swing;
};
const std::array<OutingFigure, 6>& outingFigures();

// The "--elf" sheet: the twelve looks standing, the home poses, the elf on his outings carried
// and dazed, and two strips of small figures on dark and on light, padded over cream, at `scale`
// pixels a point.
QImage elfSheet(double scale);
int elves(const QString& path, bool twice);

} // namespace tw::Snapshot
