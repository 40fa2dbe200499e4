#include "gfx/Blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tw::blit {

namespace {

// A premultiplied pixel times a / 256 (a in 0 ... 256), both channel pairs at once.
inline uint scale256(uint x, uint a) {
    const uint rb = (((x & 0x00ff00ffu) * a) >> 8) & 0x00ff00ffu;
    const uint ag = (((x >> 8) & 0x00ff00ffu) * a) & 0xff00ff00u;
    return rb | ag;
}

inline uint over(uint d, uint s) {
    const uint sa = s >> 24;
    if (sa == 255) return s;
    return s + scale255(d, 255 - sa);
}

// a + (b - a) t / 256 per channel, t in 0 ... 256.
inline uint lerp(uint a, uint b, uint t) {
    const uint it = 256 - t;
    const uint rb = ((((a & 0x00ff00ffu) * it) + ((b & 0x00ff00ffu) * t)) >> 8) & 0x00ff00ffu;
    const uint ag = ((((a >> 8) & 0x00ff00ffu) * it) + (((b >> 8) & 0x00ff00ffu) * t)) & 0xff00ff00u;
    return rb | ag;
}

// Narrows [lo, hi] to the pixels x where a + b (x - x0) may lie strictly between low and high.
void narrow(double a, double b, int x0, double low, double high, int& lo, int& hi) {
    if (std::abs(b) < 1e-12) {
        if (a <= low || a >= high) hi = lo - 1;
        return;
    }
    double x1 = x0 + (low - a) / b;
    double x2 = x0 + (high - a) / b;
    if (x1 > x2) std::swap(x1, x2);
    lo = std::max(lo, int(std::floor(x1)));
    hi = std::min(hi, int(std::ceil(x2)));
}

bool integral(double v) { return std::abs(v - std::round(v)) < 1e-9; }

#ifdef __SSE2__
// The same arithmetic as lerp / scale256 / over above, four channels at once in 16-bit lanes:
// the results are the same bytes.
inline __m128i widen(const uint* two) { return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(two)), _mm_setzero_si128()); }

// (left × (256 - t) + right × t) >> 8 of the two pixels in the low and high halves.
inline __m128i mixHalves(__m128i pair, uint t) {
    const __m128i w = _mm_set_epi16(short(t), short(t), short(t), short(t), short(256 - t), short(256 - t), short(256 - t), short(256 - t));
    const __m128i m = _mm_mullo_epi16(pair, w);
    return _mm_srli_epi16(_mm_add_epi16(m, _mm_srli_si128(m, 8)), 8);
}

inline uint bilinearOver(const uint* r0, const uint* r1, uint fx, uint fy, uint a, uint dst) {
    const __m128i top = mixHalves(widen(r0), fx);
    const __m128i bottom = mixHalves(widen(r1), fx);
    __m128i p = mixHalves(_mm_unpacklo_epi64(top, bottom), fy);
    if (a < 256) p = _mm_srli_epi16(_mm_mullo_epi16(p, _mm_set1_epi16(short(a))), 8);
    const uint sa = uint(_mm_extract_epi16(p, 3));
    if (sa == 255) return uint(_mm_cvtsi128_si32(_mm_packus_epi16(p, p)));
    const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(dst)), _mm_setzero_si128());
    __m128i t = _mm_mullo_epi16(d, _mm_set1_epi16(short(255 - sa)));
    t = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
    return uint(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_add_epi16(p, t), _mm_setzero_si128())));
}

// Two pixels widened to 16-bit lanes, scaled by a / 256 (a < 256), composited over two
// destination pixels: scale256 and over() above, lane by lane.
inline __m128i overTwo(__m128i s, __m128i d, __m128i a, bool scaled) {
    if (scaled) s = _mm_srli_epi16(_mm_mullo_epi16(s, a), 8);
    const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    __m128i t = _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), sa));
    t = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
    return _mm_add_epi16(s, t);
}

// Four source pixels over four destination pixels.
inline void overFour(const uint* s, uint* d, __m128i a, bool scaled) {
    const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i zero = _mm_setzero_si128();
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(src, zero)) == 0xffff) return;  // clear corners of a dot
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i lo = overTwo(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero), a, scaled);
    const __m128i hi = overTwo(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero), a, scaled);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
}
#endif

} // namespace

