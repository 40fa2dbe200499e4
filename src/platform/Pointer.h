#pragma once

#include <QPointF>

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
    virtual PointerState read() const = 0;

    static Pointer& shared();
    static void install(Pointer* pointer);
};

} // namespace tw
