// Where the outdoor elf can walk and what stops or catches him: the walkable stretches, the
// walkway he stands on, the side, ceiling and floor tests of his body (28 points wide, 80 tall
// above the soles), and the jump solver with its simulated flight.
#include "cabin/ElfOut.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tw {
namespace {

// Turns the surveyed world into places to stand and answers what a moving body meets, in
// coordinates where y grows upward, so a block's top is its box's maxY. The stretches are built
// once into a memo, and the walkway is read from the stretch under his x, with neighbours deciding
// what each end does. The side, ceiling and floor tests keep no state: each takes the old and new
// coordinate of a step and reports what lies between. The jump solver computes a launch speed, and
// the simulated flight runs those same tests step by step to tell where it would land.
struct WaySpan {
    double lo, hi;
};

// Removes the open interval (a, b) from `spans`, keeping the pieces' order. At most a few spans:
// a fixed array keeps a frame free of allocations.
struct WaySpans {
    WaySpan at[32];
    int n = 0;
    // A span that only touches an end of the cut stays whole. Cutting (136, 214) out of {106, 294}
    // leaves {106, 136} and {214, 294}; a cut over the whole span leaves nothing. Pieces past the
    // 32nd are dropped.
    void cut(double a, double b) {
        WaySpan out[32];
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const WaySpan s = at[i];
            if (s.lo >= b || a >= s.hi) {
                if (m < 32) out[m++] = s;
                continue;
            }
            if (a > s.lo && m < 32) out[m++] = {s.lo, a};
            if (s.hi > b && m < 32) out[m++] = {b, s.hi};
        }
        std::copy(out, out + m, at);
        n = m;
    }
};

// The low sides belong to the box and the high sides do not, so a point on the border of two
// adjoining displays lies on just one of them.
bool wayHolds(const ElfOut::Box& b, double x, double y) { return b.minX <= x && x < b.maxX && b.minY <= y && y < b.maxY; }

} // namespace

// How far each end of a walkable top is drawn in from the sides of its box. The walkway uses the
// same figure to tell a true end from one cut short by a cover, so both must read it here.
double ElfOut::inset(const Key& key) {
    switch (key.kind) {
    case Key::Case::window: return 6;
    case Key::Case::card: return 16;
    case Key::Case::dock: return 8;
    case Key::Case::cabin: return 4;
    case Key::Case::floor: return 20;
    }
    return 0;
}

std::vector<ElfOut::Seg> ElfOut::segments(const World& world) {
    std::vector<Seg> out;
    segments(world, out);
    return out;
}

