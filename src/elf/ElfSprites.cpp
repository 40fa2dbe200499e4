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

namespace {

// Where a piece whose frame maps onto the device by `t` lands: its key gets the turn and scale
// and where the origin falls between pixels; `origin` is the origin's whole pixel and `picture`
// the rectangle of its picture about that pixel.
struct Landing {
    QPoint origin;
    QRect picture;
};

Landing land(const QTransform& t, ElfSprites::Key& key, const QRectF& bounds) {
    key.m11 = std::llround(t.m11() * turnSteps);
    key.m12 = std::llround(t.m12() * turnSteps);
    key.m21 = std::llround(t.m21() * turnSteps);
    key.m22 = std::llround(t.m22() * turnSteps);
    double ix = std::floor(t.dx()), iy = std::floor(t.dy());
    key.fx = int(std::lround((t.dx() - ix) * phaseSteps));
    key.fy = int(std::lround((t.dy() - iy) * phaseSteps));
    if (key.fx == phaseSteps) key.fx = 0, ix += 1;
    if (key.fy == phaseSteps) key.fy = 0, iy += 1;
    const QTransform q(key.m11 / turnSteps, key.m12 / turnSteps, key.m21 / turnSteps, key.m22 / turnSteps,
                       double(key.fx) / phaseSteps, double(key.fy) / phaseSteps);
    const QRectF area = q.mapRect(bounds);
    const double x0 = std::floor(area.left()) - 1, y0 = std::floor(area.top()) - 1;
    const double w = std::ceil(area.right()) + 1 - x0, h = std::ceil(area.bottom()) + 1 - y0;
    const auto whole = [](double v) { return int(std::clamp(v, -1e8, 1e8)); };
    return {QPoint(whole(ix), whole(iy)), QRect(whole(x0), whole(y0), whole(w), whole(h))};
}

// The figure's pieces in the painter's layer order: `kept(frame, key, bounds, paint)` for each
// piece drawn from a picture (`paint` draws it in its own frame), `live(frame, paint)` for those
// drawn as they are (the broom, which stretches, and the stars, which move); `l` is the figure's
// layout for the look and the pose.
template <class Kept, class Live>
void walk(const ElfLook& look, const ElfPose& pose, const std::optional<Layout>& l, Kept&& kept, Live&& live) {
    using Key = ElfSprites::Key;
    const Colours c = colours(look);
    const qint64 held = heldThing(look, pose);

    // The shadow stretches with the hop: drawn for its width to 1/16 of a unit. (Drawing it
    // live costs more than the whole rest of a frame of pictures.)
    const double w = double(steps(shadowHalfWidth(pose.hop), 16)) / 16;
    kept(l->fit, Key{shadowPiece, 0, std::bit_cast<qint64>(w)}, QRectF(59 - w, 155.6, 2 * w + 2, 10.8),
         [&](QPainter& p) { shadow(p, w); });
    if (look.hair >= 5 && look.hair <= 7)
        kept(l->shoulders, Key{backHairPiece}, QRectF(14, -46, 92, 82), [&](QPainter& p) { backHair(p, look, c); });
    for (int i = 0; i < 2; ++i) {
        const int side = i == 0 ? -1 : 1;
        kept(l->legs[std::size_t(i)], Key{legPiece, side, std::bit_cast<qint64>(l->drawnLeg)},
             QRectF(-21, -7, 42, l->drawnLeg + 17), [&](QPainter& p) { leg(p, look, c, side, l->drawnLeg); });
    }
    // The torso stretches with the breath: drawn for the breath to 1/16 of a unit.
    const double hip = l->a.torsoLength - 2 + double(steps(pose.bob, 16)) / 16;
    kept(l->shoulders, Key{torsoPiece, 0, std::bit_cast<qint64>(hip)}, QRectF(26, -3, 70, hip + 22),
         [&](QPainter& p) { torso(p, look, c, hip); });
    for (int i = 0; i < 2; ++i)
        kept(l->arms[std::size_t(i)], Key{armPiece}, QRectF(-7, -7, 14, 38), [&](QPainter& p) { arm(p, c); });
    if (thingFollowsHand(held))
        kept(l->hand, Key{thingPiece, 0, held}, QRectF(-15, -27, 32, 54), [&](QPainter& p) { thing(p, held); });
    else if (held == 100)
        live(l->body, [&](QPainter& p) { broom(p, l->handPoint); });
    kept(l->shoulders, Key{neckPiece}, QRectF(36, -7, 48, 32), [&](QPainter& p) { neck(p, look, c); });

    Face f = face(look, pose);
    const qint64 gx = steps(f.gazeX, 32), gy = steps(f.gazeY, 32);
    f.gazeX = double(gx) / 32;
    f.gazeY = double(gy) / 32;
    kept(l->head, Key{headPiece, int(f.eyes), f.mouth, gx, gy}, QRectF(6, -97, 108, 136),
         [&](QPainter& p) { head(p, look, c, f); });
    if (pose.held)
        kept(l->shoulders, Key{raisedArmPiece}, QRectF(58, -42, 42, 56), [&](QPainter& p) { raisedArm(p, c); });
    if (pose.stars) live(l->head, [&](QPainter& p) { stars(p, *pose.stars); });
}

} // namespace

