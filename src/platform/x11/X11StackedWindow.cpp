/*
 * Keeps a Qt window at a chosen height in the X stack. An order call records the wanted place in
 * order_ and place_, then restack sends it to the server and shows the window if it was hidden.
 * restack also opens a watch whose callback just sets stackChanged_; keepPlace consumes that flag,
 * compares the root's real children with place_ and restacks on a mismatch. Shape and input
 * regions may be set before the native window exists: they are stored, and applyShape puts them to
 * use before the window is shown and again when the compositor comes or goes.
 */
#include "platform/x11/X11StackedWindow.h"

#include "platform/x11/Compositor.h"
#include "platform/x11/Shape.h"
#include "platform/x11/X11.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Reply.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tw {

namespace x11 {

QPoint clampToProtocol(QPoint origin, QSize size, double ratio) {
    // A ratio of zero or less counts as 1, which keeps the divisions below defined.
    const double r = ratio > 0 ? ratio : 1;
    // The lowest and highest origins in points whose pixels, and the window's far edge, still fit.
    const int low = static_cast<int>(std::ceil(-32768 / r));
    // Both limits round inward, so a fractional ratio cannot pass the 16-bit range. At ratio 2 a
    // window 400 points wide may stand from -16384 to 16383 - 400 = 15983.
    const int highX = static_cast<int>(std::floor(32767 / r)) - size.width();
    const int highY = static_cast<int>(std::floor(32767 / r)) - size.height();
    // A window wider or higher than the whole range would put the high limit under the low one,
    // which std::clamp does not allow; the max then pins the origin to the low limit.
    return {std::clamp(origin.x(), low, std::max(low, highX)), std::clamp(origin.y(), low, std::max(low, highY))};
}

bool standsAt(std::span<const std::uint32_t> stack, std::uint32_t window, const StackPlace& place,
              const std::function<bool(std::uint32_t)>& ours) {
    // With the stack {5, 9, 7}, window 9 stands right for sibling 5 and wrong for sibling 7 or for
    // the bottom; for the top it stands right only if 7 is the program's own.
    const auto at = std::find(stack.begin(), stack.end(), window);
    if (at == stack.end()) return false;
    // Nothing above the window also passes, since all_of holds for an empty range.
    if (place.top) return std::all_of(at + 1, stack.end(), ours);
    if (place.sibling == 0) return at == stack.begin();
    return at != stack.begin() && *(at - 1) == place.sibling;
}

} // namespace x11

namespace {

// Packs the held buttons into bits: left 1, right 2, middle 4, so left and middle together give 5.
// Other buttons are dropped.
unsigned stackedButtons(Qt::MouseButtons buttons) {
    unsigned out = 0;
    if (buttons & Qt::LeftButton) out |= 1u << 0;
    if (buttons & Qt::RightButton) out |= 1u << 1;
    if (buttons & Qt::MiddleButton) out |= 1u << 2;
    return out;
}

// The root's children, bottom to top; empty when the server did not answer.
std::vector<std::uint32_t> rootChildren(xcb_connection_t* c, xcb_window_t root) {
    xcb_generic_error_t* error = nullptr;
    const x11::Reply<xcb_query_tree_reply_t> tree = x11::take(xcb_query_tree_reply(c, xcb_query_tree(c, root), &error), error);
    if (!tree) return {};
    // The ids lie inside the reply's own memory, so they are copied out before the reply is freed
    // on return.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

} // namespace

// The window itself: override-redirect, translucent, never activated; it hands its paints and its
// pointer events to the owner.
class X11StackedWindow::Widget final : public QWidget {
public:
    explicit Widget(X11StackedWindow& owner)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
          owner_(owner) {
        // Set before the native window is made, because on X11 a translucent window needs a visual
        // with alpha from its creation.
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!owner_.paint) return;
        QPainter painter(this);
        owner_.paint(painter, event->region());
    }
    void mousePressEvent(QMouseEvent* event) override { tell(StackedPointerEvent::Kind::press, *event); }
    void mouseMoveEvent(QMouseEvent* event) override { tell(StackedPointerEvent::Kind::move, *event); }
    void mouseReleaseEvent(QMouseEvent* event) override { tell(StackedPointerEvent::Kind::release, *event); }

private:
    void tell(StackedPointerEvent::Kind kind, const QMouseEvent& event) {
        // On a release, buttons() no longer holds the button that was let go, so the last release
        // reports 0.
        if (owner_.input)
            owner_.input(StackedPointerEvent{kind, event.position(), event.globalPosition(), stackedButtons(event.buttons())});
    }
    X11StackedWindow& owner_;
};

X11StackedWindow::X11StackedWindow(QSize size) : size_(size), widget_(std::make_unique<Widget>(*this)) {
    widget_->resize(size);
    // The widget is the connection's context, so the connection ends with it and the lambda cannot
    // run on a destroyed owner.
    QObject::connect(&Compositor::shared(), &Compositor::changed, widget_.get(), [this] {
        applyShape();
        widget_->update();
    });
}

