// The outdoor elf's world of blocks: every frame, the windows, desk cards, record player and Dock
// as rectangles, the windows in front as covers, the displays and the cabin's floor.
#include "cabin/ElfOut.h"

#include "lights/DockBough.h"
#include "snow/Snow.h"

#include <algorithm>
#include <cmath>

namespace tw {
namespace {

// Gathers what surrounds the elf into one World per survey and answers questions about points in
// it. Windows, cards, the Dock and the cabin arrive with y growing downward and are turned over;
// display rectangles already grow upward and are taken as they are. The order of the covers
// carries meaning, because a block's z says how many of them, counted from the first, lie in front
// of it. The display list used for lookups and the Dock's place are kept for a few seconds between
// surveys, while the rest is asked for each time.
ElfOut::Box worldBox(const QRectF& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// A top-left rectangle turned over with H.
ElfOut::Box worldTurned(const QRectF& r, double H) { return {r.left(), H - (r.top() + r.height()), r.left() + r.width(), H - r.top()}; }

bool worldHolds(const ElfOut::Box& b, double x, double y) { return b.minX <= x && x < b.maxX && b.minY <= y && y < b.maxY; }

} // namespace

// The vectors keep their storage, so refilling the same world seldom needs to allocate.
void ElfOut::World::clear() {
    blocks.clear();
    covers.clear();
    screens.clear();
    cabin.reset();
}

// Only the first z covers can hide the point. A z of zero or less is never hidden, and one past
// the end of the list means behind them all.
bool ElfOut::World::hidden(Vec p, std::int64_t z) const {
    if (z <= 0) return false;
    const std::size_t n = std::min<std::size_t>(std::size_t(z), covers.size());
    for (std::size_t i = 0; i < n; ++i)
        if (worldHolds(covers[i], p.x, p.y)) return true;
    return false;
}

// The pointer leads into `blocks` and holds only until that vector changes. The cabin and the
// display floors are not blocks, so their keys give null.
const ElfOut::Block* ElfOut::World::block(const Key& key) const {
    for (const Block& b : blocks)
        if (b.key == key) return &b;
    return nullptr;
}

// Picks the display across x with the highest floor no more than 4 points above y. With floors at
// 0 and 900, y = 897 gives the upper display and y = 890 the lower. The result is empty only when
// there are no displays.
std::optional<std::size_t> ElfOut::World::screen(double x, double y) const {
    if (screens.empty()) return std::nullopt;
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const Screen& s = screens[i];
        if (s.frame.minX <= x && x < s.frame.maxX && s.visible.minY <= y + 4 &&
            (!best || s.visible.minY > screens[*best].visible.minY))
            best = i;
    }
    if (best) return best;
    if (screens.size() == 1) return 0;
    // Nothing lies under the point, so the display whose middle is nearest sideways stands in.
    std::size_t nearest = 0;
    double distance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const double d = std::abs((screens[i].frame.minX + screens[i].frame.maxX) / 2 - x);
        if (d < distance) {
            distance = d;
            nearest = i;
        }
    }
    return nearest;
}

bool ElfOut::World::onScreen(double x, double y) const {
    for (const Screen& s : screens)
        if (worldHolds(s.frame, x, y)) return true;
    return false;
}

// The bar is the band between the visible top and the frame's top. A display where the two differ
// by a point or less has none.
bool ElfOut::World::inMenuBar(double x, double y0, double y1) const {
    for (const Screen& s : screens)
        if (!s.full && s.frame.minX <= x && x < s.frame.maxX && s.visible.maxY < s.frame.maxY - 1 && y1 > s.visible.maxY &&
            y0 < s.frame.maxY)
            return true;
    return false;
}

