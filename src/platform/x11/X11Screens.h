#pragma once

#include "platform/Screens.h"

namespace tw {

// Qt's screens, numbered by their RandR outputs; none unless Qt runs on the X server (xcb).
class X11Screens final : public Screens {
public:
    std::vector<DisplayRecord> displays() const override;
};

} // namespace tw
