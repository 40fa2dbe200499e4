// The outdoor elf off his feet: carried under the pointer as a pendulum, flying under gravity
// with drag, bumping into sides and undersides, righting himself and landing.
#include "cabin/ElfOut.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tw {
namespace {

constexpr double airTau = 2 * std::numbers::pi;
const char* const landLines[] = {"Oof!", "Ow.", "Whee… oh."};

} // namespace

void ElfOut::noteTakeOff(Vec v, const QString& reason) const {
    note([&] {
        return QStringLiteral("take off at ") + whole(pos.x) + QLatin1Char(',') + whole(pos.y) + QStringLiteral(" v ") +
               whole(v.x) + QLatin1Char(',') + whole(v.y) + QStringLiteral(" from ") + QLatin1String(name(mode)) +
               QLatin1Char(' ') + reason + QStringLiteral(" ledgeV ") + whole(ledgeV.x) + QLatin1Char(',') +
               whole(ledgeV.y) + QStringLiteral(" vx ") + whole(vx);
    });
}

// The log line goes first because it reports the mode being left, which is overwritten below.
// Since `aimed` is cleared here, a caller that wants an aimed hop has to set it after this call.
void ElfOut::takeOff(Vec v, double now, const QString& reason) {
    const Mode leaving = mode;
    noteTakeOff(v, reason);
    // Knocked off a window while windows in front of it hid him: he flies on behind them.
    airPlane.reset();
    if ((leaving == Mode::stand || leaving == Mode::dazed || leaving == Mode::climb) && plane &&
        plane->kind == Plane::Case::window && world.hidden(pos, plane->z))
        airPlane = plane;
    vel = v;
    mode = Mode::air;
    aimed = false;
    loseFooting();
    bounces = 0;
    since = now;
}

// A damped pendulum: `swing` is his angle from hanging straight below the grip, in radians,
// positive to the right. The speed is stepped first and the angle then uses the new speed. The
// hand's term works against its direction, so at rest a positive `handA.x` drives the swing
// negative and he trails behind.
void ElfOut::hold(double dt, double now, ElfPose& pose) {
    const Vec g = trail.empty() ? pos : trail.back().p;
    swingV += (-3 * swingV - 68 * std::sin(swing) - 0.55 * (std::cos(swing) * handA.x + std::sin(swing) * handA.y) / reach) * dt;
    swingV = std::clamp(swingV, -12.0, 12.0);
    // The limit stays short of a quarter turn (about 1.57), so the cosine that places him under
    // the grip remains positive.
    swing = std::clamp(swing + swingV * dt, -1.35, 1.35);
    // A hand far outside every display's reach still gives a number: nothing here is undefined.
    if (!std::isfinite(swing)) swing = swingV = 0;
    pos = {g.x + reach * std::sin(swing), g.y - reach * std::cos(swing)};
    turn = rest - swing;
    pose.held = true;
    pose.dangle = std::clamp(0.5 * swing - 0.07 * swingV, -0.9, 0.9);
    pose.armLeft = pose.armRight = 0.2;
    pose.mouth = (now - since < 0.8 || std::abs(swingV) > 3.5) ? 1 : 2;
    pose.gaze = {std::clamp(0.1 * swingV, -1.0, 1.0), 0.4};
}

