#pragma once

#include "app/Look.h"
#include "ui/PaletteChips.h"

#include <array>
#include <vector>

namespace tw::LightChoices {

// The bulb styles and palettes in the order every picker offers them, with their English names
// (shown through `localized`).
inline constexpr std::array styles{BulbStyle::classic, BulbStyle::fairy, BulbStyle::globe};
inline constexpr std::array<const char*, 3> styleNames{"Classic", "Fairy", "Globe"};
inline constexpr std::array palettes{Palette::classic, Palette::warm, Palette::candy, Palette::frost, Palette::gold};
inline constexpr std::array<const char*, 5> paletteNames{"Classic", "Warm white", "Candy cane", "Frost", "Gold"};

// The English name of a palette.
const char* name(Palette palette);
// A chip per palette, in order, with its colours (names are set by the caller, translated).
std::vector<ui::PaletteChips::Entry> paletteChips();

} // namespace tw::LightChoices
