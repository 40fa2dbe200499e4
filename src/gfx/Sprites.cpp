#include "gfx/Sprites.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tw {

namespace sprite {

namespace {

// Spreads one axis of the image over device pixels: the device interval of image pixel s is
// [o + s k, o + (s + 1) k), which with k <= 1 meets one device pixel or two. Calls
// add(s, i, weight) with the length of each meeting.
template <class Add> void spread(int count, double k, double o, Add&& add) {
    for (int s = 0; s < count; ++s) {
        const double a = o + s * k, b = a + k;
        const double cut = std::floor(a) + 1;
        const int i = int(std::floor(a));
        if (b <= cut) {
            add(s, i, k);
        } else {
            add(s, i, cut - a);
            add(s, i + 1, b - cut);
        }
    }
}

} // namespace

SpriteSheet::Sprite render(const QImage& image, double k, double ox, double oy) {
    SpriteSheet::Sprite out;
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0 || !(k > 0) || k > 1.0001) return out;
    const int cols = int(std::ceil(ox + w * k)), rows = int(std::ceil(oy + h * k));
    if (cols <= 0 || rows <= 0) return out;

    // Columns first: every image row spread over the sprite's columns, then the rows. A device
    // pixel's value is the sum of image pixels times the area of it that each covers.
    std::vector<double> across(std::size_t(h) * std::size_t(cols) * 4, 0.0);
    for (int t = 0; t < h; ++t) {
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(t));
        double* dst = across.data() + std::size_t(t) * std::size_t(cols) * 4;
        spread(w, k, ox, [&](int s, int i, double weight) {
            if (i < 0 || i >= cols) return;
            const QRgb p = src[s];
            double* d = dst + std::size_t(i) * 4;
            d[0] += weight * qRed(p);
            d[1] += weight * qGreen(p);
            d[2] += weight * qBlue(p);
            d[3] += weight * qAlpha(p);
        });
    }
    std::vector<double> sum(std::size_t(rows) * std::size_t(cols) * 4, 0.0);
    spread(h, k, oy, [&](int t, int j, double weight) {
        if (j < 0 || j >= rows) return;
        const double* src = across.data() + std::size_t(t) * std::size_t(cols) * 4;
        double* dst = sum.data() + std::size_t(j) * std::size_t(cols) * 4;
        for (int n = 0; n < cols * 4; ++n) dst[n] += weight * src[n];
    });

    std::vector<std::uint32_t> full(std::size_t(rows) * std::size_t(cols));
    int left = cols, right = -1, top = rows, bottom = -1;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const double* v = sum.data() + (std::size_t(j) * std::size_t(cols) + std::size_t(i)) * 4;
            auto channel = [](double x) { return std::clamp(int(std::floor(x + 0.5)), 0, 255); };
            const int a = channel(v[3]);
            // Premultiplied: no channel above the alpha, whatever the rounding did.
            const QRgb p = qRgba(std::min(channel(v[0]), a), std::min(channel(v[1]), a), std::min(channel(v[2]), a), a);
            full[std::size_t(j) * std::size_t(cols) + std::size_t(i)] = p;
            if (p) {
                left = std::min(left, i);
                right = std::max(right, i);
                top = std::min(top, j);
                bottom = std::max(bottom, j);
            }
        }
    if (right < 0) return out;
    out.x = left;
    out.y = top;
    out.width = right - left + 1;
    out.height = bottom - top + 1;
    out.stride = (out.width + 7) & ~7;
    out.pixels.assign(std::size_t(out.stride) * std::size_t(out.height + 1), 0);
    for (int j = 0; j < out.height; ++j)
        std::copy_n(full.begin() + std::ptrdiff_t(std::size_t(top + j) * std::size_t(cols) + std::size_t(left)), out.width,
                    out.pixels.begin() + std::ptrdiff_t(std::size_t(j) * std::size_t(out.stride)));
    return out;
}

} // namespace sprite

void SpriteSheet::setImage(const QImage& image) {
    if (image.cacheKey() == key_ && !image_.isNull()) return;
    image_ = image.isNull() || image.format() == QImage::Format_ARGB32_Premultiplied
                 ? image
                 : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    key_ = image.cacheKey();
    steps_.clear();
    levels_.clear();
    bordered_.clear();
}

SpriteSheet::Step* SpriteSheet::step(double k) {
    if (image_.isNull() || !(k > 0)) return nullptr;
    const int n = stepOf(k);
    if (n > 0 || n < minStep) return nullptr;
    const std::size_t index = std::size_t(n - minStep);
    if (steps_.size() <= index) steps_.resize(index + 1);
    auto& slot = steps_[index];
    if (!slot) {
        slot = std::make_unique<Step>();
        slot->scale = std::exp2(double(n) / stepsPerOctave);
        slot->halfWidth = image_.width() * slot->scale / 2;
        slot->halfHeight = image_.height() * slot->scale / 2;
        slot->fits = 2 * slot->halfWidth + 1 <= maxSide && 2 * slot->halfHeight + 1 <= maxSide;
    }
    return slot->fits ? slot.get() : nullptr;
}

