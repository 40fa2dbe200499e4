#include "gfx/Blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TW_BLIT_AVX2 1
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
#endif

// A draw's source and how its samples step from one device pixel to the next: 16.16 fixed-point
// source positions, whole numbers on source pixel centres.
struct Sampler {
    const uchar* bits;  // the source rectangle's top-left pixel
    qsizetype bpl;
    int sw, sh;
    uint a;             // 0 ... 256
    std::int64_t du, dv;
    const uint* row(int j) const { return reinterpret_cast<const uint*>(bits + j * bpl); }
};

// Composites the n pixels from d whose samples start at (fu, fv). As QPainter without
// antialiasing: a device pixel is drawn when its centre falls inside the source rectangle, and
// samples at the edges repeat the edge pixels (no soft fringe that would reach past the layer's
// rectangle).
void spanScalar(const Sampler& s, uint* d, int n, std::int64_t fu, std::int64_t fv) {
    const std::int64_t minU = -32768, maxU = std::int64_t(s.sw) * 65536 - 32768;
    const std::int64_t minV = -32768, maxV = std::int64_t(s.sh) * 65536 - 32768;
    const int sw = s.sw, sh = s.sh;
    const uint a = s.a;
    for (int x = 0; x < n; ++x, fu += s.du, fv += s.dv) {
        if (fu < minU || fu >= maxU || fv < minV || fv >= maxV) continue;
        int i = int(fu >> 16), j = int(fv >> 16);
        uint fx = uint((fu >> 8) & 0xff), fy = uint((fv >> 8) & 0xff);
        uint p;
        if (unsigned(i) < unsigned(sw - 1) && unsigned(j) < unsigned(sh - 1)) {
            const uint* r0 = s.row(j) + i;
            const uint* r1 = s.row(j + 1) + i;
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
            p = lerp(lerp(s.row(j0)[i0], s.row(j0)[i1], fx), lerp(s.row(j1)[i0], s.row(j1)[i1], fx), fy);
        }
        if (a < 256) p = scale256(p, a);
        if (p) d[x] = over(d[x], p);
    }
}

#ifdef TW_BLIT_AVX2
#define TW_AVX2 __attribute__((target("avx2")))

// lerp of the channels in 16-bit lanes: (left × (256 - t) + right × t) >> 8.
TW_AVX2 inline __m256i mix8(__m256i left, __m256i right, __m256i t) {
    const __m256i m = _mm256_add_epi16(_mm256_mullo_epi16(left, _mm256_sub_epi16(_mm256_set1_epi16(256), t)), _mm256_mullo_epi16(right, t));
    return _mm256_srli_epi16(m, 8);
}

// over of the channels in 16-bit lanes; pickAlpha spreads each pixel's alpha lane over its four.
TW_AVX2 inline __m256i over8(__m256i p, __m256i dst, __m256i pickAlpha) {
    __m256i t = _mm256_mullo_epi16(dst, _mm256_sub_epi16(_mm256_set1_epi16(255), _mm256_shuffle_epi8(p, pickAlpha)));
    t = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), _mm256_set1_epi16(0x80)), 8);
    return _mm256_add_epi16(p, t);
}

