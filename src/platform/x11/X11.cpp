#include "platform/x11/X11.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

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
    static QHash<QByteArray, std::uint32_t> known;
    const QByteArray key(name);
    if (auto it = known.constFind(key); it != known.constEnd()) return *it;
    xcb_connection_t* c = connection();
    if (!c) return XCB_NONE;
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(key.size()), key.constData());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                          &std::free);
    const std::uint32_t a = reply ? reply->atom : XCB_NONE;
    if (a != XCB_NONE) known.insert(key, a);
    return a;
}

} // namespace tw::x11