template <class Paint>
void ElfSprites::place(QPainter& painter, const QTransform& frame, Key key, const QRectF& bounds, Paint&& paint) {
    // Where the piece lands on the device: its turn and scale, then its origin in whole pixels
    // and eighths.
    const Landing at = land(frame * device_, key, bounds);
    auto found = index_.find(key);
    if (found == index_.end()) {
        const QRect area = at.picture;
        // A piece too large to keep (a giant figure) is simply drawn.
        if (!keeps(area)) {
            painter.setWorldTransform(frame * world_);
            paint(painter);
            return;
        }
        const QTransform q(key.m11 / turnSteps, key.m12 / turnSteps, key.m21 / turnSteps, key.m22 / turnSteps,
                           double(key.fx) / phaseSteps, double(key.fy) / phaseSteps);
        QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setWorldTransform(q * QTransform::fromTranslate(-area.left(), -area.top()));
            paint(p);
        }
        ++made_;
        bytes_ += std::size_t(image.sizeInBytes());
        lru_.push_front(Entry{key, Sprite{std::move(image), area.topLeft()}});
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
    drawImageInBands(painter, at.origin + s.offset, s.image, s.image.rect());
}

void ElfSprites::draw(QPainter& painter, const ElfLook& look, const ElfPose& pose, const QRectF& rect,
                      ElfArt::Part part) {
    const auto l = layout(look, pose, rect, part);
    if (!l) return;
    if (!(look == look_)) {
        forget();
        look_ = look;
    }
    // The painter's state is put back by hand: save() and restore() would cost an allocation a
    // frame. Only the transform and the antialiasing are changed here.
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    world_ = painter.worldTransform();
    device_ = painter.deviceTransform();
    pixels_ = devicePixelTransform(painter);
    walk(
        look, pose, l,
        [&](const QTransform& frame, const Key& key, const QRectF& bounds, const auto& paint) {
            place(painter, frame, key, bounds, paint);
        },
        [&](const QTransform& frame, const auto& paint) {
            painter.setWorldTransform(frame * world_);
            paint(painter);
        });
    painter.setWorldTransform(world_);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

ElfSprites::Footprint ElfSprites::footprint(const ElfLook& look, const ElfPose& pose, const QRectF& rect,
                                            const QTransform& device, ElfArt::Part part) const {
    Footprint f;
    const auto l = layout(look, pose, rect, part);
    if (!l) return f;
    walk(
        look, pose, l,
        [&](const QTransform& frame, Key key, const QRectF& bounds, const auto&) {
            const Landing at = land(frame * device, key, bounds);
            const QRect picture = at.picture.translated(at.origin);
            f.bounds |= picture;
            if (!keeps(at.picture)) f.live = true;
            if (f.count < int(f.pieces.size()))
                f.pieces[std::size_t(f.count++)] = {key, picture.topLeft()};
            else
                f.live = true;
        },
        [&](const QTransform&, const auto&) { f.live = true; });
    return f;
}

bool ElfSprites::Footprint::operator==(const Footprint& o) const {
    if (count != o.count || live != o.live || bounds != o.bounds) return false;
    for (int i = 0; i < count; ++i)
        if (!(pieces[std::size_t(i)].key == o.pieces[std::size_t(i)].key) || pieces[std::size_t(i)].at != o.pieces[std::size_t(i)].at)
            return false;
    return true;
}

} // namespace tw
