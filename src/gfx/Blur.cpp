#include "gfx/Blur.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tw {

namespace {

// The widest blur drawn, in pixels: a shadow's blur comes from a layer's radius times its scale
// on the device, and one scaled past all reason must neither overflow the box widths nor ask for
// a plane of gigabytes. Our widest shadows blur by about 20 pixels.
constexpr double widestSigma = 256;

// Box widths (odd) for three passes approximating a Gaussian of standard deviation sigma: the
// first m passes use wl, the others wl + 2, chosen so that the variances add up to sigma².
void boxesFor(double sigma, int radii[3]) {
    const int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int wl = int(std::floor(ideal));
    if (wl % 2 == 0) --wl;
    const int wu = wl + 2;
    const double mIdeal = (12 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4);
    const int m = int(std::lround(mIdeal));
    for (int i = 0; i < n; ++i) radii[i] = ((i < m ? wl : wu) - 1) / 2;
}

// n / width for the small n of a box sum, by a multiply: m = 2^32 / width rounded up gives the
// exact quotient for every n below 2^32 / width, far above 255 × width.
inline std::uint64_t reciprocal(int width) { return (std::uint64_t(1) << 32) / std::uint64_t(width) + 1; }
inline uchar divide(int n, std::uint64_t m) { return uchar((std::uint64_t(n) * m) >> 32); }

// One box pass over `count` samples `stride` apart, from src into dst; outside is 0.
void boxLine(const uchar* src, uchar* dst, int count, int stride, int r) {
    const int width = 2 * r + 1;
    const int half = width / 2;
    const std::uint64_t m = reciprocal(width);
    int sum = 0;
    for (int i = 0; i <= std::min(r, count - 1); ++i) sum += src[i * stride];
    for (int i = 0; i < count; ++i) {
        dst[i * stride] = divide(sum + half, m);
        const int add = i + r + 1;
        const int drop = i - r;
        if (add < count) sum += src[add * stride];
        if (drop >= 0) sum -= src[drop * stride];
    }
}

} // namespace

namespace {

// A third of n, rounded down, for n up to 3 × 255 + 1 (a box of three samples and its rounding
// half): the same quotient as divide(n, reciprocal(3)).
inline uchar third(unsigned n) { return uchar((n * 21846u) >> 16); }

// out[x] = the rounded mean of a[x], b[x] and c[x], for n samples; 16 at a time where the
// processor has SSE2 (the same quotient: the high half of n × 21846 in 16-bit lanes).
void meanOfThree(const uchar* a, const uchar* b, const uchar* c, uchar* out, int n) {
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), k = _mm_set1_epi16(short(21846));
    for (; x + 16 <= n; x += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        const __m128i vc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + x));
        const __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero)),
                                         _mm_add_epi16(_mm_unpacklo_epi8(vc, zero), one));
        const __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero)),
                                         _mm_add_epi16(_mm_unpackhi_epi8(vc, zero), one));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(_mm_mulhi_epu16(lo, k), _mm_mulhi_epu16(hi, k)));
    }
#endif
    for (; x < n; ++x) out[x] = third(a[x] + b[x] + c[x] + 1u);
}

// The same of two: a sample at an edge, with nothing beyond it.
void meanAtEdge(const uchar* a, const uchar* b, uchar* out, int n) {
    for (int x = 0; x < n; ++x) out[x] = third(a[x] + b[x] + 1u);
}

// boxLine for r = 1 along a row: each sample the rounded mean of itself and its two neighbours.
void boxRow1(const uchar* src, uchar* dst, int count) {
    if (count == 1) {
        dst[0] = third(src[0] + 1u);
        return;
    }
    meanAtEdge(src, src + 1, dst, 1);
    meanOfThree(src, src + 1, src + 2, dst + 1, count - 2);
    meanAtEdge(src + count - 2, src + count - 1, dst + count - 1, 1);
}

// boxColumns for r = 1: each row from itself and the rows above and below it.
void boxColumns1(const uchar* src, qsizetype srcStride, uchar* dst, qsizetype dstStride, int w, int h) {
    for (int y = 0; y < h; ++y) {
        const uchar* in = src + y * srcStride;
        uchar* out = dst + y * dstStride;
        if (y > 0 && y + 1 < h) {
            meanOfThree(in - srcStride, in, in + srcStride, out, w);
        } else if (h > 1) {
            meanAtEdge(in, y > 0 ? in - srcStride : in + srcStride, out, w);
        } else {
            for (int x = 0; x < w; ++x) out[x] = third(in[x] + 1u);
        }
    }
}

} // namespace

