#pragma once

#include "platform/Screens.h"

#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

namespace tw {

class X11Connection;
namespace x11 {
class ManagedWatch;
}

// The space windows keep free along the desktop's edges (their `_NET_WM_STRUT_PARTIAL`, else
// `_NET_WM_STRUT`), in desktop pixels.
namespace x11 {

// One entry per window of `windows`: the space it keeps free, none when it keeps none, is not
// shown or is gone; each bounded by the desktop's size, which comes back in `desktop`. Everything
// is asked at once and answered in one round trip. False when the desktop cannot be read.
bool readStruts(X11Connection& x, const std::vector<xcb_window_t>& windows, std::vector<std::optional<Strut>>& out,
                QSizeF& desktop);

// The space kept free by every window the window manager manages, this program's own left out:
// two round trips. False when there is no window manager's list to read.
bool managedStruts(X11Connection& x, std::vector<Strut>& out, QSizeF& desktop);

} // namespace x11

// Hears, on a connection of its own, of every change of the managed windows' list and of any
// managed window's struts: a panel that comes, moves, changes or goes. Costs nothing between
// changes (it waits on the connection's socket in the event loop); a change of a managed
// window's other properties costs a look at the event.
class StrutWatch {
public:
    // `changed` runs on the main thread, once for the changes that arrived together.
    explicit StrutWatch(std::function<void()> changed);
    ~StrutWatch();
    StrutWatch(const StrutWatch&) = delete;
    StrutWatch& operator=(const StrutWatch&) = delete;
    // Whether changes are heard (false when the watch's connection could not be opened).
    bool watching() const { return watch_ != nullptr; }

private:
    std::unique_ptr<x11::ManagedWatch> watch_;
};

} // namespace tw
