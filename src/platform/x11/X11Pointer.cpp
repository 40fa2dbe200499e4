#include "platform/x11/X11Pointer.h"

#include "platform/x11/X11Connection.h"

#include <QSocketNotifier>
#include <cstdlib>
#include <optional>
#include <vector>
#include <xcb/xinput.h>

namespace tw {

namespace x11 {

PointerState pointerState(const xcb_query_pointer_reply_t& reply) {
    PointerState state;
    state.position = PixelMap::current().points(QPointF(reply.root_x, reply.root_y));
    // X numbers the middle button 2 and the right one 3; the pressed-button mask puts right second.
    if (reply.mask & XCB_BUTTON_MASK_1) state.buttons |= Pointer::left;
    if (reply.mask & XCB_BUTTON_MASK_3) state.buttons |= Pointer::right;
    if (reply.mask & XCB_BUTTON_MASK_2) state.buttons |= Pointer::middle;
    state.option = (reply.mask & XCB_MOD_MASK_1) != 0;
    return state;
}

bool changesPointer(const xcb_generic_event_t& event, std::uint8_t inputOpcode) {
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC) return false;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != inputOpcode) return false;
    switch (generic.event_type) {
    case XCB_INPUT_RAW_MOTION:
    case XCB_INPUT_RAW_BUTTON_PRESS:
    case XCB_INPUT_RAW_BUTTON_RELEASE:
    case XCB_INPUT_RAW_KEY_PRESS:
    case XCB_INPUT_RAW_KEY_RELEASE:
        return true;
    default:
        return false;
    }
}

} // namespace x11

namespace {

constexpr std::uint32_t rawEvents = XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                                    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS |
                                    XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;

} // namespace

// Hears the raw events on a connection of its own and asks its queries on that same connection,
// so the order of the two is the server's: an event that came before a reply is older than the
// answer. A moving pointer sends events as fast as its device reports (a thousand a second for
// some mice), so after the first one heard the events are turned off until the next query, which
// turns them on again: between two queries at most one batch wakes the program, and while no one
// asks, nothing piles up on the socket.
struct X11Pointer::Listener {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    std::uint8_t opcode = 0;
    bool listening = false;
    bool heard = false;
    std::optional<PointerState> last;
    std::unique_ptr<QSocketNotifier> notifier;
    std::vector<std::function<void()>> watchers;

    ~Listener() {
        notifier.reset();
        if (c) xcb_disconnect(c);
    }

    bool open(xcb_window_t rootWindow) {
        root = rootWindow;
        c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) return false;
        const xcb_query_extension_reply_t* input = xcb_get_extension_data(c, &xcb_input_id);
        if (!input || !input->present) return false;
        opcode = input->major_opcode;
        // Raw events reach a client whatever grab is active only from version 2.1 on.
        xcb_input_xi_query_version_reply_t* version =
            xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
        const bool recent = version && (version->major_version > 2 ||
                                        (version->major_version == 2 && version->minor_version >= 1));
        std::free(version);
        if (!recent) return false;
        if (!listen(rawEvents)) return false;
        notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] { drain(); });
        return true;
    }

    bool listen(std::uint32_t events) {
        struct {
            xcb_input_event_mask_t head;
            std::uint32_t mask;
        } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, events};
        xcb_input_xi_select_events(c, root, 1, &mask.head);
        xcb_flush(c);
        listening = events != 0;
        return !xcb_connection_has_error(c);
    }

    // Takes what came in without waiting; on the first change heard, stops listening and tells
    // the watchers (when `tell`: not from inside a read).
    void drain(bool tell = true) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            heard = heard || x11::changesPointer(*event, opcode);
            std::free(event);
        }
        if (xcb_connection_has_error(c) && notifier) notifier->setEnabled(false);
        if (!heard || !listening) return;
        listen(0);
        if (tell)
            for (const auto& w : watchers) w();
    }

    bool broken() const { return xcb_connection_has_error(c) != 0; }

    std::optional<PointerState> query() {
        // Listening again before the query: a change after its answer is heard.
        if (!listening) listen(rawEvents);
        const xcb_query_pointer_cookie_t cookie = xcb_query_pointer(c, root);
        xcb_query_pointer_reply_t* r = xcb_query_pointer_reply(c, cookie, nullptr);
        if (!r) return std::nullopt;
        // The events read while waiting: those the server sent before it answered are in the
        // answer already; one sent after it (it carries the query's own number, the last request
        // the server had done) is news the answer lacks, and its bytes are off the socket now, so
        // no notifier would tell of it: it is heard here, and the next ask queries again.
        heard = false;
        while (xcb_generic_event_t* event = xcb_poll_for_queued_event(c)) {
            heard = heard || (event->sequence == std::uint16_t(cookie.sequence) && x11::changesPointer(*event, opcode));
            std::free(event);
        }
        if (heard) listen(0);
        last = x11::pointerState(*r);
        std::free(r);
        return last;
    }
};

X11Pointer::X11Pointer() = default;
X11Pointer::~X11Pointer() {
    if (asked_)
        if (X11Connection* x = X11Connection::shared()) xcb_discard_reply(x->connection(), *asked_);
}

PointerState X11Pointer::read() const {
    X11Connection* x = X11Connection::shared();
    if (!x) return {};
    xcb_connection_t* c = x->connection();
    xcb_query_pointer_cookie_t cookie;
    if (asked_) {
        cookie.sequence = *asked_;
        asked_.reset();
    } else {
        cookie = xcb_query_pointer(c, x->root());
    }
    xcb_query_pointer_reply_t* r = xcb_query_pointer_reply(c, cookie, nullptr);
    if (!r) return {};
    const PointerState state = x11::pointerState(*r);
    std::free(r);
    return state;
}

void X11Pointer::ask() const {
    X11Connection* x = X11Connection::shared();
    if (!x) return;
    xcb_connection_t* c = x->connection();
    if (asked_) xcb_discard_reply(c, *asked_);
    asked_ = xcb_query_pointer(c, x->root()).sequence;
    xcb_flush(c);
}

X11Pointer::Listener* X11Pointer::listener() const {
    if (!listenerTried_) {
        listenerTried_ = true;
        if (X11Connection* x = X11Connection::shared()) {
            listener_ = std::make_unique<Listener>();
            if (!listener_->open(x->root())) listener_.reset();
        }
    }
    return listener_ && !listener_->broken() ? listener_.get() : nullptr;
}

PointerState X11Pointer::recent() const {
    // Without the raw events (no input extension, or a connection that broke), every ask is a query.
    Listener* l = listener();
    if (!l) return read();
    l->drain(false);
    if (l->last && !l->heard) return *l->last;
    ++recentQueries_;
    if (const std::optional<PointerState> state = l->query()) return *state;
    return read();
}

bool X11Pointer::watch(std::function<void()> heard) {
    Listener* l = listener();
    if (!l) return false;
    l->watchers.push_back(std::move(heard));
    return true;
}

} // namespace tw
