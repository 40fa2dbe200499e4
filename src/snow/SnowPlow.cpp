// The snowplough: when and where it comes, dropping in, driving along a pile pushing the snow
// ahead of its blade, puffing, blinking, and tipping off the far end. One at a time in the model.
#include "snow/Snow.h"

#include "snow/ToyArt.h"

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

constexpr double narrowest = 220;        // a shorter pile gets no plough
constexpr double cruise = 64;            // points per second on bare snow
constexpr double landingLump = 8;        // square points of each lump thrown at a landing
constexpr double fallFor = 0.75;         // seconds tipping off the end

const ScreenInfo* screenOf(const std::vector<ScreenInfo>& screens, std::uint32_t id) {
    for (const ScreenInfo& s : screens)
        if (s.id == id) return &s;
    return nullptr;
}

// The share of its capacity a pile holds; none when it holds nothing.
std::optional<double> fill(const SnowPile& pile) {
    double room = 0, held = 0;
    for (float r : pile.room) room += double(r);
    for (float h : pile.heights) held += double(h);
    const double capacity = room * pile.limit;
    if (!(capacity > 0)) return std::nullopt;
    return held / capacity;
}

double volume(const SnowPile& pile) {
    double held = 0;
    for (float h : pile.heights) held += double(h);
    return 4 * held;
}

double depthAt(const SnowPile& pile, double x) {
    const auto i = pile.index(x);
    return i ? double(pile.heights[*i]) : 0;
}

} // namespace

Snow::Plow::Plow(std::uint32_t pile_, double dir_, double blade_, const RGB& hat, const RGB& skin)
    : pile(pile_), dir(dir_), blade(blade_), layer(Layer::make()), lamp(Layer::make()) {
    layer->setContents(ToyArt::plow(hat, skin));
    layer->setContentsScale(ToyArt::scale);
    layer->setBounds(QRectF(QPointF(0, 0), ToyArt::plowSize));
    lamp->setContents(ToyArt::plowLamp());
    lamp->setContentsScale(ToyArt::scale);
    lamp->setFrame(layer->bounds());
    layer->addSublayer(lamp);
}

void Snow::retirePlow() {
    if (!plow) return;
    plow->layer->removeFromSuperlayer();
    if (auto it = piles.find(plow->pile); it != piles.end()) (void)it->second.lower();
    plow.reset();
}

void Snow::lookForPile(bool ploughs, double now) {
    if (!(plowSent || (ploughs && now - plowLookAt > 2 && now - plowDoneAt > 150))) return;
    plowLookAt = now;

    // The piles it may take, front to back as this frame's surfaces came.
    struct Candidate {
        std::uint32_t id;
        SnowPile* pile;
        double fill;
    };
    // (Kept from look to look: a look every two seconds makes no allocation once warm.)
    static thread_local std::vector<Candidate> candidates;
    candidates.clear();
    for (std::uint32_t id : present_) {
        SnowPile& pile = piles.at(id);
        const PileLayers* l = pileLayers(id);
        if (!l || l->container->isHidden() || !(pile.width >= narrowest) || holdsBall(id)) continue;
        double open = 0;
        for (const ClosedRange& r : pile.exposed) open += r.upper - r.lower;
        if (!(open > 0.9 * pile.width)) continue;
        candidates.push_back({id, &pile, fill(pile).value_or(0)});
    }

    // The most snow among those filled past `least` (and on `screen`, when given); of equal
    // volumes the front-most.
    auto fullest = [&](double least, std::optional<std::uint32_t> screen) -> const Candidate* {
        const Candidate* best = nullptr;
        for (const Candidate& c : candidates) {
            if (!(c.fill > least) || (screen && c.pile->screen != *screen)) continue;
            if (!best || volume(*c.pile) > volume(*best->pile)) best = &c;
        }
        return best;
    };
    const Candidate* chosen = nullptr;
    if (plowSent) {
        chosen = fullest(0.12, plowScreen);
        if (!chosen) chosen = fullest(0.12, std::nullopt);
    } else {
        for (const Candidate& c : candidates)
            if (c.id == dockSurfaceID && c.fill > 0.9) chosen = &c;
        if (!chosen) chosen = fullest(0.94, std::nullopt);
    }
    plowSent = false;
    if (!chosen) return;

    const double dir = plowFlip ? -1 : 1;
    plowFlip = !plowFlip;
    const SnowPile& pile = *chosen->pile;
    // The blade starts 30 pt inside the end it comes from.
    const double blade = dir > 0 ? pile.origin.x() + 30 : pile.origin.x() + pile.width - 30;
    const DriverLook look = driverLook();
    plow = std::make_unique<Plow>(chosen->id, dir, blade, look.hat, look.skin);
    if (const PileLayers* l = pileLayers(chosen->id)) l->perch->addSublayer(plow->layer);
}

