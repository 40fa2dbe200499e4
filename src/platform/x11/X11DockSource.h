#pragma once

#include "platform/DockSource.h"
#include "platform/Screens.h"
#include "platform/WindowList.h"
#include "platform/x11/X11WindowList.h"

#include <optional>
#include <vector>
#include <xcb/xcb.h>

namespace tw {

// The Dock from the dock-type windows in the window list and the space each one reserves.
class X11DockSource final : public DockSource {
public:
    DockReading read() override;

private:
    X11WindowList list_;
    std::vector<WindowRecord> records_; // storage reused from read to read
    std::vector<const WindowRecord*> docks_;
    std::vector<xcb_window_t> windows_;
    std::vector<std::optional<Strut>> struts_;
    std::vector<PanelWindow> panels_;
};

} // namespace tw