int blurMargin(double sigma) { return sigma >= 0.5 ? int(std::ceil(3 * std::min(sigma, widestSigma))) + 1 : 0; }

// One box pass down the columns, all columns at once (row after row, as the bytes lie).
void boxColumns(const uchar* src, qsizetype srcStride, uchar* dst, qsizetype dstStride, int w, int h, int r, std::vector<int>& sums) {
    const int width = 2 * r + 1;
    const int half = width / 2;
    const std::uint64_t m = reciprocal(width);
    sums.assign(std::size_t(w), 0);
    for (int y = 0; y <= std::min(r, h - 1); ++y) {
        const uchar* in = src + y * srcStride;
        for (int x = 0; x < w; ++x) sums[std::size_t(x)] += in[x];
    }
    for (int y = 0; y < h; ++y) {
        uchar* out = dst + y * dstStride;
        for (int x = 0; x < w; ++x) out[x] = divide(sums[std::size_t(x)] + half, m);
        const int add = y + r + 1, drop = y - r;
        if (add < h) {
            const uchar* in = src + add * srcStride;
            for (int x = 0; x < w; ++x) sums[std::size_t(x)] += in[x];
        }
        if (drop >= 0) {
            const uchar* in = src + drop * srcStride;
            for (int x = 0; x < w; ++x) sums[std::size_t(x)] -= in[x];
        }
    }
}

namespace {

// blurAlpha on the bytes of a plane w × h, rows bpl bytes apart.
void blurBytes(uchar* bits, int w, int h, qsizetype bpl, double sigma) {
    int radii[3];
    boxesFor(sigma, radii);
    // Scratch reused from call to call: a line for the rows, a plane and column sums for the
    // columns.
    static thread_local std::vector<uchar> a, b, copy;
    static thread_local std::vector<int> sums;
    const std::size_t longest = std::size_t(std::max(w, h));
    if (a.size() < longest) {
        a.resize(longest);
        b.resize(longest);
    }
    // A box one sample wide leaves every sample as it is (a small sigma gives one: 1.2 pixels,
    // a pile's shadow, passes with radii 0, 1 and 1), so only the wider passes are run.
    int wide[3];
    int passes = 0;
    for (const int r : radii)
        if (r > 0) wide[passes++] = r;
    if (passes == 0) return;
    // A shadow's small blur (a pile's: two passes of three samples) is most of what a frame
    // blurs; its passes run in vectorised loops of their own, to the same bytes.
    const bool threes = passes == 2 && wide[0] == 1 && wide[1] == 1;
    for (int y = 0; y < h; ++y) {
        uchar* row = bits + y * bpl;
        if (threes) {
            boxRow1(row, a.data(), w);
            boxRow1(a.data(), row, w);
            continue;
        }
        std::copy(row, row + w, a.begin());
        uchar* from = a.data();
        uchar* to = b.data();
        for (int i = 0; i < passes; ++i) {
            boxLine(from, i + 1 == passes ? row : to, w, 1, wide[i]);
            std::swap(from, to);
        }
    }
    if (copy.size() < std::size_t(w) * std::size_t(h)) copy.resize(std::size_t(w) * std::size_t(h));
    // Back and forth between the plane and the copy; an odd count ends in the copy.
    for (int i = 0; i < passes; ++i) {
        const bool even = i % 2 == 0;
        const uchar* from = even ? bits : copy.data();
        uchar* to = even ? copy.data() : bits;
        const qsizetype fromStride = even ? bpl : w, toStride = even ? w : bpl;
        if (wide[i] == 1) boxColumns1(from, fromStride, to, toStride, w, h);
        else boxColumns(from, fromStride, to, toStride, w, h, wide[i], sums);
    }
    if (passes % 2 == 1)
        for (int y = 0; y < h; ++y)
            std::copy(copy.data() + std::size_t(y) * std::size_t(w), copy.data() + std::size_t(y + 1) * std::size_t(w), bits + y * bpl);
}

// The shadow's pixel for each alpha.
void shadeTable(const QColor& colour, QRgb shades[256]) {
    const QRgb c = colour.rgba();
    const int ca = qAlpha(c), cr = qRed(c), cg = qGreen(c), cb = qBlue(c);
    for (int v = 0; v < 256; ++v) {
        const int a = (v * ca + 127) / 255;
        shades[v] = qRgba((cr * a + 127) / 255, (cg * a + 127) / 255, (cb * a + 127) / 255, a);
    }
}

} // namespace

void blurAlpha(QImage& plane, double sigma) {
    if (!(sigma >= 0.5) || plane.isNull()) return;  // (and not a number)
    sigma = std::min(sigma, widestSigma);
    if (plane.format() != QImage::Format_Alpha8) plane = plane.convertToFormat(QImage::Format_Alpha8);
    blurBytes(plane.bits(), plane.width(), plane.height(), plane.bytesPerLine(), sigma);
}

