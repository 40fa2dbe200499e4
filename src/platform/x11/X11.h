#pragma once

#include <QString>
#include <cstdint>

struct xcb_connection_t;

namespace tw::x11 {

// Whether an X server answers at DISPLAY: set, it may still name a server gone with its session,
// on which Qt's X11 platform would end the process.
bool serverAnswers();
// Qt's own connection to the X server (nullptr when the program does not run on X11).
xcb_connection_t* connection();
// The root window of the screen the program runs on.
std::uint32_t root();
// The screen's number within the display, as DISPLAY names it (":0.1" is screen 1).
int screenNumber();
// The atom of a name, interned once and remembered. An atom is the server's for its whole life
// and the same on every connection to it, so one memory serves Qt's connection and the program's
// own (the wallpapers' upload thread asks too: it is safe from any thread).
std::uint32_t atom(const char* name);
// The same through connection `c` to the program's X server.
std::uint32_t atom(xcb_connection_t* c, const char* name);
// A new graphics context for sending ARGB32 premultiplied pixels straight to `window`, when the
// window's pixels are laid out as such a QImage's (the visual a translucent window gets); 0 when
// they are not. Asks the server for the window's depth and visual: a caller keeps the answer.
std::uint32_t argb32Context(xcb_connection_t* c, std::uint32_t window);

} // namespace tw::x11
