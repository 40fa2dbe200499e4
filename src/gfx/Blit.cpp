#include "gfx/Blit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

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

bool integral(double v) { return std::abs(v - std::round(v)) < 1e-9; }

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

// n pixels from d along a row, whose samples start at (fu, fv).
struct Run {
    uint* d;
    int n;
    std::int64_t fu, fv;
};

// Two source pixels mixed channel by channel by a fraction t / 256 (t in 0 ... 255):
// (a (256 - t) + b t) / 256, rounded down, both channel pairs at once. (The wide loops get the
// same value as a + (b - a) t / 256 from a high-half product.)
inline uint mix(uint a, uint b, uint t) {
    const uint it = 256 - t;
    const uint rb = ((((a & 0x00ff00ffu) * it) + ((b & 0x00ff00ffu) * t)) >> 8) & 0x00ff00ffu;
    const uint ag = ((((a >> 8) & 0x00ff00ffu) * it) + (((b >> 8) & 0x00ff00ffu) * t)) & 0xff00ff00u;
    return rb | ag;
}

// The four source pixels round a sample at (fu, fv) inside the source rectangle (edge pixels
// repeat past the edges), and its weights along x and y (0 ... 255).
struct Taps {
    uint t00, t01, t10, t11;
    uint fx, fy;
    bool clear() const { return (t00 | t01 | t10 | t11) == 0; }  // clear corners and margins
};
inline Taps taps(const Sampler& s, std::int64_t fu, std::int64_t fv) {
    const int i = int(fu >> 16), j = int(fv >> 16);
    const uint* r0 = s.row(std::max(j, 0));
    const uint* r1 = s.row(std::min(j + 1, s.sh - 1));
    const int i0 = std::max(i, 0), i1 = std::min(i + 1, s.sw - 1);
    return {r0[i0], r0[i1], r1[i0], r1[i1], uint((fu >> 8) & 0xff), uint((fv >> 8) & 0xff)};
}

// A sample: the four source pixels mixed along x, then y, then times the alpha.
inline uint sample(const Sampler& s, std::int64_t fu, std::int64_t fv) {
    const Taps t = taps(s, fu, fv);
    if (t.clear()) return 0;
    const uint p = mix(mix(t.t00, t.t01, t.fx), mix(t.t10, t.t11, t.fx), t.fy);
    return s.a < 256 ? scale256(p, s.a) : p;
}

