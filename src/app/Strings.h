#pragma once

#include "app/L10n.h"

#include <QHash>
#include <QString>
#include <array>
#include <span>

namespace tw::Strings {

// One row of a translation table: the English text and its translations in `order`.
struct Row {
    const char* english;
    std::array<const char*, 8> translations;
};

using Translations = std::array<QString, 8>;

// The column order of every row.
inline constexpr std::array<Language, 8> order{Language::spanish, Language::portuguese, Language::french,
                                               Language::german,  Language::italian,    Language::japanese,
                                               Language::korean,  Language::chinese};

// The source tables, by where their texts are shown.
std::span<const Row> menu();     // the menu-bar panel's home page, header, status line, countdown
std::span<const Row> pages();    // the control panel's pages
std::span<const Row> welcome();  // the update notice and the welcome tour
std::span<const Row> cards();    // cards, record player, desk snowman, cabin
std::span<const Row> workshop(); // the elf workshop
std::span<const Row> colors();   // the elf's colour names
std::span<const Row> said();     // what the elf, the snowman and Santa say
std::span<const Row> names();    // the paintings' names
std::span<const Row> strands();  // the strand editor

// Every source table merged in the order above (an earlier table wins a repeated key); built
// once, on first use.
const QHash<QString, Translations>& table();

} // namespace tw::Strings
