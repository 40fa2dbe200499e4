// The snowballs: their flight, the things they hit, stacking into little snowmen, resting on the
// piles, the snowmen's sway and fall, and the cap on lying snowballs. The unit draws come from the
// model's generator in the order written here.
#include "snow/Snow.h"

#include "snow/SantaArt.h"
#include "snow/SnowArt.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tw {

namespace {

constexpr double gravity = 1500;          // points per second squared
// An age of infinity marks a ball as gone. Adding a frame's dt leaves it infinite, so the exact
// comparisons with this value keep working until sweepBalls() erases the ball.
constexpr double dead = std::numeric_limits<double>::infinity();
constexpr double giftRadius = 9;
constexpr double giftSide = 22;
// Radius of a lump of n square points, for the puffs.
constexpr double puffVolume = 6;          // a ball set down
constexpr double snowmanPuffVolume = 9;   // a little snowman finished
// More lying plain snowballs than this, and the longest-lying free one bursts.
constexpr std::size_t mostLying = 16;

const ScreenInfo* screenWithId(const std::vector<ScreenInfo>& screens, std::uint32_t id) {
    for (const ScreenInfo& s : screens)
        if (s.id == id) return &s;
    return nullptr;
}

void strip(Layer& layer) {
    // A copy: removing a sublayer changes the list.
    const std::vector<LayerPtr> decorations = layer.sublayers();
    for (const LayerPtr& l : decorations) l->removeFromSuperlayer();
}

} // namespace

// --- Ball ---

Snow::Ball::Ball(double volume_, std::uint32_t display_, std::optional<int> gift_)
    : volume(volume_), display(display_), layer(Layer::make()), gift(gift_) {
    layer->setContentsScale(2);
    if (gift) {
        const auto& pictures = SantaArt::gifts();
        // The index is taken modulo n, so there must be at least one picture. The double remainder
        // brings negative numbers into range: with five pictures, gift -1 becomes -1, then 4, then
        // 4.
        const int n = int(pictures.size());
        layer->setContents(pictures[std::size_t(((*gift % n) + n) % n)]);
    } else {
        layer->setContents(SnowArt::ball());
    }
}

// Volume is an area in square points, read as 2 * pi * r * r, so about 905 gives a radius of 12. A
// negative volume makes the root NaN and falls back to the smallest radius, because std::clamp
// would let NaN through.
double Snow::Ball::radius() const {
    if (gift) return giftRadius;
    const double r = std::sqrt(volume / (2 * M_PI));
    return std::isnan(r) ? 3.5 : std::clamp(r, 3.5, 26.0);
}

void Snow::Ball::fit() {
    if (gift) {
        layer->setBounds(QRectF(0, 0, giftSide, giftSide));
        return;
    }
    // The picture is 48 pt with a 44 pt ball inside.
    const double side = 2 * radius() * 48 / 44;
    layer->setBounds(QRectF(0, 0, side, side));
    // Decorations are placed in the ball's own bounds, so they must be centred again when those
    // change. Only their position follows; they keep the size stack() gave them.
    for (const LayerPtr& l : layer->sublayers()) l->setPosition(QPointF(side / 2, side / 2));
}

// --- Helpers ---

Snow::Ball& Snow::base(Ball& b) {
    // Follows the links down to the ball lying on the snow; a ball standing on nothing is its own
    // base. The links must never form a ring, or this would not end.
    Ball* at = &b;
    while (at->under) at = at->under.get();
    return *at;
}

// Links run only from the upper ball to the lower one, so finding what stands on a ball means
// scanning the whole list.
bool Snow::standsOn(const Ball& b) const {
    return std::any_of(balls.begin(), balls.end(), [&](const BallPtr& o) { return o->under.get() == &b; });
}

// Balls are marked dead first and erased here later, so code walking the list can end a ball
// without shifting the ones after it.
void Snow::sweepBalls() {
    std::erase_if(balls, [](const BallPtr& b) {
        if (b->age != dead) return false;
        b->layer->removeFromSuperlayer();
        return true;
    });
}