// spanScalar eight pixels at a time: the four source pixels round each sample gathered (edge
// indices clamped, which is what repeating the edge pixels means), then the same arithmetic in
// 16-bit lanes, so the bytes are the same. A sample whose source pixels are all clear blends
// nothing in, so it needs no test of its own.
TW_AVX2 void spanAvx2(const Sampler& s, uint* d, int n, std::int64_t fu0, std::int64_t fv0) {
    // 32-bit lanes must hold every position of the span and eight steps more.
    constexpr std::int64_t room = std::int64_t(1) << 30, step = std::int64_t(1) << 26;
    const std::int64_t fu1 = fu0 + s.du * (n - 1), fv1 = fv0 + s.dv * (n - 1);
    if (s.sw >= (1 << 14) || s.sh >= (1 << 14) || std::abs(s.du) >= step || std::abs(s.dv) >= step ||
        std::max(std::abs(fu0), std::abs(fu1)) >= room || std::max(std::abs(fv0), std::abs(fv1)) >= room) {
        spanScalar(s, d, n, fu0, fv0);
        return;
    }
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i fu = _mm256_add_epi32(_mm256_set1_epi32(int(fu0)), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(int(s.du))));
    __m256i fv = _mm256_add_epi32(_mm256_set1_epi32(int(fv0)), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(int(s.dv))));
    const __m256i du8 = _mm256_set1_epi32(int(s.du * 8)), dv8 = _mm256_set1_epi32(int(s.dv * 8));
    const __m256i belowU = _mm256_set1_epi32(-32768 - 1), maxU = _mm256_set1_epi32(s.sw * 65536 - 32768);
    const __m256i belowV = _mm256_set1_epi32(-32768 - 1), maxV = _mm256_set1_epi32(s.sh * 65536 - 32768);
    const __m256i lastI = _mm256_set1_epi32(s.sw - 1), lastJ = _mm256_set1_epi32(s.sh - 1);
    const __m256i one = _mm256_set1_epi32(1), byte = _mm256_set1_epi32(0xff);
    const __m256i stride = _mm256_set1_epi32(int(s.bpl / 4));
    // Each pixel's weight into the 16-bit lanes of its four channels, for the pixels that the
    // low and the high unpacking hold (0, 1 and 2, 3 of each 128-bit half).
    const __m256i pickLow = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1,  //
                                             0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1);
    const __m256i pickHigh = _mm256_setr_epi8(8, -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1,  //
                                              8, -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1);
    // Each pixel's alpha lane into all four of its lanes.
    const __m256i pickAlpha = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,  //
                                               6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i alpha = _mm256_set1_epi16(short(s.a));
    const int* base = reinterpret_cast<const int*>(s.bits);
    for (int x = 0; x < n; x += 8, fu = _mm256_add_epi32(fu, du8), fv = _mm256_add_epi32(fv, dv8)) {
        const int left = n - x;
        __m256i valid = _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(fu, belowU), _mm256_cmpgt_epi32(maxU, fu)),
                                         _mm256_and_si256(_mm256_cmpgt_epi32(fv, belowV), _mm256_cmpgt_epi32(maxV, fv)));
        const __m256i inSpan = _mm256_cmpgt_epi32(_mm256_set1_epi32(left), lanes);
        if (left < 8) valid = _mm256_and_si256(valid, inSpan);
        if (_mm256_testz_si256(valid, valid)) continue;
        const __m256i i = _mm256_srai_epi32(fu, 16), j = _mm256_srai_epi32(fv, 16);
        const __m256i i0 = _mm256_max_epi32(_mm256_min_epi32(i, lastI), zero);
        const __m256i i1 = _mm256_max_epi32(_mm256_min_epi32(_mm256_add_epi32(i, one), lastI), zero);
        const __m256i row0 = _mm256_mullo_epi32(_mm256_max_epi32(_mm256_min_epi32(j, lastJ), zero), stride);
        const __m256i row1 = _mm256_mullo_epi32(_mm256_max_epi32(_mm256_min_epi32(_mm256_add_epi32(j, one), lastJ), zero), stride);
        const __m256i p00 = _mm256_i32gather_epi32(base, _mm256_add_epi32(row0, i0), 4);
        const __m256i p01 = _mm256_i32gather_epi32(base, _mm256_add_epi32(row0, i1), 4);
        const __m256i p10 = _mm256_i32gather_epi32(base, _mm256_add_epi32(row1, i0), 4);
        const __m256i p11 = _mm256_i32gather_epi32(base, _mm256_add_epi32(row1, i1), 4);
        const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(fu, 8), byte), fy = _mm256_and_si256(_mm256_srli_epi32(fv, 8), byte);
        const __m256i fxLow = _mm256_shuffle_epi8(fx, pickLow), fxHigh = _mm256_shuffle_epi8(fx, pickHigh);
        const __m256i fyLow = _mm256_shuffle_epi8(fy, pickLow), fyHigh = _mm256_shuffle_epi8(fy, pickHigh);
        __m256i low = mix8(mix8(_mm256_unpacklo_epi8(p00, zero), _mm256_unpacklo_epi8(p01, zero), fxLow),
                           mix8(_mm256_unpacklo_epi8(p10, zero), _mm256_unpacklo_epi8(p11, zero), fxLow), fyLow);
        __m256i high = mix8(mix8(_mm256_unpackhi_epi8(p00, zero), _mm256_unpackhi_epi8(p01, zero), fxHigh),
                            mix8(_mm256_unpackhi_epi8(p10, zero), _mm256_unpackhi_epi8(p11, zero), fxHigh), fyHigh);
        if (s.a < 256) {
            low = _mm256_srli_epi16(_mm256_mullo_epi16(low, alpha), 8);
            high = _mm256_srli_epi16(_mm256_mullo_epi16(high, alpha), 8);
        }
        uint* at = d + x;
        const __m256i dst = left >= 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at))
                                      : _mm256_maskload_epi32(reinterpret_cast<const int*>(at), inSpan);
        const __m256i blended = _mm256_packus_epi16(over8(low, _mm256_unpacklo_epi8(dst, zero), pickAlpha),
                                                    over8(high, _mm256_unpackhi_epi8(dst, zero), pickAlpha));
        const __m256i out = _mm256_blendv_epi8(dst, blended, valid);
        if (left >= 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), out);
        else _mm256_maskstore_epi32(reinterpret_cast<int*>(at), inSpan, out);
    }
}
#endif