// Defaulted here rather than in the header, where Widget and ManagedWatch are only declared:
// unique_ptr needs the full types to delete them.
X11StackedWindow::~X11StackedWindow() = default;

void X11StackedWindow::moveTo(QPoint origin) {
    // origin_ keeps the clamped value, so origin() may differ from what was asked, and repeated
    // moves beyond the limit send nothing.
    const QPoint held = x11::clampToProtocol(origin, size_, pixelRatio());
    if (held == origin_) return;
    origin_ = held;
    // One configure request; Qt waits for no answer.
    widget_->move(held);
}

bool X11StackedWindow::shown() const { return widget_->isVisible(); }

// winId() creates the native window if there is none yet, so asking for the number has that side
// effect.
std::uint32_t X11StackedWindow::number() const { return static_cast<std::uint32_t>(widget_->winId()); }

double X11StackedWindow::pixelRatio() const { return widget_->devicePixelRatioF(); }

void X11StackedWindow::update(const QRect& damage) { widget_->update(damage); }

void X11StackedWindow::orderOut() {
    // Without an order keepPlace does nothing, so a later stack change cannot bring the hidden
    // window back through restack.
    order_ = Order::none;
    widget_->hide();
}

void X11StackedWindow::orderTop() {
    order_ = Order::top;
    place_ = {true, 0};
    restack();
}

void X11StackedWindow::orderDesk() {
    order_ = Order::desk;
    place_ = {false, deskSibling()};
    restack();
}

void X11StackedWindow::orderAbove(std::uint32_t window) {
    // Siblings in a configure request must share the window's parent, the root, so the client's
    // frame is used and not the client itself.
    const std::uint32_t frame = frameOf(window);
    // A window that is gone leaves the window where it stands (the next frame chooses again).
    if (!frame) {
        if (!shown()) return;
        order_ = Order::none;
        return;
    }
    order_ = Order::above;
    place_ = {false, frame};
    restack();
}

void X11StackedWindow::restack() {
    xcb_connection_t* c = x11::connection();
    // Opened at the first restack. If opening fails, watch_ is empty again and the next restack
    // retries; until one succeeds stackChanged_ stays false and keepPlace has nothing to do.
    if (!watch_ && c) {
        // Restacks of other windows, and windows coming on screen above this one (a menu of this
        // program's, or a frame the window manager raised).
        const std::uint32_t self = number();
        auto tells = [self](const xcb_generic_event_t& event) {
            // The mask drops the top bit, which marks events sent by another client. The window's
            // own configure and map events are passed over, or every restack would call for
            // another check.
            switch (event.response_type & 0x7f) {
            case XCB_CONFIGURE_NOTIFY: return reinterpret_cast<const xcb_configure_notify_event_t&>(event).window != self;
            case XCB_MAP_NOTIFY: return reinterpret_cast<const xcb_map_notify_event_t&>(event).window != self;
            case XCB_CIRCULATE_NOTIFY: return true;
            default: return false;
            }
        };
        watch_ = std::make_unique<x11::ManagedWatch>(XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, 0, std::move(tells),
                                                     [this] { stackChanged_ = true; });
        if (!watch_->open()) watch_.reset();
    }
    const xcb_window_t id = number(); // made now when it was not yet
    if (c) {
        // The server reads the values in the order of their mask bits, sibling before stack mode;
        // without a sibling the request starts at values + 1. "Above" with no sibling means the
        // top of the stack, "below" with none the bottom.
        std::uint32_t values[2] = {place_.sibling, place_.top || place_.sibling ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW};
        const bool sibling = !place_.top && place_.sibling;
        // A sibling that went meanwhile fails the request and leaves the stack alone; its error
        // is of no use to anyone.
        const xcb_void_cookie_t cookie =
            sibling ? xcb_configure_window_checked(c, id, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values)
                    : xcb_configure_window_checked(c, id, XCB_CONFIG_WINDOW_STACK_MODE, values + 1);
        // The checked request keeps its error out of the event queue, and discarding the reply
        // drops it without waiting.
        xcb_discard_reply(c, cookie.sequence);
        ++restacks_;
    }
    if (!widget_->isVisible()) {
        // Shape and input region are set before the map, so the window does not appear uncut or
        // catch clicks outside its region.
        applyShape();
        widget_->show(); // a map keeps the place just given
    }
    // xcb buffers requests; the flush sends the restack now rather than with some later request.
    if (c) xcb_flush(c);
}

