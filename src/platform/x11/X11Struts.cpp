/*
 * Reads how much space panels reserve at the desktop's edges and hears when that may have changed.
 * managedStruts takes the window manager's client list, leaves out this program's windows and
 * passes the rest to readStruts, which sends all its requests before it waits for an answer.
 * StrutWatch reads no struts itself; it filters property events and runs its callback, after which
 * the owner has to read again.
 */
#include "platform/x11/X11Struts.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Reply.h"

#include <cstdlib>

namespace tw::x11 {

bool readStruts(X11Connection& x, const std::vector<xcb_window_t>& windows, std::vector<std::optional<Strut>>& out,
                QSizeF& desktop) {
    out.clear();
    xcb_connection_t* c = x.connection();
    xcb_ewmh_connection_t& e = *x.ewmh();
    struct Asked {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t partial, plain;
    };
    // Cookies are kept in the order of `windows`, so the replies below line up with it and `out`
    // has the same indexes.
    std::vector<Asked> asked;
    asked.reserve(windows.size());
    const xcb_get_geometry_cookie_t rootCookie = xcb_get_geometry(c, x.root());
    // The partial strut says more (where along the edge the space is kept), but older panels set
    // only the plain one.
    for (xcb_window_t w : windows)
        asked.push_back({xcb_get_window_attributes(c, w),
                         xcb_get_property(c, 0, w, e._NET_WM_STRUT_PARTIAL, XCB_ATOM_CARDINAL, 0, 12),
                         xcb_get_property(c, 0, w, e._NET_WM_STRUT, XCB_ATOM_CARDINAL, 0, 4)});
    xcb_generic_error_t* error = nullptr;
    const auto root = take(xcb_get_geometry_reply(c, rootCookie, &error), error);
    // Set before the loop, since strut() bounds each window's space by it; left untouched when the
    // root does not answer.
    if (root) desktop = QSizeF(root->width, root->height);
    out.reserve(asked.size());
    for (const Asked& a : asked) {
        // Replies are collected for every window even when the root's geometry failed, so none
        // stays queued on the connection.
        bool gone = false;
        const auto attributes = take(xcb_get_window_attributes_reply(c, a.attributes, &error), error);
        const Reply<xcb_get_property_reply_t> partial = property(c, a.partial, gone);
        const Reply<xcb_get_property_reply_t> plain = property(c, a.plain, gone);
        // A window that is not shown (minimized, say) keeps nothing free.
        if (gone || !root || !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            out.emplace_back();
        else
            out.push_back(strut(valueOf(partial.get()), valueOf(plain.get()), desktop));
    }
    // On false `out` still has one entry per window, all of them empty.
    return root != nullptr;
}

bool managedStruts(X11Connection& x, std::vector<Strut>& out, QSizeF& desktop) {
    out.clear();
    xcb_connection_t* c = x.connection();
    bool failed = false;
    const Reply<xcb_get_property_reply_t> list = property(
        c, xcb_get_property(c, 0, x.root(), x.ewmh()->_NET_CLIENT_LIST, XCB_ATOM_WINDOW, 0, 1u << 16), failed);
    // A missing list or one of another type or format is no list of window ids; `desktop` is then
    // not written.
    if (!list || list->type != XCB_ATOM_WINDOW || list->format != 32) return false;
    const PropertyValue ids = valueOf(list.get());
    std::vector<xcb_window_t> windows;
    // The program's own windows are dropped before the second round, so nothing is asked about
    // them.
    for (std::size_t i = 0, n = itemCount(ids); i < n; ++i)
        if (!x.ours(item(ids, i), 0)) windows.push_back(item(ids, i));
    std::vector<std::optional<Strut>> struts;
    if (!readStruts(x, windows, struts, desktop)) return false;
    // Windows that keep nothing free are skipped here, so `out` no longer lines up with the client
    // list.
    for (const std::optional<Strut>& s : struts)
        if (s) out.push_back(*s);
    return true;
}

} // namespace tw::x11

namespace tw {

StrutWatch::StrutWatch(std::function<void()> changed) {
    X11Connection* x = X11Connection::shared();
    if (!x) return;
    const xcb_ewmh_connection_t& e = *x->ewmh();
    // Copied into locals because the filter outlives this constructor and captures them by value.
    const xcb_atom_t list = e._NET_CLIENT_LIST, strut = e._NET_WM_STRUT, partial = e._NET_WM_STRUT_PARTIAL;
    watch_ = std::make_unique<x11::ManagedWatch>(
        XCB_EVENT_MASK_PROPERTY_CHANGE, XCB_EVENT_MASK_PROPERTY_CHANGE,
        [=](const xcb_generic_event_t& event) {
            // The mask drops the bit that marks events sent by another client. The cast below is
            // valid only for a property event, so the type is checked first.
            if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
            const xcb_atom_t atom = reinterpret_cast<const xcb_property_notify_event_t&>(event).atom;
            return atom == list || atom == strut || atom == partial;
        },
        std::move(changed));
    // A watch that did not open is dropped, which is how watching() comes to answer false.
    if (!watch_->open()) watch_.reset();
}

// Defaulted here because the header only declares ManagedWatch, and unique_ptr needs the full type
// to delete it.
StrutWatch::~StrutWatch() = default;

} // namespace tw
