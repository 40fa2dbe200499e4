/*
 * Holds the program's own X connection, apart from Qt's, and what is built on it. The shared
 * connection is opened on first request and carries the root, the EWMH atoms and the id ranges
 * that tell the program's own windows from others. The pixel map turns X pixels into Qt's points.
 * The watch opens a further connection for events, reads the window manager's client list through
 * the shared one, and reports once per batch of events that matter.
 */
#include "platform/x11/X11Connection.h"

#include "platform/x11/X11.h"
#include "platform/x11/X11Decode.h"
#include "platform/x11/X11Reply.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace tw {

// Opening is tried once: a failure is final, and later calls return null without trying again. The
// same goes for a connection that breaks later; its object is kept but no longer handed out.
X11Connection* X11Connection::shared() {
    static std::unique_ptr<X11Connection> instance;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::unique_ptr<X11Connection> x(new X11Connection);
        if (x->open()) instance = std::move(x);
    }
    if (instance && xcb_connection_has_error(instance->c_)) return nullptr;
    return instance.get();
}

bool X11Connection::open() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    int screen = 0;
    // With no name given, xcb reads DISPLAY itself and reports the screen it names. On any failure
    // below, c_ is left for the destructor to disconnect.
    c_ = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c_)) return false;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return false;
    root_ = it.data->root;
    // The server gives each client its own range of resource ids; base and mask let ours()
    // recognise a window by its id alone.
    base_ = xcb_get_setup(c_)->resource_id_base;
    mask_ = xcb_get_setup(c_)->resource_id_mask;
    pid_ = static_cast<std::int32_t>(::getpid());

    // Every atom in one round trip.
    xcb_intern_atom_cookie_t* ewmhCookies = xcb_ewmh_init_atoms(c_, &ewmh_);
    // Only sends the request; the replies are collected further down, after all requests are out,
    // which is what saves the round trips.
    auto intern = [&](const char* name) { return xcb_intern_atom(c_, 0, std::strlen(name), name); };
    const xcb_intern_atom_cookie_t gtk = intern("_GTK_FRAME_EXTENTS");
    const xcb_intern_atom_cookie_t opacity = intern("_NET_WM_WINDOW_OPACITY");
    const xcb_intern_atom_cookie_t edidAtom = intern("EDID");
    ewmhReady_ = xcb_ewmh_init_atoms_replies(&ewmh_, ewmhCookies, nullptr);
    auto atom = [&](xcb_intern_atom_cookie_t cookie) {
        xcb_atom_t a = XCB_ATOM_NONE;
        if (xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c_, cookie, nullptr)) {
            a = r->atom;
            std::free(r);
        }
        return a;
    };
    gtkFrameExtents = atom(gtk);
    windowOpacity = atom(opacity);
    edid = atom(edidAtom);
    return ewmhReady_;
}

// A pid of 0 settles nothing and falls through to the id ranges, first this connection's, then
// Qt's.
bool X11Connection::ours(xcb_window_t window, std::int32_t pid) const {
    if (pid != 0 && pid == pid_) return true;
    if (x11::madeBy(window, base_, mask_)) return true;
    // Qt's range is fetched when first needed and then kept; a zero mask means not fetched yet, so
    // it is tried again while Qt has no connection.
    if (!qtMask_) {
        if (xcb_connection_t* qt = x11::connection()) {
            qtBase_ = xcb_get_setup(qt)->resource_id_base;
            qtMask_ = xcb_get_setup(qt)->resource_id_mask;
        }
    }
    return x11::madeBy(window, qtBase_, qtMask_);
}

X11Connection::~X11Connection() {
    if (ewmhReady_) xcb_ewmh_connection_wipe(&ewmh_);
    if (c_) xcb_disconnect(c_);
}

// Stays empty when Qt does not run on xcb or no screen is scaled, and an empty map returns
// coordinates unchanged.
PixelMap PixelMap::current() {
    PixelMap map;
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return map;
    const QList<QScreen*> screens = QGuiApplication::screens();
    bool scaled = false;
    for (QScreen* s : screens) scaled = scaled || s->devicePixelRatio() != 1.0;
    if (!scaled) return map;
    for (QScreen* s : screens) {
        const double ratio = s->devicePixelRatio();
        const QRectF g = s->geometry();
        // Qt leaves a screen's origin in pixels and divides only its size. A screen at 1920,0 of
        // 1280x720 points with ratio 2 thus covers 2560x1440 pixels from 1920,0.
        map.screens_.push_back({QRectF(g.topLeft(), g.size() * ratio), ratio});
    }
    return map;
}

