/*
 * Reads the palette tables in step, so a palette's name and its chip stand at the same index.
 */
#include "lights/LightChoices.h"

namespace tw::LightChoices {

const char* name(Palette palette) {
    for (std::size_t i = 0; i < palettes.size(); ++i)
        if (palettes[i] == palette) return paletteNames[i];
    // A palette missing from the table goes by the first name.
    return paletteNames[0];
}

std::vector<ui::PaletteChips::Entry> paletteChips() {
    std::vector<ui::PaletteChips::Entry> entries;
    for (Palette p : palettes) {
        ui::PaletteChips::Entry e;
        for (const RGB& c : colors(p)) e.colors << c.color();
        entries.push_back(e);
    }
    return entries;
}

} // namespace tw::LightChoices
