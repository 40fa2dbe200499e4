/*
 * Answers basic questions about the X server for the rest of the program: whether one is there,
 * which connection, screen and root are in use, what atom a name has, and whether a window takes
 * ARGB32 pixels directly. Most of it rests on Qt's connection and yields null or zero without one;
 * the functions given a connection work on that one instead.
 */
#include "platform/x11/X11.h"

#include <QByteArray>
#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace tw::x11 {

bool serverAnswers() {
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) return false;
    // xcb_connect returns an object even when it fails, so the error is asked for separately and
    // the object is disconnected either way.
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    const bool answers = !xcb_connection_has_error(c);
    xcb_disconnect(c);
    return answers;
}

xcb_connection_t* connection() {
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

int screenNumber() {
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    // The search starts at the last colon so that dots in a host name are skipped: ":0.1" gives 1,
    // ":0" has no dot and gives 0.
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    if (dot < 0) return 0;
    bool ok = false;
    const int n = display.mid(dot + 1).toInt(&ok);
    return ok && n >= 0 ? n : 0;
}

std::uint32_t root() {
    xcb_connection_t* c = connection();
    if (!c) return XCB_NONE;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Stops at the last screen when the number is too high: with two screens, number 5 gives the
    // second.
    for (int n = screenNumber(); n > 0 && it.rem > 1; --n) xcb_screen_next(&it);
    return it.data ? it.data->root : XCB_NONE;
}

std::uint32_t atom(const char* name) {
    xcb_connection_t* c = connection();
    return c ? atom(c, name) : std::uint32_t(XCB_NONE);
}

std::uint32_t atom(xcb_connection_t* c, const char* name) {
    // Never destroyed: the upload thread may still ask while the program's statics go.
    static auto* mutex = new std::mutex;
    static auto* known = new std::map<std::string, std::uint32_t, std::less<>>;
    {
        // The lock covers the map only, not the round trip below. Two threads may thus ask for the
        // same name at once; both get the same atom, and the later emplace changes nothing.
        const std::lock_guard lock(*mutex);
        if (const auto it = known->find(std::string_view(name)); it != known->end()) return it->second;
    }
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_generic_error_t* error = nullptr;
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, &error),
                                                                          &std::free);
    std::free(error);
    const std::uint32_t a = reply ? reply->atom : XCB_NONE;
    // A failure is not remembered, so the next call asks the server again.
    if (a == XCB_NONE) return a;
    const std::lock_guard lock(*mutex);
    known->emplace(name, a);
    return a;
}

namespace {

// Whether the pixels of a window of `depth` and `visual` are laid out as an ARGB32 premultiplied
// QImage's: 32 bits a pixel, least significant byte first, 8 bits each of alpha, red, green and
// blue from the top.
bool takesArgb32(xcb_connection_t* c, std::uint8_t depth, xcb_visualid_t visual) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (depth != 32 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    // Depth counts the meaningful bits, not the storage; the server's format list tells how many
    // bits a pixel of that depth takes up.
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

} // namespace

// Waits for two replies from the server. A failed query also gives 0, as when the window is
// already gone. The caller owns the context and frees it on the same connection.
std::uint32_t argb32Context(xcb_connection_t* c, std::uint32_t window) {
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
    if (!geometry || !attributes || !takesArgb32(c, geometry->depth, attributes->visual)) return 0;
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);
    return gc;
}

} // namespace tw::x11
