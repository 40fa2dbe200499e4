#include "platform/x11/Overlay.h"

#include "platform/x11/Boxes.h"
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
#include <span>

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

bool sharedMemoryAllowed = true;

} // namespace

// The shared memory segment a picture lives in, attached to the server. The server reads a put's
// pixels from the picture while it carries out the request, so the picture is painted again only
// once a request sent after the puts has been answered (`settle`).
struct Overlay::Shared {
    xcb_connection_t* c;
    xcb_shm_seg_t seg = 0;
    const std::uint8_t* memory = nullptr;  // the picture's pixels as this process sees them
    QSize size;                            // the picture's, in pixels
    bool pending = false;
    xcb_get_input_focus_cookie_t done{};

    explicit Shared(xcb_connection_t* connection) : c(connection) {}
    // The server lets go of the segment after the puts sent before (it keeps its own mapping
    // until then); our mapping goes with the last copy of the picture.
    ~Shared() {
        if (!c) return;
        if (pending) xcb_discard_reply(c, done.sequence);
        if (seg) xcb_shm_detach(c, seg);
    }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    void settle() {
        if (!pending || !c) return;
        std::free(xcb_get_input_focus_reply(c, done, nullptr));
        pending = false;
    }
    void sent() {
        // Puts again before a settle: only the last answer is waited for.
        if (pending) xcb_discard_reply(c, done.sequence);
        done = xcb_get_input_focus(c);
        pending = true;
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
        if (cut_ || !exposed || !exposed()) repaintAll();
    });
}

void Overlay::repaintAll() {
    // Qt paints again (whole, as turning updates on asks).
    if (!updatesEnabled())
        setUpdatesEnabled(true);
    else
        QWidget::update();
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
    // An expose would show Qt's buffer as it stands, which put() left behind: have it all shown
    // again first (exposes are rare for a window on top or under a compositor).
    if (event->type() == QEvent::Expose && watched == windowHandle()) {
        // Taken here where puts show the window, so that Qt's repaint never runs: it would make,
        // clear and keep a window-sized buffer of its own. Mark the window mapped as Qt would
        // have, or a later repaint (once the window is cut) would wait for another expose.
        if (windowHandle()->isExposed() && exposed && exposed()) {
            setAttribute(Qt::WA_Mapped);
            return true;
        }
        repaintAll();
    }
    return QWidget::eventFilter(watched, event);
}

QImage Overlay::makePicture(const QSize& pixels) {
    shared_.reset();
    xcb_connection_t* c = x11::connection();
    const int width = pixels.width(), height = pixels.height();
    if (c && sharedMemoryAllowed && !sharedFailed_ && width > 0 && height > 0 && width <= 32767 && height <= 32767) {
        if (const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id); !shm || !shm->present)
            sharedFailed_ = true;
        const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
        const int id = sharedFailed_ ? -1 : shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        void* at = id < 0 ? reinterpret_cast<void*>(-1) : shmat(id, nullptr, 0);
        if (at != reinterpret_cast<void*>(-1)) {
            auto shared = std::make_unique<Shared>(c);
            shared->seg = xcb_generate_id(c);
            // The server refuses a segment it cannot map (another host's, another user's):
            // then ordinary memory and the socket it is.
            xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, shared->seg, std::uint32_t(id), 1));
            // Removed now: the memory goes once both sides have let go of it, even if we crash.
            shmctl(id, IPC_RMID, nullptr);
            if (!error) {
                shared->memory = static_cast<const std::uint8_t*>(at);
                shared->size = pixels;
                shared_ = std::move(shared);
                // A new segment is all zeros, transparent already: its pages are not touched
                // until something is drawn there.
                return QImage(static_cast<uchar*>(at), width, height, qsizetype(width) * 4, QImage::Format_ARGB32_Premultiplied,
                              [](void* memory) { shmdt(memory); }, at);
            }
            std::free(error);
            shared->seg = 0;
            shmdt(at);
        } else if (id >= 0) {
            shmctl(id, IPC_RMID, nullptr);
        }
        sharedFailed_ = true;
    }
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    return picture;
}

void Overlay::settle() {
    if (shared_) shared_->settle();
}

bool Overlay::readyToPut(std::uint32_t window) {
    if (window == putWindow_) return gc_ != 0;
    xcb_connection_t* c = x11::connection();
    if (gc_) xcb_free_gc(c, gc_);
    gc_ = 0;
    putWindow_ = window;
    gc_ = x11::argb32Context(c, window);
    return gc_ != 0;
}

bool Overlay::put(const QImage& picture, std::span<const QRect> pixels) {
    // A window cut to its shapes is exposed wherever its shapes grow, and repaints there anyway:
    // it keeps to repaints.
    xcb_connection_t* c = x11::connection();
    if (!c || !isVisible() || !testAttribute(Qt::WA_WState_Created)) return false;
    if (cut_ || picture.format() != QImage::Format_ARGB32_Premultiplied) {
        repaintAll();
        return false;
    }
    const auto window = static_cast<xcb_window_t>(winId());
    if (!readyToPut(window)) {
        repaintAll();
        return false;
    }
    // While puts show the window, Qt's own updates (a new palette or style, a show) would have it
    // make a window-sized buffer, clear it and copy the picture into it: they are turned off.
    if (updatesEnabled()) setUpdatesEnabled(false);
    const QRect whole = picture.rect().intersected(QRect(0, 0, 32767, 32767));
    // Each put is a request, and a damage the compositor takes in: the changed pixels go in a few
    // boxes, each put whole. The other pixels in a box are those the window shows already (the
    // picture holds the whole window as put), sent and composited again for the requests saved.
    // (A clip to the changed pixels would not make the damage smaller: the server reports a put's
    // whole box, only trimmed to the clip's extent.)
    coverBoxes(pixels, boxCost_, boxes_);
    const std::span<const QRect> sent = boxes_;
    if (sharedMemoryAllowed && shared_ && picture.constBits() == shared_->memory && picture.size() == shared_->size) {
        // Each box straight from the picture: the server reads it there.
        for (const QRect& damaged : sent) {
            const QRect r = damaged.intersected(whole);
            if (r.isEmpty()) continue;
            xcb_shm_put_image(c, window, gc_, std::uint16_t(whole.width()), std::uint16_t(whole.height()), std::uint16_t(r.left()),
                              std::uint16_t(r.top()), std::uint16_t(r.width()), std::uint16_t(r.height()), std::int16_t(r.left()),
                              std::int16_t(r.top()), 32, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, shared_->seg, 0);
        }
        shared_->sent();
        ++sharedPuts_;
        xcb_flush(c);
        return true;
    }
    // A request carries at most the server's maximum length (in 4-byte units), header included:
    // taller rectangles go in bands of rows.
    const std::size_t most = std::size_t(xcb_get_maximum_request_length(c)) * 4 - sizeof(xcb_put_image_request_t);
    const std::size_t stride = std::size_t(picture.bytesPerLine());
    for (const QRect& damaged : sent) {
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

} // namespace tw