// A premultiplied pixel times a / 255, rounded to the nearest level: (t + 128) × 257 >> 16 per
// channel, which is (x + (x >> 8)) >> 8 with x = t + 128.
inline uint scaleRounded(uint x, uint a) {
    uint t = (x & 0x00ff00ffu) * a + 0x00800080u;
    t = ((t + ((t >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    uint u = ((x >> 8) & 0x00ff00ffu) * a + 0x00800080u;
    u = (u + ((u >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return u | t;
}

// Source-over of a premultiplied pixel, the ground's share rounded to the nearest level.
inline uint overRounded(uint d, uint p) { return p + scaleRounded(d, 255 - (p >> 24)); }

#ifdef __SSE2__
// sample and overRounded for one pixel with its four channels in 16-bit lanes: the same bytes.
inline __m128i widen(uint a, uint b) { return _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(b), int(a)), _mm_setzero_si128()); }

// (left × (256 - t) + right × t) >> 8 of the two pixels in the low and high halves.
inline __m128i mixHalves(__m128i pair, uint t) {
    const __m128i w = _mm_unpacklo_epi64(_mm_set1_epi16(short(256 - t)), _mm_set1_epi16(short(t)));
    const __m128i m = _mm_mullo_epi16(pair, w);
    return _mm_srli_epi16(_mm_add_epi16(m, _mm_srli_si128(m, 8)), 8);
}

inline uint sampleOver(const Sampler& s, std::int64_t fu, std::int64_t fv, uint dst) {
    const Taps k = taps(s, fu, fv);
    if (k.clear()) return dst;
    const __m128i top = mixHalves(widen(k.t00, k.t01), k.fx), bottom = mixHalves(widen(k.t10, k.t11), k.fx);
    __m128i p = mixHalves(_mm_unpacklo_epi64(top, bottom), k.fy);
    if (s.a < 256) p = _mm_srli_epi16(_mm_mullo_epi16(p, _mm_set1_epi16(short(s.a))), 8);
    const uint back = 255 - uint(_mm_extract_epi16(p, 3));
    const __m128i ground = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(dst)), _mm_setzero_si128());
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(ground, _mm_set1_epi16(short(back))), _mm_set1_epi16(128));
    const __m128i out = _mm_add_epi16(p, _mm_mulhi_epu16(t, _mm_set1_epi16(257)));
    return uint(_mm_cvtsi128_si32(_mm_packus_epi16(out, out)));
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

// n source pixels scaled by a / 256 and composited over n destination pixels, four at a time
// where the processor has SSE2: the same bytes as scale256 and over() one by one.
inline void overRow(const uint* s, uint* d, int n, uint a) {
    int i = 0;
#ifdef __SSE2__
    const __m128i a16 = _mm_set1_epi16(short(a));
    for (; i + 4 <= n; i += 4) overFour(s + i, d + i, a16, a < 256);
#endif
    for (; i < n; ++i) {
        uint p = s[i];
        if (a < 256) p = scale256(p, a);
        if (p) d[i] = over(d[i], p);
    }
}

// Composites the n pixels from d whose samples start at (fu, fv); every one of them lies inside
// the source rectangle (the caller cuts runs to that).
void runScalar(const Sampler& s, uint* d, int n, std::int64_t fu, std::int64_t fv) {
    for (int x = 0; x < n; ++x, fu += s.du, fv += s.dv) {
#ifdef __SSE2__
        d[x] = sampleOver(s, fu, fv, d[x]);
#else
        const uint p = sample(s, fu, fv);
        if (p) d[x] = overRounded(d[x], p);  // (over of nothing leaves the pixel as it is)
#endif
    }
}

bool wideAllowed = true;

#ifdef TW_BLIT_AVX2
// (Set before main: the processor's features are read first, as a constructor must.)
const bool hasAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

// Whether the AVX2 loops run: the processor has the instructions and the tests have not
// turned them off.
inline bool wide() { return hasAvx2 && wideAllowed; }

#define TW_AVX2 __attribute__((target("avx2")))
#define TW_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// mix of 16-bit channel lanes, t2 = 2t: (b - a) × 128 × 2t is (b - a) t / 256 in the high half.
TW_AVX2_INLINE __m256i mix16(__m256i a, __m256i b, __m256i t2) {
    return _mm256_add_epi16(a, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(b, a), 7), t2));
}

// Eight pixels of a run: the samples at (fu, fv) over dst, where `lanes` (all ones, or the
// run's last pixels) says which to touch.
struct Wide {
    __m256i zero, one, lastI, lastJ, stride;
    __m256i pickLow, pickHigh, pickAlpha;  // byte shuffles, see below
    __m256i half, by257, opaque, alpha;
    bool fade;
    const int* base;
    __m256i lastPair, twiceByte, whole, pickLowWord, pickHighWord;
    bool pairable;

    TW_AVX2_INLINE explicit Wide(const Sampler& s)
        : zero(_mm256_setzero_si256()),
          one(_mm256_set1_epi32(1)),
          lastI(_mm256_set1_epi32(s.sw - 1)),
          lastJ(_mm256_set1_epi32(s.sh - 1)),
          stride(_mm256_set1_epi32(int(s.bpl / 4))),
          // The fraction is the second byte of a 16.16 position: into the 16-bit lanes of the
          // four channels of the pixels that the low and the high unpacking hold (0, 1 and 2, 3
          // of each 128-bit half).
          pickLow(_mm256_setr_epi8(1, -1, 1, -1, 1, -1, 1, -1, 5, -1, 5, -1, 5, -1, 5, -1,  //
                                   1, -1, 1, -1, 1, -1, 1, -1, 5, -1, 5, -1, 5, -1, 5, -1)),
          pickHigh(_mm256_setr_epi8(9, -1, 9, -1, 9, -1, 9, -1, 13, -1, 13, -1, 13, -1, 13, -1,  //
                                    9, -1, 9, -1, 9, -1, 9, -1, 13, -1, 13, -1, 13, -1, 13, -1)),
          // Each pixel's alpha lane into all four of its lanes.
          pickAlpha(_mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,  //
                                     6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15)),
          half(_mm256_set1_epi16(128)),
          by257(_mm256_set1_epi16(257)),
          opaque(_mm256_set1_epi16(255)),
          alpha(_mm256_set1_epi16(short(s.a << 8))),  // c × a >> 8 as the high half of c × (a << 8)
          fade(s.a < 256),
          base(reinterpret_cast<const int*>(s.bits)),
          lastPair(_mm256_set1_epi32(s.sw - 2)),
          twiceByte(_mm256_set1_epi32(0x1fe)),
          whole(_mm256_set1_epi32(512)),
          // A 16-bit weight of a pixel into the 16-bit lanes of its four channels.
          pickLowWord(_mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5,  //
                                       0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5)),
          pickHighWord(_mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13,  //
                                        8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13)),
          pairable(s.sw >= 2) {}

    TW_AVX2_INLINE __m256i gather(__m256i index, __m256i lanes, bool all) const {
        return all ? _mm256_i32gather_epi32(base, index, 4) : _mm256_mask_i32gather_epi32(zero, base, index, lanes, 4);
    }

    TW_AVX2_INLINE __m256i over(__m256i p, __m256i ground) const {
        const __m256i t = _mm256_mullo_epi16(ground, _mm256_sub_epi16(opaque, _mm256_shuffle_epi8(p, pickAlpha)));
        return _mm256_add_epi16(p, _mm256_mulhi_epu16(_mm256_add_epi16(t, half), by257));
    }

    // A row's left and right source pixels of the eight samples, gathered as one 64-bit pair each
    // (half the elements of gathering them one by one), from the pairs' first pixels `at`.
    TW_AVX2_INLINE void pairs(__m256i at, __m256i& left, __m256i& right) const {
        // The pairs of samples 0, 1, 4, 5 and 2, 3, 6, 7, so that the halves unpack in order.
        const __m256i order = _mm256_permute4x64_epi64(at, 0xD8);
        const auto* b = reinterpret_cast<const long long*>(base);
        const __m256i g1 = _mm256_shuffle_epi32(_mm256_i32gather_epi64(b, _mm256_castsi256_si128(order), 4), 0xD8);
        const __m256i g2 = _mm256_shuffle_epi32(_mm256_i32gather_epi64(b, _mm256_extracti128_si256(order, 1), 4), 0xD8);
        left = _mm256_unpacklo_epi64(g1, g2);
        right = _mm256_unpackhi_epi64(g1, g2);
    }

    TW_AVX2_INLINE __m256i eight(__m256i fu, __m256i fv, __m256i ground, __m256i lanes, bool all) const {
        const __m256i i = _mm256_srai_epi32(fu, 16), j = _mm256_srai_epi32(fv, 16);
        const __m256i row0 = _mm256_mullo_epi32(_mm256_max_epi32(j, zero), stride);
        const __m256i row1 = _mm256_mullo_epi32(_mm256_min_epi32(_mm256_add_epi32(j, one), lastJ), stride);
        __m256i p00, p01, p10, p11, fxLow, fxHigh;
        if (all && pairable) {
            // Pairs from (i, i + 1) inside the row: a sample left of the first pixel takes the
            // first pair with no weight on its right one, a sample at the last pixel the last
            // pair with all of it: the same values as repeating the edge pixels.
            const __m256i at = _mm256_min_epi32(_mm256_max_epi32(i, zero), lastPair);
            pairs(_mm256_add_epi32(row0, at), p00, p01);
            pairs(_mm256_add_epi32(row1, at), p10, p11);
            __m256i t2 = _mm256_and_si256(_mm256_srli_epi32(fu, 7), twiceByte);
            t2 = _mm256_andnot_si256(_mm256_cmpgt_epi32(zero, i), t2);
            t2 = _mm256_blendv_epi8(t2, whole, _mm256_cmpgt_epi32(i, lastPair));
            fxLow = _mm256_shuffle_epi8(t2, pickLowWord);
            fxHigh = _mm256_shuffle_epi8(t2, pickHighWord);
        } else {
            const __m256i i0 = _mm256_max_epi32(i, zero), i1 = _mm256_min_epi32(_mm256_add_epi32(i, one), lastI);
            p00 = gather(_mm256_add_epi32(row0, i0), lanes, all);
            p01 = gather(_mm256_add_epi32(row0, i1), lanes, all);
            p10 = gather(_mm256_add_epi32(row1, i0), lanes, all);
            p11 = gather(_mm256_add_epi32(row1, i1), lanes, all);
            fxLow = _mm256_shuffle_epi8(fu, pickLow);
            fxHigh = _mm256_shuffle_epi8(fu, pickHigh);
            fxLow = _mm256_add_epi16(fxLow, fxLow);
            fxHigh = _mm256_add_epi16(fxHigh, fxHigh);
        }
        __m256i fyLow = _mm256_shuffle_epi8(fv, pickLow), fyHigh = _mm256_shuffle_epi8(fv, pickHigh);
        fyLow = _mm256_add_epi16(fyLow, fyLow);
        fyHigh = _mm256_add_epi16(fyHigh, fyHigh);
        __m256i low = mix16(mix16(_mm256_unpacklo_epi8(p00, zero), _mm256_unpacklo_epi8(p01, zero), fxLow),
                            mix16(_mm256_unpacklo_epi8(p10, zero), _mm256_unpacklo_epi8(p11, zero), fxLow), fyLow);
        __m256i high = mix16(mix16(_mm256_unpackhi_epi8(p00, zero), _mm256_unpackhi_epi8(p01, zero), fxHigh),
                             mix16(_mm256_unpackhi_epi8(p10, zero), _mm256_unpackhi_epi8(p11, zero), fxHigh), fyHigh);
        if (fade) {
            low = _mm256_mulhi_epu16(low, alpha);
            high = _mm256_mulhi_epu16(high, alpha);
        }
        return _mm256_packus_epi16(over(low, _mm256_unpacklo_epi8(ground, zero)), over(high, _mm256_unpackhi_epi8(ground, zero)));
    }
};

