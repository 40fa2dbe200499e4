/*
 * Steps the elf's life at the cabin as a state machine and turns its state into a pose to paint. A
 * `pose` call first settles what he is doing (a daze, Santa, the night, an activity that has run
 * out, in that order), then moves and poses him for it; `next` draws the follow-up by weight.
 * Clicks, cues and returns from an outing change the same fields between steps, through `start`,
 * which times the door, or `walkTo`, which ends on arrival. While `away` is set, a step records
 * its time and changes nothing else.
 */
#include "cabin/ElfLife.h"

#include "cabin/ElfOut.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace tw {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double left = 44, right = 262, doorX = 170;
// The seconds from 1970 to 2001.
constexpr double since1970 = 978307200;

double clampX(double v) { return std::clamp(v, left, right); }

struct Weight {
    ElfLife::Doing doing;
    double weight;
};

// The choices and their weights, in their order; `count` set to how many apply.
std::array<Weight, 11> weights(const ElfLife::World& world, bool outing, int& count) {
    using D = ElfLife::Doing;
    // The room is for the eight standing choices and the three conditional ones, so a new choice
    // needs a larger array. Entries past `count` are blank and must not be read.
    std::array<Weight, 11> list{};
    count = 0;
    const auto add = [&](D d, double w) { list[std::size_t(count++)] = {d, w}; };
    add(D::idle, 3);
    add(D::walk, 4);
    add(D::sweep, world.snowing ? 2.4 : 1.2);
    add(D::cocoa, 1.2);
    add(D::peek, 0.7);
    add(D::wave, 0.5);
    add(D::nap, 0.5);
    add(D::snooze, 0.5);
    if (world.music) add(D::dance, 5);
    if (world.snowing) add(D::taste, 2);
    if (outing) add(D::venture, 4);
    return list;
}

} // namespace

ElfLife::ElfLife() : ElfLife(std::uint64_t(std::trunc(Clock::shared().wall()))) {}

ElfLife::ElfLife(std::uint64_t seed) : rng(seed), self_(std::make_shared<ElfLife*>(this)) {}

ElfLife::~ElfLife() {
    if (hush) *hush = true;
}

double ElfLife::clock() { return Clock::shared().wall() - since1970; }

double ElfLife::doorSwing(double d) {
    // Written as a negation so that NaN counts as shut too. A `doorAt` of minus infinity gives an
    // infinite `d`, which the second test shuts.
    if (!(d >= 0) || d >= 1.2) return 0;
    const double s = d < 0.24 ? d / 0.24 : d < 0.8 ? 1 : std::max(0.0, 1 - (d - 0.8) / 0.4);
    // Smoothstep: the swing starts and stops gently. At 0.12 s `s` is 0.5 and the door stands half
    // open; at 1.0 s, on the way back, it is half open again.
    return s * s * (3 - 2 * s);
}

void ElfLife::start(Doing activity, double now, double lasting) {
    // Compared before `doing` is overwritten: the door swings only when he crosses between outside
    // and inside, not from one indoor activity to another.
    if (indoors(doing) != indoors(activity)) doorAt = now;
    doing = activity;
    began = now;
    until = now + lasting;
}

void ElfLife::walkTo(double target, std::optional<Doing> after, double now) {
    goal = target;
    then = after;
    doing = Doing::walk;
    began = now;
    // A walk has no set length: `pose` ends it on arrival. The door is not timed here, so callers
    // deal with an indoor elf before they send him walking.
    until = inf;
}

// In a clear, quiet world with no outing the weights add up to 11.6; snow makes that 14.8, since
// it doubles the sweeping and adds the tasting.
double ElfLife::weightSum(const World& world, bool outing) {
    int count = 0;
    const auto list = weights(world, outing, count);
    double sum = 0;
    for (int i = 0; i < count; ++i) sum += list[std::size_t(i)].weight;
    return sum;
}

