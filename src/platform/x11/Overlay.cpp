#include "platform/x11/Overlay.h"

#include "platform/x11/Compositor.h"
#include "platform/x11/DeskPanel.h"
#include "platform/x11/Shape.h"
#include "platform/x11/X11.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tw {

namespace {

Qt::WindowFlags flagsFor(Overlay::Stacking stacking) {
    if (stacking == Overlay::Stacking::edit)
        return Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint;
    const Qt::WindowFlags always =
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus;
    if (stacking == Overlay::Stacking::desk) return always | Qt::WindowStaysOnBottomHint;
    return always | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint;
}

// Whether the pixels of a window of `depth` and `visual` are laid out as an ARGB32 premultiplied
// QImage's: 32 bits a pixel, least significant byte first, 8 bits each of alpha, red, green and
// blue from the top (the visual a translucent window gets).
bool takesArgb32(xcb_connection_t* c, std::uint8_t depth, xcb_visualid_t visual) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (depth != 32 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    bool bits = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == 32) bits = f.data->bits_per_pixel == 32;
    if (!bits) return false;
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen))
        for (auto d = xcb_screen_allowed_depths_iterator(screen.data); d.rem; xcb_depth_next(&d)) {
            if (d.data->depth != 32) continue;
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == visual)
                    return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xff0000u &&
                           v.data->green_mask == 0xff00u && v.data->blue_mask == 0xffu;
        }
    return false;
}

bool sharedMemoryAllowed = true;

// The most a segment grows to: the changes of a frame of lights are tens or hundreds of
// kilobytes; a window repainted whole (its first frame, a new size) goes through the socket
// rather than keep a window-sized segment for ever.
constexpr std::size_t largestSegment = std::size_t(4) << 20;

} // namespace

// A shared memory segment attached to the server. The server reads a put's pixels from it while
// it carries out the request, so the segment is written again only once a request sent after
// the puts has been answered (`settle`).
struct Overlay::Shared {
    xcb_connection_t* c;
    xcb_shm_seg_t seg = 0;
    std::uint8_t* memory = nullptr;
    std::size_t size = 0;
    bool failed = false;  // no extension, or no segment could be made or attached: the socket only
    bool pending = false;
    xcb_get_input_focus_cookie_t done{};

    explicit Shared(xcb_connection_t* connection) : c(connection) {
        const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
        failed = !shm || !shm->present;
    }
    ~Shared() { release(); }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    void settle() {
        if (!pending || !c) return;
        std::free(xcb_get_input_focus_reply(c, done, nullptr));
        pending = false;
    }
    void sent() {
        done = xcb_get_input_focus(c);
        pending = true;
    }
    void release() {
        settle();
        if (seg && c) xcb_shm_detach(c, seg);
        if (memory) shmdt(memory);
        seg = 0;
        memory = nullptr;
        size = 0;
    }
    // A segment of at least `bytes` (at most largestSegment); false when there is none.
    bool reserve(std::size_t bytes) {
        if (failed) return false;
        if (bytes <= size) return true;
        release();
        const std::size_t want = std::min(largestSegment, (bytes + 0xfffff) & ~std::size_t(0xfffff));
        const int id = shmget(IPC_PRIVATE, want, IPC_CREAT | 0600);
        if (id < 0) return fail();
        void* at = shmat(id, nullptr, 0);
        if (at == reinterpret_cast<void*>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            return fail();
        }
        memory = static_cast<std::uint8_t*>(at);
        seg = xcb_generate_id(c);
        // The server refuses a segment it cannot map (another host's, another user's): then the
        // socket it is.
        xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, seg, std::uint32_t(id), 1));
        // Removed now: the memory goes once both sides have let go of it, even if we crash.
        shmctl(id, IPC_RMID, nullptr);
        if (error) {
            std::free(error);
            seg = 0;
            return fail();
        }
        size = want;
        return true;
    }
    bool fail() {
        release();
        failed = true;
        return false;
    }
};

void Overlay::allowSharedMemory(bool allowed) { sharedMemoryAllowed = allowed; }

Overlay::~Overlay() {
    xcb_connection_t* c = x11::connection();
    if (shared_ && !c) shared_->c = nullptr;  // the connection is gone: only our side to let go
    shared_.reset();
    if (gc_ && c) xcb_free_gc(c, gc_);
}

Overlay::Overlay(const QRect& frame, Stacking stacking) : QWidget(nullptr, flagsFor(stacking)), stacking_(stacking) {
    setAttribute(Qt::WA_TranslucentBackground);
    if (stacking == Stacking::edit) {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    } else {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setGeometry(frame);
    connect(&Compositor::shared(), &Compositor::changed, this, [this] {
        applyShape();
        QWidget::update();
    });
}

void Overlay::setShapes(const QRegion& shapes) {
    if (shapes == shapes_) return;
    shapes_ = shapes;
    if (cut_) applyShape();
}

void Overlay::setVisible(bool visible) {
    const bool showing = visible && !isVisible();
    if (visible && !testAttribute(Qt::WA_WState_Created)) {
        winId();
        applyShape();
        // Only a desk window is managed, and so framed.
        if (stacking_ == Stacking::desk) x11::passClicksThroughFrame(*this);
        if (QWindow* window = windowHandle()) window->installEventFilter(this);
    }
    // A desk window's workspace and states are read by the window manager when it is mapped.
    if (showing && stacking_ == Stacking::desk) x11::prepareDeskWindow(*this);
    QWidget::setVisible(visible);
    // Kept-below windows stack in the order they were mapped: a restack without a sibling puts
    // this one under the desk panels (the window manager keeps it within its layer).
    if (showing && stacking_ == Stacking::desk) lower();
}

void Overlay::applyShape() {
    if (!testAttribute(Qt::WA_WState_Created)) return;
    const bool cut = stacking_ != Stacking::edit && !Compositor::shared().running();
    if (cut)
        x11::cutTo(*this, shapes_);
    else if (cut_)
        x11::uncut(*this);
    cut_ = cut;
}

bool Overlay::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
        if (input && input(*event)) return true;
        break;
    default: break;
    }
    return QWidget::event(event);
}

