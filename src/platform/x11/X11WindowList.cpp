#include "platform/x11/X11WindowList.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Reply.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace tw {

namespace {

using x11::property;
using x11::Reply;
using x11::take;
using x11::valueOf;

x11::WindowTypeAtoms typeAtoms(const xcb_ewmh_connection_t& e) {
    x11::WindowTypeAtoms a;
    a.desktop = e._NET_WM_WINDOW_TYPE_DESKTOP;
    a.dock = e._NET_WM_WINDOW_TYPE_DOCK;
    a.normal = e._NET_WM_WINDOW_TYPE_NORMAL;
    a.dialog = e._NET_WM_WINDOW_TYPE_DIALOG;
    a.utility = e._NET_WM_WINDOW_TYPE_UTILITY;
    const std::uint32_t floating[] = {e._NET_WM_WINDOW_TYPE_TOOLBAR,       e._NET_WM_WINDOW_TYPE_MENU,
                                      e._NET_WM_WINDOW_TYPE_SPLASH,        e._NET_WM_WINDOW_TYPE_NOTIFICATION,
                                      e._NET_WM_WINDOW_TYPE_DROPDOWN_MENU, e._NET_WM_WINDOW_TYPE_POPUP_MENU,
                                      e._NET_WM_WINDOW_TYPE_TOOLTIP,       e._NET_WM_WINDOW_TYPE_COMBO,
                                      e._NET_WM_WINDOW_TYPE_DND};
    std::copy(std::begin(floating), std::end(floating), a.floating);
    return a;
}

// Whether a window of this program is one of its ordinary windows (the control panel as a
// window, the workshop): those cover what lies behind them like any other window. The windows it
// keeps below every other (desk panels, strand windows) and its click-through overlays are no
// window of the desktop's. Told by how the program made the window, not by what the window
// manager made of it.
bool ordinary(xcb_window_t window, const QWindowList& ours) {
    for (const QWindow* w : ours) {
        if (!w->handle() || static_cast<xcb_window_t>(w->winId()) != window) continue;
        const Qt::WindowFlags apart =
            Qt::WindowStaysOnBottomHint | Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint;
        return !(w->flags() & apart);
    }
    return false;
}

} // namespace

X11WindowList::X11WindowList() = default;
X11WindowList::~X11WindowList() = default;

// Hears of everything a read reports: the managed windows' frames (children of the root) mapped,
// unmapped, moved, resized or restacked, as the root's structure events; the stacking list and
// the workspace on screen, as the root's properties; and the properties a read asks each managed
// window for, and the space a panel keeps free (which places the Dock, read with the same list).
// Override-redirect windows (menus, tooltips, this program's overlays) are never listed, so their
// maps and moves are passed over, and so is every other property (a terminal's title, the focus).
bool X11WindowList::watch(std::function<void()> changed) {
    watch_.reset();
    X11Connection* x = X11Connection::shared();
    if (!x) return false;
    const xcb_ewmh_connection_t& e = *x->ewmh();
    const std::vector<xcb_atom_t> atoms = {e._NET_CLIENT_LIST_STACKING, e._NET_CLIENT_LIST, e._NET_CURRENT_DESKTOP, e._NET_WM_STATE,
                                           e._NET_WM_WINDOW_TYPE,       e._NET_WM_DESKTOP,  e._NET_FRAME_EXTENTS,   x->gtkFrameExtents,
                                           XCB_ATOM_WM_CLASS,           e._NET_WM_PID,      x->windowOpacity,       e._NET_WM_STRUT,
                                           e._NET_WM_STRUT_PARTIAL};
    auto tells = [atoms](const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7f) {
        case XCB_CONFIGURE_NOTIFY: return !reinterpret_cast<const xcb_configure_notify_event_t&>(event).override_redirect;
        case XCB_MAP_NOTIFY: return !reinterpret_cast<const xcb_map_notify_event_t&>(event).override_redirect;
        case XCB_UNMAP_NOTIFY:
        case XCB_DESTROY_NOTIFY:
        case XCB_CIRCULATE_NOTIFY:
        case XCB_REPARENT_NOTIFY: return true;
        case XCB_PROPERTY_NOTIFY: {
            const xcb_atom_t atom = reinterpret_cast<const xcb_property_notify_event_t&>(event).atom;
            return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
        }
        default: return false; // errors for windows gone before they were followed, among others
        }
    };
    watch_ = std::make_unique<x11::ManagedWatch>(XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                                 XCB_EVENT_MASK_PROPERTY_CHANGE, std::move(tells), std::move(changed));
    if (watch_->open()) return true;
    watch_.reset();
    return false;
}

