#include "elf/ElfSprites.h"

#include "elf/ElfArtPieces.h"
#include "gfx/Canvas.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tw {

using namespace ElfArt::detail;

namespace {

enum Piece { shadowPiece = 1, backHairPiece, legPiece, torsoPiece, armPiece, thingPiece, neckPiece, headPiece, raisedArmPiece };

// Fine enough that a piece a few hundred pixels across lands within a tenth of a pixel.
constexpr double turnSteps = 4096;
constexpr int phaseSteps = 8;

qint64 steps(double v, double perUnit) { return std::llround(std::clamp(v, -1e6, 1e6) * perUnit); }

} // namespace

std::size_t ElfSprites::KeyHash::operator()(const Key& k) const noexcept {
    std::size_t h = std::size_t(k.piece) * 31 + std::size_t(k.side + 1);
    for (qint64 v : {k.p0, k.p1, k.p2, k.m11, k.m12, k.m21, k.m22, qint64(k.fx), qint64(k.fy)})
        h = (h ^ std::hash<qint64>{}(v)) * 0x100000001B3ULL;
    return h;
}

ElfSprites::ElfSprites(std::size_t budgetBytes) : budget_(budgetBytes) {}

void ElfSprites::forget() {
    lru_.clear();
    index_.clear();
    bytes_ = 0;
}

template <class Paint>
void ElfSprites::place(QPainter& painter, const QTransform& frame, Key key, const QRectF& bounds, Paint&& paint) {
    // Where the piece lands on the device: its turn and scale, then its origin in whole pixels
    // and eighths.
    const QTransform t = frame * device_;
    key.m11 = std::llround(t.m11() * turnSteps);
    key.m12 = std::llround(t.m12() * turnSteps);
    key.m21 = std::llround(t.m21() * turnSteps);
    key.m22 = std::llround(t.m22() * turnSteps);
    double ix = std::floor(t.dx()), iy = std::floor(t.dy());
    key.fx = int(std::lround((t.dx() - ix) * phaseSteps));
    key.fy = int(std::lround((t.dy() - iy) * phaseSteps));
    if (key.fx == phaseSteps) key.fx = 0, ix += 1;
    if (key.fy == phaseSteps) key.fy = 0, iy += 1;

    auto found = index_.find(key);
    if (found == index_.end()) {
        const QTransform q(key.m11 / turnSteps, key.m12 / turnSteps, key.m21 / turnSteps, key.m22 / turnSteps,
                           double(key.fx) / phaseSteps, double(key.fy) / phaseSteps);
        const QRectF area = q.mapRect(bounds);
        const double x0 = std::floor(area.left()) - 1, y0 = std::floor(area.top()) - 1;
        const double w = std::ceil(area.right()) + 1 - x0, h = std::ceil(area.bottom()) + 1 - y0;
        // A piece too large to keep (a giant figure) is simply drawn.
        if (!(w * h * 4 <= double(budget_) / 4)) {
            painter.setWorldTransform(frame * world_);
            paint(painter);
            return;
        }
        QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setWorldTransform(q * QTransform::fromTranslate(-x0, -y0));
            paint(p);
        }
        ++made_;
        bytes_ += std::size_t(image.sizeInBytes());
        lru_.push_front(Entry{key, Sprite{std::move(image), QPoint(int(x0), int(y0))}});
        found = index_.emplace(key, lru_.begin()).first;
        while (bytes_ > budget_ && lru_.size() > 1) {
            bytes_ -= std::size_t(lru_.back().sprite.image.sizeInBytes());
            index_.erase(lru_.back().key);
            lru_.pop_back();
        }
    } else if (found->second != lru_.begin()) {
        lru_.splice(lru_.begin(), lru_, found->second);
    }
    const Sprite& s = found->second->sprite;
    painter.setWorldTransform(pixels_);
    painter.drawImage(QPoint(int(ix) + s.offset.x(), int(iy) + s.offset.y()), s.image);
}

void ElfSprites::draw(QPainter& painter, const ElfLook& look, const ElfPose& pose, const QRectF& rect,
                      ElfArt::Part part) {
    const auto l = layout(look, pose, rect, part);
    if (!l) return;
    if (!(look == look_)) {
        forget();
        look_ = look;
    }
    const Colours c = colours(look);
    const qint64 held = heldThing(look, pose);

    // The painter's state is put back by hand: save() and restore() would cost an allocation a
    // frame. Only the transform and the antialiasing are changed here.
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    world_ = painter.worldTransform();
    device_ = painter.deviceTransform();
    pixels_ = devicePixelTransform(painter);
    auto live = [&](const QTransform& frame) { painter.setWorldTransform(frame * world_); };

    // The shadow stretches with the hop: drawn for its width to 1/16 of a unit. (Drawing it
    // live costs more than the whole rest of a frame of pictures.)
    const double w = double(steps(shadowHalfWidth(pose.hop), 16)) / 16;
    place(painter, l->fit, {shadowPiece, 0, std::bit_cast<qint64>(w)}, QRectF(59 - w, 155.6, 2 * w + 2, 10.8),
          [&](QPainter& p) { shadow(p, w); });
    if (look.hair >= 5 && look.hair <= 7)
        place(painter, l->shoulders, {backHairPiece}, QRectF(14, -46, 92, 82),
              [&](QPainter& p) { backHair(p, look, c); });
    for (int i = 0; i < 2; ++i) {
        const int side = i == 0 ? -1 : 1;
        Key key{legPiece, side, std::bit_cast<qint64>(l->drawnLeg)};
        place(painter, l->legs[i], key, QRectF(-21, -7, 42, l->drawnLeg + 17),
              [&](QPainter& p) { leg(p, look, c, side, l->drawnLeg); });
    }
    // The torso stretches with the breath: drawn for the breath to 1/16 of a unit.
    const double hip = l->a.torsoLength - 2 + double(steps(pose.bob, 16)) / 16;
    place(painter, l->shoulders, {torsoPiece, 0, std::bit_cast<qint64>(hip)}, QRectF(26, -3, 70, hip + 22),
          [&](QPainter& p) { torso(p, look, c, hip); });
    for (int i = 0; i < 2; ++i)
        place(painter, l->arms[i], {armPiece}, QRectF(-7, -7, 14, 38), [&](QPainter& p) { arm(p, c); });
    if (thingFollowsHand(held)) {
        place(painter, l->hand, {thingPiece, 0, held}, QRectF(-15, -27, 32, 54), [&](QPainter& p) { thing(p, held); });
    } else if (held == 100) {
        live(l->body);
        broom(painter, l->handPoint);
    }
    place(painter, l->shoulders, {neckPiece}, QRectF(36, -7, 48, 32), [&](QPainter& p) { neck(p, look, c); });

    Face f = face(look, pose);
    const qint64 gx = steps(f.gazeX, 32), gy = steps(f.gazeY, 32);
    f.gazeX = double(gx) / 32;
    f.gazeY = double(gy) / 32;
    place(painter, l->head, {headPiece, int(f.eyes), f.mouth, gx, gy}, QRectF(6, -97, 108, 136),
          [&](QPainter& p) { head(p, look, c, f); });
    if (pose.held)
        place(painter, l->shoulders, {raisedArmPiece}, QRectF(58, -42, 42, 56), [&](QPainter& p) { raisedArm(p, c); });
    if (pose.stars) {
        live(l->head);
        stars(painter, *pose.stars);
    }
    painter.setWorldTransform(world_);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

} // namespace tw
