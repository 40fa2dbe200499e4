#pragma once

#include "elf/ElfLook.h"
#include "elf/ElfPose.h"

#include <QImage>
#include <QString>
#include <array>

namespace tw::Snapshot {

// The twelve looks of the elf sheet: the default look, then eleven drawn in a row from seed 2026.
std::array<ElfLook, 12> sheetLooks();

// The poses of the elf at home, with their captions.
struct HomePose {
    const char* name;
    ElfPose pose;
};
std::array<HomePose, 8> homePoses();

// The "--elf" sheet: the twelve looks standing, the home poses, and two strips of small
// figures on dark and on light, padded over cream, at `scale` pixels a point. The row of the elf
// out on his outings comes with the outdoor elf; its place is marked.
QImage elfSheet(double scale);
int elves(const QString& path, bool twice);

} // namespace tw::Snapshot
