#pragma once

#include "app/Look.h"

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cstddef>

namespace tw::ElfChoices {

// The tables the integers of a look index. A saved look stores indexes into them, so the order
// of every entry is part of the stored format: append, never reorder.

inline constexpr std::array skins{
    RGB::bytes(252, 227, 207), RGB::bytes(246, 208, 177), RGB::bytes(237, 190, 151), RGB::bytes(223, 167, 124),
    RGB::bytes(198, 139, 94),  RGB::bytes(164, 106, 65),  RGB::bytes(124, 77, 46),   RGB::bytes(90, 54, 34),
};

// Also the beard's colours.
inline constexpr std::array hairColors{
    RGB::bytes(42, 37, 35),    RGB::bytes(75, 46, 30),    RGB::bytes(122, 74, 39),  RGB::bytes(156, 74, 42),
    RGB::bytes(217, 116, 43),  RGB::bytes(232, 195, 106), RGB::bytes(243, 231, 201), RGB::bytes(255, 255, 255),
    RGB::bytes(242, 154, 184), RGB::bytes(63, 182, 178),  RGB::bytes(139, 107, 209),
};

inline constexpr std::array eyeColors{
    RGB::bytes(46, 27, 20),  RGB::bytes(107, 68, 35),  RGB::bytes(59, 111, 181),
    RGB::bytes(47, 143, 91), RGB::bytes(154, 107, 47), RGB::bytes(110, 123, 139),
};

// Hat, trims, outfit, stockings, shoes and (one past the index) the scarf. Red and Ink are the
// brand's red and ink.
inline constexpr std::array cloth{
    RGB::bytes(196, 43, 51),  RGB::bytes(31, 122, 77),  RGB::bytes(46, 27, 20),   RGB::bytes(246, 235, 221),
    RGB::bytes(255, 255, 255), RGB::bytes(237, 185, 60), RGB::bytes(39, 64, 122),  RGB::bytes(111, 168, 220),
    RGB::bytes(229, 139, 165), RGB::bytes(123, 92, 196), RGB::bytes(122, 74, 39),  RGB::bytes(232, 121, 43),
    RGB::bytes(47, 156, 149),  RGB::bytes(22, 92, 58),
};

// Labels, in English: shown through localized(), except the names, which are shown as they are.
inline constexpr std::array<const char*, 14> clothNames{
    "Red", "Green", "Ink", "Cream", "White", "Gold", "Navy", "Sky", "Pink", "Purple", "Brown", "Orange", "Teal", "Forest",
};
inline constexpr std::array<const char*, 14> names{
    "Pip",    "Juniper", "Clove", "Tinsel",  "Nutmeg", "Holly",  "Jingle",
    "Bramble", "Figgy",  "Sprout", "Maple", "Twinkle", "Pepper", "Mistle",
};
inline constexpr std::array<const char*, 3> ears{"Little", "Pointy", "Very pointy"};
inline constexpr std::array<const char*, 4> eyes{"Dots", "Big", "Happy", "Lashes"};
inline constexpr std::array<const char*, 4> mouths{"Smile", "Grin", "Smirk", "Cat"};
inline constexpr std::array<const char*, 8> hairs{"Tucked away", "Fringe", "Swoop", "Curls",
                                                   "Braids",      "Long",   "Bob",   "Pigtails"};
inline constexpr std::array<const char*, 5> hats{"Elf", "Stocking", "Santa", "Jester", "Earmuffs"};
inline constexpr std::array<const char*, 3> tips{"Bell", "Bobble", "Star"};
inline constexpr std::array<const char*, 4> outfits{"Tunic", "Sweater", "Overalls", "Coat"};
inline constexpr std::array<const char*, 3> legs{"Stripes", "Plain", "Hoops"};
inline constexpr std::array<const char*, 5> things{"Nothing", "Candy cane", "Lantern", "Present", "Cocoa"};
inline constexpr std::array<const char*, 3> builds{"Short", "Medium", "Tall"};

// A stored index brought into a table of `count` entries: below 0 reads as 0, past the end as
// the last entry. Looks carry any 64-bit integer, so every reader of a table goes through this.
constexpr std::size_t clamp(qint64 index, std::size_t count) {
    if (index <= 0 || count == 0) return 0;
    return std::min(static_cast<std::size_t>(static_cast<quint64>(index)), count - 1);
}

// The entry of `table` that a stored index stands for.
template <class T, std::size_t N>
constexpr const T& at(const std::array<T, N>& table, qint64 index) {
    return table[clamp(index, N)];
}

} // namespace tw::ElfChoices
