#include "gfx/RoundLayer.h"

#include "gfx/Blit.h"
#include "gfx/Sprites.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tw {

namespace RoundSprites {
namespace {

struct Entry {
    qint64 key = 0;
    std::int64_t width = 0, height = 0;  // in 64ths of a device pixel
    QImage source;                       // the picture, enlarged to at least the drawn size
    double k = 1;                        // device pixels per pixel of source
    std::array<std::unique_ptr<Sprite>, phases * phases> sprites;
};

struct Cache {
    std::vector<std::unique_ptr<Entry>> entries;
    std::size_t bytes = 0;
    std::uint64_t generation = 0;
};

Cache& cache() {
    static Cache c;
    return c;
}

std::size_t sizeOf(const QImage& image) { return std::size_t(image.sizeInBytes()); }

// The picture, at most `k` device pixels per pixel once enlarged: the area averaging of the
// sprites only shrinks, so a picture shown larger than it is drawn is first doubled (bilinearly,
// as sampling it would) until it is not.
Entry* entryFor(const QImage& picture, double width, double height) {
    Cache& c = cache();
    const std::int64_t w = std::llround(width * 64), h = std::llround(height * 64);
    const qint64 key = picture.cacheKey();
    for (const auto& e : c.entries)
        if (e->key == key && e->width == w && e->height == h) return e.get();
    // The sprites follow from the key alone, whichever draw made them first: the size to a
    // 64th of a pixel (the same picture drawn again comes out the same bytes).
    const double kx = double(w) / 64 / picture.width(), ky = double(h) / 64 / picture.height();
    // Stretched out of shape: not a round picture's size; drawn the general way.
    if (std::abs(kx - ky) > 1e-3 * std::max(kx, ky)) return nullptr;
    auto e = std::make_unique<Entry>();
    e->key = key;
    e->width = w;
    e->height = h;
    e->source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    e->k = kx;
    while (e->k > 1.0001) {
        e->source = e->source.scaled(e->source.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        e->k /= 2;
    }
    if (e->source.isNull()) return nullptr;
    c.bytes += sizeOf(e->source);
    c.entries.push_back(std::move(e));
    return c.entries.back().get();
}

} // namespace

const Sprite* upright(const QImage& picture, double width, double height, double x, double y, QPoint& at) {
    if (picture.isNull() || !(width > 0 && width <= largestSide && height > 0 && height <= largestSide)) return nullptr;
    if (!(std::abs(x) < 1e8 && std::abs(y) < 1e8)) return nullptr;  // (and not a number)
    Cache& c = cache();
    if (c.bytes > budget) {
        c.entries.clear();
        c.bytes = 0;
        ++c.generation;
    }
    Entry* e = entryFor(picture, width, height);
    if (!e) return nullptr;
    // The nearest quarter pixel; floor by truncating a positive number.
    constexpr std::int64_t bias = std::int64_t(1) << 40;
    const std::int64_t qx = std::int64_t(x * phases + 0.5 + double(bias)) - bias;
    const std::int64_t qy = std::int64_t(y * phases + 0.5 + double(bias)) - bias;
    const int px = int(qx & (phases - 1)), py = int(qy & (phases - 1));
    at = QPoint(int((qx - px) / phases), int((qy - py) / phases));
    auto& slot = e->sprites[std::size_t(py * phases + px)];
    if (!slot) {
        const SpriteSheet::Sprite s = sprite::render(e->source, e->k, double(px) / phases, double(py) / phases);
        slot = std::make_unique<Sprite>();
        slot->offset = QPoint(s.x, s.y);
        if (s.width > 0 && s.height > 0) {
            slot->image = QImage(s.width, s.height, QImage::Format_ARGB32_Premultiplied);
            for (int row = 0; row < s.height; ++row)
                std::copy_n(s.pixels.begin() + std::ptrdiff_t(row) * s.stride, s.width,
                            reinterpret_cast<std::uint32_t*>(slot->image.scanLine(row)));
            c.bytes += sizeOf(slot->image);
        }
    }
    return slot.get();
}

QRect changedPixels(const Sprite& sprite, int from, int to) {
    from = std::clamp(from, 0, 256);
    to = std::clamp(to, 0, 256);
    const int w = sprite.image.width(), h = sprite.image.height();
    if (from == to || w == 0 || h == 0) return {};
    if (!sprite.byValue) {
        std::array<Sprite::ValueBox, 256> boxes;
        for (int v = 0; v < 256; ++v) boxes[std::size_t(v)] = {v, w, h, -1, -1, w, h, -1, -1};
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(sprite.image.constScanLine(y));
            for (int x = 0; x < w; ++x)
                for (int shift = 0; shift < 32; shift += 8) {
                    Sprite::ValueBox& b = boxes[(row[x] >> shift) & 0xff];
                    b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
                }
        }
        auto list = std::make_unique<std::vector<Sprite::ValueBox>>();
        for (int v = 1; v < 256; ++v)
            if (boxes[std::size_t(v)].right >= 0) list->push_back(boxes[std::size_t(v)]);
        auto area = [](const Sprite::ValueBox& b) { return (b.right - b.left + 1) * (b.bottom - b.top + 1); };
        std::stable_sort(list->begin(), list->end(), [&](const auto& a, const auto& b) { return area(a) > area(b); });
        for (std::size_t i = list->size(); i-- > 0;) {
            Sprite::ValueBox& b = (*list)[i];
            const Sprite::ValueBox* next = i + 1 < list->size() ? &(*list)[i + 1] : nullptr;
            b.restLeft = next ? std::min(b.left, next->restLeft) : b.left;
            b.restTop = next ? std::min(b.top, next->restTop) : b.top;
            b.restRight = next ? std::max(b.right, next->restRight) : b.right;
            b.restBottom = next ? std::max(b.bottom, next->restBottom) : b.bottom;
        }
        cache().bytes += list->size() * sizeof(Sprite::ValueBox);
        sprite.byValue = std::move(list);
    }
    // As blit::image copies a channel c at alpha a: c × a >> 8 (a whole copy at 256). Widest
    // boxes first: once the box holds all the later values' pixels, none of them can widen it.
    int left = w, top = h, right = -1, bottom = -1;
    for (const Sprite::ValueBox& b : *sprite.byValue) {
        if (left <= b.restLeft && top <= b.restTop && right >= b.restRight && bottom >= b.restBottom) break;
        if (((b.value * from) >> 8) == ((b.value * to) >> 8)) continue;
        left = std::min(left, b.left), right = std::max(right, b.right);
        top = std::min(top, b.top), bottom = std::max(bottom, b.bottom);
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

std::size_t bytes() { return cache().bytes; }

std::uint64_t generation() { return cache().generation; }

} // namespace RoundSprites

void RoundLayer::setPicture(const QImage& picture) {
    if (picture.cacheKey() == picture_.cacheKey() && picture.isNull() == picture_.isNull()) return;
    picture_ = picture;
    changed();
}

QRectF RoundLayer::contentRect() const { return picture_.isNull() ? QRectF() : bounds(); }

bool RoundLayer::drawsPictureAlone() const {
    return sublayers().empty() && !mask() && !maskRects() && !masksToBounds() && contents().isNull() &&
           !(backgroundColor().isValid() && backgroundColor().alpha() > 0) && !(shadowOpacity() > 0);
}

bool RoundLayer::place(const QTransform& m, Placement& out) const {
    if (picture_.isNull() || bounds().isEmpty()) return false;
    // Turned and scaled evenly with y turned down, as a y-up layer's map to the device is
    // (x' = u (c x - s y), y' = -u (s x + c y)): the picture is then the same upright.
    const double det = m.m11() * m.m22() - m.m12() * m.m21();
    const double unit = std::sqrt(std::abs(det));
    const double slack = 1e-9 * unit;
    const bool similar = m.type() <= QTransform::TxRotate && det < 0 && std::abs(m.m11() + m.m22()) <= slack &&
                         std::abs(m.m12() - m.m21()) <= slack;
    if (!similar) return false;
    const QRectF b = bounds();
    const QPointF centre = m.map(b.center());
    const double w = b.width() * unit, h = b.height() * unit;
    QPoint at;
    const RoundSprites::Sprite* s = RoundSprites::upright(picture_, w, h, centre.x() - w / 2, centre.y() - h / 2, at);
    if (!s) return false;
    out.sprite = s;
    out.generation = RoundSprites::generation();
    out.at = at + s->offset;
    // Never past what the layer's turned bounds reach on the device, which is what its damage
    // covers: the quarter-pixel placement may reach a pixel further.
    out.reach = blit::alignedRect(m.mapRect(b));
    return true;
}

namespace {
int alphaOf(double opacity) { return int(std::lround(std::min(opacity, 1.0) * 256)); }
} // namespace

bool RoundLayer::relight(const QTransform& toDevice, double opacity, bool lightOnly, QRect& changed) {
    const bool still = toDevice == walkedMap_;
    const int from = walkedAlpha_;
    walkedMap_ = toDevice;
    walkedAlpha_ = opacity > 0 ? alphaOf(opacity) : -1;  // (not a number: none)
    Placement now;
    // The last draw showed the last walked frame from a sprite that is still there, and this one
    // puts the same sprite in the same place: only the alpha differs.
    const bool same = lightOnly && still && from >= 0 && walkedAlpha_ >= 0 && drawn_.sprite && drawnAlpha_ == from &&
                      drawn_.generation == RoundSprites::generation() && drawsPictureAlone() && place(toDevice, now) &&
                      now == drawn_;
    if (!same) {
        drawn_ = Placement{};
        return false;
    }
    changed = RoundSprites::changedPixels(*drawn_.sprite, from, walkedAlpha_).translated(drawn_.at) & drawn_.reach;
    return true;
}

void RoundLayer::drawContent(DrawContext& context) const {
    if (picture_.isNull() || bounds().isEmpty()) return;
    if (const DrawContext::Pixels* pixels = context.pixels()) {
        Placement p;
        if (place(pixels->layerToDevice, p)) {
            // Kept for relight when nothing but the layer's own light goes into the alpha.
            const bool alone = pixels->opacity == context.shownOpacity(*this) && drawsPictureAlone();
            drawn_ = alone ? p : Placement{};
            const int alpha = alphaOf(pixels->opacity);
            drawnAlpha_ = alpha;
            if (p.sprite->image.isNull()) return;
            blit::image(pixels->target, pixels->clip, p.sprite->image, p.sprite->image.rect(),
                        QTransform::fromTranslate(p.at.x(), p.at.y()), alpha, nullptr, &p.reach);
            return;
        }
    }
    drawn_ = Placement{};
    context.drawImage(picture_, bounds(), 1.0);
}

} // namespace tw
