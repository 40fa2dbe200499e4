// The flakes and loose lumps in a display's air: how they are made, move, land and leave. The
// unit draws come from the model's generator in the order written here; a fixed seed replays
// them only in that order.
#include "snow/Snow.h"

#include "gfx/Canvas.h"
#include "snow/SnowArt.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

constexpr double windOf[] = {12, 20, 56};   // light, snowy, blizzard; points per second
constexpr std::size_t mostChunks = Snow::Field::mostChunks;

// The bed a thing falling through x from oldY to newY lands on: the first, in the beds' order,
// whose open stretch holds x and whose snow top it crossed (the top, give or take `slack` above).
// Positions that are not finite reach no column.
SnowPile* landing(const std::vector<SnowPile*>& beds, double x, double oldY, double newY, double slack) {
    for (SnowPile* bed : beds) {
        const double from = bed->origin.x();
        if (!(x >= from && x <= from + bed->width)) continue;
        const double c = std::floor((x - from) / SnowPile::columnWidth);
        if (!(c >= 0 && c < double(bed->heights.size()))) continue;
        const bool open = std::any_of(bed->exposed.begin(), bed->exposed.end(), [&](const ClosedRange& r) { return r.contains(x); });
        if (!open) continue;
        const double top = bed->origin.y() - double(bed->heights[std::size_t(c)]);
        if (oldY <= top + slack && top < newY) return bed;
    }
    return nullptr;
}

SpriteListLayer::Sprite placed(const ScreenInfo& d, double x, double y, SpriteListLayer::Sprite s) {
    s.x = float(x - d.quartz.left());
    s.y = float(d.quartz.height() - (y - d.quartz.top()));
    return s;
}

} // namespace

QImage Snow::discImage(const QColor& colour, int pixels) {
    QImage img(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(0, 0, pixels, pixels));
    p.end();
    return img;
}

const QImage& Snow::lumpImage() {
    // A white disc filling its square, drawn once at two pixels a point for a 14 pt lump (the
    // largest); smaller ones are averaged down from it.
    static const QImage image = discImage(SnowArt::white(), 28);
    return image;
}

void Snow::dress(Flake& f, SpriteListLayer::Sprite& s) {
    // Always all eight draws, whichever kind the first one picks.
    const double u1 = rng.unit(), u2 = rng.unit(), u3 = rng.unit(), u4 = rng.unit();
    const double u5 = rng.unit(), u6 = rng.unit(), u7 = rng.unit(), u8 = rng.unit();
    if (u1 < 0.1) {
        // A crystal: large, fast, spinning, and it never settles.
        s.image = 1;
        s.side = float(9 + 6 * u2);
        s.opacity = float(0.7 + 0.25 * u3);
        f.fall = 70 + 22 * u4;
        f.lands = false;
        f.spin = -0.8 + 1.6 * u5;
    } else {
        // A dot b points across in an image of 16 pt holding an 8.8 pt dot.
        const double b = 2.4 + 2.8 * u2 * u2;
        s.image = 0;
        s.side = float(16 * b / 8.8);
        s.opacity = float(0.72 + 0.28 * u3);
        f.fall = 34 + 7.5 * b - 5 + 10 * u4;
        f.lands = u5 < 0.62;
        f.spin = 0;
    }
    s.turn = 0;
    f.sway = 4 + 11 * u6;
    f.rate = 0.5 + u7;
    f.drift = 0.6 + 0.6 * u8;
}

