#include "platform/x11/X11WindowList.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Reply.h"

#include <QByteArray>
#include <cstdlib>
#include <cstring>

namespace tw {

namespace {

using x11::cardinals;
using x11::Reply;
using x11::property;
using x11::take;

// Left, right, top, bottom of a frame-extents property, or false when it has fewer than four.
bool extents(const xcb_get_property_reply_t* r, double (&e)[4]) {
    int n = 0;
    const std::uint32_t* v = cardinals(r, n);
    if (n < 4) return false;
    for (int i = 0; i < 4; ++i) e[i] = v[i];
    return true;
}

int layerOf(const xcb_get_property_reply_t* r, const xcb_ewmh_connection_t& e) {
    int n = 0;
    const std::uint32_t* types = cardinals(r, n);
    // The first type this program knows decides: the list runs from the most to the least
    // specific, and a type of another desktop's own may come first.
    for (int i = 0; i < n; ++i) {
        const xcb_atom_t t = types[i];
        if (t == e._NET_WM_WINDOW_TYPE_DESKTOP) return WindowLevel::desktopIcon;
        if (t == e._NET_WM_WINDOW_TYPE_DOCK) return WindowLevel::dock;
        if (t == e._NET_WM_WINDOW_TYPE_NORMAL || t == e._NET_WM_WINDOW_TYPE_DIALOG ||
            t == e._NET_WM_WINDOW_TYPE_UTILITY)
            return WindowLevel::normal;
        if (t == e._NET_WM_WINDOW_TYPE_TOOLBAR || t == e._NET_WM_WINDOW_TYPE_MENU ||
            t == e._NET_WM_WINDOW_TYPE_SPLASH || t == e._NET_WM_WINDOW_TYPE_NOTIFICATION ||
            t == e._NET_WM_WINDOW_TYPE_DROPDOWN_MENU || t == e._NET_WM_WINDOW_TYPE_POPUP_MENU ||
            t == e._NET_WM_WINDOW_TYPE_TOOLTIP || t == e._NET_WM_WINDOW_TYPE_COMBO ||
            t == e._NET_WM_WINDOW_TYPE_DND)
            return WindowLevel::floating;
    }
    // A managed window without a type is a normal window (or a dialog, when transient).
    return WindowLevel::normal;
}

} // namespace

bool X11WindowList::read(std::vector<WindowRecord>& out, bool desktop) {
    out.clear();
    X11Connection* x = X11Connection::shared();
    if (!x) return false;
    xcb_connection_t* c = x->connection();
    xcb_ewmh_connection_t& e = *x->ewmh();

    // Round one: the stacking order (bottom to top) and the workspace on screen.
    const xcb_get_property_cookie_t stackingCookie =
        xcb_get_property(c, 0, x->root(), e._NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW, 0, 1u << 16);
    const xcb_get_property_cookie_t currentCookie =
        xcb_get_property(c, 0, x->root(), e._NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 0, 1);
    bool failed = false; // a root property cannot fail unless the server is going away
    Reply<xcb_get_property_reply_t> stacking = property(c, stackingCookie, failed);
    Reply<xcb_get_property_reply_t> current = property(c, currentCookie, failed);
    // Without a stacking list (no EWMH window manager) there is no window list to read.
    if (!stacking || stacking->type != XCB_ATOM_WINDOW || stacking->format != 32) return false;
    int currentCount = 0;
    const std::uint32_t* currentValue = cardinals(current.get(), currentCount);
    const bool knowsDesktop = currentCount > 0;
    const std::uint32_t currentDesktop = knowsDesktop ? currentValue[0] : 0;

    const int count = xcb_get_property_value_length(stacking.get()) / 4;
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(stacking.get()));

    if (betweenRounds) betweenRounds();