bool X11WindowList::read(std::vector<WindowRecord>& out, bool desktop) {
    out.clear();
    X11Connection* x = X11Connection::shared();
    if (!x) return false;
    xcb_connection_t* c = x->connection();
    xcb_ewmh_connection_t& e = *x->ewmh();

    // Round one: the stacking order (bottom to top), the workspace on screen and the desktop's
    // size, which bounds every window's.
    const xcb_get_property_cookie_t stackingCookie =
        xcb_get_property(c, 0, x->root(), e._NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW, 0, 1u << 16);
    const xcb_get_property_cookie_t currentCookie =
        xcb_get_property(c, 0, x->root(), e._NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 0, 1);
    const xcb_get_geometry_cookie_t rootCookie = xcb_get_geometry(c, x->root());
    bool failed = false; // a root property cannot fail unless the server is going away
    Reply<xcb_get_property_reply_t> stacking = property(c, stackingCookie, failed);
    Reply<xcb_get_property_reply_t> current = property(c, currentCookie, failed);
    xcb_generic_error_t* rootError = nullptr;
    auto rootGeometry = take(xcb_get_geometry_reply(c, rootCookie, &rootError), rootError);
    // Without a stacking list (no EWMH window manager) there is no window list to read.
    if (!stacking || stacking->type != XCB_ATOM_WINDOW || stacking->format != 32 || !rootGeometry) return false;
    const std::optional<std::uint32_t> currentDesktop = x11::desktopNumber(valueOf(current.get()));
    const QSizeF desk(rootGeometry->width, rootGeometry->height);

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
    const x11::WindowTypeAtoms types = typeAtoms(e);
    std::optional<QWindowList> ours; // this program's windows, asked for at the first one listed
    out.reserve(pending_.size());
    for (const Pending& p : pending_) {
        // Every reply is taken, even after the window turned out to be gone, so none is left behind.
        bool gone = false;
        xcb_generic_error_t* error = nullptr;
        auto attributes = take(xcb_get_window_attributes_reply(c, p.attributes, &error), error);
        auto geometry = take(xcb_get_geometry_reply(c, p.geometry, &error), error);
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

        std::int32_t owner = x11::processId(valueOf(pid.get()));
        if (x->ours(p.window, owner)) {
            if (!ours) ours = qGuiApp ? QGuiApplication::topLevelWindows() : QWindowList();
            if (!ordinary(p.window, *ours)) continue;
            // Known as this process's whatever the window says.
            owner = static_cast<std::int32_t>(::getpid());
        }
        const x11::WindowStates states = x11::windowStates(valueOf(state.get()), e._NET_WM_STATE_HIDDEN,
                                                          e._NET_WM_STATE_FULLSCREEN, e._NET_WM_STATE_BELOW);
        if (states.hidden) continue;
        // 0xFFFFFFFF: on every workspace.
        if (const std::optional<std::uint32_t> d = x11::desktopNumber(valueOf(onDesktop.get()));
            d && currentDesktop && *d != 0xFFFFFFFFu && *d != *currentDesktop)
            continue;
        const int layer = x11::listedLevel(x11::windowLevel(valueOf(type.get()), types), states);
        if (!desktop && layer == WindowLevel::desktopIcon) continue;
        const std::optional<QRectF> bounds =
            x11::windowFrame(QRectF(origin->dst_x, origin->dst_y, geometry->width, geometry->height),
                             x11::frameExtents(valueOf(frame.get())), x11::frameExtents(valueOf(gtkFrame.get())), desk);
        // Nowhere near the desktop: nothing of it can be seen.
        if (!bounds) continue;

        WindowRecord r;
        r.number = p.window;
        r.layer = layer;
        r.fullscreen = states.fullscreen;
        r.bounds = pixels.points(*bounds);
        r.owner = x11::ownerName(valueOf(wmClass.get()));
        r.pid = owner;
        r.alpha = x11::opacity(valueOf(opacity.get()));
        out.push_back(std::move(r));
    }
    return true;
}

} // namespace tw
