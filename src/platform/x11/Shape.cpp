#include "platform/x11/Shape.h"

#include "platform/x11/X11.h"

#include <QWidget>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <vector>

namespace tw::x11 {

void cutTo(QWidget& window, const QRegion& region) {
    xcb_connection_t* c = connection();
    if (!c) return;
    const qreal scale = window.devicePixelRatioF();
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(static_cast<std::size_t>(region.rectCount()));
    for (const QRect& r : region) {
        // Device pixels, grown outward so that the edges of a shape are never clipped.
        const QRect px = QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale).toAlignedRect();
        rects.push_back({static_cast<int16_t>(px.x()), static_cast<int16_t>(px.y()), static_cast<uint16_t>(px.width()),
                         static_cast<uint16_t>(px.height())});
    }
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
                         static_cast<xcb_window_t>(window.winId()), 0, 0, static_cast<uint32_t>(rects.size()),
                         rects.data());
    xcb_flush(c);
}

void uncut(QWidget& window) {
    xcb_connection_t* c = connection();
    if (!c) return;
    xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, static_cast<xcb_window_t>(window.winId()), 0, 0,
                   XCB_NONE);
    xcb_flush(c);
}

} // namespace tw::x11
