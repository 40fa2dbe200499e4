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

std::size_t bytes() { return cache().bytes; }

} // namespace RoundSprites

void RoundLayer::setPicture(const QImage& picture) {
    if (picture.cacheKey() == picture_.cacheKey() && picture.isNull() == picture_.isNull()) return;
    picture_ = picture;
    changed();
}

QRectF RoundLayer::contentRect() const { return picture_.isNull() ? QRectF() : bounds(); }

void RoundLayer::drawContent(DrawContext& context) const {
    if (picture_.isNull() || bounds().isEmpty()) return;
    if (const DrawContext::Pixels* pixels = context.pixels()) {
        const QTransform& m = pixels->layerToDevice;
        // Turned and scaled evenly with y turned down, as a y-up layer's map to the device is
        // (x' = u (c x - s y), y' = -u (s x + c y)): the picture is then the same upright.
        const double det = m.m11() * m.m22() - m.m12() * m.m21();
        const double unit = std::sqrt(std::abs(det));
        const double slack = 1e-9 * unit;
        const bool similar = m.type() <= QTransform::TxRotate && det < 0 && std::abs(m.m11() + m.m22()) <= slack &&
                             std::abs(m.m12() - m.m21()) <= slack;
        const QRectF b = bounds();
        const QPointF centre = m.map(b.center());
        const double w = b.width() * unit, h = b.height() * unit;
        QPoint at;
        if (similar) {
            if (const RoundSprites::Sprite* s = RoundSprites::upright(picture_, w, h, centre.x() - w / 2, centre.y() - h / 2, at)) {
                if (s->image.isNull()) return;
                // Never past what the layer's turned bounds reach on the device, which is what
                // its damage covers: the quarter-pixel placement may reach a pixel further.
                const QRect reach = blit::alignedRect(m.mapRect(b));
                const QPoint p = at + s->offset;
                const int alpha = int(std::lround(std::min(pixels->opacity, 1.0) * 256));
                blit::image(pixels->target, pixels->clip, s->image, s->image.rect(), QTransform::fromTranslate(p.x(), p.y()),
                            alpha, nullptr, &reach);
                return;
            }
        }
    }
    context.drawImage(picture_, bounds(), 1.0);
}

} // namespace tw