void ElfLife::next(double now, const World& world) {
    // An indoor activity is followed by a short idle at the door, not by a draw, so the weighted
    // choices below start from outdoors.
    if (indoors(doing)) {
        x = doorX;
        start(Doing::idle, now, 1 + 1.5 * rng.unit());
        return;
    }
    int count = 0;
    const auto list = weights(world, ElfOut::shared().wantsOuting(), count);
    double sum = 0;
    for (int i = 0; i < count; ++i) sum += list[std::size_t(i)].weight;
    double r = rng.unit() * sum;
    // Stays idle if rounding leaves `r` just above zero after the last weight. With a sum of 11.6
    // and a draw of 0.5, `r` starts at 5.8, falls to 2.8 after idle and to -1.2 after walk, so he
    // walks.
    Doing pick = Doing::idle;
    for (int i = 0; i < count; ++i) {
        r -= list[std::size_t(i)].weight;
        if (r <= 0) {
            pick = list[std::size_t(i)].doing;
            break;
        }
    }
    // The same activity does not run twice in a row, idling apart; a walk takes its place.
    if (pick != Doing::idle && pick == doing) pick = Doing::walk;
    switch (pick) {
    case Doing::walk: walkTo(clampX(44 + 218 * rng.unit()), std::nullopt, now); break;
    case Doing::sweep: walkTo(clampX(136 + 68 * rng.unit()), Doing::sweep, now); break;
    case Doing::cocoa:
    case Doing::peek:
    case Doing::nap: walkTo(doorX, pick, now); break;
    case Doing::wave: start(Doing::wave, now, 1.5); break;
    case Doing::dance: start(Doing::dance, now, 6 + 4 * rng.unit()); break;
    case Doing::taste: start(Doing::taste, now, 3 + 2 * rng.unit()); break;
    case Doing::snooze: start(Doing::snooze, now, 16 + 14 * rng.unit()); break;
    case Doing::venture: {
        // He idles while the request waits in the main queue, because `venture` changes this life
        // through its hooks and must not do so in the middle of a step. If the outing is refused,
        // the idle simply runs out.
        start(Doing::idle, now, 3);
        const double from = x;
        MainQueue::shared().async([from] { ElfOut::shared().venture(from); });
        break;
    }
    default: start(Doing::idle, now, 2 + 3 * rng.unit()); break;
    }
}