// An unknown display just drops the lump. Callers draw their random numbers before calling, so a
// dropped lump does not change the sequence of later draws.
void Snow::lumpFor(const Ball& b, Field& field, double x, double y, double vx, double vy, double volume) {
    if (!screens_) return;
    if (const ScreenInfo* d = screenWithId(*screens_, b.display)) makeChunk(field, *d, x, y, vx, vy, volume);
}

// Walks downwards only: a snowman loses its dressing on b and on the balls below it, while those
// above are left to the caller. The walk needs the under links, so b's own is cleared after it.
void Snow::detach(Ball& b) {
    for (Ball* at = &b; at; at = at->under.get()) {
        if (!at->dressed) continue;
        at->dressed = false;
        strip(*at->layer);
    }
    b.pile.reset();
    b.under.reset();
    b.level = 0;
}

// --- Operations ---

void Snow::burst(Ball& b, SnowPile* onto, Field& field) {
    detach(b);
    const double v = b.volume;
    // One lump for every 45 of volume, kept between 6 and 16: a volume of 450 gives 10 lumps, 100
    // still gives 6. Without a pile, those 10 lumps carry 0.9 * 450 / 10 = 40.5 each.
    const int n = int(std::clamp(std::trunc(std::isfinite(v) ? v / 45 : 0), 6.0, 16.0));
    const double R = b.radius();
    double f = 0.9;
    if (onto) {
        // The pile takes 0.6 of the volume and the lumps share 0.35 instead of 0.9, so the ball
        // does not leave more snow than it held. For a present, 14.4 is the same 1.6 times its
        // fixed radius of 9.
        onto->add(0.6 * v, b.x, b.gift ? 14.4 : 1.6 * R, false);
        f = 0.35;
    }
    const double w = f * v / n;
    for (int i = 0; i < n; ++i) {
        // Both numbers are drawn even when the lumps are too small to make, so the generator moves
        // on by the same amount for a given n.
        const double u1 = rng.unit(), u2 = rng.unit();
        const double a = 6.28 * u1, c = 70 + 190 * u2;
        if (w > 0.5)
            lumpFor(b, field, b.x + std::cos(a) * R / 2, b.y + std::sin(a) * R / 2, c * std::cos(a) + 0.2 * b.vx,
                    0.8 * c * std::sin(a) - 60 + 0.1 * b.vy, w);
    }
    b.layer->removeFromSuperlayer();
    b.age = dead;
    if (carried.get() == &b) carried.reset();
}

void Snow::topple(Ball& b, double vx, double vy) {
    if (!b.pile) return;
    Field* field = fieldOn(b.display);
    if (!field) return;
    // The ball and everything standing on it, lowest first.
    group_.clear();
    // Finds the list's own pointer to b, since the group holds pointers, not references. A ball
    // that is not in the list is left as it is.
    for (const BallPtr& o : balls)
        if (o.get() == &b) group_.push_back(o);
    if (group_.empty()) return;
    // The list need not be ordered by level, so passes repeat until one adds nothing. If the head
    // comes before the middle ball in the list, the first pass adds the middle and the second the
    // head.
    for (bool grew = true; grew;) {
        grew = false;
        for (const BallPtr& o : balls) {
            if (!o->pile || !o->under) continue;
            if (std::find(group_.begin(), group_.end(), o) != group_.end()) continue;
            if (std::find(group_.begin(), group_.end(), o->under) == group_.end()) continue;
            group_.push_back(o);
            grew = true;
        }
    }
    // This also undresses the balls below b, which stay lying: knocking the middle out of a
    // snowman leaves a plain ball on the ground.
    detach(b);
    const ScreenInfo* d = screens_ ? screenWithId(*screens_, b.display) : nullptr;
    for (std::size_t i = 0; i < group_.size(); ++i) {
        Ball& m = *group_[i];
        if (m.dressed) {
            strip(*m.layer);
            m.dressed = false;
        }
        m.pile.reset();
        m.under.reset();
        m.level = 0;
        // Age now counts time in flight. A ball that had lain for 40 seconds would otherwise be
        // over the 12 second flight limit and vanish in the next flight step.
        m.age = 0;
        const double u = rng.unit();
        // Higher balls fly further and higher.
        m.vx = (60 * u - 30) + (1 + 0.25 * double(i)) * vx;
        // y grows downwards here, so a negative speed is upwards. With vx 130 and vy -50, the
        // third ball gets 1.5 * 130 = 195 sideways, give or take 30, and -110 upwards.
        m.vy = vy - 30 * double(i);
        field->loose->addSublayer(m.layer);
        if (d) placeFlying(m, *d);
    }
    group_.clear();
}

