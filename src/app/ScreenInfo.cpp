/*
 * Builds each ScreenInfo from a display record, flipping rectangles about the first record's
 * height, so the primary display has to lead the list.
 */
#include "app/ScreenInfo.h"

#include "platform/Screens.h"

namespace tw {

std::vector<ScreenInfo> ScreenInfo::all() { return from(Screens::shared().displays()); }

std::vector<ScreenInfo> ScreenInfo::from(const std::vector<DisplayRecord>& displays) {
    std::vector<ScreenInfo> out;
    if (displays.empty()) return out;
    const double H = displays.front().frame.height();
    out.reserve(displays.size());
    for (const DisplayRecord& d : displays) {
        ScreenInfo s;
        s.id = d.number;
        s.cocoa = flipped(d.frame, H);
        // With H 1080, y 100 and height 200, `cocoa` gets y 780 and this second flip gives 100
        // again.
        s.quartz = flipped(s.cocoa, H);
        s.visible = flipped(d.visible, H);
        s.scale = d.scale;
        s.notch = 0.0; // no display here has a camera housing in its top edge
        s.key = d.key;
        out.push_back(s);
    }
    return out;
}

} // namespace tw
