#include "app/DockLocator.h"

#include "platform/DockSource.h"

#include <algorithm>
#include <cmath>

namespace tw::DockLocator {
namespace {

bool guessed = false;

// The desktop's answer for the Dock's own rectangle, when it gave a usable one.
std::optional<QRectF> coreDockRect(const DockReading& dock) {
    if (!dock.rect) return std::nullopt;
    const QRectF& r = *dock.rect;
    if (r.isNull() || !std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.width()) ||
        !std::isfinite(r.height()))
        return std::nullopt;
    return r;
}

// The frame of the Dock's items, when the desktop gave one large enough to be a Dock.
std::optional<QRectF> axFrame(const DockReading& dock) {
    if (!dock.items || !(dock.items->width() > 20 && dock.items->height() > 20)) return std::nullopt;
    return dock.items;
}

// `r` less `screenSide` on the side at the screen's edge, `inner` on the side facing the screen
// and `ends` at each end.
QRectF trimmed(const QRectF& r, DockEdge edge, double screenSide, double inner, double ends) {
    switch (edge) {
    case DockEdge::left: return r.adjusted(screenSide, ends, -inner, -ends);
    case DockEdge::right: return r.adjusted(inner, ends, -screenSide, -ends);
    case DockEdge::bottom: return r.adjusted(ends, inner, -ends, -screenSide);
    }
    return r;
}

// A panel that keeps at least this many device pixels free at its edge, and is at least as
// thick, is the Dock. The rules for the Dock's own rectangle below expect a Dock about 70 pt
// thick; the panels of Linux desktops are 20 to 48 pixels, whatever the display's scale. Less
// is the sliver that a panel which hides itself keeps, or shows.
constexpr double thinnestPanel = 16;

// The Dock placed on a panel that reserves space: on the display that holds its middle, trimmed
// as the Dock's own rectangle is as far as the panel allows, never turned inside out.
std::optional<Placement> onPanel(const QRectF& R, DockEdge edge, const std::vector<ScreenInfo>& screens) {
    const auto on = std::find_if(screens.begin(), screens.end(),
                                 [&](const ScreenInfo& s) { return s.quartz.contains(R.center()); });
    if (on == screens.end()) return std::nullopt;
    const double thickness = edge == DockEdge::bottom ? R.height() : R.width();
    const double length = edge == DockEdge::bottom ? R.width() : R.height();
    const double scale = std::isfinite(on->scale) && on->scale > 0 ? on->scale : 1;
    // Rounded: a panel's pixels are whole, its points the pixels divided by the scale.
    if (!(std::round(thickness * scale) >= thinnestPanel && std::round(length * scale) >= thinnestPanel))
        return std::nullopt;
    const double inner = std::min(1.5, thickness), ends = std::min(1.5, length / 2);
    const double screenSide = std::clamp(thickness - inner, 0.0, 7.0);
    return Placement{trimmed(R, edge, screenSide, inner, ends), edge, on->id};
}

// How far the visible frame stops short of the display's frame on the Dock's edge.
double inset(const ScreenInfo& s, DockEdge edge) {
    switch (edge) {
    case DockEdge::bottom: return s.visible.y() - s.cocoa.y();
    case DockEdge::left: return s.visible.x() - s.cocoa.x();
    case DockEdge::right: return s.cocoa.right() - s.visible.right();
    }
    return 0;
}

} // namespace

QRectF fitted(const QRectF& a, const QRectF& b, DockEdge edge) {
    const bool alongX = edge == DockEdge::bottom;
    const double u = alongX ? a.left() : a.top(), t = alongX ? a.right() : a.bottom();
    const double o = (alongX ? b.left() : b.top()) - 1, r = (alongX ? b.right() : b.bottom()) + 1;
    const double la = t - u, lb = r - o;
    const double overlap = std::min(r, t) - std::max(o, u);
    if (lb < 1.5 * la && lb > 0.5 * la && overlap > 0.6 * std::min(la, lb) && std::abs(lb - la) > 1) {
        return alongX ? QRectF(o, a.y(), lb, a.height()) : QRectF(a.x(), o, a.width(), lb);
    }
    return a;
}

bool plausible(const QRectF& r, const QRectF& screen, DockEdge edge, double thickness) {
    const QRectF around = screen.adjusted(-2, -2, 2, 2);
    const double across = edge == DockEdge::bottom ? r.height() : r.width();
    bool touches = false;
    switch (edge) {
    case DockEdge::left: touches = std::abs(r.left() - screen.left()) < 3; break;
    case DockEdge::right: touches = std::abs(r.right() - screen.right()) < 3; break;
    case DockEdge::bottom:
        touches = std::abs(r.bottom() - screen.bottom()) < 3 && std::abs(r.center().x() - screen.center().x()) < 6;
        break;
    }
    return r.left() >= around.left() && r.top() >= around.top() && r.right() <= around.right() &&
           r.bottom() <= around.bottom() && std::abs(across - thickness) < 10 && touches;
}


bool guessing() { return guessed; }

std::optional<QRectF> coreDockRect() { return coreDockRect(DockSource::shared().read()); }

std::optional<Placement> locate(const std::vector<ScreenInfo>& screens) {
    const DockReading dock = DockSource::shared().read();
    // Any edge but the left and the right, or none, is the bottom.
    const DockEdge edge = fromRaw<DockEdge>(dock.orientation).value_or(DockEdge::bottom);
    if (screens.empty()) return std::nullopt;
    guessed = false;
    if (dock.reserved >= thinnestPanel) {
        const std::optional<QRectF> R = coreDockRect(dock);
        return R ? onPanel(*R, edge, screens) : std::nullopt;
    }

    // The Dock's display keeps the most space free for it; the first display wins a tie.
    const ScreenInfo* on = &screens.front();
    double G = inset(*on, edge);
    for (const ScreenInfo& s : screens) {
        const double g = inset(s, edge);
        if (g > G) {
            G = g;
            on = &s;
        }
    }
    // A Dock that hides itself keeps no more than a sliver free.
    if (G <= 12) return std::nullopt;
    const QRectF Q = on->quartz;

    // No panel tells its tile size; 48 is the Dock's own default. A Dock is about 26 pt thicker
    // than its tiles.
    const double tile = 48;
    const double T = tile + 26;

    if (std::optional<QRectF> found = coreDockRect(dock)) {
        QRectF R = *found;
        // The Dock keeps free about its own thickness, or is about a Dock of default tiles thick.
        const bool accepted = R.width() > 20 && R.height() > 20 && (plausible(R, Q, edge, G) || plausible(R, Q, edge, T));
        if (accepted) {
            // Accessibility is always granted on this desktop, so the items' frame refines the
            // rectangle whenever the desktop gives one.
            if (std::optional<QRectF> A = axFrame(dock)) R = fitted(R, *A, edge);
            // Trimmed to the usable area: 7 pt off the screen-edge side, 1.5 pt off the others.
            return Placement{trimmed(R, edge, 7, 1.5, 1.5), edge, on->id};
        }
    }

    // The items' frame is not checked against the display: it is the Dock's own answer.
    if (std::optional<QRectF> A = axFrame(dock)) return Placement{trimmed(*A, edge, 3, 5.5, 0.5), edge, on->id};

    // Where the Dock keeps space but tells nothing usable of itself, there is nothing to
    // estimate its length from: no panel publishes its tile size or the launchers it holds. So
    // no placement is guessed here, `guessing` stays false, and the hints that ask for the
    // access a guess would call for never show.
    return std::nullopt;
}

} // namespace tw::DockLocator