void Snow::stepFlakes(Field& field, const ScreenInfo& d, bool snowing, SnowAmount amount,
                      const std::vector<SnowPile*>& beds, double now, double dt) {
    const QRectF& q = d.quartz;
    const std::size_t wanted = snowing ? std::size_t(flakeTarget(q, amount, calm_)) : 0;
    auto& flakes = field.flakes;

    // Every missing flake comes at once, spread over a display's height above the top edge, so a
    // new snowfall arrives as a gradual front.
    if (flakes.size() < wanted) {
        auto& sprites = field.flakeSprites->edit();
        while (flakes.size() < wanted) {
            Flake f;
            SpriteListLayer::Sprite s;
            dress(f, s);
            const double u9 = rng.unit(), u10 = rng.unit(), u11 = rng.unit();
            f.x = (q.left() - 60) + u9 * (q.width() + 120);
            f.y = (q.top() - q.height()) + u10 * (q.height() - 6);
            f.phase = u11 * 6.28;
            f.vx = 0;
            f.vy = f.fall;
            flakes.push_back(f);
            sprites.push_back(placed(d, f.x, f.y, s));
        }
    }
    if (flakes.empty()) return;

    // Once a frame: the wind, a slow gust that can blow either way, and the blends.
    const double hurry = SnowFall::hurry(amount);
    const double gust = (0.7 * std::cos(0.23 * now) + 0.3 * std::cos(0.61 * now + 1.3)) *
                        windOf[std::min<std::size_t>(std::size_t(amount), 2)] * calm_;
    const double volume = landingVolume(amount);
    const double pull = std::min(9 * dt, 1.0);
    const double blend = std::min(1.7 * dt, 1.0);
    auto& sprites = field.flakeSprites->edit();

    for (std::size_t i = 0; i < flakes.size();) {
        Flake f = flakes[i];
        // Stirs drag the flake towards 70 % of their velocity and push it outwards.
        for (const Stir& st : stirs_) {
            const double ox = f.x - st.x, oy = f.y - st.y;
            const double o2 = ox * ox + oy * oy;
            if (!(o2 < 14400)) continue;
            const double dist = std::max(std::sqrt(o2), 1.0);
            const double k = pull * (1 - dist / 120) * (1 - dist / 120);
            const double push = std::min(std::hypot(st.vx, st.vy), 900.0) * 0.16;
            f.vx += k * (0.7 * st.vx - f.vx) + k * push * ox / dist;
            f.vy += k * (0.7 * st.vy - f.vy) + k * push * oy / dist;
        }
        const double oldY = f.y;
        const double tx = f.sway * std::cos(f.rate * now + f.phase) + gust * f.drift;
        const double ty = hurry * f.fall;
        f.vx += (tx - f.vx) * blend;
        f.vy += (ty - f.vy) * blend;
        f.x += f.vx * dt;
        f.y += f.vy * dt;

        bool restart = f.y > q.bottom() + 12 || f.x < q.left() - 90 || f.x > q.right() + 90;
        if (!restart && f.lands && f.vy > 0) {
            if (SnowPile* bed = landing(beds, f.x, oldY, f.y, 0)) {
                bed->add(volume, f.x, 18, true);
                restart = true;
            }
        }
        if (restart) {
            if (wanted >= flakes.size()) {
                // Back to the top with its look unchanged.
                const double a = rng.unit(), b = rng.unit(), c = rng.unit();
                f.x = (q.left() - 60) + a * (q.width() + 120);
                f.y = (q.top() - 40) + b * 34;
                f.phase = c * 6.28;
                f.vx = 0;
                f.vy = f.fall;
            } else {
                // A surplus flake goes as it lands or leaves, never before.
                flakes[i] = flakes.back();
                flakes.pop_back();
                sprites[i] = sprites.back();
                sprites.pop_back();
                continue;
            }
        }
        SpriteListLayer::Sprite& s = sprites[i];
        s.x = float(f.x - q.left());
        s.y = float(q.height() - (f.y - q.top()));
        if (f.spin != 0) {
            f.angle += f.spin * dt;
            s.turn = float(f.angle);
        }
        flakes[i] = f;
        ++i;
    }
}

void Snow::stepChunks(Field& field, const ScreenInfo& d, const std::vector<SnowPile*>& beds, double dt) {
    auto& chunks = field.chunks;
    if (chunks.empty()) return;
    const QRectF& q = d.quartz;
    const double dragX = std::exp(-0.7 * dt), dragY = std::exp(-0.25 * dt);
    const double g = 980 * dt;
    auto& sprites = field.chunkSprites->edit();
    for (std::size_t i = 0; i < chunks.size();) {
        Chunk c = chunks[i];
        c.age += dt;
        c.vx *= dragX;
        c.vy = (c.vy + g) * dragY;
        const double oldY = c.y;
        c.x += c.vx * dt;
        c.y += c.vy * dt;
        bool gone = c.y > q.bottom() + 20 || c.x < q.left() - 60 || c.x > q.right() + 60 || c.age > 8;
        if (!gone && c.vy > 0) {
            // A lump lands hard: the pile slumps around it.
            if (SnowPile* bed = landing(beds, c.x, oldY, c.y, 1)) {
                bed->add(M_PI * c.r * c.r, c.x, std::max(2.4 * c.r, 6.0), false);
                gone = true;
            }
        }
        if (gone) {
            chunks[i] = chunks.back();
            chunks.pop_back();
            sprites[i] = sprites.back();
            sprites.pop_back();
            continue;
        }
        sprites[i].x = float(c.x - q.left());
        sprites[i].y = float(q.height() - (c.y - q.top()));
        chunks[i] = c;
        ++i;
    }
}

void Snow::makeChunk(Field& field, const ScreenInfo& d, double x, double y, double vx, double vy, double volume) {
    // At most 460 lumps in a field: the snow a lump would have carried is lost.
    if (field.chunks.size() >= mostChunks || !(volume > 0.5)) return;
    if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(vx) && std::isfinite(vy))) return;
    const double r = std::clamp(std::sqrt(volume / M_PI), 1.2, 7.0);
    field.chunks.push_back({x, y, vx, vy, r, 0});
    SpriteListLayer::Sprite s;
    s.side = float(2 * r);
    s.image = 0;
    field.chunkSprites->edit().push_back(placed(d, x, y, s));
}

} // namespace tw
