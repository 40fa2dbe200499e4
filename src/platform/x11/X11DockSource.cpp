#include "platform/x11/X11DockSource.h"

#include "platform/Screens.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Reply.h"

namespace tw {

DockReading X11DockSource::read() {
    panels_.clear();
    X11Connection* x = X11Connection::shared();
    if (!x || !list_.read(records_)) return {};
    xcb_connection_t* c = x->connection();
    xcb_ewmh_connection_t& e = *x->ewmh();

    // Both struts of every panel asked for at once. The partial strut says more (where along the
    // edge the space is kept) but its first four numbers are the plain strut's, and older panels
    // set only the plain one.
    struct Asked {
        const WindowRecord* record;
        xcb_get_property_cookie_t partial, plain;
    };
    std::vector<Asked> asked;
    for (const WindowRecord& r : records_) {
        if (r.layer != WindowLevel::dock) continue;
        asked.push_back(
            {&r, xcb_get_property(c, 0, r.number, e._NET_WM_STRUT_PARTIAL, XCB_ATOM_CARDINAL, 0, 12),
             xcb_get_property(c, 0, r.number, e._NET_WM_STRUT, XCB_ATOM_CARDINAL, 0, 4)});
    }
    for (const Asked& a : asked) {
        bool gone = false;
        const x11::Reply<xcb_get_property_reply_t> partial = x11::property(c, a.partial, gone);
        const x11::Reply<xcb_get_property_reply_t> plain = x11::property(c, a.plain, gone);
        if (gone) continue;
        PanelWindow panel;
        panel.frame = a.record->bounds;
        int n = 0;
        const std::uint32_t* strut = x11::cardinals(partial.get(), n);
        if (n < 4) strut = x11::cardinals(plain.get(), n);
        if (n >= 4)
            for (int i = 0; i < 4; ++i) panel.reserve[i] = strut[i];
        panels_.push_back(panel);
    }

    std::vector<QRectF> displays;
    for (const DisplayRecord& d : Screens::shared().displays()) displays.push_back(d.frame);
    return dockAmong(panels_, displays);
}

} // namespace tw
