// The outdoor elf on his feet: riding what he stands on, walking and skidding along its
// walkway, the acts of a standing elf, the daze, and climbing a window's side.
#include "cabin/ElfOut.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tw {
namespace {

constexpr double standTau = 2 * std::numbers::pi;

} // namespace

// ref is the x he is carried by: the left end of a cabin or window, so he moves along with it, but
// a constant 0 for a floor. A floor's ends lie 20 points inside the screen's visible box. An index
// out of range, no cabin or a missing block gives nullopt, which ride turns into a fall.
std::optional<ElfOut::Surface> ElfOut::surface(const Key& key) const {
    switch (key.kind) {
    case Key::Case::floor: {
        if (key.index < 0 || std::size_t(key.index) >= world.screens.size()) return std::nullopt;
        const Box& v = world.screens[std::size_t(key.index)].visible;
        return Surface{v.minY, v.minX + 20, v.maxX - 20, 0};
    }
    case Key::Case::cabin:
        if (!world.cabin) return std::nullopt;
        return Surface{world.cabin->y, world.cabin->lo, world.cabin->hi, world.cabin->lo};
    default: {
        const Block* b = world.block(key);
        if (!b) return std::nullopt;
        return Surface{b->box.maxY, b->box.minX, b->box.maxX, b->box.minX};
    }
    }
}

// Takes ref and y as they are now, so the next ride adds only what the ledge has moved since. If
// the surface is already gone the key is still kept, and that ride sends him off it.
void ElfOut::settle(const Key& key) {
    note([&] { return QStringLiteral("stand on ") + key.text() + QStringLiteral(" at ") + whole(pos.x); });
    ledge = key;
    if (const auto s = surface(key)) {
        ledgeRef = s->ref;
        ledgeY = s->y;
        pos.y = s->y + sole;
    }
    // The old ledge's trail and speeds would read as a jerk of the new one.
    ledgeTrail.clear();
    ledgeV = ledgeA = {};
    floorFront = key.is(Key::Case::floor) && world.hidden(pos, std::int64_t(world.covers.size()));
}

// Carries him by the change of ref: a window whose left side goes from 100 to 112 takes him 12
// points right. A nullopt means takeOff has already been called, so the caller must return at once
// and leave the new state alone. dt is divided by here and must not be zero.
std::optional<ElfOut::Surface> ElfOut::ride(double dt, double now) {
    const std::optional<Surface> s = ledge ? surface(*ledge) : std::nullopt;
    if (!s) {
        const QString gone = QStringLiteral("gone ") + (ledge ? ledge->text() : QStringLiteral("nil"));
        takeOff({vx + ledgeV.x, 0}, now, gone);
        return std::nullopt;
    }
    pos.x += s->ref - ledgeRef;
    pos.y = s->y + sole;
    // A jump between places is not a motion: the ledge's trail starts afresh.
    if (std::abs(s->ref - ledgeRef) > 300 || std::abs(s->y - ledgeY) > 300) ledgeTrail.clear();
    ledgeRef = s->ref;
    ledgeY = s->y;
    extend(ledgeTrail, now, {s->ref, s->y}, 0.25);
    const Vec v = velocity(ledgeTrail, 0.08);
    // The raw acceleration is eased over about 0.07 s: at 60 frames a second each step takes up
    // about 24% of the difference. The cap of 1 keeps a long frame from overshooting.
    ledgeA = ledgeA + ((v - ledgeV) / dt - ledgeA) * std::min(dt / 0.07, 1.0);
    const Vec previous = ledgeV;
    ledgeV = v;
    // It falls away faster than gravity pulls him.
    if (std::abs(previous.y) > 150 && ledgeA.y < -3120) {
        // He leaves with the speed from before this step, as the newest one already includes the
        // ledge's drop.
        takeOff({previous.x + vx, previous.y}, now, QStringLiteral("dropped"));
        return std::nullopt;
    }
    // Only the part beyond 7500 slips him, at half strength and against the motion: 9500 over a
    // 60th of a second changes vx by about -17.
    if (std::abs(ledgeA.x) > 7500) vx += (ledgeA.x - 7500 * (ledgeA.x > 0 ? 1 : -1)) * dt * -0.5;
    // He leans against the ledge's acceleration, at most 0.2, reached at 2400; the lean eases in
    // and out rather than jumping.
    inertia += (std::clamp(ledgeA.x / -12000, -0.2, 0.2) - inertia) * std::min(8 * dt, 1.0);
    // Within ride this only ever goes from true to false: once no cover hides his spot, a window
    // that covers it later does not set it again.
    if (floorFront && !world.hidden(pos, std::int64_t(world.covers.size()))) floorFront = false;
    return s;
}

