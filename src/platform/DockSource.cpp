/*
 * Picks the Dock out of a list of panels in one pass. Each panel with a finite frame gets an edge
 * from edgeOf, by its strut or else by its position, and those at the top or without an edge are
 * passed over. The choice is then turned into a reading, which stays at its defaults when no panel
 * qualifies.
 */
#include "platform/DockSource.h"

#include <algorithm>
#include <cmath>

namespace tw {
namespace {

// The first four values index PanelWindow::reserve, so their order must stay that of the array:
// left, right, top, bottom.
enum Edge { left, right, top, bottom, none };

Edge edgeOf(const PanelWindow& panel, const std::vector<QRectF>& displays) {
    const double* r = panel.reserve;
    if (std::any_of(r, r + 4, [](double v) { return v > 0; })) {
        // Bottom first on a tie, then left, right, and top last.
        Edge best = bottom;
        // The strict comparison below keeps the earlier edge on a tie: 40 at both left and bottom
        // gives bottom.
        for (Edge e : {left, right, top})
            if (r[e] > r[best]) best = e;
        return best;
    }
    if (displays.empty()) return none;
    const QRectF& f = panel.frame;
    // The first display stands in when none holds the panel's centre.
    const QRectF* on = &displays.front();
    for (const QRectF& d : displays)
        if (d.contains(f.center())) {
            on = &d;
            break;
        }
    if (f.width() >= f.height()) return on->bottom() - f.bottom() <= f.top() - on->top() ? bottom : top;
    return f.left() - on->left() <= on->right() - f.right() ? left : right;
}

bool reserves(const PanelWindow& panel) {
    return std::any_of(panel.reserve, panel.reserve + 4, [](double v) { return v > 0; });
}

} // namespace

DockReading dockAmong(const std::vector<PanelWindow>& panels, const std::vector<QRectF>& displays) {
    const PanelWindow* dock = nullptr;
    Edge dockEdge = none;
    for (const PanelWindow& p : panels) {
        // A frame that is not a place anywhere tells nothing of where a Dock stands, and would
        // stand in for one that does.
        const QRectF& f = p.frame;
        if (!std::isfinite(f.x()) || !std::isfinite(f.y()) || !std::isfinite(f.width()) || !std::isfinite(f.height()))
            continue;
        const Edge e = edgeOf(p, displays);
        if (e == top || e == none) continue;
        // A reserving panel displaces a floating one found before it; a floating one is taken only
        // while there is no candidate.
        if (!dock || (reserves(p) && !reserves(*dock))) {
            dock = &p;
            dockEdge = e;
        }
        if (reserves(*dock)) break;
    }
    DockReading reading;
    if (!dock) return reading;
    reading.orientation = dockEdge == left    ? QStringLiteral("left")
                          : dockEdge == right ? QStringLiteral("right")
                                              : QStringLiteral("bottom");
    reading.rect = dock->frame;
    if (dockEdge != none) reading.reserved = dock->reserve[dockEdge];
    return reading;
}

} // namespace tw