// Answers only for a point sunk under every floor at x: a single floor at or below y + 4 gives
// nothing. Displays with a full-screen window are passed over, unlike in `screen`.
std::optional<std::size_t> ElfOut::World::beneath(double x, double y) const {
    std::optional<std::size_t> lowest;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const Screen& s = screens[i];
        if (s.full || !(s.frame.minX <= x && x < s.frame.maxX)) continue;
        if (s.visible.minY <= y + 4) return std::nullopt;
        if (!lowest || s.visible.minY < screens[*lowest].visible.minY) lowest = i;
    }
    return lowest;
}

ElfOut::World ElfOut::survey(double now) {
    World w;
    survey(now, w);
    return w;
}

void ElfOut::survey(double now, World& w) {
    w.clear();
    hooks.screens(screensNow_);
    // The world stays empty here; the next line needs a first display.
    if (screensNow_.empty()) return;
    // The first display's height turns every rectangle over. With H = 1000, a window 200 tall
    // whose top is 100 down spans 700 to 900.
    const double H = screensNow_.front().cocoa.height();
    if (now - infosAt > 2) {
        infos = screensNow_;
        infosAt = now;
    }
    const Engine::ElfWorld windows = hooks.windows();
    const auto onFull = [&](std::uint32_t display) { return windows.fullscreen.count(display) > 0; };
    // A display shows a full-screen window when its frame is that of a listed display.
    for (const ScreenInfo& s : screensNow_) {
        bool full = false;
        for (const ScreenInfo& i : infos)
            if (onFull(i.id) && i.cocoa == s.cocoa) full = true;
        w.screens.push_back({worldBox(s.cocoa), worldBox(s.visible), full});
    }
    for (const QRectF& c : windows.covers) w.covers.push_back(worldTurned(c, H));
    // As a z this puts every cover in front, which is where cards and the record player belong.
    const std::int64_t behindAll = std::int64_t(w.covers.size());
    // The cut to 24 comes first: fewer may remain.
    const std::size_t n = std::min<std::size_t>(windows.windows.size(), 24);
    for (std::size_t i = 0; i < n; ++i) {
        const TrackedWindow& t = windows.windows[i];
        if (onFull(t.screen)) continue;
        w.blocks.push_back({Key::window(t.id), worldTurned(t.frame, H), t.z, true});
    }
    hooks.cards(infos, cardsNow_);
    for (const DeskWidgets::CardEntry& c : cardsNow_)
        if (!onFull(c.screen)) w.blocks.push_back({Key::card(c.id), worldTurned(c.frame, H), behindAll, true});
    if (const auto r = hooks.recordPlayer(infos); r && !onFull(r->screen))
        w.blocks.push_back({Key::card(recordPlayerSurfaceID), worldTurned(r->frame, H), behindAll, true});
    if (now - dockAt > 2.5) {
        dockPlace = hooks.dock(infos);
        dockAt = now;
    }
    if (dockPlace && dockPlace->edge == DockEdge::bottom && !onFull(dockPlace->screen)) {
        const DockDress d = hooks.dockDress();
        const bool bough = ((d.enabled && d.lights && d.dock) || d.tour) && d.look == DockLook::lumvine;
        // He stands on the bough in its snow: as high as the snow shelf the engine lays on it.
        const QRectF& r = dockPlace->rect;
        // Both values grow downward, so a shelf above the Dock's top gives a positive lift: 900
        // less 888 raises the walkable top by 12.
        const double lift = bough ? r.top() - DockBough::shelfTop(r) : 0;
        // The z of -1 means no cover hides the Dock or cuts its top. Not being solid, it is
        // ignored by the side and ceiling tests and only catches him from above.
        w.blocks.push_back({Key::dock(), {r.left(), H - (r.top() + r.height()), r.left() + r.width(), H - r.top() + lift}, -1, false});
    }
    if (const auto c = hooks.cabin()) {
        const Box F = worldTurned(c->frame, H);
        // The left end, 52.8, is 44 times 1.2, the same conversion that entering the cabin undoes
        // to find his place inside. The floor's height is measured down from the frame's top.
        w.cabin = World::Cabin{F.minX + 52.8, F.minX + 314.4, F.maxY - 283.2, F.minX + 204};
    }
}

} // namespace tw