// runScalar eight pixels at a time, the same arithmetic in 16-bit lanes: the same bytes.
TW_AVX2 void runsAvx2(const Sampler& s, const Run* runs, std::size_t count) {
    const Wide w(s);
    const __m256i order = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i du8 = _mm256_set1_epi32(int(s.du * 8)), dv8 = _mm256_set1_epi32(int(s.dv * 8));
    const __m256i duLanes = _mm256_mullo_epi32(order, _mm256_set1_epi32(int(s.du)));
    const __m256i dvLanes = _mm256_mullo_epi32(order, _mm256_set1_epi32(int(s.dv)));
    const __m256i all = _mm256_set1_epi32(-1);
    // 32-bit lanes must hold every position of a run and eight steps more.
    constexpr std::int64_t room = std::int64_t(1) << 30, step = std::int64_t(1) << 26;
    // And the gathers' 32-bit offsets every source pixel.
    const bool fits = s.sw < (1 << 14) && s.sh < (1 << 14) && std::abs(s.du) < step && std::abs(s.dv) < step &&
                      std::int64_t(s.sh) * (s.bpl / 4) < (std::int64_t(1) << 30);
    for (const Run* run = runs; run != runs + count; ++run) {
        const int n = run->n;
        const std::int64_t fu1 = run->fu + s.du * (n - 1), fv1 = run->fv + s.dv * (n - 1);
        if (!fits || std::max(std::abs(run->fu), std::abs(fu1)) >= room || std::max(std::abs(run->fv), std::abs(fv1)) >= room) {
            runScalar(s, run->d, n, run->fu, run->fv);
            continue;
        }
        __m256i fu = _mm256_add_epi32(_mm256_set1_epi32(int(run->fu)), duLanes);
        __m256i fv = _mm256_add_epi32(_mm256_set1_epi32(int(run->fv)), dvLanes);
        uint* d = run->d;
        int x = 0;
        for (; x + 8 <= n; x += 8, fu = _mm256_add_epi32(fu, du8), fv = _mm256_add_epi32(fv, dv8)) {
            __m256i* at = reinterpret_cast<__m256i*>(d + x);
            _mm256_storeu_si256(at, w.eight(fu, fv, _mm256_loadu_si256(at), all, true));
        }
        if (x < n) {
            const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - x), order);
            int* at = reinterpret_cast<int*>(d + x);
            _mm256_maskstore_epi32(at, lanes, w.eight(fu, fv, _mm256_maskload_epi32(at, lanes), lanes, false));
        }
    }
}
#endif

