// The snow's toys: presents dropped into the snow, the glitter motes their sparkles are made of
// (the plough's exhaust puffs are motes too), and the little snowmen's snowball fights. Every draw
// but the fight's choice of thrower and target comes from the model's generator in the order
// written here.
#include "snow/Snow.h"

#include "snow/SantaArt.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tw {

namespace {
constexpr std::size_t mostGifts = 8;
constexpr std::size_t mostMotes = 260;
constexpr int puffSprite = 2;   // after the two sparkles
} // namespace

const QImage& Snow::puffImage() {
    // The exhaust's grey, at two pixels a point for a 16 pt puff.
    static const QImage image = discImage(QColor(217, 222, 230), 32);
    return image;
}

void Snow::dropGift(QPointF at, QPointF velocity, std::uint32_t display) {
    if (!(std::isfinite(at.x()) && std::isfinite(at.y()) && std::isfinite(velocity.x()) && std::isfinite(velocity.y())))
        return;
    const auto gifts = std::count_if(balls.begin(), balls.end(), [](const BallPtr& b) { return b->gift.has_value(); });
    if (std::size_t(gifts) >= mostGifts) return;
    Field* field = fieldFor(display);
    if (!field) return;
    const int kind = int(2.99 * rng.unit());
    auto b = std::make_shared<Ball>(100, display, kind);
    b->x = at.x();
    b->y = at.y();
    b->from = at;
    b->vx = velocity.x();
    b->vy = velocity.y();
    b->fit();
    field->loose->addSublayer(b->layer);
    balls.push_back(std::move(b));
}

void Snow::sparkle(Field& field, double x, double y, int count) {
    for (int i = 0; i < count; ++i) {
        // Six draws per sparkle, even when the field is full.
        const double u1 = rng.unit(), u2 = rng.unit(), u3 = rng.unit(), u4 = rng.unit(), u5 = rng.unit(),
                     u6 = rng.unit();
        const double a = 6.28 * u1, c = 40 + 150 * u2;
        Mote m;
        m.x = x;
        m.y = y;
        m.vx = c * std::cos(a);
        m.vy = c * std::sin(a) - 70;   // up and out, then falling back
        m.life = 0.6 + 0.6 * u3;
        m.size = 7 + 7 * u4;
        m.spin = 8 * u5 - 4;
        m.weight = 240;
        mote(field, m, u6 < 0.6 ? 0 : 1);
    }
}

void Snow::mote(Field& field, const Mote& m, int image) {
    if (field.motes.size() >= mostMotes) return;
    if (!(std::isfinite(m.x) && std::isfinite(m.y) && std::isfinite(m.vx) && std::isfinite(m.vy))) return;
    field.motes.push_back(m);
    SpriteListLayer::Sprite s;
    s.image = std::uint32_t(m.puff ? puffSprite : image);
    s.opacity = 0;   // the first step fades it in
    field.moteSprites->edit().push_back(s);
}

void Snow::stepMotes(Field& field, const ScreenInfo& d, double dt) {
    if (field.motes.empty()) return;
    std::vector<SpriteListLayer::Sprite>& sprites = field.moteSprites->edit();
    for (std::size_t i = 0; i < field.motes.size();) {
        Mote& m = field.motes[i];
        if (m.age + dt >= m.life) {
            // The last mote takes this one's place, as its sprite does.
            m = field.motes.back();
            field.motes.pop_back();
            sprites[i] = sprites.back();
            sprites.pop_back();
            continue;
        }
        m.age += dt;
        const double k = 1 - m.age / m.life;   // what is left of its life
        const double scale = m.puff ? (1 - k) * 1.1 + 0.6 : 0.65 * k + 0.35;
        m.vx *= std::exp(-1.4 * dt);
        m.vy += m.weight * dt;
        m.x += m.vx * dt;
        m.y += m.vy * dt;
        SpriteListLayer::Sprite& s = sprites[i];
        s.side = float(m.size * scale);
        s.x = float(m.x - d.quartz.left());
        s.y = float(d.quartz.height() - (m.y - d.quartz.top()));
        s.opacity = float(m.puff ? 0.5 * k : std::min(1.7 * k, 1.0));
        s.turn = m.puff ? 0 : float(m.age * m.spin);
        ++i;
    }
}

void Snow::snowballFight() {
    // The heads of little snowmen standing on open snow of a pile in view.
    order_.clear();
    for (const BallPtr& b : balls) {
        if (!b->dressed || b->level != 2 || !b->pile || !isPresent(*b->pile)) continue;
        const SnowPile& pile = piles.at(*b->pile);
        if (std::any_of(pile.exposed.begin(), pile.exposed.end(), [&](const ClosedRange& r) { return r.contains(b->x); }))
            order_.push_back(b);
    }
    if (order_.empty()) return;
    const BallPtr h = order_[fightRandom->bounded(quint32(order_.size()))];
    touched_.clear();
    for (const BallPtr& o : order_)
        if (o != h && o->display == h->display) touched_.push_back(o);
    order_.clear();
    if (!h->under) return;
    const Ball& m = *h->under;

    QPointF aim;
    if (!touched_.empty()) {
        const BallPtr& other = touched_[fightRandom->bounded(quint32(touched_.size()))];
        aim = QPointF(other->x, other->y);
    } else {
        const auto pile = piles.find(*h->pile);
        if (pile == piles.end() || pile->second.screen != h->display) return;
        bool found = false;
        for (const Target& t : targets()) {
            if (!t.behindWindows) continue;
            if (!(std::isfinite(t.rect.x()) && std::isfinite(t.rect.y()) && std::isfinite(t.rect.width()) &&
                  std::isfinite(t.rect.height())))
                continue;
            aim = QPointF(t.rect.center().x(), t.rect.top() + 26);
            found = true;
            break;
        }
        if (!found) return;
    }
    touched_.clear();

    const double dir = aim.x() >= h->x ? 1 : -1;
    const double R = m.radius();
    // Out of the snowman's side, at arm height.
    const double x0 = m.x + 2.2 * R * dir, y0 = m.y - 0.8 * R;
    Ball& ground = base(*h);
    if (Field* field = fieldFor(h->display)) {
        auto ball = std::make_shared<Ball>(70, h->display, std::nullopt);
        ball->x = x0;
        ball->y = y0;
        const double dx = aim.x() - x0, dy = aim.y() - y0;
        // A lob that comes down on the aim after T seconds.
        const double T = std::clamp(std::hypot(dx, dy) / 480, 0.7, 1.3);
        ball->vx = dx / T;
        ball->vy = (dy - 750 * T * T) / T;
        ball->friendly = true;
        ball->hunting = false;
        for (const BallPtr& b : balls)
            if (b.get() == &ground) ball->thrower = b;
        ball->from = QPointF(x0, y0);
        ball->fit();
        field->loose->addSublayer(ball->layer);
        balls.push_back(std::move(ball));
        ++throwsSoFar;
    }
    // The snowman rocks back from its throw.
    ground.leanV += -2.4 * dir;
}

void Snow::stepToys(bool ploughs, const std::vector<ScreenInfo>& screens, double now,
                    double dt) {
    // Fights: the first 10 s after the toys first run, then every 13 to 24 s.
    if (fightAt == std::numeric_limits<double>::infinity()) fightAt = now + 10;
    if (now >= fightAt) {
        fightAt = now + 13 + 11 * rng.unit();
        snowballFight();
    }
    // The snowplough.
    if (!plow) lookForPile(ploughs, now);
    if (plow) stepPlow(screens, now, dt);
}

} // namespace tw