using Span = void (*)(const Sampler&, uint*, int, std::int64_t, std::int64_t);

bool wideAllowed = true;

Span spanFunction() {
#ifdef TW_BLIT_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && wideAllowed) return spanAvx2;
#endif
    return spanScalar;
}

} // namespace

void allowWide(bool allowed) { wideAllowed = allowed; }

bool usable(const QImage& image) { return !image.isNull() && image.format() == QImage::Format_ARGB32_Premultiplied; }

void clear(QImage& dst, const QRegion& region) {
    uchar* bits = dst.bits();
    const qsizetype bpl = dst.bytesPerLine();
    forEachIn(region, dst.rect(), [&](const QRect& r) {
        for (int y = r.top(); y <= r.bottom(); ++y) std::memset(bits + y * bpl + std::size_t(r.left()) * 4, 0, std::size_t(r.width()) * 4);
    });
}

Footprint footprintOf(const QImage& image) {
    Footprint f;
    f.reach = {-1e9f, -1e9f, -1e9f, -1e9f, -1e9f, -1e9f, -1e9f, -1e9f};
    if (!usable(image)) return f;
    for (int j = 0; j < image.height(); ++j) {
        const uint* p = reinterpret_cast<const uint*>(image.constScanLine(j));
        int first = 0, last = image.width() - 1;
        while (first <= last && !p[first]) ++first;
        if (first > last) continue;
        while (!p[last]) --last;
        f.empty = false;
        // A sample blends the four pixels round it: it reaches a pixel from up to one pixel
        // away along each axis.
        const float jf = float(j), i0 = float(first), i1 = float(last);
        const float candidates[8] = {i1 + 1, -i0 + 1, jf + 1, -jf + 1, i1 + jf + 2, i1 - jf + 2, -i0 + jf + 2, -i0 - jf + 2};
        for (std::size_t k = 0; k < 8; ++k) f.reach[k] = std::max(f.reach[k], candidates[k]);
    }
    return f;
}

const Footprint& footprint(const QImage& image) {
    struct Entry {
        qint64 key;
        Footprint footprint;
    };
    // Keyed by the image's cache key, which changes whenever its pixels may have: a handful of
    // sprites in practice; forgotten all at once if it ever fills.
    static thread_local std::vector<Entry> cache;
    const qint64 key = image.cacheKey();
    for (const Entry& e : cache)
        if (e.key == key) return e.footprint;
    if (cache.size() >= 256) cache.clear();
    cache.push_back({key, footprintOf(image)});
    return cache.back().footprint;
}

