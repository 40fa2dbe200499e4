#pragma once

#include "app/Look.h"

#include <QImage>
#include <QString>
#include <span>

// The applications shown on the pictures of a dock (the "--dock" render's plate and the welcome
// tour's miniature desktop), with the icon-theme names their icons are looked up by.
namespace tw::AppIcons {

// One application: its name, the icon-theme names tried for its icon in order, and the colour
// of the tile drawn when the theme has none of them.
struct App {
    const char* name;
    std::span<const char* const> themeNames;
    RGB tile;
};

// The seventeen applications, left to right; the Trash last.
std::span<const App> apps();
// The one named `name` (as in the list); null for none.
const App* app(const char* name);

// The theme's picture for `app`, fitted into a square of `pixels` pixels; a null image when the
// theme has none of its names.
QImage themed(const App& app, int pixels);

// The icon theme is looked up in the standard icon folders; a session that names no theme of its
// own (offscreen, or a bare X session with only "hicolor") gets "Adwaita".
void chooseIconTheme();

} // namespace tw::AppIcons
