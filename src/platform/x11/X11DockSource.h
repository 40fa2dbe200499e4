#pragma once

#include "platform/DockSource.h"
#include "platform/WindowList.h"
#include "platform/x11/X11WindowList.h"

#include <vector>

namespace tw {

// The Dock from the dock-type windows in the window list and the space each one reserves.
class X11DockSource final : public DockSource {
public:
    DockReading read() override;

private:
    X11WindowList list_;
    std::vector<WindowRecord> records_; // storage reused from read to read
    std::vector<PanelWindow> panels_;
};

} // namespace tw