QImage alphaPlane(const QImage& image, int margin) { return alphaPlane(image, image.rect(), margin); }

namespace {

// The image's alpha into `plane` (kept when it has the size already), with the margin around it.
void alphaInto(const QImage& image, const QRect& source, int margin, QImage& plane) {
    const QRect r = source.intersected(image.rect());
    const QSize size(r.width() + 2 * margin, r.height() + 2 * margin);
    if (plane.size() != size || plane.format() != QImage::Format_Alpha8) plane = QImage(size, QImage::Format_Alpha8);
    plane.fill(0);
    const QImage src = image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32
                           ? image
                           : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < r.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(r.y() + y)) + r.x();
        uchar* out = plane.scanLine(y + margin) + margin;
        for (int x = 0; x < r.width(); ++x) out[x] = uchar(qAlpha(in[x]));
    }
}

} // namespace

QImage alphaPlane(const QImage& image, const QRect& source, int margin) {
    QImage plane;
    alphaInto(image, source, margin, plane);
    return plane;
}

QImage shadowImage(const QImage& image, double sigma, const QColor& colour, int* margin) {
    return shadowImage(image, image.rect(), sigma, colour, margin);
}

QImage shadowImage(const QImage& image, const QRect& source, double sigma, const QColor& colour, int* margin) {
    QImage plane, out;
    shadowInto(image, source, sigma, colour, plane, out, margin);
    return out;
}

void shadowInto(const QImage& image, const QRect& source, double sigma, const QColor& colour, QImage& plane, QImage& out,
                int* margin) {
    const int m = blurMargin(sigma);
    if (margin) *margin = m;
    alphaInto(image, source, m, plane);
    blurAlpha(plane, sigma);
    if (out.size() != plane.size() || out.format() != QImage::Format_ARGB32_Premultiplied)
        out = QImage(plane.size(), QImage::Format_ARGB32_Premultiplied);
    QRgb shades[256];
    shadeTable(colour, shades);
    for (int y = 0; y < plane.height(); ++y) {
        const uchar* in = plane.constScanLine(y);
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < plane.width(); ++x) o[x] = shades[in[x]];
    }
}

void shadowColumnsInto(const QImage& image, const QRect& source, double sigma, const QColor& colour, int first, int last,
                       QImage& out) {
    const int m = blurMargin(sigma);
    const QRect r = source.intersected(image.rect());
    if (out.format() != QImage::Format_ARGB32_Premultiplied || out.width() != r.width() + 2 * m || out.height() != r.height() + 2 * m)
        return;
    first = std::max(first, 0);
    last = std::min(last, out.width() - 1);
    if (first > last) return;
    // A shadow's column takes from the alpha within the blur's reach of it, which blurMargin
    // bounds; beyond the picture's sides the alpha is nought, as it is for the whole.
    const int from = std::max(first - m, 0), to = std::min(last + m, out.width() - 1);
    const int w = to - from + 1, h = out.height();
    static thread_local std::vector<uchar> slab;
    if (slab.size() < std::size_t(w) * std::size_t(h)) slab.resize(std::size_t(w) * std::size_t(h));
    std::fill(slab.begin(), slab.begin() + std::ptrdiff_t(std::size_t(w) * std::size_t(h)), uchar(0));
    // Column x of the shadow is column x - m of the source, row y its row y - m.
    const int sx0 = std::max(from - m, 0), sx1 = std::min(to - m, r.width() - 1);
    if (image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32) {
        for (int y = 0; y < r.height(); ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(r.y() + y)) + r.x();
            uchar* row = slab.data() + std::size_t(y + m) * std::size_t(w) - from + m;
            for (int x = sx0; x <= sx1; ++x) row[x] = uchar(qAlpha(in[x]));
        }
    } else {
        for (int y = 0; y < r.height(); ++y)
            for (int x = sx0; x <= sx1; ++x)
                slab[std::size_t(y + m) * std::size_t(w) + std::size_t(x + m - from)] = uchar(qAlpha(image.pixel(r.x() + x, r.y() + y)));
    }
    if (sigma >= 0.5) blurBytes(slab.data(), w, h, w, std::min(sigma, widestSigma));
    QRgb shades[256];
    shadeTable(colour, shades);
    for (int y = 0; y < h; ++y) {
        const uchar* in = slab.data() + std::size_t(y) * std::size_t(w) - from;
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = first; x <= last; ++x) o[x] = shades[in[x]];
    }
}

} // namespace tw