// Refills the caller's vector, whose storage is kept between calls. Blocks come first, then
// display floors, then the cabin; the walkway takes the first match, so this order settles ties.
void ElfOut::segments(const World& world, std::vector<Seg>& out) {
    out.clear();
    for (const Block& b : world.blocks) {
        const double t = b.box.maxY, i = inset(b.key);
        WaySpans spans;
        spans.at[spans.n++] = {b.box.minX + i, b.box.maxX - i};
        // A block's z is the number of covers in front of it, and those are the first z in the
        // list. At zero or below, as for the Dock, nothing cuts its top.
        const std::size_t n = b.z <= 0 ? 0 : std::min<std::size_t>(std::size_t(b.z), world.covers.size());
        // A window in front over the band from 2 below the top to 60 above it takes its width,
        // and 14 points each side, out of the walkable top.
        for (std::size_t c = 0; c < n; ++c) {
            const Box& cover = world.covers[c];
            if (cover.minY < t + 60 && cover.maxY > t - 2) spans.cut(cover.minX - 14, cover.maxX + 14);
        }
        for (int k = 0; k < spans.n; ++k) {
            const WaySpan s = spans.at[k];
            // This also discards a block narrower than its two insets, whose span starts out with
            // hi below lo.
            if (s.hi - s.lo < 20) continue;
            const double m = (s.lo + s.hi) / 2;
            // A stretch is low when he cannot stand upright on it: under 80 points up to the top
            // of the display's visible area, and no other display above to reach into. With the
            // visible top at 1055, a window top at 1000 leaves 55 and is low. Only the middle of
            // the stretch is tested.
            bool low = false;
            const World::Screen* D = nullptr;
            for (const World::Screen& sc : world.screens)
                if (sc.frame.minX <= m && m < sc.frame.maxX && sc.frame.minY - 1 <= t && t <= sc.frame.maxY) {
                    D = &sc;
                    break;
                }
            if (D) {
                const double h = D->frame.maxY + 1;
                bool above = false;
                for (const World::Screen& sc : world.screens) above = above || wayHolds(sc.frame, m, h);
                low = !above && D->visible.maxY - t < 80;
            }
            out.push_back({b.key, t, s.lo, s.hi, low});
        }
    }
    const Block* dock = nullptr;
    for (const Block& b : world.blocks)
        if (b.key.is(Key::Case::dock)) {
            dock = &b;
            break;
        }
    for (std::size_t i = 0; i < world.screens.size(); ++i) {
        const World::Screen& s = world.screens[i];
        if (s.full) continue;
        bool left = false, right = false;
        for (const World::Screen& j : world.screens) {
            if (j.full) continue;
            // Where two displays adjoin and their floors differ by 12 points at most, the margin
            // shrinks from 20 to 2. The two floors then end 4 points apart, close enough for the
            // walkway to join them; at 20 each the gap would be 40 and he would stop at the
            // border.
            if (std::abs(j.frame.maxX - s.frame.minX) < 1 && std::abs(j.visible.minY - s.visible.minY) <= 12) left = true;
            if (std::abs(j.frame.minX - s.frame.maxX) < 1 && std::abs(j.visible.minY - s.visible.minY) <= 12) right = true;
        }
        WaySpans spans;
        spans.at[spans.n++] = {s.visible.minX + (left ? 2 : 20), s.visible.maxX - (right ? 2 : 20)};
        // The floor is cut exactly where the Dock's own stretch begins, as both use 8 points, so
        // the ends meet when nothing covers them.
        if (dock && dock->box.minX < s.frame.maxX && dock->box.minY < s.frame.maxY && s.frame.minX < dock->box.maxX &&
            s.frame.minY < dock->box.maxY)
            spans.cut(dock->box.minX + 8, dock->box.maxX - 8);
        for (int k = 0; k < spans.n; ++k)
            if (spans.at[k].hi - spans.at[k].lo >= 20)
                out.push_back({Key::floor(std::int64_t(i)), s.visible.minY, spans.at[k].lo, spans.at[k].hi, false});
    }
    if (world.cabin) {
        bool onFull = false;
        // The cabin's floor is left out while the point 10 above it at the door lies on a display
        // showing a full-screen window.
        for (const World::Screen& s : world.screens) onFull = onFull || (s.full && wayHolds(s.frame, world.cabin->door, world.cabin->y + 10));
        if (!onFull) out.push_back({Key::cabin(), world.cabin->y, world.cabin->lo + 4, world.cabin->hi - 4, false});
    }
}

// Built at the first request and then reused until segsMade is cleared. That has to happen
// whenever the world changes, or he would walk on stretches that are gone. The reference shows the
// new contents after a rebuild.
const std::vector<ElfOut::Seg>& ElfOut::segs() {
    if (!segsMade) {
        segments(world, segsMemo);
        segsMade = true;
    }
    return segsMemo;
}

