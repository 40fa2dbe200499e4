/*
 * Writes the window manager properties of a floating tool window on Qt's connection: the desktop
 * it belongs to, its protocols and its input hint. The desktop is written first, then the protocol
 * list is read back and rewritten without WM_TAKE_FOCUS, and a single flush at the end sends what
 * is still queued.
 */
#include "platform/x11/ToolWindow.h"

#include "platform/x11/X11.h"

#include <QWidget>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tw::x11 {

void onEveryWorkspace(QWidget& widget) {
    xcb_connection_t* c = x11::connection();
    if (!c) return;
    const std::uint32_t allDesktops = 0xFFFFFFFF;
    // Only queued here, with no flush: it goes out with the next one on this connection.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(widget.winId()), x11::atom("_NET_WM_DESKTOP"),
                        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
}

void prepareToolWindow(QWidget& widget) {
    xcb_connection_t* c = x11::connection();
    if (!c) return;
    const auto window = static_cast<xcb_window_t>(widget.winId());
    onEveryWorkspace(widget);

    // Qt lists WM_TAKE_FOCUS among the protocols of every window; with it, a window manager may
    // offer the keyboard to a window whose input hint is false.
    const xcb_atom_t protocols = x11::atom("WM_PROTOCOLS");
    const xcb_atom_t takeFocus = x11::atom("WM_TAKE_FOCUS");
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, protocols, XCB_ATOM_ATOM, 0, 64), nullptr), &std::free);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* held = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes and an atom takes four, so 12 bytes give three atoms.
        std::vector<xcb_atom_t> kept(held, held + xcb_get_property_value_length(reply.get()) / 4);
        kept.erase(std::remove(kept.begin(), kept.end(), takeFocus), kept.end());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(kept.size()), kept.data());
    }

    xcb_icccm_wm_hints_t hints{};
    // The hints start zeroed and replace the whole WM_HINTS property, so only the input and
    // initial state fields count as set.
    xcb_icccm_wm_hints_set_input(&hints, 0);
    xcb_icccm_wm_hints_set_normal(&hints);
    xcb_icccm_set_wm_hints(c, window, &hints);
    xcb_flush(c);
}

} // namespace tw::x11