ElfPose ElfLife::pose(double now, const World& world) {
    // The most he may walk in this step, at 34 units a second. The cap of 0.1 s means a stall
    // moves him 3.4 units at most; the first step, or a clock that went back, moves him none.
    const double L = last && now >= *last ? 34 * std::min(now - *last, 0.1) : 0;
    last = now;
    if (away) return ElfPose{};

    // Being woken keeps him up for 240 s, or the rule below would send him back to bed on the next
    // step.
    const bool night = world.hour <= 5 && now - woken > 240;
    const double e = now - began;
    const bool santaFlew = std::exchange(santaFlew_, world.santa);

    if (doing == Doing::dazed) {
        if (now >= until) start(Doing::idle, now, 2);
    } else {
        bool rest = true; // whether the rules after Santa's still apply
        if (world.santa) {
            // Sleep and being at home are left alone, but a peek is broken off to cheer.
            if (doing != Doing::cheer && doing != Doing::home && doing != Doing::nap) {
                start(Doing::cheer, now, 60);
                rest = false;
            }
        } else if (doing == Doing::cheer && santaFlew) {
            start(Doing::idle, now, 2);
            rest = false;
        }
        if (rest) {
            if (night && doing != Doing::walk && !indoors(doing)) {
                walkTo(doorX, Doing::home, now);
            } else if (now >= until && doing != Doing::walk) {
                // At night his stay is lengthened in place, without `start`, so the door does not
                // swing again every 30 s. Once the night is over, the current stretch runs out and
                // `next` brings him outside.
                if (doing == Doing::home && night)
                    until = now + 30;
                else
                    next(now, world);
            }
        }
    }

    ElfPose pose;
    if (now >= blinkAt) {
        pose.blink = now < blinkAt + 0.13;
        // A blink lasts 0.13 s and the next comes 2.4 to 6 s after it. A step that comes too late
        // for the whole blink skips it.
        if (now >= blinkAt + 0.13) {
            blinkAt = now + 2.4 + 3.6 * rng.unit();
            pose.blink = false;
        }
    }
    if (world.pointer) {
        const double dx = world.pointer->x() - x, dy = world.pointer->y() - 186;
        const double m = std::max(std::hypot(dx, dy), 1.0);
        // Up to 260 units away the pointer draws his full gaze, beyond that less: 520 units
        // straight to the right gives a gaze of 0.5. The floor of 1 on `m` avoids a division by
        // zero.
        const double k = std::min(1.0, 260 / m);
        if (std::isfinite(m)) pose.gaze = {dx / m * k, 0.8 * dy / m * k};
    }

    const double t = now;
    switch (doing) {
    case Doing::walk: {
        const double dir = goal >= x ? 1 : -1;
        const double step = std::min(L, std::abs(goal - x));
        x += dir * step;
        // The stride grows with the distance covered, not with time, so his legs keep in step with
        // the ground, also on the shortened last step.
        stride += 0.3 * step;
        pose.walking = 1;
        pose.stride = stride;
        pose.bob = walkBob(stride);
        pose.lean = 0.05 * dir;
        pose.gaze.width = 0.7 * dir;
        if (std::abs(goal - x) < 0.5) {
            const Doing a = then.value_or(Doing::idle);
            then.reset();
            const double u = rng.unit();
            // The stay is drawn on arrival, not when the walk begins: a nap takes 25 to 50 s, a
            // sweep 2 to 4 s. `start` opens the door if the activity is indoors.
            const double T = a == Doing::cocoa ? 8 + 5 * u
                             : a == Doing::home ? 6 + 4 * u
                             : a == Doing::peek ? 5 + 4 * u
                             : a == Doing::nap  ? 25 + 25 * u
                                                : 2 + 2 * u;
            start(a, now, T);
        }
        break;
    }
    case Doing::wave:
        pose.armRight = 2.35 + 0.34 * std::sin(13 * e);
        pose.bob = 0.8;
        pose.mouth = 1;
        break;
    case Doing::sweep: {
        pose.holding = 100;
        const double s = std::sin(6.4 * e);
        pose.armLeft = 0.25;
        pose.armRight = 0.5 + 0.26 * s;
        pose.lean = 0.045 * s;
        pose.gaze = {-0.3, 0.8};
        break;
    }
    case Doing::cocoa: {
        pose.holding = 4;
        pose.sitting = true;
        // The sine is above 0.93 for about 0.4 s in each 3.3 s, which makes a brief sip between
        // long pauses.
        const double sip = std::sin(1.9 * e) > 0.93 ? 1 : 0;
        pose.armRight = 0.95 + 0.75 * sip;
        pose.tilt = -0.07 * sip;
        break;
    }
    case Doing::dance: {
        // `p` runs at 1.9 beats a second. Arms and lean use half of it, so they swing to one side
        // per beat, while the hop comes once a beat.
        const double p = 2 * std::numbers::pi * 1.9 * e, s = std::sin(p / 2);
        pose.bob = 2.6 * std::abs(s);
        pose.armLeft = 1.25 + 0.7 * s;
        pose.armRight = 1.25 - 0.7 * s;
        pose.lean = 0.09 * s;
        pose.tilt = 0.1 * std::sin(p / 2 + 0.6);
        pose.hop = 2.2 * std::max(std::sin(p), 0.0);
        pose.mouth = 1;
        break;
    }
    case Doing::cheer:
        pose.armLeft = 2.5 + 0.3 * std::sin(11 * e);
        pose.armRight = 2.5 - 0.3 * std::sin(11 * e);
        pose.hop = 11 * std::abs(std::sin(5.2 * e));
        pose.tilt = 0.05 * std::sin(5.2 * e);
        pose.mouth = 1;
        pose.gaze = {0, -1};
        break;
    case Doing::taste:
        pose.armLeft = 0.5;
        pose.armRight = 0.5;
        pose.tilt = -0.16;
        pose.mouth = 1;
        pose.gaze = {0.2 * std::sin(1.4 * e), -1};
        break;
    case Doing::dazed:
        pose.sitting = true;
        pose.dizzy = true;
        pose.stars = 4.2 * t;
        pose.tilt = 0.09 * std::sin(2.4 * t);
        break;
    case Doing::snooze:
        pose.sitting = true;
        pose.asleep = true;
        pose.bob = 0.5 + 0.5 * std::sin(1.3 * t);
        pose.tilt = 0.12 + 0.025 * std::sin(1.3 * t);
        break;
    default: pose.bob = 0.7 * (0.5 + 0.5 * std::sin(2.1 * t)); break;
    }

    // An open door counts as well, so the fast pace lasts until it has shut, even when he has gone
    // in to something slow.
    const bool want = doing == Doing::walk || doing == Doing::wave || doing == Doing::sweep || doing == Doing::dance ||
                      doing == Doing::cheer || doing == Doing::dazed || door(now) > 0;
    postBrisk(want);
    return pose;
}