std::uint32_t X11StackedWindow::frameOf(std::uint32_t window) {
    // Each level of the climb below costs a round trip, so found frames are remembered. A failed
    // lookup is not stored and is asked again next time.
    if (const auto known = frames_.find(window); known != frames_.end()) return known->second;
    X11Connection* x = X11Connection::shared();
    if (!x || !window) return 0;
    xcb_connection_t* c = x->connection();
    std::uint32_t at = window;
    // Up the tree to the child of the root (a reparenting window manager's frame).
    for (int depth = 0; depth < 16; ++depth) {
        xcb_generic_error_t* error = nullptr;
        const x11::Reply<xcb_query_tree_reply_t> tree = x11::take(xcb_query_tree_reply(c, xcb_query_tree(c, at), &error), error);
        if (!tree) return 0;
        // For a client 30 inside a frame 20 on the root, the first pass moves up to 20 and the
        // second stops there. A client directly on the root stops at once and is its own frame.
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) break;
        at = tree->parent;
    }
    if (frames_.size() > 256) frames_.clear();
    frames_.emplace(window, at);
    return at;
}

std::uint32_t X11StackedWindow::deskSibling() {
    X11Connection* x = X11Connection::shared();
    if (!x) return 0;
    xcb_connection_t* c = x->connection();
    const xcb_ewmh_connection_t& e = *x->ewmh();
    bool failed = false;
    const x11::Reply<xcb_get_property_reply_t> stacking =
        x11::property(c, xcb_get_property(c, 0, x->root(), e._NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW, 0, 1u << 16), failed);
    const x11::PropertyValue ids = x11::valueOf(stacking.get());
    const std::size_t n = x11::itemCount(ids);
    // All the questions are sent before the first answer is read, so the wait does not grow by a
    // round trip for each window.
    std::vector<xcb_get_property_cookie_t> states(n), types(n);
    for (std::size_t i = 0; i < n; ++i) {
        states[i] = xcb_get_property(c, 0, x11::item(ids, i), e._NET_WM_STATE, XCB_ATOM_ATOM, 0, 64);
        types[i] = xcb_get_property(c, 0, x11::item(ids, i), e._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 0, 64);
    }
    auto holds = [](const x11::PropertyValue& v, xcb_atom_t atom) {
        for (std::size_t k = 0, m = x11::itemCount(v); k < m; ++k)
            if (x11::item(v, k) == atom) return true;
        return false;
    };
    std::uint32_t highest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        bool gone = false;
        const auto state = x11::property(c, states[i], gone);
        const auto type = x11::property(c, types[i], gone);
        // Later matches overwrite earlier ones: with a desktop window, a kept-below panel and a
        // normal window listed in that order, the panel is the result.
        if (holds(x11::valueOf(state.get()), e._NET_WM_STATE_BELOW) ||
            holds(x11::valueOf(type.get()), e._NET_WM_WINDOW_TYPE_DESKTOP))
            highest = x11::item(ids, i); // the list runs bottom to top
    }
    return highest ? frameOf(highest) : 0;
}

void X11StackedWindow::keepPlace() {
    // A change heard while the window is hidden or has no order leaves the flag set, so it is
    // checked once the window is placed again.
    if (!stackChanged_ || order_ == Order::none || !shown()) return;
    stackChanged_ = false;
    X11Connection* x = X11Connection::shared();
    if (!x) return;
    const std::vector<std::uint32_t> stack = rootChildren(x->connection(), x->root());
    if (stack.empty()) return;
    // Kept-below and desktop windows come and go, so the desk order looks up its sibling afresh;
    // the other orders keep the place they were given.
    if (order_ == Order::desk) place_.sibling = deskSibling();
    // The program's own windows may stand above a top window. Otherwise two of its top windows
    // would raise themselves over each other in turn.
    auto ours = [x](std::uint32_t w) { return x->ours(w, 0); };
    if (x11::standsAt(stack, number(), place_, ours)) return;
    // A frame no longer among the root's children is gone: the window stays where it is.
    if (place_.sibling && std::find(stack.begin(), stack.end(), place_.sibling) == stack.end()) return;
    ++kept_;
    restack();
}

void X11StackedWindow::setInputRegion(const QRegion& region) {
    if (region == input_) return;
    input_ = region;
    // Before the native window exists the region is just stored; applyShape sends it when the
    // window is first shown.
    if (widget_->testAttribute(Qt::WA_WState_Created)) x11::inputTo(*widget_, input_);
}

void X11StackedWindow::setShapes(const QRegion& region) {
    if (region == shapes_) return;
    shapes_ = region;
    // While a compositor runs the window is not cut; the stored shapes wait until applyShape finds
    // none running.
    if (cut_) x11::cutTo(*widget_, shapes_);
}

void X11StackedWindow::applyShape() {
    // Called for its side effect: the native window must exist before it can be shaped.
    widget_->winId();
    // Without a compositor translucent pixels are not blended with what lies behind, so the window
    // is cut to its shapes instead. The cut is undone only if one was made, which cut_ remembers.
    const bool cut = !Compositor::shared().running();
    if (cut)
        x11::cutTo(*widget_, shapes_);
    else if (cut_)
        x11::uncut(*widget_);
    cut_ = cut;
    x11::inputTo(*widget_, input_);
}

} // namespace tw
