#include "gfx/Blur.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tw {

namespace {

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

// One box pass over `count` samples `stride` apart, from src into dst; outside is 0.
void boxLine(const uchar* src, uchar* dst, int count, int stride, int r) {
    const int width = 2 * r + 1;
    const int half = width / 2;
    int sum = 0;
    for (int i = 0; i <= std::min(r, count - 1); ++i) sum += src[i * stride];
    for (int i = 0; i < count; ++i) {
        dst[i * stride] = uchar((sum + half) / width);
        const int add = i + r + 1;
        const int drop = i - r;
        if (add < count) sum += src[add * stride];
        if (drop >= 0) sum -= src[drop * stride];
    }
}

} // namespace

int blurMargin(double sigma) { return sigma < 0.5 ? 0 : int(std::ceil(3 * sigma)) + 1; }

void blurAlpha(QImage& plane, double sigma) {
    if (sigma < 0.5 || plane.isNull()) return;
    if (plane.format() != QImage::Format_Alpha8) plane = plane.convertToFormat(QImage::Format_Alpha8);
    int radii[3];
    boxesFor(sigma, radii);
    const int w = plane.width(), h = plane.height();
    const int bpl = int(plane.bytesPerLine());
    // One scratch line, reused; a column is copied into it so every pass reads contiguous data.
    static thread_local std::vector<uchar> a, b;
    const std::size_t longest = std::size_t(std::max(w, h));
    if (a.size() < longest) {
        a.resize(longest);
        b.resize(longest);
    }
    for (int y = 0; y < h; ++y) {
        uchar* row = plane.scanLine(y);
        std::copy(row, row + w, a.begin());
        boxLine(a.data(), b.data(), w, 1, radii[0]);
        boxLine(b.data(), a.data(), w, 1, radii[1]);
        boxLine(a.data(), row, w, 1, radii[2]);
    }
    uchar* bits = plane.bits();
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) a[std::size_t(y)] = bits[y * bpl + x];
        boxLine(a.data(), b.data(), h, 1, radii[0]);
        boxLine(b.data(), a.data(), h, 1, radii[1]);
        boxLine(a.data(), b.data(), h, 1, radii[2]);
        for (int y = 0; y < h; ++y) bits[y * bpl + x] = b[std::size_t(y)];
    }
}

QImage alphaPlane(const QImage& image, int margin) { return alphaPlane(image, image.rect(), margin); }

QImage alphaPlane(const QImage& image, const QRect& source, int margin) {
    const QRect r = source.intersected(image.rect());
    QImage plane(r.width() + 2 * margin, r.height() + 2 * margin, QImage::Format_Alpha8);
    plane.fill(0);
    const QImage src = image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32
                           ? image
                           : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < r.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(r.y() + y)) + r.x();
        uchar* out = plane.scanLine(y + margin) + margin;
        for (int x = 0; x < r.width(); ++x) out[x] = uchar(qAlpha(in[x]));
    }
    return plane;
}

QImage shadowImage(const QImage& image, double sigma, const QColor& colour, int* margin) {
    return shadowImage(image, image.rect(), sigma, colour, margin);
}

QImage shadowImage(const QImage& image, const QRect& source, double sigma, const QColor& colour, int* margin) {
    const int m = blurMargin(sigma);
    if (margin) *margin = m;
    QImage plane = alphaPlane(image, source, m);
    blurAlpha(plane, sigma);
    QImage out(plane.size(), QImage::Format_ARGB32_Premultiplied);
    const QRgb c = colour.rgba();
    const int ca = qAlpha(c), cr = qRed(c), cg = qGreen(c), cb = qBlue(c);
    for (int y = 0; y < plane.height(); ++y) {
        const uchar* in = plane.constScanLine(y);
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < plane.width(); ++x) {
            const int a = (in[x] * ca + 127) / 255;
            o[x] = qRgba((cr * a + 127) / 255, (cg * a + 127) / 255, (cb * a + 127) / 255, a);
        }
    }
    return out;
}

} // namespace tw