    // Round two: every question about every window, front first, sent before any answer is read.
    pending_.clear();
    pending_.reserve(count);
    auto prop = [&](xcb_window_t w, xcb_atom_t atom, xcb_atom_t type, std::uint32_t longs) {
        return xcb_get_property(c, 0, w, atom, type, 0, longs);
    };
    for (int i = count - 1; i >= 0; --i) {
        const xcb_window_t w = ids[i];
        pending_.push_back({w, xcb_get_window_attributes(c, w), xcb_get_geometry(c, w),
                            xcb_translate_coordinates(c, w, x->root(), 0, 0),
                            prop(w, e._NET_WM_STATE, XCB_ATOM_ATOM, 32),
                            prop(w, e._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 32),
                            prop(w, e._NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 1),
                            prop(w, e._NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4),
                            prop(w, x->gtkFrameExtents, XCB_ATOM_CARDINAL, 4),
                            prop(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 64),
                            prop(w, e._NET_WM_PID, XCB_ATOM_CARDINAL, 1),
                            prop(w, x->windowOpacity, XCB_ATOM_CARDINAL, 1)});
    }
    xcb_flush(c);

    const PixelMap pixels = PixelMap::current();
    out.reserve(pending_.size());
    for (const Pending& p : pending_) {
        // Every reply is taken, even after the window turned out to be gone, so none is left behind.
        bool gone = false;
        xcb_generic_error_t* error = nullptr;
        auto attributes = take(xcb_get_window_attributes_reply(c, p.attributes, &error), error);
        error = nullptr;
        auto geometry = take(xcb_get_geometry_reply(c, p.geometry, &error), error);
        error = nullptr;
        auto origin = take(xcb_translate_coordinates_reply(c, p.origin, &error), error);
        auto state = property(c, p.state, gone);
        auto type = property(c, p.type, gone);
        auto onDesktop = property(c, p.desktop, gone);
        auto frame = property(c, p.frame, gone);
        auto gtkFrame = property(c, p.gtkFrame, gone);
        auto wmClass = property(c, p.wmClass, gone);
        auto pid = property(c, p.pid, gone);
        auto opacity = property(c, p.opacity, gone);
        if (gone || !attributes || !geometry || !origin) continue;
        if (attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;

        WindowRecord r;
        r.number = p.window;
        int n = 0;
        if (const std::uint32_t* states = cardinals(state.get(), n)) {
            bool hidden = false;
            for (int i = 0; i < n; ++i) {
                hidden = hidden || states[i] == e._NET_WM_STATE_HIDDEN;
                r.fullscreen = r.fullscreen || states[i] == e._NET_WM_STATE_FULLSCREEN;
            }
            if (hidden) continue;
        }
        if (const std::uint32_t* d = cardinals(onDesktop.get(), n); d && n > 0 && knowsDesktop) {
            // 0xFFFFFFFF: on every workspace.
            if (d[0] != 0xFFFFFFFFu && d[0] != currentDesktop) continue;
        }
        r.layer = layerOf(type.get(), e);
        if (!desktop && r.layer == WindowLevel::desktopIcon) continue;

        QRectF bounds(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        double ext[4];
        if (extents(frame.get(), ext)) bounds.adjust(-ext[0], -ext[2], ext[1], ext[3]);
        // Client-side decorations draw their shadow inside the window; the frame the user sees
        // lies within it.
        if (extents(gtkFrame.get(), ext)) bounds.adjust(ext[0], ext[2], -ext[1], -ext[3]);
        r.bounds = pixels.points(bounds);

        if (wmClass && wmClass->format == 8) {
            // "instance\0class\0": the class names the application.
            const char* v = static_cast<const char*>(xcb_get_property_value(wmClass.get()));
            const int len = xcb_get_property_value_length(wmClass.get());
            const void* end = std::memchr(v, '\0', len);
            if (end) {
                const char* cls = static_cast<const char*>(end) + 1;
                r.owner = QString::fromUtf8(cls, qstrnlen(cls, v + len - cls));
            }
        }
        if (const std::uint32_t* v = cardinals(pid.get(), n); v && n > 0) r.pid = static_cast<std::int32_t>(v[0]);
        if (const std::uint32_t* v = cardinals(opacity.get(), n); v && n > 0) {
            // Read at single precision, as window-list alphas are: a client that truncated
            // 0.05 * 0xFFFFFFFF still reads as 0.05, not as a hair below it.
            r.alpha = static_cast<double>(static_cast<float>(v[0] / 4294967295.0));
        }
        out.push_back(std::move(r));
    }
    return true;
}

} // namespace tw