bool usable(const QImage& image) { return !image.isNull() && image.format() == QImage::Format_ARGB32_Premultiplied; }

void clear(QImage& dst, const QRegion& region) {
    if (!usable(dst)) return;
    uchar* bits = dst.bits();
    const qsizetype bpl = dst.bytesPerLine();
    const int width = dst.width(), height = dst.height();
    for (const QRect& r : region) {
        const int left = std::max(r.left(), 0), right = std::min(r.right(), width - 1);
        const int top = std::max(r.top(), 0), bottom = std::min(r.bottom(), height - 1);
        if (left > right || top > bottom) continue;
        const std::size_t bytes = std::size_t(right - left + 1) * 4;
        uchar* row = bits + top * bpl + std::size_t(left) * 4;
        if (bytes > 64) {
            for (int y = top; y <= bottom; ++y, row += bpl) std::memset(row, 0, bytes);
            continue;
        }
        // The short runs of a snowfall's damage tiles: a call to memset per row costs more than
        // the row.
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        const std::size_t wide = bytes & ~std::size_t(15);
        for (int y = top; y <= bottom; ++y, row += bpl) {
            for (std::size_t i = 0; i < wide; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), zero);
            for (std::size_t i = wide; i < bytes; i += 4) *reinterpret_cast<quint32*>(row + i) = 0;
        }
#else
        for (int y = top; y <= bottom; ++y, row += bpl) std::memset(row, 0, bytes);
#endif
    }
}

void RegionRows::reset(const QRegion& region) {
    region_ = region;
    bands_.clear();
    if (region.isEmpty()) return;
    const QRect bounds = region.boundingRect();
    top_ = bounds.top();
    bands_.assign(std::size_t(bounds.height()), {0, 0});
    const QRect* rects = region.begin();
    const int n = region.rectCount();
    for (int i = 0; i < n;) {
        int end = i + 1;
        while (end < n && rects[end].top() == rects[i].top()) ++end;
        for (int y = rects[i].top(); y <= rects[i].bottom(); ++y) bands_[std::size_t(y - top_)] = {i, end};
        i = end;
    }
}

Target::Target(QImage& image) {
    if (!usable(image)) return;
    bits = reinterpret_cast<uint*>(image.bits());
    stride = image.bytesPerLine() / 4;
    width = image.width();
    height = image.height();
}

namespace {

#if defined(__GNUC__) && defined(__x86_64__)
#define TW_BLIT_AVX2 1
// The AVX2 loop is compiled for AVX2 whatever the build's target (the lambdas inside too), and
// taken only where the processor has it.
#pragma GCC push_options
#pragma GCC target("avx2")
// Eight source pixels, those from lane n on taken as transparent, scaled by a / 256 and
// composited over eight destination pixels: scale256 and over() above, lane by lane (within
// each 128-bit half, as the unpacking and packing pair them up).
inline __m256i overHalves(__m256i x, __m256i y, __m256i a16, bool scaled) {
    if (scaled) x = _mm256_srli_epi16(_mm256_mullo_epi16(x, a16), 8);
    const __m256i sa = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    __m256i t = _mm256_mullo_epi16(y, _mm256_sub_epi16(_mm256_set1_epi16(255), sa));
    t = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), _mm256_set1_epi16(0x80)), 8);
    return _mm256_add_epi16(x, t);
}

