/*
 * Asks the X server once who owns the screen's compositing selection, then keeps that answer
 * current from XFixes events, which reach it through Qt's native event filter. Where there is an X
 * connection with XFixes, the first shared() call must come after the QCoreApplication exists,
 * since the filter is installed on it.
 */
#include "platform/x11/Compositor.h"

#include "platform/x11/X11.h"

#include <QCoreApplication>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <memory>

namespace tw {

Compositor& Compositor::shared() {
    static Compositor compositor;
    return compositor;
}

Compositor::Compositor() {
    xcb_connection_t* c = x11::connection();
    if (!c) return;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(x11::screenNumber());
    selection_ = x11::atom(name.constData());

    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr), &std::free);
    // A failed query (null reply) counts as no compositor.
    running_ = owner && owner->owner != XCB_NONE;

    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present) return; // no way to watch: the first answer stands
    // The version must be asked before any other XFixes request of this client.
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    // The server assigns extension event numbers at run time; until this is set, the -1 makes the
    // filter ignore every event.
    selectionNotify_ = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    xcb_xfixes_select_selection_input(c, x11::root(), selection_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(c);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool Compositor::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (selectionNotify_ < 0 || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client: with a first_event of 87, both 87 and
    // 215 match.
    if ((event->response_type & 0x7f) != selectionNotify_) return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->selection != selection_) return false;
    set(notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify->owner != XCB_NONE);
    // Qt watches the same selection for itself: let it see the event too.
    return false;
}

void Compositor::set(bool running) {
    // One owner replacing another emits nothing.
    if (running == running_) return;
    // Stored before the signal, because slots such as DeskPanel::applyShape read running() again.
    running_ = running;
    Q_EMIT changed(running);
}

} // namespace tw