const QImage* SpriteSheet::turned(double k, double& scale) {
    Step* s = step(k);
    if (!s) return nullptr;
    if (s->turned.isNull()) {
        // A frame whose centre is the image's, and at least a pixel of it past the image.
        const int w = int(std::ceil(2 * s->halfWidth)) + 2, h = int(std::ceil(2 * s->halfHeight)) + 2;
        const Sprite sprite = sprite::render(image_, s->scale, w / 2.0 - s->halfWidth, h / 2.0 - s->halfHeight);
        QImage framed(w, h, QImage::Format_ARGB32_Premultiplied);
        framed.fill(Qt::transparent);
        for (int y = 0; y < sprite.height; ++y)
            std::copy_n(sprite.pixels.begin() + std::ptrdiff_t(y) * sprite.stride, sprite.width,
                        reinterpret_cast<QRgb*>(framed.scanLine(sprite.y + y)) + sprite.x);
        s->turned = std::move(framed);
    }
    scale = s->scale;
    return &s->turned;
}

int SpriteSheet::stepOf(double k) {
    // k = m 2^e with m in [1, 2): the step is stepsPerOctave × e plus the number of the step
    // midpoints 2^((j + 1/2) / stepsPerOctave) in [1, 2) that m reaches. No logarithm, and the
    // same answer on every machine. The midpoints lie more than 1/64 apart, so a 64th of [1, 2)
    // holds at most one of them: the count at the 64th's start, plus one if m reaches that one.
    struct Table {
        std::array<double, stepsPerOctave + 1> midpoints{};  // and one past 2
        std::array<std::uint8_t, 64> before{};               // midpoints below each 64th's start
    };
    static const Table table = [] {
        Table t;
        for (int j = 0; j < stepsPerOctave; ++j) t.midpoints[std::size_t(j)] = std::exp2((j + 0.5) / stepsPerOctave);
        t.midpoints[stepsPerOctave] = 3;
        for (int i = 0; i < 64; ++i) {
            const double start = 1 + i / 64.0;
            t.before[std::size_t(i)] = std::uint8_t(std::upper_bound(t.midpoints.begin(), t.midpoints.end() - 1, start) - t.midpoints.begin());
        }
        return t;
    }();
    const auto bits = std::bit_cast<std::uint64_t>(k);
    const int e = int((bits >> 52) & 0x7ff) - 1023;
    const double m = std::bit_cast<double>((bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL);
    const int c = table.before[std::size_t((bits >> 46) & 63)];
    return stepsPerOctave * e + c + int(m >= table.midpoints[std::size_t(c)]);
}

const SpriteSheet::Sprite* SpriteSheet::upright(double k, double x, double y, QPoint& at) {
    if (image_.isNull() || !(k > 0)) return nullptr;
    // Far off the device (and not a number) is not worth a sprite, and would not fit an int.
    if (!(std::abs(x) < 1e8 && std::abs(y) < 1e8)) return nullptr;
    Step* found = step(k);
    if (!found) return nullptr;
    Step& s = *found;

    // The nearest quarter pixel (a corner at 10.3 is drawn by phase 1 of pixel 10); floor by
    // truncating a positive number.
    constexpr std::int64_t bias = std::int64_t(1) << 40;
    const std::int64_t qx = std::int64_t((x - s.halfWidth) * phases + 0.5 + double(bias)) - bias;
    const std::int64_t qy = std::int64_t((y - s.halfHeight) * phases + 0.5 + double(bias)) - bias;
    const int px = int(qx & (phases - 1)), py = int(qy & (phases - 1));
    at = QPoint(int((qx - px) / phases), int((qy - py) / phases));
    auto& sprite = s.sprites[std::size_t(py * phases + px)];
    if (!sprite) sprite = std::make_unique<Sprite>(sprite::render(image_, s.scale, double(px) / phases, double(py) / phases));
    return sprite.get();
}

const QImage& SpriteSheet::level(double k, int& shift, bool bordered) {
    shift = 0;
    // Bilinear taps a device pixel apart skip some of the level's pixels once they step more
    // than one of them (a small dot then flickers in brightness as it moves); a little more is
    // let through, so that a step of 1.01 does not take the next level and blur the picture.
    if (image_.isNull() || !(k > 0) || k >= 0.84) return image_;
    const int want = int(std::min(std::ceil(std::log2(1 / k) - 0.25), 16.0));  // (1 / k may be infinite)
    while (int(levels_.size()) < want) {
        const QImage& from = levels_.empty() ? image_ : levels_.back();
        if (from.width() % 2 || from.height() % 2) break;
        QImage half(from.width() / 2, from.height() / 2, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < half.height(); ++y) {
            const auto* r0 = reinterpret_cast<const QRgb*>(from.constScanLine(2 * y));
            const auto* r1 = reinterpret_cast<const QRgb*>(from.constScanLine(2 * y + 1));
            auto* d = reinterpret_cast<QRgb*>(half.scanLine(y));
            for (int x = 0; x < half.width(); ++x) {
                const QRgb a = r0[2 * x], b = r0[2 * x + 1], c = r1[2 * x], e = r1[2 * x + 1];
                auto avg = [&](int (*ch)(QRgb)) { return (ch(a) + ch(b) + ch(c) + ch(e) + 2) / 4; };
                d[x] = qRgba(avg(qRed), avg(qGreen), avg(qBlue), avg(qAlpha));
            }
        }
        QImage framed(half.width() + 2, half.height() + 2, QImage::Format_ARGB32_Premultiplied);
        framed.fill(Qt::transparent);
        for (int y = 0; y < half.height(); ++y)
            std::copy_n(reinterpret_cast<const QRgb*>(half.constScanLine(y)), half.width(), reinterpret_cast<QRgb*>(framed.scanLine(y + 1)) + 1);
        levels_.push_back(std::move(half));
        bordered_.push_back(std::move(framed));
    }
    shift = std::min(want, int(levels_.size()));
    if (shift == 0) return image_;
    return (bordered ? bordered_ : levels_)[std::size_t(shift - 1)];
}

} // namespace tw
