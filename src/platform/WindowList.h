#pragma once

#include <QRectF>
#include <QString>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tw {

// Window levels: the stacking bands windows live in. Ordinary application windows are at 0,
// desktop windows far below everything, panels and docks above ordinary windows.
namespace WindowLevel {
inline constexpr int normal = 0;
inline constexpr int floating = 3;
inline constexpr int dock = 20;
inline constexpr int mainMenu = 24;
inline constexpr int desktop = INT_MIN + 20;
inline constexpr int desktopIcon = desktop + 20;
// Windows kept below all others by their own wish (desktop widgets, notes, a program's strands):
// things of the desktop, just above its icons, neither decorated nor covering anything.
inline constexpr int desktopThing = desktopIcon + 1;
} // namespace WindowLevel

// One on-screen window of the window list.
struct WindowRecord {
    std::uint32_t number = 0;
    int layer = WindowLevel::normal;
    QRectF bounds;             // the outer frame, decorations included; points, top-left origin
    QString owner{};           // the owning application's name; empty when unknown
    std::int32_t pid = 0;      // the owning process; 0 when unknown
    std::optional<double> alpha{};
    bool fullscreen = false;   // the window asks to fill its display
};

// The windows on screen, front to back: only shown windows on the current workspace, minimized
// ones left out.
class WindowList {
public:
    virtual ~WindowList() = default;
    // Fills `out` (cleared first) and answers true; answers false, `out` left empty, when the
    // list cannot be read. Desktop windows (the desktop picture and icons) come only when asked.
    virtual bool read(std::vector<WindowRecord>& out, bool desktop = false) = 0;
    // Asks to be told of every change a read could report (a window shown, hidden, moved,
    // resized or restacked, another workspace, a property the read looks at), so that a reader
    // need not read again while nothing changed. `changed` runs on the main thread from the event
    // loop, once for the changes that arrived together; a later call replaces an earlier one.
    // Answers false when the changes cannot be followed: the reader must then read as often as a
    // change may matter to it.
    virtual bool watch(std::function<void()> changed) {
        (void)changed;
        return false;
    }

    static WindowList& shared();
    static void install(WindowList* list);
};

// The displays, given by number and top-left frame, that show a full-screen window: those on
// which the front-most of `frontToBack` that overlaps the display is full screen.
std::set<std::uint32_t> fullscreenDisplays(const std::vector<WindowRecord>& frontToBack,
                                           const std::vector<std::pair<std::uint32_t, QRectF>>& displays);

} // namespace tw
