#pragma once

#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

class QSocketNotifier;

namespace tw {

// The program's own connection to the X server, opened on first use and kept for the life of the
// process. Separate from Qt's, so that our round trips never wait behind Qt's event handling and
// the errors of our requests come back to us instead of Qt's error log.
class X11Connection {
public:
    // The connection to $DISPLAY, or nullptr when there is no server or the connection broke.
    static X11Connection* shared();

    xcb_connection_t* connection() const { return c_; }
    xcb_ewmh_connection_t* ewmh() { return &ewmh_; }
    xcb_window_t root() const { return root_; }

    // Whether a window is this program's own: made on this connection or on Qt's (every window
    // id a client makes carries its connection's resource base), or, by its `_NET_WM_PID`,
    // owned by this process.
    bool ours(xcb_window_t window, std::int32_t pid) const;

    // Atoms the EWMH helper does not intern.
    xcb_atom_t gtkFrameExtents = XCB_ATOM_NONE;
    xcb_atom_t windowOpacity = XCB_ATOM_NONE;
    xcb_atom_t edid = XCB_ATOM_NONE;

    ~X11Connection();

private:
    X11Connection() = default;
    bool open();

    xcb_connection_t* c_ = nullptr;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    std::int32_t pid_ = 0;
    // The resource bases and masks of this connection and of Qt's (0 until Qt's is known).
    std::uint32_t base_ = 0, mask_ = 0;
    mutable std::uint32_t qtBase_ = 0, qtMask_ = 0;
};

namespace x11 {

// Hears, on a connection of its own, the root's events of `rootMask` and those of `windowMask` on
// every window the window manager lists, following each new list (the root's property changes
// are always asked for, to hear of one). `tells` answers whether an event tells of a change the
// owner cares for; `changed` runs on the main thread, once for the changes that came together.
// Nothing is polled: between changes it costs nothing.
class ManagedWatch {
public:
    using Tells = std::function<bool(const xcb_generic_event_t&)>;
    ManagedWatch(std::uint32_t rootMask, std::uint32_t windowMask, Tells tells, std::function<void()> changed);
    ~ManagedWatch();
    ManagedWatch(const ManagedWatch&) = delete;
    ManagedWatch& operator=(const ManagedWatch&) = delete;

    // Starts hearing; false when there is no server or the root's events could not be had.
    bool open();

private:
    void drain();
    // Asks for `windowMask`'s events on every window listed now. Windows gone meanwhile answer
    // with an error on the watch's connection, which the reader passes over.
    void follow();

    std::uint32_t rootMask_, windowMask_;
    Tells tells_;
    std::function<void()> changed_;
    xcb_connection_t* c_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace x11

// X11 coordinates are device pixels; the rest of the program works in points, placed the way Qt
// places its screens: each screen keeps its pixel origin and its extent is divided by its device
// pixel ratio. One mapping serves a whole read.
class PixelMap {
public:
    // The mapping for the screens Qt has now; the identity when every ratio is 1 or Qt runs on
    // another platform than xcb.
    static PixelMap current();

    QPointF points(QPointF pixel) const;
    QRectF points(const QRectF& pixels) const;

private:
    struct Screen {
        QRectF pixels;
        double ratio;
    };
    const Screen* screenFor(QPointF pixel) const;
    std::vector<Screen> screens_;
};

} // namespace tw