// The order matters: ride moves him with his ledge, slide moves him along it, and only then is the
// act posed. Either of the first two may put him in the air, and then the rest is skipped.
void ElfOut::stand(double dt, double now, ElfPose& pose, double& squashTarget, std::optional<double>& zzz) {
    const std::optional<Surface> s = ride(dt, now);
    if (!s) return;
    // Brought within half a turn either way, so he rights himself the short way: a turn of 6.0
    // becomes about -0.28.
    const double r = std::remainder(turn, standTau);
    turn = r * (1 - std::min(10 * dt, 1.0));
    double target = 0;
    if (act == Act::walk) {
        if (!walkTo) {
            act = Act::idle;
            until = now;
        } else {
            const double d = *walkTo - pos.x;
            if (std::abs(d) < 1.5) {
                walkTo.reset();
                act = Act::idle;
                until = now;
            } else {
                const double dir = d > 0 ? 1 : -1;
                face = dir;
                // Full pace of 62 until about 10 points from the goal, then slower: at 7 points
                // the factor is 0.8, about 50 points a second. The 0.3 keeps him from creeping at
                // the end.
                target = dir * 62 * std::min(std::abs(d) / 14 + 0.3, 1.0);
            }
        }
    }
    if (!slide(target, *s, dt, now)) return;
    const double m = std::abs(vx);
    switch (act) {
    case Act::walk:
        stride += dt * m * 0.3;
        pose.stride = stride;
        pose.walking = std::min(m / 30, 1.0);
        pose.lean = 0.05 * face;
        pose.bob = 1.2 * std::abs(std::sin(stride));
        pose.gaze = {0.7 * face, 0};
        break;
    case Act::look:
        if (lookAt) {
            // World y grows upward but the gaze's grows downward, hence the swapped order. A point
            // 30 right and 40 below gives d = 50 and a gaze of 0.6, 0.72; the floor of 1 avoids
            // dividing by zero when the point is on him.
            const double dx = lookAt->x - pos.x, dy = pos.y + 14 - lookAt->y;
            const double d = std::max(std::hypot(dx, dy), 1.0);
            pose.gaze = {dx / d, 0.9 * dy / d};
        } else {
            pose.gaze = {0.85 * std::sin(1.8 * (now - since)), -0.15};
        }
        pose.bob = 0.7 * (0.5 + 0.5 * std::sin(2.1 * now));
        break;
    case Act::prep:
        squashTarget = 0.84;
        pose.armLeft = pose.armRight = 0.75;
        pose.lean = 0.07 * face;
        if (lookAt) {
            const double dx = lookAt->x - pos.x, dy = pos.y + 14 - lookAt->y;
            const double d = std::max(std::hypot(dx, dy), 1.0);
            pose.gaze = {dx / d, 0.9 * dy / d};
        }
        break;
    case Act::crouch:
        squashTarget = 0.86;
        pose.armLeft = pose.armRight = 1.1;
        break;
    case Act::sit:
        pose.sitting = true;
        pose.bob = 0.5 * (0.5 + 0.5 * std::sin(1.7 * now));
        look(pose);
        break;
    case Act::nap: {
        pose.sitting = true;
        pose.asleep = true;
        const double o = std::sin(1.3 * now);
        pose.tilt = 0.12 + 0.025 * o;
        pose.bob = 0.5 + 0.5 * o;
        // Runs from 0 up to 1 and starts over, about every 3.1 seconds.
        const double phase = 0.32 * now;
        zzz = phase - std::floor(phase);
        break;
    }
    case Act::idle:
        pose.bob = 0.7 * (0.5 + 0.5 * std::sin(2.1 * now));
        look(pose);
        break;
    }
    // Above his walking pace of 62, so a plain walk never gets here. It comes after the switch to
    // replace the act's lean and arms, and he leans back against the skid.
    if (m > 72) {
        pose.lean = vx > 0 ? -0.13 : 0.13;
        pose.armLeft = pose.armRight = 1.5;
        pose.mouth = 1;
    }
    // Added after the skid has set its lean, so both show together.
    pose.lean += inertia;
    if (std::abs(inertia) > 0.08) {
        pose.armLeft = std::max(pose.armLeft, 1.2);
        pose.armRight = std::max(pose.armRight, 1.2);
    }
    // A walk has no time limit; it ends at its goal or at an end of the walkway. Both set until to
    // now, so finish picks what comes next in this same step.
    if (act != Act::walk && now >= until) finish(now);
}