void runsScalar(const Sampler& s, const Run* runs, std::size_t count) {
    for (const Run* run = runs; run != runs + count; ++run) runScalar(s, run->d, run->n, run->fu, run->fv);
}

using Runs = void (*)(const Sampler&, const Run*, std::size_t);

Runs runsFunction() {
#ifdef TW_BLIT_AVX2
    if (wide()) return runsAvx2;
#endif
    return runsScalar;
}

// floor and ceil of numbers well inside the int range, without the library calls.
inline int floorOf(double v) {
    const int i = int(v);
    return i - int(v < i);
}
inline int ceilOf(double v) {
    const int i = int(v);
    return i + int(v > i);
}

// llround without the library call: the nearest whole number, halves away from zero.
inline std::int64_t nearest(double x) {
    const std::int64_t r = std::int64_t(x);
    const double f = x - double(r);
    return r + std::int64_t(f >= 0.5) - std::int64_t(f <= -0.5);  // without branches: f is anything
}

} // namespace

void allowWide(bool allowed) { wideAllowed = allowed; }

namespace {

// The rectangle with its sides held to ±farthest, or nothing when one is not finite.
std::optional<QRectF> held(const QRectF& r) {
    const double left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) return std::nullopt;
    auto hold = [](double v) { return std::clamp(v, -farthest, farthest); };
    return QRectF(QPointF(hold(left), hold(top)), QPointF(hold(right), hold(bottom)));
}

} // namespace

QRect heldAlignedRect(const QRectF& r) {
    const auto h = held(r);
    return h ? h->toAlignedRect() : QRect();
}

QRect heldRoundedRect(const QRectF& r) {
    const auto h = held(r);
    return h ? h->toRect() : QRect();
}

bool usable(const QImage& image) { return !image.isNull() && image.format() == QImage::Format_ARGB32_Premultiplied; }

#ifdef TW_BLIT_AVX2
namespace {
// The short runs of a snowfall's damage tiles are eight pixels (32 bytes) or a few times that:
// one store a row and tile.
TW_AVX2 void clearRowsAvx2(uchar* row, qsizetype bpl, std::size_t bytes, int rows) {
    const __m256i zero = _mm256_setzero_si256();
    const std::size_t wide = bytes & ~std::size_t(31);
    for (int y = 0; y < rows; ++y, row += bpl) {
        for (std::size_t i = 0; i < wide; i += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), zero);
        for (std::size_t i = wide; i < bytes; i += 4) *reinterpret_cast<quint32*>(row + i) = 0;
    }
}
} // namespace
#endif

namespace {

#ifdef TW_BLIT_AVX2
// Eight source pixels scaled by a / 256 and composited over eight destination pixels: scale256
// and over() above, lane by lane (within each 128-bit half, as the unpacking and packing pair
// them up).
TW_AVX2_INLINE __m256i overHalves(__m256i x, __m256i y, __m256i a16, bool scaled) {
    if (scaled) x = _mm256_srli_epi16(_mm256_mullo_epi16(x, a16), 8);
    const __m256i sa = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    __m256i t = _mm256_mullo_epi16(y, _mm256_sub_epi16(_mm256_set1_epi16(255), sa));
    t = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), _mm256_set1_epi16(0x80)), 8);
    return _mm256_add_epi16(x, t);
}

// Eight source pixels over eight target pixels, or the lanes of `lanes` of them, reading and
// writing no other pixel.
TW_AVX2_INLINE void overEight(__m256i sp, uint* to, __m256i a16, bool scaled, const __m256i* lanes) {
    if (_mm256_testz_si256(sp, sp)) return;  // clear: the target pixels keep their values
    const __m256i zero = _mm256_setzero_si256();
    const __m256i dp = lanes ? _mm256_maskload_epi32(reinterpret_cast<const int*>(to), *lanes)
                             : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to));
    const __m256i lo = overHalves(_mm256_unpacklo_epi8(sp, zero), _mm256_unpacklo_epi8(dp, zero), a16, scaled);
    const __m256i hi = overHalves(_mm256_unpackhi_epi8(sp, zero), _mm256_unpackhi_epi8(dp, zero), a16, scaled);
    const __m256i out = _mm256_packus_epi16(lo, hi);
    if (lanes) _mm256_maskstore_epi32(reinterpret_cast<int*>(to), *lanes, out);
    else _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), out);
}

