#include "app/WindowTracker.h"

#include "app/Geometry.h"

#include <cmath>
#include <unistd.h>

namespace tw {
namespace {

// Whether `r` holds `p`, counting its left and top edges but not its right and bottom ones, so
// that a point on the line between two displays belongs to one of them only.
bool holds(const QRectF& r, QPointF p) {
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

double area(const QRectF& r) { return r.width() * r.height(); }

} // namespace

WindowTracker::WindowTracker()
    : me(static_cast<std::int32_t>(::getpid())),
      ignoredOwners{QStringLiteral("Window Server"), QStringLiteral("Dock"), QStringLiteral("Control Center"),
                    QStringLiteral("Notification Center"), QStringLiteral("Screenshot"), QStringLiteral("Lumvine"),
                    QStringLiteral("Tindlewick")} {}

WindowSnapshot WindowTracker::snapshot(const std::vector<ScreenInfo>& screens, int limit,
                                       const std::vector<WindowRecord>& pretend) {
    WindowSnapshot snap;
    if (!WindowList::shared().read(records_)) return snap;
    records_.insert(records_.end(), pretend.begin(), pretend.end());

    // The records come front to back. Menu bars only mark their display; of the rest, only
    // ordinary application windows that can be seen are candidates.
    std::set<std::uint32_t> menuBars;
    candidates_.clear();
    for (const WindowRecord& r : records_) {
        if (r.layer == WindowLevel::mainMenu && r.bounds.height() < 60) {
            for (const ScreenInfo& s : screens) {
                if (std::abs(s.quartz.top() - r.bounds.top()) < 2 && s.quartz.intersects(r.bounds)) {
                    menuBars.insert(s.id);
                    break;
                }
            }
            continue;
        }
        if (r.layer != WindowLevel::normal) continue;
        if (!finite(r.bounds)) continue;
        if (r.alpha && *r.alpha < 0.05) continue;
        if (ignoring.count(r.number)) continue;
        candidates_.push_back(r);
    }

    // A display shows a full-screen window when its front-most candidate fills it.
    std::vector<std::pair<std::uint32_t, QRectF>> displays;
    displays.reserve(screens.size());
    for (const ScreenInfo& s : screens) displays.emplace_back(s.id, s.quartz);
    snap.fullscreen = fullscreenDisplays(candidates_, displays);

    seen_.clear();
    const int count = static_cast<int>(candidates_.size());
    for (int k = 0; k < count; ++k) {
        const WindowRecord& w = candidates_[k];
        const QRectF& rect = w.bounds;
        snap.occluders.push_back(rect);
        seen_.insert(w.number);
        auto before = last.find(w.number);
        if (before != last.end()) {
            // Only the top-left corner counts: a window resized from its corner has not moved.
            if (before->second.topLeft() != rect.topLeft()) snap.moving = true;
            before->second = rect;
        } else {
            last.emplace(w.number, rect);
        }

        // This program's own windows in the list (the control panel as a window, the workshop)
        // cover the windows behind them but get no lights and no snow.
        if (w.pid == me || rect.width() < 320 || rect.height() < 200 || ignoredOwners.count(w.owner)) continue;

        if (!mains.count(w.number)) {
            // A sheet, palette or child window lies mostly over a much larger window of its own
            // application, further back: that larger window gets the lights.
            const double a = area(rect);
            bool child = false;
            for (int j = k + 1; j < count && !child; ++j) {
                const WindowRecord& other = candidates_[j];
                // An unknown process (no pid) is nobody's sibling.
                if (other.pid != w.pid || w.pid == 0) continue;
                if (area(other.bounds) <= 1.35 * a) continue;
                const QRectF overlap = other.bounds.intersected(rect);
                child = !overlap.isEmpty() && area(overlap) >= 0.6 * a;
            }
            if (child) continue;
            mains.insert(w.number);
        }

        const ScreenInfo* screen = nullptr;
        for (const ScreenInfo& s : screens) {
            if (holds(s.quartz, rect.center())) {
                screen = &s;
                break;
            }
        }
        if (!screen) {
            for (const ScreenInfo& s : screens) {
                if (s.quartz.intersects(rect)) {
                    screen = &s;
                    break;
                }
            }
        }
        if (!screen) continue;
        if (snap.fullscreen.count(screen->id)) continue;
        // Under a menu bar: a window whose top hides behind it has nowhere to hang lights.
        if (menuBars.count(screen->id) && rect.top() - screen->quartz.top() < 20) continue;

        const TrackedWindow tracked{w.number, rect, k, screen->id};
        snap.standing.push_back(tracked);
        if (static_cast<int>(snap.decorated.size()) < limit) snap.decorated.push_back(tracked);
    }

    std::erase_if(last, [&](const auto& entry) { return !seen_.count(entry.first); });
    if (mains.size() > 400) std::erase_if(mains, [&](std::uint32_t id) { return !seen_.count(id); });
    return snap;
}

} // namespace tw