// Returns false only when he has gone over an edge and takeOff was called. Speed changes by at
// most a * dt: 520 allows about 8.7 a step at 60 frames a second, and the 1500 brakes a skid or a
// dazed slide harder.
bool ElfOut::slide(double target, const Surface& s, double dt, double now) {
    const double a = (std::abs(vx) > 72 || mode == Mode::dazed) ? 1500 : 520;
    vx += std::clamp(target - vx, -a * dt, a * dt);
    // At a standstill the walkway is not looked up, so its ends matter only while he moves.
    if (std::abs(vx) <= 0.01) return true;
    const double x1 = pos.x + vx * dt;
    const Walkway w = walkway(s);
    const bool walking = act == Act::walk && mode == Mode::stand;
    if (w.lo <= x1 && x1 <= w.hi) {
        pos.x = x1;
        return true;
    }
    const bool right = x1 > w.hi;
    const End& end = right ? w.right : w.left;
    const double E = right ? w.hi : w.lo;
    const auto stopWalk = [&] {
        walkTo.reset();
        act = Act::idle;
        until = now;
    };
    switch (end.kind) {
    case End::Case::edge:
        // A walker stops at the walkway's end. One who skids goes on past it and falls only once
        // his centre is beyond end.x.
        if (walking) {
            vx = 0;
            stopWalk();
            pos.x = E;
        } else if (right ? x1 > end.x : x1 < end.x) {
            pos.x = x1;
            const double speed = vx;
            // Of the ledge's vertical speed only a rise is passed on. The sliding speed is saved
            // first because the spin is set after takeOff: 150 gives a spin of 0.5.
            takeOff({vx + ledgeV.x, std::max(ledgeV.y, 0.0)}, now, QStringLiteral("over edge"));
            spin = speed / 300;
            return false;
        } else {
            // His centre hangs over the end, but he still stands.
            pos.x = x1;
        }
        break;
    case End::Case::onto:
        // A walk whose goal lies on this side of the seam ends here; otherwise he crosses to the
        // neighbouring surface.
        if (walking && walkTo && (right ? *walkTo <= w.hi : *walkTo >= w.lo)) {
            stopWalk();
            pos.x = E;
        } else {
            // Done by hand rather than through settle, which would zero the ledge's speeds. The
            // trail must still be cleared, since the new surface has another ref and y.
            ledge = end.seg.key;
            if (const auto next = surface(end.seg.key)) {
                ledgeRef = next->ref;
                ledgeY = next->y;
                pos.y = next->y + sole;
            }
            ledgeTrail.clear();
            floorFront = false;
            pos.x = x1;
        }
        break;
    case End::Case::wall:
        vx = 0;
        pos.x = E;
        if (walking) stopWalk();
        break;
    }
    return true;
}

void ElfOut::look(ElfPose& pose) const {
    if (trail.empty()) return;
    const Vec q = trail.back().p;
    const double dx = q.x - pos.x, dy = pos.y + 14 - q.y;
    const double d = std::hypot(dx, dy);
    // Beyond 260 points the eyes turn less.
    const double k = d >= 1 && 260 / d < 1 ? 260 / d : 1;
    const double m = std::max(d, 1.0);
    pose.gaze = {dx / m * k, 0.8 * dy / m * k};
}

// A pending hop or drop goes through two rounds: the end of a look turns into a 0.2 s prep with
// the plan still set, and the end of the prep carries it out. A climb starts straight from the
// look. Each plan is copied and cleared before it is acted on.
void ElfOut::finish(double now) {
    if (act == Act::prep && pendingHop) {
        const PendingHop h = *pendingHop;
        pendingHop.reset();
        launch(h.key, h.x, now);
    } else if (act == Act::prep && pendingDrop) {
        const double dir = *pendingDrop;
        pendingDrop.reset();
        takeOff({130 * dir + ledgeV.x, std::max(ledgeV.y, 0.0) + 170}, now, QString());
        face = dir;
    } else if (act == Act::look && pendingClimb) {
        const PendingClimb c = *pendingClimb;
        pendingClimb.reset();
        startClimb(c.key, c.side, false, now);
    } else if (act == Act::look && (pendingHop || pendingDrop)) {
        act = Act::prep;
        since = now;
        until = now + 0.2;
    } else {
        think(now);
    }
}

// He still rides and slides while dazed, with a target speed of 0, so a moving ledge can carry him
// or throw him off before he recovers.
void ElfOut::dazed(double dt, double now, ElfPose& pose) {
    const std::optional<Surface> s = ride(dt, now);
    if (!s) return;
    if (!slide(0, *s, dt, now)) return;
    pose.sitting = true;
    pose.dizzy = true;
    pose.stars = 4.2 * now;
    pose.tilt = 0.09 * std::sin(2.4 * now);
    const double r = std::remainder(turn, standTau);
    turn = r * (1 - std::min(9 * dt, 1.0));
    if (now >= until) {
        mode = Mode::stand;
        act = Act::idle;
        since = now;
        until = now + 0.9 + 0.7 * rng.unit();
        say(QStringLiteral("Whoa."));
    }
}