// Gives how far he may walk each way from where he stands and what waits at each end: a wall to
// stop at, an edge to step off or another stretch to walk onto. With no ledge both limits are his
// own x, so he cannot move.
ElfOut::Walkway ElfOut::walkway(const Surface& s) {
    const double x = pos.x;
    if (!ledge) return {x, x, End::wall(), End::wall()};
    const Key k = *ledge;
    const std::vector<Seg>& list = segs();
    const Seg* on = nullptr;
    // Covers can split one surface into several stretches with the same key, so x has to choose
    // among them. The half point of slack keeps him on a stretch when he stands at its very end.
    for (const Seg& g : list)
        if (g.key == k && g.lo - 0.5 <= x && x <= g.hi + 0.5) {
            on = &g;
            break;
        }
    const double i = inset(k);
    const bool isFloor = k.is(Key::Case::floor);
    // He stands on a part that is covered or too narrow to be listed. The surface's own extent
    // serves instead, so he can still walk out.
    if (!on) {
        if (isFloor) return {s.lo, s.hi, End::wall(), End::wall()};
        return {s.lo + i, s.hi - i, End::edge(s.lo - 2), End::edge(s.hi + 2)};
    }
    const Seg seg = *on;
    Walkway w{seg.lo, seg.hi, End::wall(), End::wall()};
    const Seg* leftOnto = nullptr;
    const Seg* rightOnto = nullptr;
    for (const Seg& g : list) {
        // Another stretch can be walked onto when its height is within 12 points and its near end
        // lies between 14 beyond this end and 2 inside it. For an end at lo = 200, a neighbour
        // ending anywhere from 186 to 202 will do.
        if (g.key == k || std::abs(g.y - seg.y) > 12) continue;
        if (!leftOnto && seg.lo - 14 <= g.hi && g.hi <= seg.lo + 2) leftOnto = &g;
        if (!rightOnto && seg.hi - 2 <= g.lo && g.lo <= seg.hi + 14) rightOnto = &g;
    }
    // An end more than a point inside the usual inset was cut by a cover, and he stops there as at
    // a wall. For a window from x = 100 with inset 6, a stretch starting at 106 ends in an edge at
    // 98, while one starting at 214 ends in a wall.
    if (leftOnto)
        w.left = End::onto(*leftOnto);
    else if (isFloor || seg.lo > s.lo + i + 1)
        w.left = End::wall();
    else
        w.left = End::edge(s.lo - 2);
    if (rightOnto)
        w.right = End::onto(*rightOnto);
    else if (isFloor || seg.hi < s.hi - i - 1)
        w.right = End::wall();
    else
        w.right = End::edge(s.hi + 2);
    return w;
}

// Tests a sideways step of his centre from x0 to x1 with the soles at f, and returns where the
// centre must stop, or nothing when the way is free.
std::optional<double> ElfOut::wall(const World& world, double x0, double x1, double f) {
    if (x0 == x1) return std::nullopt;
    const bool rightward = x1 > x0;
    std::optional<double> result;
    for (const Block& b : world.blocks) {
        if (!b.solid) continue;
        // The top 4 points of a block do not count as its side, matching the slack with which the
        // floor test catches him. With soles at 497 by a top at 500, the side ends at 496 and does
        // not block him.
        const double lowY = std::max(f, b.box.minY), highY = std::min(b.box.maxY - 4, f + 80);
        if (!(highY > lowY)) continue;
        double s, d, stop;
        if (rightward) {
            s = b.box.minX;
            // Only a side that the leading edge reaches in this step counts, so a body already
            // overlapping a block can walk out. Going from 380 to 390 the edge passes from 394 to
            // 404; a side at 400 stops the centre at 385.5. The extra half point keeps that side
            // ahead of him, so the next step finds it again.
            if (!(x0 + 14 <= s && s < x1 + 14)) continue;
            d = 1;
            stop = s - 14.5;
        } else {
            s = b.box.maxX;
            if (!(x1 - 14 < s && s <= x0 - 14)) continue;
            d = -1;
            stop = s + 14.5;
        }
        // That part of its side lies behind a window in front.
        if (world.hidden({s + d, (lowY + highY) / 2}, b.z)) continue;
        if (!result || (rightward ? stop < *result : stop > *result)) result = stop;
    }
    // The first display whose width holds x0 decides. Its border stops him unless another display
    // lies just past it at the middle of his body, 40 above the soles.
    for (const World::Screen& sc : world.screens) {
        if (!(sc.frame.minX <= x0 && x0 < sc.frame.maxX)) continue;
        if (rightward && x1 + 14 > sc.frame.maxX) {
            if (!world.onScreen(sc.frame.maxX + 1, f + 40)) result = result ? std::min(*result, sc.frame.maxX - 14) : sc.frame.maxX - 14;
        } else if (!rightward && x1 - 14 < sc.frame.minX) {
            if (!world.onScreen(sc.frame.minX - 1, f + 40)) result = result ? std::max(*result, sc.frame.minX + 14) : sc.frame.minX + 14;
        }
        break;
    }
    return result;
}

