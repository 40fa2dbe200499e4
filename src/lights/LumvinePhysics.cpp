// The rope's Verlet physics and the bulbs' pendulum swing. Nothing here allocates: a chain is
// stepped every frame.
#include "lights/Lumvine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tw {
namespace {
// Gravity on the rope, in points per second squared.
constexpr double gravity = 2600;
// A move of the origin further than this is a jump (a window sent to another display, say),
// not a drag: the rope is carried over whole instead of swinging across the desktop.
constexpr double jump = 420;

// The angle brought into [-pi, pi] by whole turns: an angle already there (all a swinging bulb's
// ever are) comes back unchanged, at the cost of a division rather than three library calls a
// bulb and step.
double wrap(double a) {
    constexpr double turn = 2 * std::numbers::pi;
    return a - turn * std::nearbyint(a / turn);
}
} // namespace

void Lumvine::step(QPointF to, double dt, double now, double swing, bool breeze) {
    double dx = to.x() - origin.x(), dy = to.y() - origin.y();
    const std::size_t n = x.size();
    if (std::hypot(dx, dy) > jump) {
        for (std::size_t i = 0; i < n; ++i) {
            x[i] += dx;
            y[i] += dy;
            ox[i] = x[i];
            oy[i] = y[i];
        }
        // The pins are already where the new origin holds them; the half-steps below must not
        // drag them back along the jump.
        origin = to;
        dx = dy = 0;
    } else if (swing < 1) {
        // At swing 0 the rope travels rigidly with its window; the more swing, the more of the
        // move is left to the physics.
        const double fx = (1 - swing) * dx, fy = (1 - swing) * dy;
        for (std::size_t i = 0; i < n; ++i) {
            if (pinned[i]) continue;
            x[i] += fx;
            ox[i] += fx;
            y[i] += fy;
            oy[i] += fy;
        }
    }

    double wind = 0;
    if (breeze) {
        // Each chain gusts on its own schedule.
        const double a = double(seed % 97), b = double(seed % 13);
        wind = std::sin(a + 0.37 * now) * 24 * (0.55 + 0.45 * std::sin(b + 0.13 * now));
    }

    // A rope pinned at every point (the bough's wire) gives the physics nothing to move: its pins
    // are placed and its bulbs swing, and the links, all between pins, are not walked.
    const bool loose = std::find(pinned.begin(), pinned.end(), std::uint8_t(0)) != pinned.end();
    // Two half-steps, the pins moving half the way in each.
    for (double t : {0.5, 1.0}) {
        const double px = origin.x() + t * dx, py = origin.y() + t * dy;
        for (std::size_t i = 0; i < n; ++i) {
            if (!pinned[i]) continue;
            x[i] = ox[i] = px + pdx[i];
            y[i] = oy[i] = py + pdy[i];
        }
        if (loose) integrate(dt / 2, 0.984, wind, now);
    }
    origin = to;
    swingBulbs(dt, dt / 2, now, swing, breeze);
}

void Lumvine::settle() {
    for (int i = 0; i < 160; ++i) integrate(1.0 / 120, 0.6, 0, 0);
    ox = x;
    oy = y;
}

void Lumvine::integrate(double h, double damping, double wind, double now) {
    const std::size_t n = x.size();
    const double h2 = h * h;
    for (std::size_t i = 0; i < n; ++i) {
        if (pinned[i]) continue;
        double vx = (x[i] - ox[i]) * damping, vy = (y[i] - oy[i]) * damping;
        // At most 34 points per step, so a violent yank cannot fling the rope apart.
        const double v2 = vx * vx + vy * vy;
        if (v2 > 1156) {
            const double f = 34 / std::sqrt(v2);
            vx *= f;
            vy *= f;
        }
        ox[i] = x[i];
        oy[i] = y[i];
        // The wind ripples with height, so a tail does not sway as one stick.
        const double force = wind == 0 ? 0 : wind * (1 + 0.35 * std::sin(0.02 * y[i] + 2.3 * now));
        x[i] += vx + force * h2;
        y[i] += vy + gravity * h2;
    }

    // Links are relaxed one after another in their stored order, each seeing the moves of the
    // ones before it. Along a rope every link waits for the one before, so this loop's cost is
    // the latency of a square root and a division per link.
    const std::size_t links = ll.size();
    for (int pass = 0; pass < 10; ++pass) {
        for (std::size_t l = 0; l < links; ++l) {
            const int a = la[l], b = lb[l];
            const double ddx = x[b] - x[a], ddy = y[b] - y[a];
            const double dist = std::sqrt(ddx * ddx + ddy * ddy);
            if (dist < 1e-6) continue;
            const double k = (dist - ll[l]) / dist;
            if (pinned[a]) {
                if (pinned[b]) continue;
                x[b] -= k * ddx;
                y[b] -= k * ddy;
            } else if (pinned[b]) {
                x[a] += k * ddx;
                y[a] += k * ddy;
            } else {
                x[a] += k * ddx / 2;
                y[a] += k * ddy / 2;
                x[b] -= k * ddx / 2;
                y[b] -= k * ddy / 2;
            }
        }
    }
    if (kind.type() == LumvineKind::Case::dock) keepOffTheDock();
}