void Snow::stack(const BallPtr& sp, const BallPtr& bp, Field& field) {
    Ball& s = *sp;
    Ball& b = *bp;
    if (!b.pile) return;
    const auto it = piles.find(*b.pile);
    // Both early returns come before s is touched, so a ball that finds no pile under its partner
    // simply stays in flight.
    if (it == piles.end()) return;
    s.pile = b.pile;
    s.along = b.along;
    s.under = bp;
    s.level = b.level + 1;
    s.vx = s.vy = 0;
    s.angle = 0;
    s.age = 0;
    s.x = b.x;
    // Centres sit at 0.74 of the touching distance, so two balls of radius 12 are 17.76 apart and
    // press into each other. stepBalls() uses the same factor when it places stacks; if they
    // differed, the ball would jump.
    s.y = b.y - 0.74 * (b.radius() + s.radius());
    s.fit();
    s.layer->setTransform(QTransform());
    if (const PileLayers* l = pileLayers(*b.pile)) l->perch->addSublayer(s.layer);
    const SnowPile& pile = it->second;
    // The perch measures from the pile's origin with y upwards, so the vertical difference is
    // reversed: a ball at y 770 over an origin at 800 sits at 30.
    s.layer->setPosition(QPointF(s.x - pile.origin.x(), pile.origin.y() - s.y));
    if (s.level != 2 || !b.under) return;

    // The third ball: a little snowman, dressed with a face on the head and arms on the middle.
    Ball& m = b;
    Ball& ground = *m.under;
    auto decorate = [](Ball& ball, const QImage& picture, double w, double h) {
        // The pictures are sized for a ball of radius 12. A head of radius 18 gives k = 1.5 and a
        // face 90 points square.
        const double k = ball.radius() / 12;
        const LayerPtr l = Layer::make();
        l->setContents(picture);
        l->setContentsScale(2);
        l->setBounds(QRectF(0, 0, w * k, h * k));
        const QRectF bounds = ball.layer->bounds();
        l->setPosition(bounds.center());
        ball.layer->addSublayer(l);
    };
    decorate(s, SnowArt::face(), 60, 60);
    decorate(m, SnowArt::arms(), 84, 48);
    // The ground ball gets no picture but carries the mark too, so the cap on lying balls passes
    // over all three.
    s.dressed = m.dressed = ground.dressed = true;
    for (int i = 0; i < 10; ++i) {
        const double u1 = rng.unit(), u2 = rng.unit();
        const double a = 6.28 * u1, s2 = 90 + 130 * u2;
        lumpFor(s, field, s.x + 14 * std::cos(a), m.y + 14 * std::sin(a), s2 * std::cos(a), 160 * std::sin(a) - 120,
                snowmanPuffVolume);
    }
    onLittleSnowman();
}

