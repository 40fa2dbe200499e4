/*
 * Picks the dock-level windows out of the window list, pairs each with the strut it reserves, and
 * lets `dockAmong` judge these panels against the display frames.
 */
#include "platform/x11/X11DockSource.h"

#include "platform/Screens.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Struts.h"

namespace tw {

DockReading X11DockSource::read() {
    panels_.clear();
    X11Connection* x = X11Connection::shared();
    if (!x || !list_.read(records_)) return {};

    // The frames come bounded from the window list; the struts are bounded by the desktop's size.
    docks_.clear();
    windows_.clear();
    for (const WindowRecord& r : records_) {
        if (r.layer != WindowLevel::dock) continue;
        // Points into `records_`, which must stay unchanged until the bounds are read below;
        // `windows_` grows in step, so one index serves both.
        docks_.push_back(&r);
        windows_.push_back(r.number);
    }
    QSizeF desktop;
    x11::readStruts(*x, windows_, struts_, desktop);
    for (std::size_t i = 0; i < struts_.size(); ++i) {
        PanelWindow panel;
        panel.frame = docks_[i]->bounds;
        // A dock window without a strut still becomes a panel.
        if (const std::optional<Strut>& s = struts_[i])
            for (int e = 0; e < 4; ++e) panel.reserve[e] = s->reserve[e];
        panels_.push_back(panel);
    }

    std::vector<QRectF> displays;
    for (const DisplayRecord& d : Screens::shared().displays()) displays.push_back(d.frame);
    return dockAmong(panels_, displays);
}

} // namespace tw