// Tests his head rising from y0 to y1 and returns the lowest underside it meets. A block's sides
// are taken 2 points in, so brushing past a corner is no hit.
std::optional<double> ElfOut::ceiling(const World& world, double x, double y0, double y1) {
    std::optional<double> result;
    for (const Block& b : world.blocks) {
        if (!b.solid) continue;
        const double under = b.box.minY;
        if (!(y0 <= under && under < y1)) continue;
        if (!(b.box.minX + 2 < x + 14 && b.box.maxX - 2 > x - 14)) continue;
        // The tested point is his x moved to within the block. The inner max keeps the upper bound
        // from falling below the lower one on a block under 4 points wide, which std::clamp does
        // not allow.
        if (world.hidden({std::clamp(x, b.box.minX + 2, std::max(b.box.minX + 2, b.box.maxX - 2)), under + 1}, b.z)) continue;
        if (!result || under < *result) result = under;
    }
    for (const World::Screen& sc : world.screens) {
        if (!(sc.frame.minX <= x && x < sc.frame.maxX && sc.frame.minY <= y0 && y0 <= sc.frame.maxY + 40)) continue;
        if (sc.visible.maxY + 0.5 >= y0 && y1 > sc.visible.maxY && !world.onScreen(x, sc.frame.maxY + 1))
            result = result ? std::min(*result, sc.visible.maxY) : sc.visible.maxY;
        break;
    }
    return result;
}

// Tests the soles falling from y0 to y1 and returns the highest surface passed. `skipping` leaves
// out one block only; it has no effect on the cabin or the display floors.
std::optional<ElfOut::Floor> ElfOut::floor(const World& world, double x, double y0, double y1, std::optional<Key> skipping) {
    std::optional<Floor> result;
    for (const Block& b : world.blocks) {
        if (skipping && b.key == *skipping) continue;
        const double t = b.box.maxY;
        // Soles up to 4 points below a top are still caught. For a top at 500, a fall from 497 to
        // 490 lands on it, and one from 495 does not.
        if (!(y0 >= t - 4 && t > y1)) continue;
        const double m = b.key.is(Key::Case::card) ? 10 : b.key.is(Key::Case::dock) ? 4 : 2;
        if (!(b.box.minX + m < x && x < b.box.maxX - m)) continue;
        if (world.hidden({x, t - 2}, b.z)) continue;
        if (!result || t > result->y) result = Floor{b.key, t};
    }
    if (const auto& c = world.cabin) {
        // The cabin lies behind every cover, so any one over this point hides its floor. It wins
        // only when strictly higher than the block already found.
        if (c->lo <= x && x <= c->hi && !world.hidden({x, c->y + 20}, std::int64_t(world.covers.size())) && y0 >= c->y - 4 &&
            c->y > y1 && (!result || c->y > result->y))
            result = Floor{Key::cabin(), c->y};
    }
    if (const auto i = world.screen(x, y0)) {
        const double g = world.screens[*i].visible.minY;
        if (y0 >= g - 4 && g > y1 && (!result || g > result->y)) result = Floor{Key::floor(std::int64_t(*i)), g};
    }
    if (result) return result;
    if (!(y0 > y1)) return std::nullopt;
    // A body sunk below every floor under it is caught on the lowest one.
    const auto i = world.beneath(x, y0);
    if (!i) return std::nullopt;
    const World::Screen& s = world.screens[*i];
    // If the Dock stands on that display and spans x, he is put on its top, not on the floor
    // behind it.
    for (const Block& b : world.blocks) {
        if (!b.key.is(Key::Case::dock)) continue;
        if (b.box.minX + 4 < x && x < b.box.maxX - 4 && b.box.minY >= s.frame.minY - 1 && b.box.maxY <= s.frame.maxY)
            return Floor{Key::dock(), b.box.maxY};
        break;
    }
    return Floor{Key::floor(std::int64_t(*i)), s.visible.minY};
}

// Finds the launch speed that carries him from p to q under a fall of 2400 points per second
// squared, or nothing when the jump is too much for him.
std::optional<ElfOut::Vec> ElfOut::aim(Vec p, Vec q) {
    const double dx = q.x - p.x, dy = q.y - p.y;
    // The arc's peak above p: any rise, 22 points of clearance and up to 70 more for distance. For
    // dx = 100 and dy = 0 it is 38, giving vy of about 427, a flight of about 0.36 s and vx of
    // about 281. The peak is at least 22 above the target, so the root for the way down stays
    // real.
    const double h = std::max(dy, 0.0) + 22 + std::min(0.16 * std::abs(dx), 70.0);
    const double vy = std::sqrt(4800 * h);
    const double t = vy / 2400 + std::sqrt(2 * (h - dy) / 2400);
    const double vx = dx / t;
    // The limit on vy allows a peak of 243 points, so a rise above 221 is refused even straight
    // up.
    if (!(std::abs(vx) <= 560) || !(vy <= 1080)) return std::nullopt;
    return Vec{vx, vy};
}