void Lumvine::keepOffTheDock() {
    // The rope stretches under its weight well past the sag it was laid with, the more the
    // shorter its links: held here, it rests along that line as on a shelf.
    const std::size_t n = x.size();
    switch (kind.edge()) {
    case DockEdge::bottom: {
        const double lowest = origin.y() + dockLimit_;
        for (std::size_t i = 0; i < n; ++i) y[i] = std::min(y[i], lowest);
        break;
    }
    case DockEdge::left: {
        const double line = origin.x() + dockLimit_;
        for (std::size_t i = 0; i < n; ++i) x[i] = std::max(x[i], line);
        break;
    }
    case DockEdge::right: {
        const double line = origin.x() + dockLimit_;
        for (std::size_t i = 0; i < n; ++i) x[i] = std::min(x[i], line);
        break;
    }
    }
}

void Lumvine::swingBulbs(double dt, double h, double now, double swing, bool breeze) {
    if (style == BulbStyle::fairy) {
        // Fairy bulbs are too small to be seen swinging.
        for (Bulb& b : bulbs) b.angle = 0;
        return;
    }
    const double len = pendulumLength(style);
    for (Bulb& b : bulbs) {
        const double vx = (x[b.p] - ox[b.p]) / h, vy = (y[b.p] - oy[b.p]) / h;
        const double tx = std::clamp((vx - b.pvx) / dt, -6000.0, 6000.0) * swing;
        const double ty = std::clamp((vy - b.pvy) / dt, -6000.0, 6000.0) * swing;
        b.ax += (tx - b.ax) / 2;
        b.ay += (ty - b.ay) / 2;

        double rest, c, k, g;
        if (b.fixed) {
            rest = *b.fixed + b.jitter;
            c = 10;
            k = 900;
            g = 312;
        } else {
            // A bulb on a sloping cord tilts with the slope, less so on steep cords.
            double sx = x[b.next] - x[b.prev], sy = y[b.next] - y[b.prev];
            if (sx < 0) {
                sx = -sx;
                sy = -sy;
            }
            const double flat = std::max(0.0, (sx / std::max(std::hypot(sx, sy), 1e-6) - 0.3) / 0.7);
            rest = 0.6 * flat * std::atan2(-sy, sx) + b.jitter;
            c = 9;
            k = 230;
            g = gravity;
        }

        const double w = breeze ? 38 * std::sin((0.22 * b.speed + 0.6) * now + b.phase) : 0;
        // The rope's acceleration acts on the bulb as the opposite force.
        const double fx = w - b.ax;
        const double gy = g - b.ay;
        const double sub = dt / 2;
        for (int i = 0; i < 2; ++i) {
            const double torque = (std::cos(b.angle) * fx - std::sin(b.angle) * gy) / len;
            b.omega = std::clamp(b.omega + sub * (torque - k * wrap(b.angle - rest) - c * b.omega), -18.0, 18.0);
            b.angle += sub * b.omega;
        }
        const double off = wrap(b.angle - rest);
        if (std::abs(off) > 0.75) {
            b.angle = rest + std::copysign(0.75, off);
            b.omega *= 0.4;
        }
        b.pvx = vx;
        b.pvy = vy;
    }
}

bool Lumvine::brush(QPointF from, QPointF to, double dt, double swing) {
    if (style == BulbStyle::fairy || swing <= 0.02 || dt <= 0) return false;
    const double odx = to.x() - from.x(), ody = to.y() - from.y();
    const double length = std::hypot(odx, ody);
    // A pointer merely drifting past leaves the bulbs alone.
    if (length / dt <= 60) return false;

    const double reach = bulbScale(style) * pendulumLength(style);
    const double strength = swing + 0.4;
    const double velx = odx / dt, vely = ody / dt;
    const double o2 = std::max(odx * odx + ody * ody, 1e-6);
    bool pushed = false;
    for (Bulb& b : bulbs) {
        const double s = std::sin(b.angle), co = std::cos(b.angle);
        const double cx = x[b.p] + reach * s, cy = y[b.p] + reach * co;
        const double t = std::clamp(((cx - from.x()) * odx + (cy - from.y()) * ody) / o2, 0.0, 1.0);
        const double dist = std::hypot(from.x() + t * odx - cx, from.y() + t * ody - cy);
        if (dist >= 13) continue;
        // Only the part of the pointer's motion across the pendulum turns the bulb.
        double impulse = (1 - dist / 13) * (co * velx - s * vely) / reach * 0.14 * strength;
        if (impulse < -9) {
            impulse = -9;
        } else if (impulse >= 9) {
            impulse = 9;
        } else if (std::abs(impulse) <= 0.4) {
            continue;
        }
        b.omega += impulse;
        pushed = true;
    }
    return pushed;
}

} // namespace tw