// The whole loop for processors with AVX2: a row of a small sprite (up to 8 pixels) is one step,
// with the lanes past the row's end taken as transparent (those target pixels keep their values).
// Eight-pixel steps only while they stay inside the target's row; the rest as below.
void pixelsAvx2(const Target& dst, const RegionRows& clip, const uint* src, int stride, int x, int y,
                                        const QRect& box, uint a) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i a16 = _mm256_set1_epi16(short(a));
    const __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const bool scaled = a < 256;
    const qsizetype dstride = dst.stride;
    const int width = dst.width;
    uint* const bits = dst.bits;
    clip.forEachIn(box, [&, dstride, width, bits, stride, x, y](const QRect& r) {
        // Locals, and pointers stepped a row at a time: the stores through d could otherwise
        // make the compiler read the captured values again on every row.
        const int n = r.width();
        const int wide = std::min(n, width - r.left() - 7);  // eight-pixel steps start below this
        const uint* s = src + std::size_t(r.top() - y) * std::size_t(stride) + (r.left() - x);
        uint* d = bits + r.top() * dstride + r.left();
        for (int row = r.top(); row <= r.bottom(); ++row, s += stride, d += dstride) {
            int i = 0;
            for (; i < wide; i += 8) {
                const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), index);
                const __m256i sp = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), lanes);
                if (_mm256_testz_si256(sp, sp)) continue;  // the clear corners of a dot
                const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
                const __m256i lo = overHalves(_mm256_unpacklo_epi8(sp, zero), _mm256_unpacklo_epi8(dp, zero), a16, scaled);
                const __m256i hi = overHalves(_mm256_unpackhi_epi8(sp, zero), _mm256_unpackhi_epi8(dp, zero), a16, scaled);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(lo, hi));
            }
            for (i = std::max(i, 0); i < n; ++i) {
                uint p = s[i];
                if (scaled) p = scale256(p, a);
                if (p) d[i] = over(d[i], p);
            }
        }
    });
}
#pragma GCC pop_options

bool avx2Allowed = true;

bool hasAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes && avx2Allowed;
}
#endif

} // namespace

void allowAvx2(bool allowed) {
#ifdef TW_BLIT_AVX2
    avx2Allowed = allowed;
#else
    (void)allowed;
#endif
}

void pixels(const Target& dst, const RegionRows& clip, const uint* src, int stride, int width, int height, int x, int y, int alpha) {
    if (alpha <= 0 || width <= 0 || height <= 0 || !dst.bits) return;
    const uint a = uint(std::min(alpha, 256));
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + width, dst.width) - 1, bottom = std::min(y + height, dst.height) - 1;
    if (left > right || top > bottom) return;
#ifdef TW_BLIT_AVX2
    if (hasAvx2()) {
        pixelsAvx2(dst, clip, src, stride, x, y, QRect(QPoint(left, top), QPoint(right, bottom)), a);
        return;
    }
#endif
#ifdef __SSE2__
    const __m128i a16 = _mm_set1_epi16(short(a));
#endif
    const qsizetype dstride = dst.stride;
    uint* const bits = dst.bits;
    clip.forEachIn(QRect(QPoint(left, top), QPoint(right, bottom)), [&, dstride, bits, stride, x, y](const QRect& r) {
        const int n = r.width();
        const uint* s = src + std::size_t(r.top() - y) * std::size_t(stride) + (r.left() - x);
        uint* d = bits + r.top() * dstride + r.left();
        for (int row = r.top(); row <= r.bottom(); ++row, s += stride, d += dstride) {
            int i = 0;
#ifdef __SSE2__
            for (; i + 4 <= n; i += 4) overFour(s + i, d + i, a16, a < 256);
#endif
            for (; i < n; ++i) {
                uint p = s[i];
                if (a < 256) p = scale256(p, a);
                if (p) d[i] = over(d[i], p);
            }
        }
    });
}

