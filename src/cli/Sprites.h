#pragma once

#include "elf/ElfLook.h"
#include "elf/ElfPose.h"

#include <QByteArray>
#include <QString>
#include <QTextStream>

#include <array>
#include <vector>

namespace tw::Snapshot {

// The poses of the exported elf, by the names their files carry.
struct SpritePose {
    const char* name;
    ElfPose pose;
};
std::array<SpritePose, 16> spritePoses();

// The six exported looks: the default look, then the first five of the elf sheet's random ones.
std::array<ElfLook, 6> spriteLooks();
// The name a look's files carry: "pip" for the first, then "elf-1" to "elf-5".
QString spriteElfName(std::size_t index);

// The folder's README.txt for these looks, as UTF-8 without a final line feed.
QByteArray spritesReadme(const std::array<ElfLook, 6>& looks);

// "--sprites": exports the drawn artwork into `folder` (made as needed), two pixels a point on
// transparent pictures: Santa, the snow and the plough as drawn, the elf in every pose and look,
// the cabin stills, the snowman's build stages and hats, and README.txt. Only the fixed names of
// the export are written under the folder; each file is written whole, replacing one of the same
// name, and other files are left alone. Prints one "failed: couldn't write ..." line for each
// file that could not be written and then gives status 1; otherwise "wrote sprites to " and the
// folder as given, status 0.
int sprites(const QString& folder, QTextStream& out);

} // namespace tw::Snapshot
