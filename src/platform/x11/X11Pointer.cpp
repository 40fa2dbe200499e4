#include "platform/x11/X11Pointer.h"

#include "platform/x11/X11Connection.h"

#include <cstdlib>

namespace tw {

PointerState X11Pointer::read() const {
    PointerState state;
    X11Connection* x = X11Connection::shared();
    if (!x) return state;
    xcb_connection_t* c = x->connection();
    xcb_query_pointer_reply_t* r = xcb_query_pointer_reply(c, xcb_query_pointer(c, x->root()), nullptr);
    if (!r) return state;
    state.position = PixelMap::current().points(QPointF(r->root_x, r->root_y));
    // X numbers the middle button 2 and the right one 3; the pressed-button mask puts right second.
    if (r->mask & XCB_BUTTON_MASK_1) state.buttons |= left;
    if (r->mask & XCB_BUTTON_MASK_3) state.buttons |= right;
    if (r->mask & XCB_BUTTON_MASK_2) state.buttons |= middle;
    state.option = (r->mask & XCB_MOD_MASK_1) != 0;
    std::free(r);
    return state;
}

} // namespace tw
