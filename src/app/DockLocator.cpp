#include "app/DockLocator.h"

#include "platform/DockSource.h"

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

// `a` with its span along the Dock taken from `b` (grown by 1 pt at each end), when the two
// clearly measure the same Dock and differ by more than a point; else `a` as it is.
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

bool guessing() { return guessed; }

std::optional<QRectF> coreDockRect() { return coreDockRect(DockSource::shared().read()); }

std::optional<Placement> locate(const std::vector<ScreenInfo>& screens) {
    const DockReading dock = DockSource::shared().read();
    // Any edge but the left and the right, or none, is the bottom.
    const DockEdge edge = fromRaw<DockEdge>(dock.orientation).value_or(DockEdge::bottom);
    if (screens.empty()) return std::nullopt;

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
    auto placed = [&](double x, double y, double w, double h) {
        return Placement{QRectF(x, y, w, h), edge, on->id};
    };

    // No panel tells its tile size; 48 is the Dock's own default. A Dock is about 26 pt thicker
    // than its tiles.
    const double tile = 48;
    const double T = tile + 26;

    guessed = false;

    if (std::optional<QRectF> found = coreDockRect(dock)) {
        QRectF R = *found;
        const QRectF around = Q.adjusted(-2, -2, 2, 2);
        const double thickness = edge == DockEdge::bottom ? R.height() : R.width();
        bool touches = false;
        switch (edge) {
        case DockEdge::left: touches = std::abs(R.left() - Q.left()) < 3; break;
        case DockEdge::right: touches = std::abs(R.right() - Q.right()) < 3; break;
        case DockEdge::bottom:
            touches = std::abs(R.bottom() - Q.bottom()) < 3 && std::abs(R.center().x() - Q.center().x()) < 6;
            break;
        }
        const bool accepted = R.width() > 20 && R.height() > 20 && R.left() >= around.left() &&
                              R.top() >= around.top() && R.right() <= around.right() &&
                              R.bottom() <= around.bottom() &&
                              (std::abs(thickness - G) < 10 || std::abs(thickness - T) < 10) && touches;
        if (accepted) {
            // Accessibility is always granted on this desktop, so the items' frame refines the
            // rectangle whenever the desktop gives one.
            if (std::optional<QRectF> A = axFrame(dock)) R = fitted(R, *A, edge);
            // Trimmed to the usable area: 7 pt off the screen-edge side, 1.5 pt off the others.
            switch (edge) {
            case DockEdge::left:
                return placed(R.x() + 7, R.y() + 1.5, R.width() - 8.5, R.height() - 3);
            case DockEdge::right:
                return placed(R.x() + 1.5, R.y() + 1.5, R.width() - 8.5, R.height() - 3);
            case DockEdge::bottom:
                return placed(R.x() + 1.5, R.y() + 1.5, R.width() - 3, R.height() - 8.5);
            }
        }
    }

    if (std::optional<QRectF> A = axFrame(dock)) {
        // The items' frame is not checked against the display: it is the Dock's own answer.
        switch (edge) {
        case DockEdge::left:
            return placed(A->x() + 3, A->y() + 0.5, A->width() - 8.5, A->height() - 1);
        case DockEdge::right:
            return placed(A->x() + 5.5, A->y() + 0.5, A->width() - 8.5, A->height() - 1);
        case DockEdge::bottom:
            return placed(A->x() + 0.5, A->y() + 5.5, A->width() - 1, A->height() - 8.5);
        }
    }

    // Where the Dock keeps space but tells nothing usable of itself, there is nothing to
    // estimate its length from: no panel publishes its tile size or the launchers it holds. So
    // no placement is guessed here, `guessing` stays false, and the hints that ask for the
    // access a guess would call for never show.
    return std::nullopt;
}

} // namespace tw::DockLocator
