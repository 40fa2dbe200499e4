#pragma once

#include "platform/Screens.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// What other clients' window properties say, decoded from the bytes the server answered and
// bounded as it is read: any client may set any property of any window to anything. Pure
// functions, without a connection, so that each can be tried on every possible input.
namespace tw::x11 {

// A property's value as the server answered it: the size of its items (8, 16 or 32 bits; 0 when
// the property is absent), its type (0 when absent) and its bytes.
struct PropertyValue {
    std::uint8_t format = 0;
    std::uint32_t type = 0;
    std::span<const std::uint8_t> bytes;
};

// The widest frame a window manager draws round a window, or a client shadow round its own
// content, on any one side: no real frame comes near it (title bars are some tens of pixels).
inline constexpr double maxExtent = 512;
// How far a window's frame may reach past the desktop's edges and still keep its own shape: far
// beyond anything its lights could show. Past that a window is cut to it.
inline constexpr double deskMargin = 1024;
// The longest application name kept, in bytes of the class name.
inline constexpr int maxNameBytes = 256;
// The highest process number Linux gives out (its PID_MAX_LIMIT); a larger one is made up.
inline constexpr std::uint32_t maxPid = 4194304;

// Left, right, top and bottom widths of a frame.
struct Extents {
    double left = 0, right = 0, top = 0, bottom = 0;

    bool operator==(const Extents&) const = default;
};

// The atoms of the window types this program tells apart.
struct WindowTypeAtoms {
    std::uint32_t desktop = 0, dock = 0;
    std::uint32_t normal = 0, dialog = 0, utility = 0;
    // Menus, tooltips, toolbars, splash screens, notifications and the like.
    std::uint32_t floating[9] = {};
};

struct WindowStates {
    bool hidden = false;
    bool fullscreen = false;
    bool below = false;

    bool operator==(const WindowStates&) const = default;
};

// The 32-bit items of a value (none for another format or an absent property), and item i.
std::size_t itemCount(const PropertyValue& v);
std::uint32_t item(const PropertyValue& v, std::size_t i);

// A frame-extents property (the window manager's frame round a window, or a client's own shadow
// inside it): none when absent, shorter than four items, or wider than `maxExtent` on a side.
std::optional<Extents> frameExtents(const PropertyValue& v);

// The space a panel keeps free, from its partial strut (12 items) or else its plain strut (4
// items, each edge over its whole length), on a desktop of `desktop` pixels; none when it has
// neither. Widths are held to the desktop's size, stretches to the desktop; a stretch that ends
// before it starts keeps nothing free.
std::optional<Strut> strut(const PropertyValue& partial, const PropertyValue& plain, QSizeF desktop);

// The window level of a window-type list: the first type this program knows decides; a window
// without a known type is a normal one.
int windowLevel(const PropertyValue& types, const WindowTypeAtoms& atoms);

// Whether a state list holds the hidden (minimized), the full-screen and the keep-below state.
WindowStates windowStates(const PropertyValue& states, std::uint32_t hiddenAtom, std::uint32_t fullscreenAtom,
                          std::uint32_t belowAtom);

// The level a window is listed at, from its type's level and its states: an ordinary window kept
// below the others is a desktop thing (WindowLevel::desktopThing), not an application window.
int listedLevel(int typeLevel, const WindowStates& states);

// The workspace a window is on (0xFFFFFFFF: every one); none when absent.
std::optional<std::uint32_t> desktopNumber(const PropertyValue& v);

// The owning process, or 0 when absent or not a process number Linux could give out.
std::int32_t processId(const PropertyValue& v);

// The window's opacity, 0 to 1; none when absent.
std::optional<double> opacity(const PropertyValue& v);

// The application's name: the class part of "instance\0class\0", at most `maxNameBytes` of it;
// empty when absent or malformed.
QString ownerName(const PropertyValue& wmClass);

// A window's outer frame in desktop pixels: its client area (where the server puts it and its
// size) grown by the window manager's frame and shrunk by the client's own shadow, when that
// leaves something, then cut to the desktop grown by `deskMargin`; none when nothing of it is
// left there.
std::optional<QRectF> windowFrame(QRectF client, std::optional<Extents> frame, std::optional<Extents> shadow,
                                  QSizeF desktop);

// Whether a resource (a window) was made by the client with the given resource-id base and mask
// (from the connection's setup): every id a client makes carries its base.
constexpr bool madeBy(std::uint32_t id, std::uint32_t base, std::uint32_t mask) {
    return mask != 0 && (id & ~mask) == base;
}

} // namespace tw::x11
