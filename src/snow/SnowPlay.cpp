// The pointer's play with the snow, without any click: sweeping snow off the piles as flying
// lumps, rolling it into a ball while Alt is held and throwing that ball when Alt is let go,
// touching resting balls and presents, and the flurry a fast to-and-fro raises. Runs inside the
// frame step, after the flakes and lumps of every display have moved.
#include "snow/Snow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tw {

namespace {
constexpr std::size_t roomForChunk = Snow::Field::mostChunks - 1;   // a lump is made only while the field holds this many or fewer
// The carried ball holds no more snow than this (a radius of about 25.9 pt).
constexpr double fullBall = 4200;
// A ball released with less snow than this crumbles on the spot.
constexpr double smallestThrow = 30;
// A throw's speed on either axis.
constexpr double fastestThrow = 1900;
} // namespace

void Snow::play(const Hand& hand, Field& field, double speed, double now) {
    const ScreenInfo& d = *hand.screen;
    // The beds under the pointer's display, front to back as this frame's surfaces came.
    handBeds_.clear();
    for (std::uint32_t id : present_) {
        SnowPile& p = piles.at(id);
        if (p.screen == d.id) handBeds_.emplace_back(id, &p);
    }

    // Sweeping: with Alt held the scoops roll into the carried ball, else they fly off.
    if (speed > 30 || carried) {
        const double radius = !carried ? 13 : carried->gift ? 14 : carried->radius() + 5;
        for (auto& [id, bed] : handBeds_) {
            if (const auto piece = bed->scoop(hand.at, radius)) {
                markUrgent(id);
                if (hand.option) pack(piece->volume, hand.at, d, field);
                else spray(*piece, field, d);
            }
        }
    }

    // The flurry: three fast reversals within 0.6 s, at most every 1.6 s.
    if (speed > 1000) {
        if (pointerV_.x() * swing_.x() + pointerV_.y() * swing_.y() < 0) reversals_.push_back(now);
        swing_ = pointerV_;
    }
    std::erase_if(reversals_, [&](double t) { return now - t > 0.6; });
    if (reversals_.size() >= 3 && now - flurryAt_ > 1.6) {
        flurryAt_ = now;
        reversals_.clear();
        stirUp(hand.at, handBeds_, field, d);
        for (const auto& [id, bed] : handBeds_) markUrgent(id);
    }
    carry(hand, speed, field);
}

void Snow::placeFlying(Ball& b, const ScreenInfo& d) {
    b.layer->setPosition(QPointF(b.x - d.quartz.left(), d.quartz.height() - (b.y - d.quartz.top())));
    b.layer->setTransform(QTransform().rotateRadians(-b.angle));
}

void Snow::pack(double volume, QPointF at, const ScreenInfo& d, Field& field) {
    if (!carried) {
        carried = std::make_shared<Ball>(0, d.id, std::nullopt);
        carried->x = at.x();
        carried->y = at.y();
        field.loose->addSublayer(carried->layer);
    }
    // Past a full ball the snow taken is lost.
    carried->volume = std::min(carried->volume + volume, fullBall);
}

void Snow::carry(const Hand& hand, double speed, Field& field) {
    const ScreenInfo& d = *hand.screen;
    const QPointF p = hand.at;
    if (hand.option) {
        if (!carried) {
            // Picks up the top of a stack (or a present) close under the pointer.
            for (auto it = balls.begin(); it != balls.end(); ++it) {
                Ball& b = **it;
                if (!b.pile || b.display != d.id || standsOn(b)) continue;
                const double reach = b.gift ? 15 : b.radius() + 6;
                if (!(std::hypot(b.x - p.x(), b.y - p.y()) < reach)) continue;
                detach(b);
                carried = *it;
                balls.erase(it);
                field.loose->addSublayer(carried->layer);
                break;
            }
        }
        if (!carried) return;
        Ball& b = *carried;
        const double r = b.radius();
        b.angle += (p.x() - b.x) / std::max(r, 4.0);   // it rolls as it moves sideways
        b.x = p.x();
        b.y = p.y() + 0.25 * r;                        // hanging a little below the pointer's tip
        if (b.display != d.id) {
            b.display = d.id;
            field.loose->addSublayer(b.layer);
        }
        b.fit();
        placeFlying(b, d);
        return;
    }

    if (carried) {
        BallPtr b = std::move(carried);
        carried.reset();
        if (b->volume < smallestThrow) {
            burst(*b, nullptr, field);
        } else {
            b->vx = std::clamp(pointerV_.x(), -fastestThrow, fastestThrow);
            b->vy = std::clamp(pointerV_.y(), -fastestThrow, fastestThrow);
            b->age = 0;
            b->from = p;
            balls.push_back(std::move(b));
        }
    }

    // Touching what rests on the snow of this display, as the list was before any of it moved.
    touched_.clear();
    for (const BallPtr& b : balls)
        if (b->pile && b->display == d.id) touched_.push_back(b);
    for (const BallPtr& bp : touched_) {
        Ball& b = *bp;
        if (!b.pile) continue;   // knocked off with a ball touched before it
        const double dist = std::hypot(b.x - p.x(), b.y - p.y());
        if (!b.gift) {
            if (!(dist < b.radius() + 6)) continue;
            if (speed > 420) {
                topple(b, 0.5 * pointerV_.x(), 0.3 * pointerV_.y() - 90);
            } else if (speed > 80 && (b.under || standsOn(b))) {
                const double push = 0.3 * std::min(speed / 100, 3.5);
                base(b).leanV += pointerV_.x() >= 0 ? push : -push;
            }
        } else if (dist < 15 && speed > 30) {
            sparkle(field, b.x, b.y, 16);
            b.layer->removeFromSuperlayer();
            b.age = std::numeric_limits<double>::infinity();
            onGiftOpened();
        }
    }
    sweepBalls();
}