void ElfLife::postBrisk(bool want) {
    // Nothing is posted when the value already holds or the same change is waiting, so steps do
    // not fill the queue with repeats. The job holds a weak handle because it may run after this
    // life is gone.
    if (want == brisk() || (briskPosted_ && *briskPosted_ == want)) return;
    briskPosted_ = want;
    std::weak_ptr<ElfLife*> weak = self_;
    MainQueue::shared().async([weak, want] {
        const auto self = weak.lock();
        if (!self) return;
        ElfLife& life = **self;
        life.briskPosted_.reset();
        if (life.brisk() != want) life.brisk = want;
    });
}

void ElfLife::clicked(QPointF p, const QString& name) {
    if (away || doing == Doing::dazed) return;
    // The time of the last step is used, so that `began` and `until` lie on the same time line as
    // the `now` given to `pose`.
    const double t = last.value_or(0);
    if (indoors(doing)) {
        const Doing before = doing;
        woken = t;
        x = doorX;
        start(Doing::wave, t, 1.6);
        say(before == Doing::peek ? QStringLiteral("Hello!") : QStringLiteral("Mm? I'm up, I'm up."));
        return;
    }
    // Tested before the places below, so a click anywhere in the scene wakes him.
    if (doing == Doing::snooze) {
        start(Doing::wave, t, 1.4);
        say(QStringLiteral("Mm? I'm up, I'm up."));
        return;
    }
    // The order decides where areas overlap: he comes before the door, and the door before the
    // ground. With him at x 100, a click at (170, 210) makes him peek although it is also below
    // 206.
    if (std::abs(p.x() - x) < 26 && p.y() > 152 && p.y() < 242) {
        start(Doing::wave, t, 1.7);
        say(line(name));
    } else if (QRectF(148, 162, 44, 60).contains(p)) {
        walkTo(doorX, Doing::peek, t);
    } else if (p.y() > 206) {
        walkTo(clampX(p.x()), std::nullopt, t);
    } else {
        start(Doing::wave, t, 1.4);
    }
}

void ElfLife::arrive(std::optional<double> at, double dazedFor, bool inside) {
    away = false;
    x = at ? clampX(*at) : doorX;
    const double now = clock();
    if (inside) {
        // Set to an outdoor activity first, so that `start` sees him cross the threshold and
        // swings the door. `inside` wins over both `at` and `dazedFor`.
        doing = Doing::idle;
        x = doorX;
        start(Doing::home, now, 10 + 10 * rng.unit());
    } else if (dazedFor > 0) {
        start(Doing::dazed, now, dazedFor);
    } else {
        start(Doing::idle, now, 2);
    }
}

void ElfLife::perform(Doing activity, double seconds, const std::optional<QString>& line) {
    if (away || doing == Doing::dazed) return;
    const double t = last.value_or(0);
    if (indoors(doing)) {
        woken = t;
        x = doorX;
    }
    start(activity, t, seconds);
    if (line) say(*line);
}

void ElfLife::goOut() {
    if (away || doing == Doing::dazed) return;
    if (indoors(doing)) {
        woken = last.value_or(0);
        // Put at the door before the outing starts, since `venture` works out his place on the
        // desktop from this x.
        x = doorX;
    }
    ElfOut::shared().venture(x);
}

} // namespace tw
