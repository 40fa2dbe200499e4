#pragma once

#include "platform/x11/X11Decode.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

// Owning xcb replies, and property replies handed to the decoders, shared by the X11 layers.
namespace tw::x11 {

struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, Free>;

// A reply, or nullptr when the request failed (the window is gone); the error is dropped. The
// error comes by reference: `take(xcb_..._reply(c, cookie, &error), error)` may read its second
// argument before the first has set it, and a copy would then free nothing.
template <class T>
Reply<T> take(T* reply, xcb_generic_error_t*& error) {
    std::free(error);
    error = nullptr;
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

// A property's reply as the decoders take it (platform/x11/X11Decode.h); absent without one.
inline PropertyValue valueOf(const xcb_get_property_reply_t* r) {
    if (!r) return {};
    const int length = xcb_get_property_value_length(r);
    return {r->format, r->type,
            {static_cast<const std::uint8_t*>(xcb_get_property_value(r)), static_cast<std::size_t>(std::max(length, 0))}};
}

} // namespace tw::x11
