#pragma once

#include <QTextStream>

namespace tw::Snapshot {

// The "--windows" diagnostic: what the window tracking sees on this desktop right now, through
// the routines the decoration engine runs each frame. It reads and changes nothing else:
//
//   - the displays, and whether each shows the desktop or a full-screen window;
//   - the windows that would get bulb chains;
//   - how each display's full-screen state is decided, worked out afresh;
//   - the same report once more with a menu bar pretended over every full-screen display;
//   - where the desktop says its Dock is, and where the Dock's lights would go.
//
// Coordinates and sizes print as whole points, truncated toward zero.
void checkWindows(QTextStream& out);

// The same, on standard output.
void checkWindows();

} // namespace tw::Snapshot
