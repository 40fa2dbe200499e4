#pragma once

#include "platform/Pointer.h"

namespace tw {

// The pointer from a query on the root window: no grab, one round trip.
class X11Pointer final : public Pointer {
public:
    PointerState read() const override;
};

} // namespace tw