void Snow::stepPlow(const std::vector<ScreenInfo>& screens, double now, double dt) {
    Plow& p = *plow;
    const auto it = piles.find(p.pile);
    const ScreenInfo* d = it == piles.end() ? nullptr : screenOf(screens, it->second.screen);
    Field* field = d ? fieldOn(d->id) : nullptr;
    if (!field || !isPresent(p.pile)) {
        retirePlow();
        return;
    }
    SnowPile& pile = it->second;
    const double dir = p.dir;
    p.age += dt;
    markUrgent(p.pile);
    lively_ = true;

    // Tipping off the end.
    if (p.fall) {
        Plow::Fall& f = *p.fall;
        f.age += dt;
        f.vy += 900 * dt;
        f.turn += 2.6 * dir * dt;
        f.x += f.vx * dt;
        f.y += f.vy * dt;
        p.layer->setPosition(QPointF(f.x - d->quartz.left(), d->quartz.height() - (f.y - d->quartz.top())));
        p.layer->setTransform(QTransform().scale(dir, 1).rotateRadians(-f.turn * dir));
        p.layer->setOpacity(std::clamp(1 - (f.age - 0.35) / 0.4, 0.0, 1.0));   // solid 0.35 s, gone at 0.75 s
        if (f.age > fallFor) {
            p.layer->removeFromSuperlayer();
            plow.reset();
            plowDoneAt = now;
        }
        return;
    }

    // Dropping in and bouncing.
    p.liftV -= 900 * dt;
    p.lift += p.liftV * dt;
    if (p.lift < 0) {
        p.lift = 0;
        if (p.liftV < -60) {
            for (int i = 0; i < 5; ++i) {
                const double u1 = rng.unit(), u2 = rng.unit(), u3 = rng.unit();
                makeChunk(*field, *d, p.blade - 40 * u1 * dir, pile.origin.y() - 4, 220 * u2 - 110, -(60 + 110 * u3),
                          landingLump);
            }
            p.liftV = -0.34 * p.liftV;
        } else {
            p.liftV = 0;
        }
    }

    // A flick of the pointer at the cab makes it hop.
    if (hand_ && std::hypot(pointerV_.x(), pointerV_.y()) > 420 &&
        std::hypot(hand_->x() - (p.blade - 24 * dir), hand_->y() - (pile.origin.y() - 20)) < 26 && p.lift < 2) {
        p.liftV = 190;
        p.tiltV += pointerV_.x() >= 0 ? 5 : -5;
    }

    // Ploughing.
    double load = 0;
    if (p.lift <= 0.5) {
        load = std::min((depthAt(pile, p.blade) + depthAt(pile, p.blade + 16 * dir)) / 40, 1.0);
        const double next = p.blade + dt * cruise * dir / (1 + 0.9 * load);
        const double over = pile.plough(p.blade, next, 1.2, 30);
        p.blade = next;
        if (over > 1) {
            const int n = std::clamp(int(over / 18), 1, 5);
            const double w = over / n;
            for (int i = 0; i < n; ++i) {
                const double u1 = rng.unit(), u2 = rng.unit(), u3 = rng.unit(), u4 = rng.unit();
                makeChunk(*field, *d, p.blade + dir * (8 + 14 * u1), pile.origin.y() - (14 + 16 * u2),
                          dir * (50 + 140 * u3), -(40 + 150 * u4), w);
            }
        }
    }

    // Rocking: a damped spring that noses down under load, and the engine's shiver.
    p.tiltV += (-160 * (p.tilt + 0.05 * load) - 12 * p.tiltV) * dt;
    p.tilt += p.tiltV * dt + 0.0035 * std::sin(46 * now) * (0.4 + load);

    // Exhaust, faster under load.
    if (now - p.puffAt > 0.42 - 0.2 * load && p.lift <= 0.5) {
        p.puffAt = now;
        const double u1 = rng.unit(), u2 = rng.unit(), u3 = rng.unit(), u4 = rng.unit();
        Mote m;
        m.x = p.blade - 44 * dir;
        m.y = pile.origin.y() - 44;
        m.vx = -dir * (6 + 16 * u1);
        m.vy = -(16 + 18 * u2);
        m.life = 0.7 + (1.1 - 0.7) * u3;
        m.size = 4 + 2.5 * u4;
        m.spin = 0;
        m.weight = -14;   // it floats up
        m.puff = true;
        mote(*field, m, 0);
    }

    p.lamp->setOpacity(std::sin(7 * now) > 0 ? 1 : 0);
    p.layer->setPosition(QPointF(p.blade - 26 * dir - pile.origin.x(), p.lift + 22.2));
    p.layer->setTransform(QTransform().scale(dir, 1).rotateRadians(p.tilt));
    p.layer->setOpacity(std::min(6 * p.age, 1.0));

    // The end: the blade lifts, the bank's overflow flies, and the plough tips off.
    const bool atEnd = dir > 0 ? p.blade > pile.origin.x() + pile.width + 4 : p.blade < pile.origin.x() - 4;
    if (!atEnd) return;
    for (const SnowPile::Piece& piece : pile.lower()) {
        const double u1 = rng.unit(), u2 = rng.unit();
        makeChunk(*field, *d, piece.x, piece.y, dir * (40 + 110 * u1), -(20 + 100 * u2), piece.volume);
    }
    field->loose->addSublayer(p.layer);
    p.fall = Plow::Fall{p.blade - 26 * dir, pile.origin.y() - 24, cruise * dir, -40, 0, 0};
}

} // namespace tw
