#pragma once

#include <QPointF>

#include <functional>

namespace tw {

// The pointer at the moment of asking.
struct PointerState {
    QPointF position;      // points, global top-left coordinates
    unsigned buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle (the "other" button)
    bool option = false;   // the Alt key, which plays the part of Option
};

class Pointer {
public:
    enum Button : unsigned { left = 1u << 0, right = 1u << 1, middle = 1u << 2 };

    virtual ~Pointer() = default;
    // The pointer now: a round trip to the display server. After `ask`, the answer to that ask
    // (the pointer as it was then), with no round trip of its own.
    virtual PointerState read() const = 0;
    // Sends the next read's question now, for a caller that works on while the server answers
    // and reads soon after, so that the read need not wait. A second ask replaces the first.
    virtual void ask() const {}
    // The pointer as last heard, for a caller that asks every frame: where the platform hears
    // the pointer's motion, its buttons and the keys, it asks the server again only after one of
    // them was heard and otherwise answers what the last ask found, so a still pointer costs
    // nothing. What is still on its way may be seen a frame late.
    virtual PointerState recent() const { return read(); }
    // Calls `heard` on the main thread when a motion, a button or a key is heard after the last
    // `recent`, once until the next `recent`; false when this platform cannot hear them (then it
    // is never called).
    virtual bool watch(std::function<void()> heard) { return false; }

    static Pointer& shared();
    static void install(Pointer* pointer);
};

} // namespace tw