void Snow::spray(const SnowPile::Piece& piece, Field& field, const ScreenInfo& d) {
    // A larger piece becomes more lumps: one per 16 square points, at most 8.
    const double v = piece.volume;
    const int n = int(std::clamp(std::floor(v / 16), 1.0, 8.0));
    const double f = v / n;
    for (int i = 0; i < n; ++i) {
        // Six draws per lump whether or not it is made.
        const double u1 = rng.unit(), u2 = rng.unit(), u3 = rng.unit(), u4 = rng.unit(), u5 = rng.unit(),
                     u6 = rng.unit();
        if (!(f > 0.5) || field.chunks.size() > roomForChunk) continue;
        // Flung along the pointer's motion, scattered, and thrown up by 50 to 170 pt/s.
        makeChunk(field, d, piece.x + 10 * u1 - 5, piece.y - 3 * u2,
                  (0.2 + 0.35 * u3) * pointerV_.x() + (120 * u4 - 60),
                  (0.15 + 0.25 * u5) * pointerV_.y() - (50 + 120 * u6), f);
    }
}

void Snow::stirUp(QPointF p, const std::vector<std::pair<std::uint32_t, SnowPile*>>& beds, Field& field,
                  const ScreenInfo& d) {
    std::size_t m = 0;
    for (const auto& [id, bed] : beds) m += bed->heights.size();
    // Coarser groups on many columns keep the lumps within what a field holds.
    const std::size_t g = m < 520 ? 2 : m / 260 + 1;

    for (const auto& [id, bed] : beds) {
        SnowPile& pile = *bed;
        const std::size_t n = pile.heights.size();
        pieces_.clear();
        for (std::size_t c0 = 0; c0 < n; c0 += g) {
            const std::size_t c1 = std::min(c0 + g, n);
            float loss = 0, deepest = 0;
            for (std::size_t i = c0; i < c1; ++i) {
                float& h = pile.heights[i];
                const double centre = pile.origin.x() + 4 * double(i) + 2;
                const bool open = std::any_of(pile.exposed.begin(), pile.exposed.end(),
                                              [&](const ClosedRange& r) { return r.contains(centre); });
                if (!(h > 0.1f) || !open) continue;
                const float cut = h * 0.94f;
                deepest = std::max(deepest, h);
                loss += cut;
                h -= cut;
                pile.dirty = true;
            }
            if (loss > 0.3f)
                pieces_.push_back({pile.origin.x() + 2 * double(c0 + c1), pile.origin.y() - 0.6 * double(deepest),
                                   double(loss) * 4});
        }
        if (!pieces_.empty()) {
            pile.dirty = true;
            pile.restless = 14;
        }
        // The snow leaps up and wheels around the pointer.
        for (const SnowPile::Piece& piece : pieces_) {
            const double ox = piece.x - p.x(), oy = piece.y - p.y();
            const double dist = std::max(std::hypot(ox, oy), 60.0);
            const double u1 = rng.unit(), u2 = rng.unit();
            if (field.chunks.size() > roomForChunk) continue;
            makeChunk(field, d, piece.x, piece.y, 60 * ox / dist - 240 * oy / dist + (220 * u1 - 110),
                      150 * ox / dist - (260 + 300 * u2), piece.volume);
        }
        // The balls resting on its snow are thrown off, two draws each, the first for vx.
        touched_.clear();
        for (const BallPtr& b : balls)
            if (b->pile == id && !b->under) touched_.push_back(b);
        for (const BallPtr& b : touched_) {
            const double u = rng.unit(), u2 = rng.unit();
            topple(*b, 320 * u - 160, -(160 * u2 + 220));
        }
    }

    // Every flake swirls around the pointer and is lifted a little; far ones still feel it.
    for (Flake& f : field.flakes) {
        const double ox = f.x - p.x(), oy = f.y - p.y();
        const double dist = std::max(std::hypot(ox, oy), 40.0);
        const double k = 420 / (dist / 260 + 1);
        f.vx += -k * oy / dist;
        f.vy += k * ox / dist - 0.35 * k;
    }
}

} // namespace tw
