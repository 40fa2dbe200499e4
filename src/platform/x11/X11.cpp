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

xcb_connection_t* connection() {
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

int screenNumber() {
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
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
        const std::lock_guard lock(*mutex);
        if (const auto it = known->find(std::string_view(name)); it != known->end()) return it->second;
    }
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_generic_error_t* error = nullptr;
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, &error),
                                                                          &std::free);
    std::free(error);
    const std::uint32_t a = reply ? reply->atom : XCB_NONE;
    if (a == XCB_NONE) return a;
    const std::lock_guard lock(*mutex);
    known->emplace(name, a);
    return a;
}

} // namespace tw::x11