// climbH is his soles' height above the window's bottom, so he stays with the window when it
// moves. Going up needs him within 24 points of a spot 15 points outside the side; if that or the
// window is missing he replans, with nothing else changed.
void ElfOut::startClimb(const Key& key, std::int64_t side, bool up, double now) {
    const Block* b = world.block(key);
    if (!b) {
        replan(now);
        return;
    }
    const Box box = b->box;
    const double x0 = side < 0 ? box.minX - 15 : box.maxX + 15;
    if (up) {
        if (std::abs(pos.x - x0) >= 24) {
            replan(now);
            return;
        }
        climbH = pos.y - sole - box.minY;
        climbMove.reset();
    } else {
        // A window 400 tall starts him at 336, his hands at the top edge. The move's points are
        // relative to the window's corner for the same reason as climbH.
        climbH = (box.maxY - box.minY) - 64;
        // He steps from the top down onto the side.
        climbMove = ClimbMove{pos - Vec{box.minX, box.minY}, {x0 - box.minX, climbH + sole}, now, 0.45};
    }
    climbKey = key;
    climbSide = side;
    climbUp = up;
    ledge.reset();
    mode = Mode::climb;
    act = Act::idle;
    vx = 0;
    face = side < 0 ? 1 : -1;
}

void ElfOut::climb(double dt, double now, ElfPose& pose) {
    const Block* blk = climbKey ? world.block(*climbKey) : nullptr;
    if (!blk) {
        takeOff({0, 0}, now, QString());
        return;
    }
    const Box b = blk->box;
    const bool left = climbSide < 0;
    turn *= 1 - std::min(10 * dt, 1.0);
    pose.armLeft = pose.armRight = 2.75;
    pose.lean = left ? 0.07 : -0.07;
    const double xw = left ? b.minX - 11 : b.maxX + 11;
    if (!climbMove) {
        if (climbUp) {
            climbH += 78 * dt;
            // His hands reach the top: he mantles over it.
            if (climbH + 64 >= b.maxY - b.minY)
                climbMove = ClimbMove{{xw - b.minX, climbH + sole},
                                      {(left ? b.minX + 24 : b.maxX - 24) - b.minX, (b.maxY - b.minY) + sole},
                                      now,
                                      0.42};
        } else {
            // The heights before and after the step are both passed, so a surface between them is
            // found even when a long frame would carry him past it.
            const double h0 = b.minY + climbH;
            climbH -= 135 * dt;
            if (const auto f = floor(world, xw, h0, b.minY + climbH, climbKey)) {
                pos = {xw, f->y + sole};
                climbKey.reset();
                mode = Mode::stand;
                settle(f->key);
                act = Act::idle;
                since = now;
                until = now + 0.3;
                squashV -= 0.7;
                fails = 0;
                return;
            }
            // He lets go once his hands, 64 above his soles, are below the window's bottom, and
            // falls at half his climbing speed.
            if (climbH + 64 < 0) {
                pos = {xw, b.minY + climbH + sole};
                takeOff({0, -67.5}, now, QString());
                return;
            }
        }
        // Asked again because the climb above may just have begun the mantle, which then takes its
        // first step below in this same frame.
        if (!climbMove) {
            pos = {xw, b.minY + climbH + sole};
            climbPhase += (climbUp ? 7 : 2.5) * dt;
            pose.stride = climbPhase;
            pose.walking = climbUp ? 0.55 : 0.12;
            pose.armLeft = 2.75 + 0.28 * std::sin(climbPhase);
            pose.armRight = 2.75 - 0.28 * std::sin(climbPhase);
            pose.gaze = {left ? 0.5 : -0.5, climbUp ? -0.8 : 0.8};
            return;
        }
    }
    const ClimbMove m = *climbMove;
    const double l = std::clamp((now - m.start) / m.length, 0.0, 1.0);
    // Eases in and out: a quarter of the time covers about 16% of the way. The sine lifts him up
    // to 9 points midway and is zero at both ends, so he lands exactly on the target.
    const double h = l * l * (3 - 2 * l);
    pos = {b.minX + m.from.x + (m.to.x - m.from.x) * h, b.minY + m.from.y + (m.to.y - m.from.y) * h + 9 * std::sin(std::numbers::pi * l)};
    pose.gaze = {left ? 0.6 : -0.6, climbUp ? 0.3 : 0.7};
    pose.walking = 0.4;
    pose.stride = 3 * l;
    // After a step down onto the side, clearing the move is enough: the next frame climbs on from
    // the climbH that startClimb set. After a mantle he settles on the window's top, so its key is
    // copied before climbKey is cleared.
    if (l >= 1) {
        climbMove.reset();
        if (climbUp) {
            const Key k = *climbKey;
            climbKey.reset();
            mode = Mode::stand;
            settle(k);
            act = Act::idle;
            since = now;
            until = now + 0.3;
            squashV -= 0.8;
            fails = 0;
        }
    }
}

} // namespace tw
