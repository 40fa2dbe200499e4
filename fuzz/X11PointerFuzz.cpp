// The X server's words about the pointer, made up byte by byte: a raw input event and a pointer
// query's reply. Whether an event wakes the pointer's reader depends only on its kind, whatever
// the rest of it holds, and a reply's state stays within what a pointer can be.
#include "platform/x11/X11Pointer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <xcb/xinput.h>

using namespace tw;

namespace {

void check(bool holds) {
    if (!holds) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::uint8_t opcode = in.ConsumeIntegral<std::uint8_t>();

    // An event of the size the server sends (generic events carry more after it, never read).
    xcb_ge_generic_event_t event{};
    const std::vector<std::uint8_t> bytes = in.ConsumeBytes<std::uint8_t>(sizeof event);
    if (!bytes.empty()) std::memcpy(&event, bytes.data(), bytes.size());
    // Now and then one of the kinds that count, so the fuzzer need not guess the opcode.
    if (in.ConsumeBool()) {
        event.response_type = XCB_GE_GENERIC | (in.ConsumeBool() ? 0x80 : 0);
        event.extension = opcode;
        event.event_type = in.ConsumeIntegralInRange<std::uint16_t>(XCB_INPUT_RAW_KEY_PRESS - 1, XCB_INPUT_RAW_MOTION + 1);
    }
    const auto& generic = reinterpret_cast<const xcb_generic_event_t&>(event);
    const bool wakes = x11::changesPointer(generic, opcode);
    // Only the input extension's own generic events, and only raw ones.
    if (wakes)
        check((event.response_type & 0x7f) == XCB_GE_GENERIC && event.extension == opcode &&
              event.event_type >= XCB_INPUT_RAW_KEY_PRESS && event.event_type <= XCB_INPUT_RAW_MOTION);
    // The rest of the event (its sequence, length, device and time) changes nothing.
    xcb_ge_generic_event_t other = event;
    other.sequence = in.ConsumeIntegral<std::uint16_t>();
    other.length = in.ConsumeIntegral<std::uint32_t>();
    for (std::uint8_t& b : other.pad0) b = in.ConsumeIntegral<std::uint8_t>();
    other.full_sequence = in.ConsumeIntegral<std::uint32_t>();
    check(x11::changesPointer(reinterpret_cast<const xcb_generic_event_t&>(other), opcode) == wakes);

    xcb_query_pointer_reply_t reply{};
    const std::vector<std::uint8_t> answer = in.ConsumeBytes<std::uint8_t>(sizeof reply);
    if (!answer.empty()) std::memcpy(&reply, answer.data(), answer.size());
    const PointerState state = x11::pointerState(reply);
    // Without Qt's screens the points are the pixels.
    check(std::isfinite(state.position.x()) && std::isfinite(state.position.y()));
    check(state.position == QPointF(reply.root_x, reply.root_y));
    check((state.buttons & ~unsigned(Pointer::left | Pointer::right | Pointer::middle)) == 0);
    check(state.option == ((reply.mask & XCB_MOD_MASK_1) != 0));
    return 0;
}
