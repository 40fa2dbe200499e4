#include "platform/x11/DeskPanel.h"

#include "platform/x11/Compositor.h"
#include "platform/x11/Shape.h"
#include "platform/x11/ToolWindow.h"
#include "platform/x11/X11.h"

#include <QEvent>
#include <QImage>
#include <QWindow>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tw {

DeskPanel::DeskPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    connect(&Compositor::shared(), &Compositor::changed, this, [this] { applyShape(); });
}

DeskPanel::~DeskPanel() {
    if (xcb_connection_t* c = x11::connection(); c && gc_) xcb_free_gc(c, gc_);
}

void DeskPanel::setShaper(std::function<QRegion()> shaper) {
    shaper_ = std::move(shaper);
    applyShape();
}

void DeskPanel::setVisible(bool visible) {
    // The window manager reads these when the window is mapped, and drops them when it is
    // withdrawn, so they are written before every showing.
    if (visible && !isVisible()) {
        winId();
        x11::prepareDeskWindow(*this);
        applyShape();
    }
    QWidget::setVisible(visible);
}

bool DeskPanel::put(const QImage& picture, QPoint at) {
    xcb_connection_t* c = x11::connection();
    if (!c || cut_ || !isVisible() || !testAttribute(Qt::WA_WState_Created) || picture.isNull() ||
        picture.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const double scale = devicePixelRatioF();
    const QPointF device = QPointF(at) * scale;
    const std::size_t bytes = std::size_t(picture.width()) * std::size_t(picture.height()) * 4;
    if (picture.devicePixelRatio() != scale || device != device.toPoint() ||
        std::size_t(picture.bytesPerLine()) != std::size_t(picture.width()) * 4 ||
        bytes > std::size_t(xcb_get_maximum_request_length(c)) * 4 - sizeof(xcb_put_image_request_t))
        return false;
    const auto window = static_cast<xcb_window_t>(winId());
    if (window != putWindow_) {
        if (gc_) xcb_free_gc(c, gc_);
        putWindow_ = window;
        gc_ = x11::argb32Context(c, window);
        if (QWindow* w = windowHandle()) w->installEventFilter(this);
    }
    if (!gc_) return false;
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc_, std::uint16_t(picture.width()), std::uint16_t(picture.height()),
                  std::int16_t(device.x()), std::int16_t(device.y()), 0, 32, std::uint32_t(bytes), picture.constBits());
    xcb_flush(c);
    put_ |= QRect(at, picture.deviceIndependentSize().toSize());
    return true;
}

bool DeskPanel::eventFilter(QObject* watched, QEvent* event) {
    // Qt answers an expose with its own picture of the window, which lacks what put showed:
    // that place is painted again first.
    if (event->type() == QEvent::Expose && watched == windowHandle() && !put_.isEmpty()) {
        update(put_);
        put_ = QRegion();
    }
    return QWidget::eventFilter(watched, event);
}

bool DeskPanel::hasKeyboard() const { return took_ && isActiveWindow(); }

void DeskPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) took_ = false;
    QWidget::changeEvent(event);
}

void DeskPanel::takeKeyboard(unsigned long timestamp) {
    took_ = true;
    // Neither Qt nor the window manager activates a window that refuses focus, so the focus is
    // set here with X's own request. Without X (the offscreen platform of the checks) there is
    // nothing to set: that platform activates what it shows.
    xcb_connection_t* c = x11::connection();
    if (!c) return;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(winId()),
                        static_cast<xcb_timestamp_t>(timestamp ? timestamp : XCB_CURRENT_TIME));
    xcb_flush(c);
}

void x11::prepareDeskWindow(QWidget& widget) {
    xcb_connection_t* c = x11::connection();
    if (!c) return;
    const auto window = static_cast<xcb_window_t>(widget.winId());

    x11::onEveryWorkspace(widget);

    // Qt writes its own states (below, for the stays-on-bottom hint) on showing, merged with
    // what the property already holds.
    const xcb_atom_t stateAtom = x11::atom("_NET_WM_STATE");
    std::vector<xcb_atom_t> states;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, stateAtom, XCB_ATOM_ATOM, 0, 1024), nullptr),
        &std::free);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* held = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        states.assign(held, held + xcb_get_property_value_length(reply.get()) / 4);
    }
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY",
                             "_NET_WM_STATE_BELOW"}) {
        const xcb_atom_t a = x11::atom(name);
        if (std::find(states.begin(), states.end(), a) == states.end()) states.push_back(a);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, stateAtom, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    xcb_flush(c);
}

void DeskPanel::applyShape() {
    if (Compositor::shared().running() || !shaper_) {
        shapes_ = QRegion();
    } else {
        QRegion shapes = shaper_();
        // The same cut again is no request to the server.
        if (shapes == shapes_ && cut_ == !shapes.isEmpty()) return;
        shapes_ = std::move(shapes);
    }
    if (!testAttribute(Qt::WA_WState_Created)) return;
    const bool cut = !shapes_.isEmpty();
    if (cut)
        x11::cutTo(*this, shapes_);
    else if (cut_)
        x11::uncut(*this);
    cut_ = cut;
}

} // namespace tw
