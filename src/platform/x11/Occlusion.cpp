#include "platform/x11/Occlusion.h"

#include "platform/x11/X11Connection.h"

#include <cstdlib>

namespace tw {

OcclusionWatch::OcclusionWatch(std::function<void()> changed) : changed_(std::move(changed)) {
    X11Connection* x = X11Connection::shared();
    if (!x) return;
    c_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c_)) return;
    // The root's children are the managed windows' frames: their maps, unmaps, moves and
    // restacks come as structure events of the root; the stacking list and the workspace as
    // property changes.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, x->root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain(); });
}

OcclusionWatch::~OcclusionWatch() {
    notifier_.reset();
    if (c_) xcb_disconnect(c_);
}

void OcclusionWatch::drain() {
    bool any = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
        switch (event->response_type & 0x7f) {
        case XCB_CONFIGURE_NOTIFY:
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_DESTROY_NOTIFY:
        case XCB_CIRCULATE_NOTIFY:
        case XCB_PROPERTY_NOTIFY: any = true; break;
        default: break;
        }
        std::free(event);
    }
    if (xcb_connection_has_error(c_)) {
        notifier_->setEnabled(false);
        return;
    }
    if (any) changed_();
}

} // namespace tw