namespace {

// The simulated flight over `world` for at most `steps` steps of 1/60 s; `flying` tells whether
// it was still in the air after the last.
std::optional<ElfOut::Landing> wayFlight(ElfOut::Vec p, ElfOut::Vec v, const ElfOut::World& world, int steps, bool& flying) {
    double x = p.x, s = p.y, vx = v.x, vy = v.y;
    flying = false;
    for (int step = 0; step < steps; ++step) {
        // One sixtieth of 2400, taken off before the position moves. The simulate overload that
        // narrows the blocks repeats this order, and the two must agree or its arc would miss
        // blocks the flight meets.
        vy -= 40;
        double sideSpeed = 0, underSpeed = 0;
        const double x1 = x + vx / 60;
        if (const auto w = ElfOut::wall(world, x, x1, s)) {
            x = *w;
            sideSpeed = std::abs(vx);
            vx = -0.3 * vx;
        } else {
            x = x1;
        }
        double s1 = s + vy / 60;
        // Tops catch him only once he has stopped rising; on the way up only ceilings are tested.
        if (vy > 0) {
            if (const auto c = ElfOut::ceiling(world, x, s + 80, s1 + 80)) {
                s1 = *c - 80 - 0.5;
                underSpeed = vy;
                vy = -0.2 * vy;
            }
        } else if (const auto f = ElfOut::floor(world, x, s, s1, std::nullopt)) {
            return ElfOut::Landing{f->key, x};
        }
        s = s1;
        // Touching a side or an underside spoils the jump. A landing found in the same step has
        // already been returned and still counts.
        if (sideSpeed > 0 || underSpeed > 0) return std::nullopt;
    }
    // Separates running out of steps from hitting something, since both return no landing.
    flying = true;
    return std::nullopt;
}

} // namespace

// 200 steps are about 3.3 seconds of flight; one still in the air after that has no landing.
std::optional<ElfOut::Landing> ElfOut::simulate(Vec p, Vec v, const World& world) {
    bool flying = false;
    return wayFlight(p, v, world, 200, flying);
}

// `near` is the caller's scratch world: whatever it held is overwritten, and its storage can serve
// the next call.
std::optional<ElfOut::Landing> ElfOut::simulate(Vec p, Vec v, const World& world, World& near) {
    // Until it meets something the flight is a plain arc: its steps are worked out first, as far
    // as 100 points below the lowest floor (no flight over a display gets further), and only the
    // blocks near that stretch of the arc take part. A flight still in the air there (over no
    // display) is flown again over the whole world.
    double lowest = std::numeric_limits<double>::infinity();
    for (const World::Screen& sc : world.screens) lowest = std::min(lowest, sc.visible.minY);
    double x = p.x, s = p.y, vy = v.y;
    double x0 = x, x1 = x, s0 = s, s1 = s;
    int steps = 0;
    // With no displays `lowest` stays infinite, the loop takes no step, and the flight goes
    // straight to the whole world.
    while (steps < 200 && !(s < lowest - 100)) {
        vy -= 40;
        x += v.x / 60;
        s += vy / 60;
        ++steps;
        x0 = std::min(x0, x), x1 = std::max(x1, x), s0 = std::min(s0, s), s1 = std::max(s1, s);
    }
    // A block counts when its box comes within reach of his body (28 wide, 80 tall) on the arc.
    near.blocks.clear();
    // The Dock is kept at any distance because the floor test looks for it when it catches a
    // sunken body.
    for (const Block& b : world.blocks)
        if (b.key.is(Key::Case::dock) ||
            (b.box.maxX >= x0 - 20 && b.box.minX <= x1 + 20 && b.box.maxY >= s0 - 8 && b.box.minY <= s1 + 88))
            near.blocks.push_back(b);
    // Covers and displays are copied whole, as a block's z counts into the first and a floor's key
    // indexes the second.
    near.covers = world.covers;
    near.screens = world.screens;
    near.cabin = world.cabin;
    bool flying = false;
    const auto landing = wayFlight(p, v, near, steps, flying);
    return flying ? simulate(p, v, world) : landing;
}

} // namespace tw
