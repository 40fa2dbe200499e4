#pragma once

#include "platform/Pointer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace tw {

// The pointer from a query on the root window: no grab, one round trip.
class X11Pointer final : public Pointer {
public:
    X11Pointer();
    ~X11Pointer() override;

    PointerState read() const override;
    void ask() const override;
    // Asks the server only after the pointer moved, a button or a key went down or up (heard as
    // the input extension's raw events, which come from every device under every window), or
    // when those cannot be heard.
    PointerState recent() const override;
    bool watch(std::function<void()> heard) override;

    // The queries `recent` has sent so far.
    std::uint64_t recentQueries() const { return recentQueries_; }

private:
    struct Listener;
    // Opens the listener on the first call; answers it, or nullptr where nothing can be heard.
    Listener* listener() const;
    mutable std::unique_ptr<Listener> listener_;
    mutable bool listenerTried_ = false;
    mutable std::uint64_t recentQueries_ = 0;
    // The sequence number of the query `ask` sent, until a read takes its answer.
    mutable std::optional<unsigned> asked_;
};

namespace x11 {

// The state in a pointer query's reply, positions in points.
PointerState pointerState(const xcb_query_pointer_reply_t& reply);

// Whether an event is one of the input extension's raw events that may change what a pointer
// query answers: motion, a button or a key (the Alt key is the pointer's Option), given the
// extension's major opcode.
bool changesPointer(const xcb_generic_event_t& event, std::uint8_t inputOpcode);

} // namespace x11

} // namespace tw