void Snow::rest(Ball& b, std::uint32_t id, SnowPile& pile, Field& field) {
    b.pile = id;
    // Kept relative to the pile's origin, so the ball travels along when the pile moves;
    // stepBalls() works x out from it again each frame.
    b.along = b.x - pile.origin.x();
    b.under.reset();
    b.level = 0;
    b.vx = b.vy = 0;
    b.angle = 0;
    // From here age counts time lying in the snow, which decides when a present opens and which
    // ball the cap bursts.
    b.age = 0;
    b.fit();
    b.layer->setTransform(QTransform());
    if (const PileLayers* l = pileLayers(id)) l->perch->addSublayer(b.layer);
    b.layer->setPosition(QPointF(b.x - pile.origin.x(), pile.origin.y() - b.y));
    const double R = b.radius();
    for (int i = 0; i < 3; ++i) {
        const double u1 = rng.unit(), u2 = rng.unit(), u3 = rng.unit();
        lumpFor(b, field, b.x + (2 * u1 - 1) * R, b.y + 0.6 * R, 180 * u2 - 90, -(40 + 80 * u3), puffVolume);
    }
}

// --- The frame step ---

void Snow::stepBalls(const WindowSnapshot& snap, const std::vector<ScreenInfo>& screens, double dt) {
    if (balls.empty()) return;
    // Air drag on the sideways speed, exponential in dt so that it does not depend on the frame
    // rate; the speed halves in about 2.8 seconds.
    const double e = std::exp(-0.25 * dt);

    // 1. Flight. A ball may be appended while the list is walked (a target's answer may throw one
    // at once); it flies from the next frame.
    const std::size_t flying = balls.size();
    for (std::size_t i = 0; i < flying && i < balls.size(); ++i) {
        // A copy of the pointer, because a ball appended during this pass may move the list's
        // elements in memory.
        const BallPtr bp = balls[i];
        Ball& b = *bp;
        if (b.pile || b.age == dead) continue;
        const ScreenInfo* d = screenWithId(screens, b.display);
        Field* field = fieldOn(b.display);
        if (!d || !field || snap.fullscreen.count(b.display)) {
            b.age = dead;
            continue;
        }
        const double r = b.radius();
        // The height before this frame's move, needed below to tell whether the ball crossed a
        // snow top or was already beneath it.
        const double y0 = b.y;
        b.vx *= e;
        b.vy += gravity * dt;
        b.x += b.vx * dt;
        b.y += b.vy * dt;
        b.angle += b.vx * dt / std::max(r, 4.0);
        b.age += dt;
        if (!(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.vx) && std::isfinite(b.vy))) {
            b.age = dead;
            continue;
        }
        const double speed = std::hypot(b.vx, b.vy);
        const QPointF centre(b.x, b.y);

        if (!b.gift) {
            // Targets, asked once for this ball.
            bool hit = false;
            const std::vector<Target> list = targets();
            for (const Target& t : list) {
                if (!(std::isfinite(t.rect.x()) && std::isfinite(t.rect.y()) && std::isfinite(t.rect.width()) &&
                      std::isfinite(t.rect.height())))
                    continue;
                if (b.owner != 0 && t.owner == b.owner) continue;   // never the target it came from
                if (!t.rect.adjusted(-r / 2, -r / 2, r / 2, r / 2).contains(centre)) continue;
                if (t.behindWindows &&
                    std::any_of(snap.occluders.begin(), snap.occluders.end(), [&](const QRectF& o) { return o.contains(centre); }))
                    continue;
                // The ball is finished before the target answers, so an answer that throws a new
                // ball already finds this one dead.
                burst(b, nullptr, *field);
                if (t.hit) t.hit(b.from, !b.friendly);
                hit = true;
                break;
            }
            if (hit) continue;

            // Catching: a ball thrown at the pointer reaches it.
            if (b.hunting && hand_ && std::hypot(b.x - hand_->x(), b.y - hand_->y()) < r + 13) {
                burst(b, nullptr, *field);
                onCaught();
                continue;
            }

            // Hitting a ball lying in the snow.
            if (b.vy > 0 || b.friendly) {
                BallPtr lying;
                for (const BallPtr& o : balls) {
                    if (o == bp || !o->pile || o->gift || o->display != b.display) continue;
                    // Unless friendly, a ball hits only those whose centre is lower than its own.
                    if (!b.friendly && !(o->y > b.y)) continue;
                    // Compares bases, so a ball passes every member of the stack that threw it;
                    // thrower has to point at that stack's bottom ball.
                    if (b.thrower && &base(*o) == b.thrower.get()) continue;
                    if (std::hypot(o->x - b.x, o->y - b.y) < 0.92 * (o->radius() + r)) {
                        lying = o;
                        break;
                    }
                }
                if (lying) {
                    if (b.friendly) {
                        // The push goes to the base, which holds the lean for the whole stack. A
                        // ball with nothing on it has its lean cleared in step 3, so there the
                        // push has no effect.
                        base(*lying).leanV += b.vx >= 0 ? 3.2 : -3.2;
                        burst(b, nullptr, *field);
                    } else if (speed < 700 && !standsOn(*lying) && lying->level <= 1 && r <= 1.35 * lying->radius()) {
                        stack(bp, lying, *field);
                    } else {
                        // Read before topple(), which clears the lying ball's pile.
                        const std::optional<std::uint32_t> pileId = lying->pile;
                        // The upward speed is at least 80: a vy of 900 gives 60, which becomes
                        // -80, while 100 gives -100.
                        if (speed >= 700) topple(*lying, 0.45 * b.vx, std::min(0.2 * b.vy - 120, -80.0));
                        SnowPile* onto = nullptr;
                        if (pileId)
                            if (auto it = piles.find(*pileId); it != piles.end()) onto = &it->second;
                        burst(b, onto, *field);
                    }
                    continue;
                }
            }
        }

        // Landing: the ball's lower part crossed a snow top this frame; front-most pile first.
        if (b.vy > 0) {
            bool landed = false;
            for (std::uint32_t id : present_) {
                // at() throws for an unknown id, so present_ may list only piles that exist.
                SnowPile& pile = piles.at(id);
                if (pile.screen != b.display) continue;
                if (!(pile.origin.x() <= b.x && b.x <= pile.origin.x() + pile.width)) continue;
                const std::optional<double> t = pile.top(b.x);
                // Tests the point 0.8 r below the centre. With r = 10 and the top at 600, a move
                // from y 590 to 596 takes that point from 598 to 604, a landing. The first half,
                // with 2 points of slack, rejects balls that were already under the top.
                if (!t || !(*t + 2 >= y0 + 0.8 * r && b.y + 0.8 * r > *t)) continue;
                if (!b.gift && (speed >= 620 || b.friendly)) burst(b, &pile, *field);
                else rest(b, id, pile, *field);
                landed = true;
                break;
            }
            if (landed) continue;
        }

        // The side walls.
        const QRectF& q = d->quartz;
        if (b.x - r < q.left() || b.x + r > q.right()) {
            if (!b.gift && std::abs(b.vx) > 520) {
                burst(b, nullptr, *field);
                continue;
            }
            // The inner max keeps the upper limit from falling below the lower one on a display
            // narrower than the ball, which std::clamp does not allow.
            b.x = std::clamp(b.x, q.left() + r, std::max(q.left() + r, q.right() - r));
            b.vx = -0.35 * b.vx;
        }

        // The bottom: a present opens there; anything far below it, or too old, is gone.
        if (b.gift && b.y > q.bottom() - 10) {
            sparkle(*field, b.x, q.bottom() - 12, 12);
            b.layer->removeFromSuperlayer();
            b.age = dead;
            continue;
        }
        if (b.y - r > q.bottom() + 10 || b.age > 12) {
            b.age = dead;
            continue;
        }

        b.fit();
        placeFlying(b, *d);
    }

    // 2. Sweep.
    sweepBalls();

    // 3. Resting, every ball after the one it stands on.
    // A stable insertion sort by level: balls are few, and it needs no buffer (a frame allocates
    // nothing).
    order_.assign(balls.begin(), balls.end());
    // Lower balls must be placed first: each upper ball is positioned from its under ball's x and
    // y, which would otherwise be a frame old.
    for (std::size_t i = 1; i < order_.size(); ++i)
        for (std::size_t j = i; j > 0 && order_[j - 1]->level > order_[j]->level; --j) std::swap(order_[j - 1], order_[j]);
    for (const BallPtr& bp : order_) {
        Ball& b = *bp;
        if (!b.pile) continue;
        const auto it = piles.find(*b.pile);
        if (it == piles.end()) continue;
        SnowPile& pile = it->second;
        b.age += dt;
        const double r = b.radius();
        if (b.under) {
            const Ball& ground = base(b);
            // Higher balls lean more, so the stack bends in a curve: 1.3 times the base's lean at
            // level 1 and 1.6 times at level 2.
            const double theta = ground.lean * (1 + 0.3 * b.level);
            const double dist = 0.74 * (b.under->radius() + r);
            b.x = b.under->x + std::sin(theta) * dist;
            b.y = b.under->y - std::cos(theta) * dist;
            b.layer->setTransform(QTransform().rotateRadians(-theta));
        } else {
            b.x = pile.origin.x() + b.along;
            const auto i = pile.index(b.x);
            const double h = i ? double(pile.heights[*i]) / 2 : 0;
            // With snow 20 points high and r = 10, the centre is 28.4 above the origin, so the
            // lowest 1.6 points are sunk in.
            b.y = pile.origin.y() - h - 0.84 * r;   // it sits a little into the snow
            if (standsOn(b)) {
                // A damped spring, driven by the surface's jolts.
                b.leanV += (-130 * b.lean - 9 * b.leanV - pile.jolt / 46) * dt;
                // The speed is updated first and the new speed moves the lean, which keeps the
                // spring steady at ordinary frame times. Left alone it sways about every 0.6
                // seconds and dies away; the next line ends the last tiny motion.
                b.lean += b.leanV * dt;
                if (std::abs(b.lean) < 0.002 && std::abs(b.leanV) < 0.02) b.lean = b.leanV = 0;
                b.layer->setTransform(QTransform().rotateRadians(-b.lean));
            } else if (b.lean != 0 || b.leanV != 0) {
                b.lean = b.leanV = 0;
                b.layer->setTransform(QTransform());
            }
        }
        b.display = pile.screen;
        b.layer->setPosition(QPointF(b.x - pile.origin.x(), pile.origin.y() - b.y));
    }

    // 4. A stack leaning too far falls apart.
    for (const BallPtr& bp : order_) {
        Ball& b = *bp;
        if (!b.pile || b.under || !(std::abs(b.lean) > 0.62)) continue;
        const bool right = b.lean > 0;
        // topple() leaves the lean alone, so it is cleared here, once its direction has been read.
        b.lean = b.leanV = 0;
        topple(b, right ? 130 : -130, -50);
    }

    // 5. A present lying long enough opens by itself.
    for (const BallPtr& bp : balls) {
        Ball& b = *bp;
        if (!b.gift || !b.pile || !(b.age > 150)) continue;
        Field* field = fieldOn(b.display);
        if (!field) continue;
        sparkle(*field, b.x, b.y, 16);
        b.layer->removeFromSuperlayer();
        b.age = dead;
        onGiftOpened();
    }

    // 6. Sweep again.
    sweepBalls();

    // 7. The cap: the longest-lying plain snowball that nothing stands on bursts onto its pile.
    std::size_t lyingCount = 0;
    Ball* oldest = nullptr;
    for (const BallPtr& bp : balls) {
        Ball& b = *bp;
        if (!b.pile || b.gift || b.dressed) continue;
        // Balls carrying others count too, although only a ball with nothing on it can be chosen.
        // The 17th lying ball sets off a burst, and at most one bursts per frame.
        ++lyingCount;
        if (standsOn(b)) continue;
        if (!oldest || b.age > oldest->age) oldest = &b;
    }
    if (lyingCount > mostLying && oldest) {
        if (Field* field = fieldOn(oldest->display)) {
            SnowPile* onto = nullptr;
            if (auto it = piles.find(*oldest->pile); it != piles.end()) onto = &it->second;
            burst(*oldest, onto, *field);
            sweepBalls();
        }
    }
    // Lets go of the pointers, so balls already swept are not held until the next frame.
    order_.clear();
}

} // namespace tw
