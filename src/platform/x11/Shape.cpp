/*
 * Shapes a top-level widget's window through the X SHAPE extension, on Qt's own connection: the
 * bounding shape decides what shows, the input shape what takes the pointer. Both kinds go through
 * one helper that turns a region in points into device pixels. For click-through windows, a native
 * event filter remembers their ids and empties the input shape of each frame they are reparented
 * into.
 */
#include "platform/x11/Shape.h"

#include "platform/x11/X11.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

namespace tw::x11 {

namespace {

// Sets one kind of the window's shape to `region` (the widget's points).
void shapeTo(QWidget& window, const QRegion& region, xcb_shape_kind_t kind) {
    xcb_connection_t* c = connection();
    if (!c) return;
    const qreal scale = window.devicePixelRatioF();
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(static_cast<std::size_t>(region.rectCount()));
    for (const QRect& r : region) {
        // Device pixels, grown outward so that the edges of a shape are never clipped.
        const QRect px = QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale).toAlignedRect();
        // At a scale of 1.5, x 1 and width 3 cover 1.5 to 6.0 and become x 1, width 5. Neighbours
        // may overlap after this, which the unsorted ordering below permits.
        rects.push_back({static_cast<int16_t>(px.x()), static_cast<int16_t>(px.y()), static_cast<uint16_t>(px.width()),
                         static_cast<uint16_t>(px.height())});
    }
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, static_cast<xcb_window_t>(window.winId()),
                         0, 0, static_cast<uint32_t>(rects.size()), rects.data());
    xcb_flush(c);
}

} // namespace

void cutTo(QWidget& window, const QRegion& region) { shapeTo(window, region, XCB_SHAPE_SK_BOUNDING); }

void inputTo(QWidget& window, const QRegion& region) { shapeTo(window, region, XCB_SHAPE_SK_INPUT); }

void uncut(QWidget& window) {
    xcb_connection_t* c = connection();
    if (!c) return;
    // A mask of None removes the bounding shape altogether, whereas an empty rectangle list would
    // hide the window. The input shape is left as it was.
    xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, static_cast<xcb_window_t>(window.winId()), 0, 0,
                   XCB_NONE);
    xcb_flush(c);
}

namespace {

void noInput(xcb_connection_t* c, xcb_window_t window) {
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0, 0, nullptr);
    xcb_flush(c);
}

// The click-through windows, and the frames they are put into (the window manager reparents a
// window each time it maps it).
class Frames : public QAbstractNativeEventFilter {
public:
    // Installed on first use and never deleted; a QCoreApplication must exist by then, which
    // passClicksThroughFrame checks.
    static Frames& shared() {
        static Frames* frames = [] {
            auto* f = new Frames;
            QCoreApplication::instance()->installNativeEventFilter(f);
            return f;
        }();
        return *frames;
    }
    std::set<xcb_window_t> windows;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client and is no part of the type.
        if ((event->response_type & 0x7f) != XCB_REPARENT_NOTIFY) return false;
        const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        // A parent equal to the root means the window has left its frame; the root's own input
        // shape must stay untouched.
        if (windows.count(reparent->window) && reparent->parent != root())
            if (xcb_connection_t* c = connection()) noInput(c, reparent->parent);
        return false;
    }
};

} // namespace

void passClicksThroughFrame(QWidget& window) {
    xcb_connection_t* c = connection();
    if (!c || !QCoreApplication::instance()) return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    Frames::shared().windows.insert(id);
    // The id is captured by value, since the widget part is already gone when destroyed is
    // emitted.
    QObject::connect(&window, &QObject::destroyed, [id] { Frames::shared().windows.erase(id); });
    // Already in a frame: that one too.
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr), &std::free);
    if (tree && tree->parent != tree->root) noInput(c, tree->parent);
}

} // namespace tw::x11
