#pragma once

#include "platform/Screens.h"

namespace tw {

// Qt's screens, numbered by their RandR outputs.
class X11Screens final : public Screens {
public:
    std::vector<DisplayRecord> displays() const override;
};

} // namespace tw