// One frame of flight: speeds, then the side, then underside or floor, then turn and pose. The
// order matters, as the underside and floor are sought at the x the side test left, and `land`
// reads the position, speed, turn and spin stored before it is called.
void ElfOut::fly(double dt, double now, ElfPose& pose, double& squashTarget) {
    const Vec p = pos;
    double vx_ = vel.x, vy = vel.y;
    if (!aimed) {
        // Drag grows with speed: at 1000 and a frame of 1/60 s it keeps 1 - 0.54/60, or 0.991 of
        // the speed. The floor of nought stops a long frame from reversing him. An aimed hop skips
        // drag and flies a plain parabola.
        const double k = std::max(0.0, 1 - (0.22 + 0.00032 * vel.length()) * dt);
        vx_ *= k;
        vy *= k;
    }
    vy -= 2400 * dt;
    double x1 = p.x + vx_ * dt;
    double sideImpact = 0;
    bool sideHit = false;
    if (const auto w = wall(world, p.x, x1, p.y - sole)) {
        x1 = *w;
        sideImpact = std::abs(vx_);
        sideHit = true;
        vx_ = -0.3 * vx_;
    }
    double y1 = p.y + vy * dt;
    double bump = 0;
    bool bumped = false;
    if (vy > 0) {
        // The sweep runs 80 points above his feet. On a hit that level is put half a point under
        // the underside, and the reversed speed lets the floor test below run in this same frame.
        if (const auto c = ceiling(world, x1, p.y - sole + 80, y1 - sole + 80)) {
            y1 = *c - 80 + sole - 0.5;
            bump = vy;
            bumped = true;
            vy = -0.2 * vy;
        }
    }
    std::optional<Floor> f;
    // Floors count only when he isn't rising, so he passes up through a ledge and can land on it
    // coming down.
    if (vy <= 0) {
        f = floor(world, x1, p.y - sole, y1 - sole, std::nullopt);
        if (f) y1 = f->y + sole;
    }
    pos = {x1, y1};
    vel = {vx_, vy};
    if (sideHit) {
        note([&] {
            return QStringLiteral("bumped a side at ") + whole(pos.x) + QLatin1Char(',') + whole(pos.y) + QStringLiteral(" speed ") +
                   whole(sideImpact);
        });
        // `vel.x` is already reversed here. Moving right into a side at 350 leaves it at -105, so
        // half his spin is turned round and 0.5 * -2 = -1 is added.
        spin = -0.5 * spin + std::min(sideImpact / 700, 1.0) * (vel.x > 0 ? 2 : -2);
        squashV -= std::min(0.002 * sideImpact, 2.0);
        if (sideImpact > 700 && !aimed) say(QStringLiteral("Oof!"));
        aimed = false;
    }
    if (bumped) {
        note([&] { return QStringLiteral("bumped a bottom at ") + whole(pos.x) + QLatin1Char(',') + whole(pos.y); });
        squashV -= std::min(0.003 * bump, 2.5);
        aimed = false;
    }
    turn += spin * dt;
    spin *= std::exp(-1.1 * dt);
    // Slow spin or an aimed hop lets him right himself by the shorter way: a turn of 4 is 0.64 of
    // a whole one, so he goes on to 6.28 and not back to 0. The cap of 1 on the step prevents
    // overshooting in a long frame.
    if (aimed || std::abs(spin) < 2.2) {
        // Toward the nearest whole turn, halves away from zero.
        const double T = airTau * std::round(turn / airTau);
        turn += (T - turn) * std::min((aimed ? 10 : 3.5) * dt, 1.0);
        spin *= std::exp(-2.5 * dt);
    }
    if (aimed) {
        pose.armLeft = pose.armRight = 2.15;
        pose.stride = 0.9;
        pose.walking = 0.6;
        if (lookAt) {
            const double dx = lookAt->x - pos.x, dy = pos.y + 14 - lookAt->y;
            const double d = std::max(std::hypot(dx, dy), 1.0);
            pose.gaze = {dx / d, 0.9 * dy / d};
        }
    } else {
        const double r = std::sin(15 * now);
        pose.armLeft = 1.9 + 0.25 * r;
        pose.armRight = 1.9 - 0.25 * r;
        pose.mouth = 1;
        pose.walking = 0.8;
        pose.stride = 16 * now;
    }
    squashTarget = 1 + std::min(vel.length() / 14000, 0.06);
    if (f) {
        // Landing may change his mode or send him home, so the check for falling below the screens
        // is skipped.
        land(*f, now);
        return;
    }
    if (!world.screens.empty()) {
        double lowest = world.screens.front().frame.minY;
        for (const World::Screen& s : world.screens) lowest = std::min(lowest, s.frame.minY);
        if (pos.y < lowest - 40) goHome(0, std::nullopt, false);
    }
}

// Ends a flight in one of four ways: home through the cabin, a bounce that leaves him in the air,
// standing, or dazed. `vel` must still hold the speed of the fall, since the impact is taken from
// it.
void ElfOut::land(const Floor& f, double now) {
    const double impact = std::max(-vel.y, 0.0);
    // The remainder measures from the nearest whole turn, so a turn of 6.0 counts as -0.28 and is
    // upright.
    const bool upright = std::abs(std::remainder(turn, airTau)) < 0.65 && std::abs(spin) < 5;
    note([&] {
        return QStringLiteral("land on ") + f.key.text() + QStringLiteral(" at ") + whole(pos.x) + QLatin1Char(',') + whole(f.y) +
               QStringLiteral(" impact ") + whole(impact) + QStringLiteral(" upright ") +
               QLatin1String(upright ? "true" : "false") + QStringLiteral(" aimed ") + QLatin1String(aimed ? "true" : "false");
    });
    // Thrown or falling onto the cabin he is home at once; his own aimed hop onto its floor lands
    // him there like anywhere else, and he walks in at the door.
    if (f.key.is(Key::Case::cabin) && !aimed) {
        const double d = upright && impact <= 1300 ? 0 : std::min(impact / 900 + 1.6, 5.0);
        std::optional<double> at;
        if (const auto c = hooks.cabin()) at = (pos.x - c->frame.left()) / 1.2;
        goHome(d, at, false);
        return;
    }
    // Two bounces at most, then the next touch settles him. An impact of 1000 sends him up at 300;
    // the half point lifts his feet clear of the floor he has just met.
    if (impact > 380 && !upright && bounces <= 1) {
        ++bounces;
        vel = {0.65 * vel.x, 0.3 * impact};
        spin *= 0.6;
        squashV -= std::min(0.003 * impact, 3.0);
        pos.y += 0.5;
        return;
    }
    const bool was = aimed;
    aimed = false;
    mode = Mode::stand;
    settle(f.key);
    vx = (upright ? 0.75 : 0.45) * vel.x;
    vel = {};
    squashV -= std::min(0.0042 * impact, 4.5);
    bounces = 0;
    since = now;
    // Upright, up to 720 he just stands and up to 1300 he crouches: 1160 gives 0.22 + 440/2200 =
    // 0.42 s. Anything harder, or not upright, dazes him.
    if (upright && impact <= 1300 && impact > 720) {
        act = Act::crouch;
        until = now + 0.22 + (impact - 720) / 2200;
    } else if (upright && impact <= 720) {
        act = Act::idle;
        if (was) {
            until = now + 0.18;
            fails = 0;
        } else {
            until = now + 0.5 + 0.5 * rng.unit();
        }
    } else {
        mode = Mode::dazed;
        // Upright at 1700 this is 2 + 1.3 = 3.3 s; tumbled, 4 s.
        const double t = impact / 850 + 1.3 + (upright ? 0 : 0.7);
        until = now + std::clamp(t, 1.3, 5.5);
        spin = 0;
        plan.clear();
        say(QString::fromUtf8(landLines[std::size_t(std::trunc(3 * rng.unit())) % 3]));
    }
}

} // namespace tw