// overRow for a block of rows, eight pixels a step: the same bytes. A row's last pixels (fewer
// than eight) go in one masked step, which reads and writes nothing past the row.
TW_AVX2 void overRowsAvx2(const uint* s, qsizetype sstride, uint* d, qsizetype dstride, int n, int rows, uint a) {
    const __m256i a16 = _mm256_set1_epi16(short(a));
    const bool scaled = a < 256;
    const int whole = n & ~7;
    const __m256i tail = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - whole), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    for (int row = 0; row < rows; ++row, s += sstride, d += dstride) {
        for (int i = 0; i < whole; i += 8) overEight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), d + i, a16, scaled, nullptr);
        if (whole < n) overEight(_mm256_maskload_epi32(reinterpret_cast<const int*>(s + whole), tail), d + whole, a16, scaled, &tail);
    }
}
#endif

// overRow for `rows` rows of n pixels, the rows `sstride` and `dstride` pixels apart.
void overRows(const uint* s, qsizetype sstride, uint* d, qsizetype dstride, int n, int rows, uint a) {
#ifdef TW_BLIT_AVX2
    if (wide()) return overRowsAvx2(s, sstride, d, dstride, n, rows, a);
#endif
    for (int row = 0; row < rows; ++row, s += sstride, d += dstride) overRow(s, d, n, a);
}

} // namespace

void overRun(const uint* src, uint* dst, int n) { overRows(src, 0, dst, 0, n, 1, 256); }

void clear(QImage& dst, const PixelRegion& region) {
    if (!usable(dst)) return;
    uchar* bits = dst.bits();
    const qsizetype bpl = dst.bytesPerLine();
    const int width = dst.width(), height = dst.height();
#ifdef TW_BLIT_AVX2
    const bool avx2 = wide();
#endif
    for (const QRect& r : region) {
        const int left = std::max(r.left(), 0), right = std::min(r.right(), width - 1);
        const int top = std::max(r.top(), 0), bottom = std::min(r.bottom(), height - 1);
        if (left > right || top > bottom) continue;
        const std::size_t bytes = std::size_t(right - left + 1) * 4;
        uchar* row = bits + top * bpl + std::size_t(left) * 4;
        if (bytes > 256) {
            for (int y = top; y <= bottom; ++y, row += bpl) std::memset(row, 0, bytes);
            continue;
        }
        // Short runs: a call to memset per row costs more than the row.
#ifdef TW_BLIT_AVX2
        if (avx2) {
            clearRowsAvx2(row, bpl, bytes, bottom - top + 1);
            continue;
        }
#endif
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

void RegionRows::reset(const PixelRegion& region) {
    region_ = region;
    rects_ = region_.begin();
    rowBand_.clear();
    bands_.clear();
    starts_.clear();
    if (region.isEmpty()) return;
    const QRect bounds = region.boundingRect();
    top_ = bounds.top();
    left_ = bounds.left();
    columns_ = ((bounds.right() - left_) >> columnShift) + 1;
    rowBand_.assign(std::size_t(bounds.height()), -1);
    const int n = region.rectCount();
    for (int i = 0; i < n;) {
        int end = i + 1;
        while (end < n && rects_[end].top() == rects_[i].top()) ++end;
        Band band{i, end, -1};
        if (end - i > 8) {
            // Each column range's first rectangle reaching it, in one pass left to right.
            band.starts = int(starts_.size());
            int r = i;
            for (int c = 0; c < columns_; ++c) {
                const int x = left_ + (c << columnShift);
                while (r < end && rects_[r].right() < x) ++r;
                starts_.push_back(r);
            }
        }
        const int index = int(bands_.size());
        bands_.push_back(band);
        for (int y = rects_[i].top(); y <= rects_[i].bottom(); ++y) rowBand_[std::size_t(y - top_)] = index;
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

#ifdef TW_BLIT_AVX2
// One rectangle of a sprite for processors with AVX2: a row of a small sprite (up to 8 pixels)
// is one step, with the lanes past the row's end taken as transparent (those target pixels keep
// their values). Eight-pixel steps only while they stay inside the target's row; the rest as
// below. A function of its own rather than a lambda: a lambda's body does not take the target
// attribute of the function around it with every compiler.
TW_AVX2 void pixelsAvx2(const Target& dst, const uint* src, int stride, int x, int y, const QRect& r, uint a) {
    const __m256i a16 = _mm256_set1_epi16(short(a));
    const __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const bool scaled = a < 256;
    // Locals, and pointers stepped a row at a time: the stores through d could otherwise make
    // the compiler read the target's fields again on every row.
    const qsizetype dstride = dst.stride;
    const int n = r.width();
    const int wide = std::min(n, dst.width - r.left() - 7);  // eight-pixel steps start below this
    const uint* s = src + std::size_t(r.top() - y) * std::size_t(stride) + (r.left() - x);
    uint* d = dst.bits + r.top() * dstride + r.left();
    for (int row = r.top(); row <= r.bottom(); ++row, s += stride, d += dstride) {
        int i = 0;
        for (; i < wide; i += 8) {
            const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), index);
            // (The clear corners of a dot, and the lanes past the row, leave their pixels as they are.)
            overEight(_mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), lanes), d + i, a16, scaled, nullptr);
        }
        for (i = std::max(i, 0); i < n; ++i) {
            uint p = s[i];
            if (scaled) p = scale256(p, a);
            if (p) d[i] = over(d[i], p);
        }
    }
}
#endif

} // namespace

void pixels(const Target& dst, const RegionRows& clip, const uint* src, int stride, int width, int height, int x, int y, int alpha) {
    if (alpha <= 0 || width <= 0 || height <= 0 || !dst.bits) return;
    const uint a = uint(std::min(alpha, 256));
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + width, dst.width) - 1, bottom = std::min(y + height, dst.height) - 1;
    if (left > right || top > bottom) return;