void image(QImage& dst, const QRegion& clip, const QImage& src, const QRect& source, const QTransform& toDevice, int alpha,
           const Footprint* footprint) {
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
    // Where the samples can blend anything: inside the source rectangle, and inside the octagon
    // around the image's visible pixels when it is known (a halo's clear corners cost nothing).
    // Each side is a half-plane n·(u, v) < reach of source points; along a row the source point
    // moves linearly, so each side bounds the row's pixels on one side, linearly in y.
    Footprint whole;
    whole.reach = {float(sw), 1.0f, float(sh), 1.0f, float(sw + sh), float(sw + 1), float(sh + 1), 2.0f};
    whole.empty = false;
    const Footprint& fp = footprint && source == src.rect() ? *footprint : whole;
    if (fp.empty) return;
    struct Side {
        double at, perRow;  // the bound on x at row y: at + perRow × y
    };
    Side lower[8], upper[8];
    int lowers = 0, uppers = 0;
    // The source point under row y's first pixel centre, less half a pixel so that whole numbers
    // fall on source pixel centres: (u0 + uy y, v0 + vy y), moving by (m11, m12) per pixel.
    const double u0 = inv.m11() * 0.5 + inv.m21() * 0.5 + inv.dx() - 0.5, uy = inv.m21();
    const double v0 = inv.m12() * 0.5 + inv.m22() * 0.5 + inv.dy() - 0.5, vy = inv.m22();
    static constexpr int dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    struct Flat {
        double at, perRow, reach;  // a side the rows run along: rows where at + perRow y >= reach show nothing
    };
    Flat flats[8];
    int nflats = 0;
    for (int k = 0; k < 8; ++k) {
        const double nx = dirs[k][0], ny = dirs[k][1];
        const double along = nx * inv.m11() + ny * inv.m12();
        const double c0 = nx * u0 + ny * v0, c1 = nx * uy + ny * vy;
        // Room for the fixed-point stepping below, which drifts from the exact source point
        // by far less than this across a row.
        const double reach = fp.reach[std::size_t(k)] + 0.125;
        if (std::abs(along) < 1e-9) {
            flats[nflats++] = {c0, c1, reach};
        } else if (along > 0) {
            upper[uppers++] = {(reach - c0) / along, -c1 / along};
        } else {
            lower[lowers++] = {(reach - c0) / along, -c1 / along};
        }
    }

    const Sampler sampler{sbits, sbpl, sw, sh, a, std::llround(inv.m11() * 65536.0), std::llround(inv.m12() * 65536.0)};
    const Span span = spanFunction();
    // The clip's rectangles come in bands of rows (rectangles sharing their top and bottom,
    // sorted by x): each row's reach is worked out once, then cut by the band's rectangles.
    const QRect* r = clip.begin();
    const QRect* const e = clip.end();
    if (e - r > 8) r = std::lower_bound(r, e, box.top(), [](const QRect& q, int top) { return q.bottom() < top; });
    while (r != e && r->top() <= box.bottom()) {
        const QRect* bandEnd = r + 1;
        while (bandEnd != e && bandEnd->top() == r->top() && bandEnd->bottom() == r->bottom()) ++bandEnd;
        const int yTop = std::max(r->top(), box.top()), yBottom = std::min(r->bottom(), box.bottom());
        for (int y = yTop; y <= yBottom; ++y) {
            bool shows = true;
            for (int k = 0; k < nflats; ++k) shows = shows && flats[k].at + flats[k].perRow * y < flats[k].reach;
            if (!shows) continue;
            // Bounds widened by a pixel: the per-pixel tests below are the exact ones.
            double lo = box.left(), hi = box.right();
            for (int k = 0; k < lowers; ++k) lo = std::max(lo, lower[k].at + lower[k].perRow * y - 1);
            for (int k = 0; k < uppers; ++k) hi = std::min(hi, upper[k].at + upper[k].perRow * y + 1);
            if (hi < lo) continue;
            const int rowLo = int(std::floor(lo)), rowHi = int(std::ceil(hi));
            // Fixed-point positions are taken from the row's start at x = 0, not from the clip's
            // edge, so that a picture repainted in parts equals the picture painted whole.
            const double cy = y + 0.5;
            const double rowU = inv.m11() * 0.5 + inv.m21() * cy + inv.dx() - 0.5;
            const double rowV = inv.m12() * 0.5 + inv.m22() * cy + inv.dy() - 0.5;
            const std::int64_t fu0 = std::llround(rowU * 65536.0), fv0 = std::llround(rowV * 65536.0);
            uint* d = drow(y);
            for (const QRect* q = r; q != bandEnd; ++q) {
                const int lo = std::max(rowLo, q->left()), hi = std::min(rowHi, q->right());
                if (hi >= lo) span(sampler, d + lo, hi - lo + 1, fu0 + sampler.du * lo, fv0 + sampler.dv * lo);
            }
        }
        r = bandEnd;
    }
}

} // namespace tw::blit
