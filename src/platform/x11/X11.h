#pragma once

#include <QString>
#include <cstdint>

struct xcb_connection_t;

namespace tw::x11 {

// Qt's own connection to the X server (nullptr when the program does not run on X11).
xcb_connection_t* connection();
// The root window of the screen the program runs on.
std::uint32_t root();
// The screen's number within the display, as DISPLAY names it (":0.1" is screen 1).
int screenNumber();
// The atom of a name, interned once and remembered.
std::uint32_t atom(const char* name);

} // namespace tw::x11