#ifdef TW_BLIT_AVX2
    if (wide()) {
        // A dot inside the damage is drawn in one go, not band by band.
        const QRect box(QPoint(left, top), QPoint(right, bottom));
        if (clip.covers(box)) pixelsAvx2(dst, src, stride, x, y, box, a);
        else clip.forEachIn(box, [&](const QRect& r) { pixelsAvx2(dst, src, stride, x, y, r, a); });
        return;
    }
#endif
    const qsizetype dstride = dst.stride;
    uint* const bits = dst.bits;
    clip.forEachIn(QRect(QPoint(left, top), QPoint(right, bottom)), [&, dstride, bits, stride, x, y](const QRect& r) {
        const uint* s = src + std::size_t(r.top() - y) * std::size_t(stride) + (r.left() - x);
        uint* d = bits + r.top() * dstride + r.left();
        for (int row = r.top(); row <= r.bottom(); ++row, s += stride, d += dstride) overRow(s, d, r.width(), a);
    });
}

Footprint footprintOf(const QImage& image) {
    Footprint f;
    const float none[8] = {-1e9f, -1e9f, -1e9f, -1e9f, -1e9f, -1e9f, -1e9f, -1e9f};
    std::copy(none, none + 8, f.reach.begin());
    for (auto& level : f.faint) std::copy(none, none + 8, level.begin());
    f.faintEmpty.fill(true);
    if (!usable(image)) return f;
    // A sample blends the four pixels round it: it reaches a pixel from up to one pixel away
    // along each axis.
    auto widen = [](std::array<float, 8>& reach, int j, int first, int last) {
        const float jf = float(j), i0 = float(first), i1 = float(last);
        const float candidates[8] = {i1 + 1, -i0 + 1, jf + 1, -jf + 1, i1 + jf + 2, i1 - jf + 2, -i0 + jf + 2, -i0 - jf + 2};
        for (std::size_t k = 0; k < 8; ++k) reach[k] = std::max(reach[k], candidates[k]);
    };
    auto strongest = [](uint p) { return std::max(std::max(p >> 24, (p >> 16) & 0xff), std::max((p >> 8) & 0xff, p & 0xff)); };
    for (int j = 0; j < image.height(); ++j) {
        const uint* p = reinterpret_cast<const uint*>(image.constScanLine(j));
        int first = 0, last = image.width() - 1;
        while (first <= last && !p[first]) ++first;
        if (first > last) continue;
        while (!p[last]) --last;
        f.empty = false;
        widen(f.reach, j, first, last);
        for (std::size_t level = 0; level < f.faint.size(); ++level) {
            const uint floor = Footprint::faintest(level);
            int a = first, b = last;
            while (a <= b && strongest(p[a]) < floor) ++a;
            if (a > b) break;  // and no stronger level has any either
            while (strongest(p[b]) < floor) --b;
            f.faintEmpty[level] = false;
            widen(f.faint[level], j, a, b);
        }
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

void image(QImage& dst, const PixelRegion& clip, const QImage& src, const QRect& source, const QTransform& toDevice, int alpha,
           const Footprint* footprint, const QRect* cut) {
    if (alpha <= 0 || source.isEmpty() || !usable(dst) || !usable(src)) return;
    const uint a = uint(std::min(alpha, 256));
    const int sw = source.width(), sh = source.height();
    const uchar* sbits = src.constBits() + std::size_t(source.y()) * std::size_t(src.bytesPerLine()) + std::size_t(source.x()) * 4;
    const qsizetype sbpl = src.bytesPerLine();
    auto row = [&](int j) { return reinterpret_cast<const uint*>(sbits + j * sbpl); };

    const QRect box = alignedRect(toDevice.mapRect(QRectF(0, 0, sw, sh))).adjusted(-1, -1, 1, 1).intersected(dst.rect());
    if (box.isEmpty()) return;
    // The pixels the clip may let through: the box, within the cut. (The sampling still starts
    // from the box, so that the pixels come out the same whatever the cut.)
    const QRect reach = cut ? box.intersected(*cut) : box;
    if (reach.isEmpty()) return;
    uchar* dbits = dst.bits();  // once: scanLine() would check for sharing on every row
    const qsizetype dbpl = dst.bytesPerLine();
    auto drow = [&](int y) { return reinterpret_cast<uint*>(dbits + y * dbpl); };

    // Whole-pixel moves copy pixels as they are.
    if (toDevice.type() <= QTransform::TxTranslate && integral(toDevice.dx()) && integral(toDevice.dy())) {
        const int ox = int(std::lround(toDevice.dx())), oy = int(std::lround(toDevice.dy()));
        forEachIn(clip, reach.intersected(QRect(ox, oy, sw, sh)), [&](const QRect& r) {
            overRows(row(r.top() - oy) + (r.left() - ox), sbpl / 4, drow(r.top()) + r.left(), dbpl / 4, r.width(), r.height(), a);
        });
        return;
    }

    bool invertible = false;
    const QTransform inv = toDevice.inverted(&invertible);
    if (!invertible) return;
    // Source positions are 16.16 fixed point in 64 bits, stepped from device pixel (0, 0) across
    // the box: they must stay far inside that range. A map that shrinks the picture more than
    // 2^16 times (it is then less than a pixel wide), or has it start more than 2^40 source
    // pixels from device pixel (0, 0), draws nothing; nor does one that is not finite. (With the
    // box within 2^28 pixels every position then stays below 2^62.)
    const double u0 = inv.m11() * 0.5 + inv.m21() * 0.5 + inv.dx() - 0.5, uy = inv.m21();
    const double v0 = inv.m12() * 0.5 + inv.m22() * 0.5 + inv.dy() - 0.5, vy = inv.m22();
    constexpr double steepest = 65536, farthestStart = 1099511627776.0;
    if (!(std::abs(inv.m11()) <= steepest && std::abs(inv.m12()) <= steepest && std::abs(uy) <= steepest &&
          std::abs(vy) <= steepest && std::abs(u0) <= farthestStart && std::abs(v0) <= farthestStart &&
          box.right() < farthest && box.bottom() < farthest))
        return;
    // Where the samples can blend anything: inside the source rectangle, and inside the octagon
    // around the image's visible pixels when it is known (a halo's clear corners cost nothing).
    // Each side is a half-plane n·(u, v) < reach of source points; along a row the source point
    // moves linearly, so each side bounds the row's pixels on one side, linearly in y.
    Footprint whole;
    whole.reach = {float(sw), 1.0f, float(sh), 1.0f, float(sw + sh), float(sw + 1), float(sh + 1), 2.0f};
    whole.empty = false;
    const Footprint& fp = footprint && source == src.rect() ? *footprint : whole;
    if (fp.empty) return;
    // Faded, the faint pixels blend nothing in: (c × a) >> 8 is 0 for every channel c below
    // 256 / a, and mixing keeps channels below the largest of the four pixels'.
    const std::array<float, 8>* reachOf = &fp.reach;
    if (&fp != &whole && a < 256) {
        for (std::size_t level = fp.faint.size(); level-- > 0;) {
            if ((Footprint::faintest(level) - 1) * a >= 256) continue;
            if (fp.faintEmpty[level]) return;
            reachOf = &fp.faint[level];
            break;
        }
    }
    struct Side {
        double at, perRow;  // the bound on x at row y: at + perRow × y
    };
    Side lower[12], upper[12];
    int lowers = 0, uppers = 0;
    // The source point under row y's first pixel centre, less half a pixel so that whole numbers
    // fall on source pixel centres, is (u0 + uy y, v0 + vy y), and it moves by (m11, m12) per
    // pixel. In 16.16 fixed point it steps along a row and down the rows from row 0: the same
    // for a row however the clip cuts the picture, so that a picture repainted in parts equals
    // the picture painted whole.
    const Sampler sampler{sbits, sbpl, sw, sh, a, nearest(inv.m11() * 65536.0), nearest(inv.m12() * 65536.0)};
    const std::int64_t fuTop = nearest(u0 * 65536.0), fvTop = nearest(v0 * 65536.0);
    const std::int64_t fuDown = nearest(uy * 65536.0), fvDown = nearest(vy * 65536.0);
    const double rowStart[2] = {double(fuTop), double(fvTop)}, rowStep[2] = {double(fuDown), double(fvDown)};
    static constexpr int dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    struct Flat {
        double at, perRow, reach;  // a side the rows run along: rows where at + perRow y >= reach show nothing
    };
    Flat flats[8];
    int nflats = 0;
    for (int k = 0; k < 8; ++k) {
        // In 16.16 units, from the fixed-point steps themselves: no drift to allow for.
        const double nx = dirs[k][0], ny = dirs[k][1];
        const double along = nx * double(sampler.du) + ny * double(sampler.dv);
        const double c0 = nx * rowStart[0] + ny * rowStart[1], c1 = nx * rowStep[0] + ny * rowStep[1];
        // (A hair of room for rounding; whole pixels are rounded outwards below.)
        const double reach = (double((*reachOf)[std::size_t(k)]) + 0.01) * 65536.0;
        if (along == 0) {
            flats[nflats++] = {c0, c1, reach};
        } else if (along > 0) {
            upper[uppers++] = {(reach - c0) / along, -c1 / along};
        } else {
            lower[lowers++] = {(reach - c0) / along, -c1 / along};
        }
    }
    // And the source rectangle's own sides, where the positions cross its ends (a guess to a
    // hair, made exact row by row).
    const double steps[2] = {double(sampler.du), double(sampler.dv)};
    const double ends[2][2] = {{-32768.0, double(sw) * 65536 - 32768}, {-32768.0, double(sh) * 65536 - 32768}};
    for (int axis = 0; axis < 2; ++axis) {
        if (steps[axis] == 0) continue;  // tested exactly, row by row
        const double margin = 0.01;  // for rounding in the division
        for (double end : ends[axis]) {
            const Side side{(end - rowStart[axis]) / steps[axis], -rowStep[axis] / steps[axis]};
            const bool isUpper = (steps[axis] > 0) == (end > 0);
            if (isUpper) upper[uppers++] = {side.at + margin, side.perRow};
            else lower[lowers++] = {side.at - margin, side.perRow};
        }
    }
    // As QPainter without antialiasing: a device pixel is drawn when its centre falls inside the
    // source rectangle (in source pixel centres, -0.5 ... size - 0.5), and samples at the edges
    // repeat the edge pixels (no soft fringe that would reach past the layer's rectangle).
    const std::int64_t minU = -32768, maxU = std::int64_t(sw) * 65536 - 32768;
    const std::int64_t minV = -32768, maxV = std::int64_t(sh) * 65536 - 32768;
    // The runs of all rows, composited in one go.
    static thread_local std::vector<Run> runs;
    runs.clear();
    // Sides that another side outdoes over all the box's rows bound nothing: dropped.
    auto prune = [&](Side* sides, int& count, bool lowerSide) {
        // Each side's bound at the box's first and last rows, as a lower side's would be (an
        // upper side's negated), so that more is tighter.
        double first[12], last[12];
        const double sign = lowerSide ? 1 : -1;
        for (int k = 0; k < count; ++k) {
            first[k] = sign * (sides[k].at + sides[k].perRow * box.top());
            last[k] = sign * (sides[k].at + sides[k].perRow * box.bottom());
        }
        int kept = 0;
        for (int k = 0; k < count; ++k) {
            bool beaten = false;
            for (int m = 0; m < count && !beaten; ++m) {
                if (m == k) continue;
                // At least as tight at both ends (of two equal sides the first stays).
                const bool equal = first[m] == first[k] && last[m] == last[k];
                beaten = equal ? m < k : first[m] >= first[k] && last[m] >= last[k];
            }
            if (!beaten) sides[kept++] = sides[k];
        }
        count = kept;
    };
    prune(lower, lowers, true);
    prune(upper, uppers, false);
    // The sides' bounds at the current row, stepped along row by row.
    double lowAt[12], highAt[12];

    // The clip's rectangles come in bands of rows (rectangles sharing their top and bottom,
    // sorted by x): each row's reach is worked out once, then cut by the band's rectangles.
    const QRect* r = clip.begin();
    const QRect* const e = clip.end();
    if (e - r > 8) r = std::lower_bound(r, e, reach.top(), [](const QRect& q, int top) { return q.bottom() < top; });
    while (r != e && r->top() <= reach.bottom()) {
        const QRect* bandEnd = r + 1;
        while (bandEnd != e && bandEnd->top() == r->top() && bandEnd->bottom() == r->bottom()) ++bandEnd;
        const int yTop = std::max(r->top(), reach.top()), yBottom = std::min(r->bottom(), reach.bottom());
        // The band's rectangles that reach into the box's columns (they are sorted by x).
        const QRect* first = r;
        while (first != bandEnd && first->right() < reach.left()) ++first;
        const QRect* last = first;
        while (last != bandEnd && last->left() <= reach.right()) ++last;
        if (first == last) {
            r = bandEnd;
            continue;
        }
        for (int k = 0; k < lowers; ++k) lowAt[k] = lower[k].at + lower[k].perRow * yTop;
        for (int k = 0; k < uppers; ++k) highAt[k] = upper[k].at + upper[k].perRow * yTop;
        for (int y = yTop; y <= yBottom; ++y) {
            // Two running maxima (minima): the comparisons need not wait on each other.
            double lo0 = -1e300, lo1 = -1e300, hi0 = 1e300, hi1 = 1e300;
            int k = 0;
            for (; k + 1 < lowers; k += 2) {
                lo0 = std::max(lo0, lowAt[k]);
                lo1 = std::max(lo1, lowAt[k + 1]);
                lowAt[k] += lower[k].perRow;
                lowAt[k + 1] += lower[k + 1].perRow;
            }
            if (k < lowers) {
                lo0 = std::max(lo0, lowAt[k]);
                lowAt[k] += lower[k].perRow;
            }
            for (k = 0; k + 1 < uppers; k += 2) {
                hi0 = std::min(hi0, highAt[k]);
                hi1 = std::min(hi1, highAt[k + 1]);
                highAt[k] += upper[k].perRow;
                highAt[k + 1] += upper[k + 1].perRow;
            }
            if (k < uppers) {
                hi0 = std::min(hi0, highAt[k]);
                highAt[k] += upper[k].perRow;
            }
            bool shows = true;
            for (int f = 0; f < nflats; ++f) shows = shows && flats[f].at + flats[f].perRow * y < flats[f].reach;
            if (!shows) continue;
            // Rounded outwards; the tests below make the ends exact.
            const double lo = std::max(double(reach.left()), std::max(lo0, lo1));
            const double hi = std::min(double(reach.right()), std::min(hi0, hi1));
            if (hi < lo) continue;
            int rowLo = floorOf(lo), rowHi = ceilOf(hi);
            const std::int64_t fu0 = fuTop + fuDown * y, fv0 = fvTop + fvDown * y;
            // Exactly the pixels whose centres fall inside the source rectangle: a step or two
            // in from the ends found above.
            auto inside = [&](int x) {
                const std::int64_t fu = fu0 + sampler.du * x, fv = fv0 + sampler.dv * x;
                return fu >= minU && fu < maxU && fv >= minV && fv < maxV;
            };
            if (sampler.du == 0 && (fu0 < minU || fu0 >= maxU)) continue;
            if (sampler.dv == 0 && (fv0 < minV || fv0 >= maxV)) continue;
            while (rowLo <= rowHi && !inside(rowLo)) ++rowLo;
            while (rowHi >= rowLo && !inside(rowHi)) --rowHi;
            if (rowHi < rowLo) continue;
            uint* d = drow(y);
            for (const QRect* q = first; q != last; ++q) {
                const int lo = std::max(rowLo, q->left()), hi = std::min(rowHi, q->right());
                if (hi >= lo) runs.push_back({d + lo, hi - lo + 1, fu0 + sampler.du * lo, fv0 + sampler.dv * lo});
            }
        }
        r = bandEnd;
    }
    runsFunction()(sampler, runs.data(), runs.size());
}

} // namespace tw::blit