void Overlay::paintEvent(QPaintEvent* event) {
    if (!paint) return;
    ++paints_;
    QPainter painter(this);
    paint(painter, event->region());
}

bool Overlay::eventFilter(QObject* watched, QEvent* event) {
    // An expose would show Qt's buffer as it stands, which put() left behind: have it all painted
    // again first (exposes are rare for a window on top or under a compositor).
    if (event->type() == QEvent::Expose && watched == windowHandle()) QWidget::update();
    return QWidget::eventFilter(watched, event);
}

bool Overlay::readyToPut(std::uint32_t window) {
    if (window == putWindow_) return gc_ != 0;
    xcb_connection_t* c = x11::connection();
    if (gc_) xcb_free_gc(c, gc_);
    gc_ = 0;
    putWindow_ = window;
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
    if (!geometry || !attributes || !takesArgb32(c, geometry->depth, attributes->visual)) return false;
    gc_ = xcb_generate_id(c);
    xcb_create_gc(c, gc_, window, 0, nullptr);
    return true;
}

bool Overlay::put(const QImage& picture, const QRegion& pixels) {
    // A window cut to its shapes is exposed wherever its shapes grow, and repaints there anyway:
    // it keeps to repaints.
    xcb_connection_t* c = x11::connection();
    if (!c || cut_ || !isVisible() || !testAttribute(Qt::WA_WState_Created) ||
        picture.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const auto window = static_cast<xcb_window_t>(winId());
    if (!readyToPut(window)) return false;
    if (sharedMemoryAllowed && putShared(picture, pixels, window)) {
        ++sharedPuts_;
        xcb_flush(c);
        return true;
    }
    // A request carries at most the server's maximum length (in 4-byte units), header included:
    // taller rectangles go in bands of rows.
    const std::size_t most = std::size_t(xcb_get_maximum_request_length(c)) * 4 - sizeof(xcb_put_image_request_t);
    const QRect whole = picture.rect().intersected(QRect(0, 0, 32767, 32767));
    const std::size_t stride = std::size_t(picture.bytesPerLine());
    for (const QRect& damaged : pixels) {
        const QRect r = damaged.intersected(whole);
        if (r.isEmpty()) continue;
        const std::size_t rowBytes = std::size_t(r.width()) * 4;
        const int band = int(std::clamp<std::size_t>(most / rowBytes, 1, std::size_t(r.height())));
        for (int y = r.top(); y <= r.bottom(); y += band) {
            const int rows = std::min(band, r.bottom() + 1 - y);
            const std::uint8_t* data = picture.constScanLine(y) + std::size_t(r.left()) * 4;
            if (rowBytes != stride) {
                // The rows of a rectangle narrower than the picture are not one run of bytes.
                rows_.resize(std::max(rows_.size(), rowBytes * std::size_t(rows)));
                for (int i = 0; i < rows; ++i)
                    std::memcpy(rows_.data() + rowBytes * std::size_t(i), picture.constScanLine(y + i) + std::size_t(r.left()) * 4,
                                rowBytes);
                data = rows_.data();
            }
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc_, std::uint16_t(r.width()), std::uint16_t(rows),
                          std::int16_t(r.left()), std::int16_t(y), 0, 32, std::uint32_t(rowBytes * std::size_t(rows)), data);
        }
    }
    xcb_flush(c);
    return true;
}

bool Overlay::putShared(const QImage& picture, const QRegion& pixels, std::uint32_t window) {
    xcb_connection_t* c = x11::connection();
    if (!shared_) shared_ = std::make_unique<Shared>(c);
    Shared& shm = *shared_;
    const QRect whole = picture.rect().intersected(QRect(0, 0, 32767, 32767));
    std::size_t bytes = 0;
    for (const QRect& damaged : pixels) {
        const QRect r = damaged.intersected(whole);
        if (!r.isEmpty()) bytes += std::size_t(r.width()) * std::size_t(r.height()) * 4;
    }
    if (bytes == 0 || bytes > largestSegment) return false;
    // The server has read the last puts' pixels before they are written over.
    shm.settle();
    if (!shm.reserve(bytes)) return false;
    // Each rectangle's rows one after the other in the segment, sent as an image of their own.
    std::size_t offset = 0;
    for (const QRect& damaged : pixels) {
        const QRect r = damaged.intersected(whole);
        if (r.isEmpty()) continue;
        const std::size_t rowBytes = std::size_t(r.width()) * 4;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(shm.memory + offset + rowBytes * std::size_t(y - r.top()),
                        picture.constScanLine(y) + std::size_t(r.left()) * 4, rowBytes);
        xcb_shm_put_image(c, window, gc_, std::uint16_t(r.width()), std::uint16_t(r.height()), 0, 0, std::uint16_t(r.width()),
                          std::uint16_t(r.height()), std::int16_t(r.left()), std::int16_t(r.top()), 32, XCB_IMAGE_FORMAT_Z_PIXMAP,
                          0, shm.seg, std::uint32_t(offset));
        offset += rowBytes * std::size_t(r.height());
    }
    shm.sent();
    return true;
}

} // namespace tw
