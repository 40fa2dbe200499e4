#include "platform/WindowList.h"

namespace tw {

std::set<std::uint32_t> fullscreenDisplays(const std::vector<WindowRecord>& frontToBack,
                                           const std::vector<std::pair<std::uint32_t, QRectF>>& displays) {
    std::set<std::uint32_t> shown;
    for (const auto& [number, frame] : displays) {
        // Panels and docks may stay above a full-screen window; only application windows decide.
        for (const WindowRecord& w : frontToBack) {
            if (w.layer != WindowLevel::normal || !w.bounds.intersects(frame)) continue;
            if (w.fullscreen) shown.insert(number);
            break;
        }
    }
    return shown;
}

} // namespace tw