// A pixel outside all screens goes by the first one; null comes back only from an empty map.
const PixelMap::Screen* PixelMap::screenFor(QPointF pixel) const {
    for (const Screen& s : screens_)
        if (s.pixels.contains(pixel)) return &s;
    return screens_.empty() ? nullptr : &screens_.front();
}

QPointF PixelMap::points(QPointF pixel) const {
    const Screen* s = screenFor(pixel);
    if (!s) return pixel;
    const QPointF origin = s->pixels.topLeft();
    // On a screen at 1920,0 with ratio 2, pixel 2920,500 lies 1000,500 from the origin and becomes
    // point 2420,250.
    return origin + (pixel - origin) / s->ratio;
}

QRectF PixelMap::points(const QRectF& pixels) const {
    // The whole rectangle follows the screen that holds its centre.
    const Screen* s = screenFor(pixels.center());
    // Using one ratio for position and size keeps a window that straddles two screens in
    // proportion.
    if (!s) return pixels;
    const QPointF origin = s->pixels.topLeft();
    return QRectF(origin + (pixels.topLeft() - origin) / s->ratio, pixels.size() / s->ratio);
}

namespace x11 {

// Property changes on the root are added whatever the caller asks for, because drain() learns of a
// new client list from them.
ManagedWatch::ManagedWatch(std::uint32_t rootMask, std::uint32_t windowMask, Tells tells, std::function<void()> changed)
    : rootMask_(rootMask | XCB_EVENT_MASK_PROPERTY_CHANGE), windowMask_(windowMask), tells_(std::move(tells)),
      changed_(std::move(changed)) {}

ManagedWatch::~ManagedWatch() {
    // The notifier goes first, as disconnecting closes the socket it watches.
    notifier_.reset();
    if (c_) xcb_disconnect(c_);
}

bool ManagedWatch::open() {
    X11Connection* x = X11Connection::shared();
    if (!x) return false;
    // Event masks are kept per client, so a separate connection leaves the selections of the
    // shared one alone.
    c_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c_)) return false;
    // The root's events are asked for, and taken by the server, before the list is read (on the
    // other connection), so that a window listed in between still tells of itself.
    xcb_generic_error_t* error =
        xcb_request_check(c_, xcb_change_window_attributes_checked(c_, x->root(), XCB_CW_EVENT_MASK, &rootMask_));
    const bool taken = !error;
    std::free(error);
    if (!taken || xcb_connection_has_error(c_)) return false;
    follow();
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain(); });
    return true;
}

// Selects events on each listed window. Windows followed before get the same mask again, which
// changes nothing. The requests are unchecked, so an error for a window that has just closed
// arrives in drain() as an event of type 0.
void ManagedWatch::follow() {
    X11Connection* x = X11Connection::shared();
    if (!x) return;
    xcb_connection_t* c = x->connection();
    bool failed = false;
    const Reply<xcb_get_property_reply_t> list =
        property(c, xcb_get_property(c, 0, x->root(), x->ewmh()->_NET_CLIENT_LIST, XCB_ATOM_WINDOW, 0, 1u << 16), failed);
    const PropertyValue ids = valueOf(list.get());
    for (std::size_t i = 0, n = itemCount(ids); i < n; ++i)
        xcb_change_window_attributes(c_, item(ids, i), XCB_CW_EVENT_MASK, &windowMask_);
    // No reply is awaited on this connection, so without the flush the selections could stay in
    // the buffer.
    xcb_flush(c_);
}

void ManagedWatch::drain() {
    X11Connection* x = X11Connection::shared();
    if (!x) return;
    const xcb_atom_t list = x->ewmh()->_NET_CLIENT_LIST;
    // listed starts true only to enter the loop; after that, another round follows only when the
    // client list has changed.
    bool changed = false, listed = true;
    // Following a new list may read events off the socket, which would then wait for the next to
    // come; among them another change of the list, whose new windows must be followed too.
    while (listed) {
        listed = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            listed = listed || ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                                reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == list);
            // Once one event counts as a change, tells_ is not asked about the rest of the batch,
            // so it cannot be relied on to see every event.
            changed = changed || tells_(*event);
            std::free(event);
        }
        if (xcb_connection_has_error(c_)) {
            // The server went away; nothing more will come.
            notifier_->setEnabled(false);
            return;
        }
        if (listed) follow();
    }
    // Called once after the queue is empty, however many events mattered.
    if (changed) changed_();
}

} // namespace x11

} // namespace tw