void image(QImage& dst, const QRegion& clip, const QImage& src, const QRect& source, const QTransform& toDevice, int alpha) {
    if (alpha <= 0 || source.isEmpty() || !usable(dst) || !usable(src)) return;
    const uint a = uint(std::min(alpha, 256));
    const int sw = source.width(), sh = source.height();
    const uchar* sbits = src.constBits() + std::size_t(source.y()) * std::size_t(src.bytesPerLine()) + std::size_t(source.x()) * 4;
    const qsizetype sbpl = src.bytesPerLine();
    auto row = [&](int j) { return reinterpret_cast<const uint*>(sbits + j * sbpl); };

    const QRect box = toDevice.mapRect(QRectF(0, 0, sw, sh)).toAlignedRect().adjusted(-1, -1, 1, 1).intersected(dst.rect());
    if (box.isEmpty()) return;
    uchar* dbits = dst.bits();  // once: scanLine() would check for sharing on every row
    const qsizetype dbpl = dst.bytesPerLine();
    auto drow = [&](int y) { return reinterpret_cast<uint*>(dbits + y * dbpl); };

    // Whole-pixel moves copy pixels as they are.
    if (toDevice.type() <= QTransform::TxTranslate && integral(toDevice.dx()) && integral(toDevice.dy())) {
        const int ox = int(std::lround(toDevice.dx())), oy = int(std::lround(toDevice.dy()));
        forEachIn(clip, box.intersected(QRect(ox, oy, sw, sh)), [&](const QRect& r) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const uint* s = row(y - oy) + (r.left() - ox);
                uint* d = drow(y) + r.left();
                for (int x = 0; x < r.width(); ++x) {
                    uint p = s[x];
                    if (a < 256) p = scale256(p, a);
                    if (p) d[x] = over(d[x], p);
                }
            }
        });
        return;
    }

    bool invertible = false;
    const QTransform inv = toDevice.inverted(&invertible);
    if (!invertible) return;
    // As QPainter without antialiasing: a device pixel is drawn when its centre falls inside the
    // source rectangle, and samples at the edges repeat the edge pixels (no soft fringe that
    // would reach past the layer's rectangle).
    const std::int64_t du = std::llround(inv.m11() * 65536.0);
    const std::int64_t dv = std::llround(inv.m12() * 65536.0);
    const std::int64_t minU = -32768, maxU = std::int64_t(sw) * 65536 - 32768;
    const std::int64_t minV = -32768, maxV = std::int64_t(sh) * 65536 - 32768;
    forEachIn(clip, box, [&](const QRect& r) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            // The source point under this row's first pixel centre, less half a pixel so that
            // whole numbers fall on source pixel centres.
            // Fixed-point positions are taken from the row's start at x = 0, not from the clip's
            // edge, so that a picture repainted in parts equals the picture painted whole.
            const double cy = y + 0.5;
            const double rowU = inv.m11() * 0.5 + inv.m21() * cy + inv.dx() - 0.5;
            const double rowV = inv.m12() * 0.5 + inv.m22() * cy + inv.dy() - 0.5;
            int lo = r.left(), hi = r.right();
            narrow(rowU, inv.m11(), 0, -1, sw, lo, hi);
            narrow(rowV, inv.m12(), 0, -1, sh, lo, hi);
            if (hi < lo) continue;
            std::int64_t fu = std::llround(rowU * 65536.0) + du * lo;
            std::int64_t fv = std::llround(rowV * 65536.0) + dv * lo;
            uint* d = drow(y);
            for (int x = lo; x <= hi; ++x, fu += du, fv += dv) {
                if (fu < minU || fu >= maxU || fv < minV || fv >= maxV) continue;
                int i = int(fu >> 16), j = int(fv >> 16);
                uint fx = uint((fu >> 8) & 0xff), fy = uint((fv >> 8) & 0xff);
                uint p;
                if (unsigned(i) < unsigned(sw - 1) && unsigned(j) < unsigned(sh - 1)) {
                    const uint* r0 = row(j) + i;
                    const uint* r1 = row(j + 1) + i;
                    if ((r0[0] | r0[1] | r1[0] | r1[1]) == 0) continue;  // clear corners and margins
#ifdef __SSE2__
                    d[x] = bilinearOver(r0, r1, fx, fy, a, d[x]);
                    continue;
#else
                    p = lerp(lerp(r0[0], r0[1], fx), lerp(r1[0], r1[1], fx), fy);
#endif
                } else {
                    const int i0 = std::clamp(i, 0, sw - 1), i1 = std::clamp(i + 1, 0, sw - 1);
                    const int j0 = std::clamp(j, 0, sh - 1), j1 = std::clamp(j + 1, 0, sh - 1);
                    p = lerp(lerp(row(j0)[i0], row(j0)[i1], fx), lerp(row(j1)[i0], row(j1)[i1], fx), fy);
                }
                if (a < 256) p = scale256(p, a);
                if (p) d[x] = over(d[x], p);
            }
        }
    });
}

} // namespace tw::blit
