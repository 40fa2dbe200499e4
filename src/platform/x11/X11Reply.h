#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

// Owning xcb replies and the reading of 32-bit properties, shared by the X11 layers.
namespace tw::x11 {

struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, Free>;

// A reply, or nullptr when the request failed (the window is gone); the error is dropped.
template <class T>
Reply<T> take(T* reply, xcb_generic_error_t* error) {
    std::free(error);
    return Reply<T>(reply);
}

// A property's reply; `gone` is set when the request failed.
inline Reply<xcb_get_property_reply_t> property(xcb_connection_t* c, xcb_get_property_cookie_t cookie,
                                                bool& gone) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> r = take(xcb_get_property_reply(c, cookie, &error), error);
    if (!r) gone = true;
    return r;
}

// The 32-bit items of a property, or none when it is absent or of another format.
inline const std::uint32_t* cardinals(const xcb_get_property_reply_t* r, int& count) {
    count = 0;
    if (!r || r->format != 32 || r->type == XCB_ATOM_NONE) return nullptr;
    count = xcb_get_property_value_length(r) / 4;
    return static_cast<const std::uint32_t*>(xcb_get_property_value(r));
}

} // namespace tw::x11
