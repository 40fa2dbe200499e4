#include "gfx/Raster.h"

#include "gfx/Blit.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tw::raster {

namespace {

// Signed coverage areas of the edges crossing each pixel of a window, rows of w + 2 cells (an
// edge ending on the right border writes one or two cells past it). Summing a row from the left
// gives each pixel's winding coverage.
struct Accumulator {
    std::vector<float> cells;
    int width = 0;  // visible columns
    int height = 0;
    int stride = 0;

    void reset(int w, int h) {
        width = w;
        height = h;
        stride = w + 2;
        const std::size_t n = std::size_t(stride) * std::size_t(h);
        if (cells.size() < n) cells.resize(n);
        std::fill(cells.begin(), cells.begin() + std::ptrdiff_t(n), 0.0f);
    }

    // An edge with 0 <= x <= width at both ends (rows outside the window are skipped).
    void line(double x0, double y0, double x1, double y1) {
        if (y0 == y1) return;
        double dir = 1;
        if (y0 > y1) {
            dir = -1;
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const double dxdy = (x1 - x0) / (y1 - y0);
        double x = x0;
        if (y0 < 0) {
            x -= y0 * dxdy;
            y0 = 0;
        }
        y1 = std::min(y1, double(height));
        if (y0 >= y1) return;
        for (int y = int(std::floor(y0)); y < y1; ++y) {
            float* row = cells.data() + std::size_t(y) * std::size_t(stride);
            const double dy = std::min(double(y + 1), y1) - std::max(double(y), y0);
            const double xnext = x + dxdy * dy;
            const double d = dy * dir;
            const double xa = std::min(x, xnext), xb = std::max(x, xnext);
            const double xaFloor = std::floor(xa);
            const int xai = int(xaFloor);
            const double xbCeil = std::ceil(xb);
            const int xbi = int(xbCeil);
            if (xbi <= xai + 1) {
                // Within one pixel: split by where the edge crosses it on average.
                const double xm = 0.5 * (x + xnext) - xaFloor;
                row[xai] += float(d - d * xm);
                row[xai + 1] += float(d * xm);
            } else {
                const double s = 1 / (xb - xa);
                const double xaFrac = xa - xaFloor;
                const double a0 = 0.5 * s * (1 - xaFrac) * (1 - xaFrac);
                const double xbFrac = xb - xbCeil + 1;
                const double am = 0.5 * s * xbFrac * xbFrac;
                row[xai] += float(d * a0);
                if (xbi == xai + 2) {
                    row[xai + 1] += float(d * (1 - a0 - am));
                } else {
                    const double a1 = s * (1.5 - xaFrac);
                    row[xai + 1] += float(d * (a1 - a0));
                    for (int xi = xai + 2; xi < xbi - 1; ++xi) row[xi] += float(d * s);
                    const double a2 = a1 + (xbi - xai - 3) * s;
                    row[xbi - 1] += float(d * (1 - a2 - am));
                }
                row[xbi] += float(d * am);
            }
            x = xnext;
        }
    }

    // Any edge: the parts left of the window become edges along its left side (they still turn
    // the winding of everything right of them); the parts right of it change nothing visible.
    void edge(double x0, double y0, double x1, double y1) {
        const double w = width;
        if (x0 >= w && x1 >= w) return;
        if (x0 <= 0 && x1 <= 0) {
            line(0, y0, 0, y1);
            return;
        }
        if (x0 >= 0 && x1 >= 0 && x0 <= w && x1 <= w) {
            line(x0, y0, x1, y1);
            return;
        }
        // Cut where the edge crosses the window's left and right sides.
        const double dx = x1 - x0;
        double cutA = (0 - x0) / dx, cutB = (w - x0) / dx;
        if (cutA > cutB) std::swap(cutA, cutB);
        double ts[4];
        int n = 0;
        ts[n++] = 0;
        if (cutA > 0 && cutA < 1) ts[n++] = cutA;
        if (cutB > 0 && cutB < 1) ts[n++] = cutB;
        ts[n++] = 1;
        for (int i = 0; i + 1 < n; ++i) {
            const double ta = ts[i], tb = ts[i + 1];
            if (tb <= ta) continue;
            const double ya = y0 + (y1 - y0) * ta, yb = y0 + (y1 - y0) * tb;
            const double xm = x0 + dx * (ta + tb) / 2;
            if (xm <= 0) {
                line(0, ya, 0, yb);
            } else if (xm < w) {
                line(std::clamp(x0 + dx * ta, 0.0, w), ya, std::clamp(x0 + dx * tb, 0.0, w), yb);
            }
        }
    }
};

// Walks a path's outline in window coordinates, curves cut into straight pieces fine enough
// that no piece strays more than about a tenth of a pixel from the curve.
template <class Edge> void outline(const QPainterPath& path, const QTransform& m, Edge&& edge) {
    QPointF start, cur;
    bool open = false;
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p = m.map(QPointF(e.x, e.y));
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (open && cur != start) edge(cur, start);
            start = cur = p;
            open = true;
            break;
        case QPainterPath::LineToElement:
            edge(cur, p);
            cur = p;
            break;
        case QPainterPath::CurveToElement: {
            if (i + 2 >= n) return;
            const QPointF c1 = p;
            const QPainterPath::Element e2 = path.elementAt(i + 1), e3 = path.elementAt(i + 2);
            const QPointF c2 = m.map(QPointF(e2.x, e2.y));
            const QPointF end = m.map(QPointF(e3.x, e3.y));
            i += 2;
            const QPointF dd1 = cur - 2 * c1 + c2, dd2 = c1 - 2 * c2 + end;
            const double dd = std::max(std::hypot(dd1.x(), dd1.y()), std::hypot(dd2.x(), dd2.y()));
            const int pieces = std::clamp(int(std::ceil(std::sqrt(dd * 0.75 / 0.1))), 1, 200);
            QPointF prev = cur;
            for (int k = 1; k <= pieces; ++k) {
                const double t = double(k) / pieces, u = 1 - t;
                const QPointF q = k == pieces ? end : u * u * u * cur + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * end;
                edge(prev, q);
                prev = q;
            }
            cur = end;
            break;
        }
        case QPainterPath::CurveToDataElement: break;
        }
    }
    if (open && cur != start) edge(cur, start);
}

} // namespace

void fill(QImage& dst, const QRegion& clip, const QPainterPath& path, const QTransform& toDevice, Qt::FillRule rule,
          const QColor& colour, double opacity) {
    if (path.isEmpty() || !colour.isValid()) return;
    const double a = std::clamp(colour.alphaF() * opacity, 0.0, 1.0);
    if (a <= 0) return;
    QRect window = toDevice.mapRect(path.controlPointRect())
                       .toAlignedRect()
                       .adjusted(-1, -1, 1, 1)
                       .intersected(clip.boundingRect())
                       .intersected(dst.rect());
    if (window.isEmpty()) return;
    static thread_local std::vector<QRect> spans;
    spans.clear();
    blit::forEachIn(clip, window, [&](const QRect& c) { spans.push_back(c); });
    if (spans.empty()) return;
    // Rows above and below every clip rectangle need no coverage.
    int top = window.bottom(), bottom = window.top();
    for (const QRect& c : spans) {
        top = std::min(top, c.top());
        bottom = std::max(bottom, c.bottom());
    }
    window.setTop(top);
    window.setBottom(bottom);
    for (QRect& c : spans) c.translate(-window.topLeft());

    static thread_local Accumulator acc;
    acc.reset(window.width(), window.height());
    const QTransform m = toDevice * QTransform::fromTranslate(-window.x(), -window.y());
    outline(path, m, [&](QPointF p, QPointF q) { acc.edge(p.x(), p.y(), q.x(), q.y()); });

    const uint pa = uint(std::lround(a * 255));
    const QRgb colour32 = qRgba(int(std::lround(colour.redF() * a * 255)), int(std::lround(colour.greenF() * a * 255)),
                                int(std::lround(colour.blueF() * a * 255)), int(pa));
    static thread_local std::vector<uchar> coverage;
    if (coverage.size() < std::size_t(window.width())) coverage.resize(std::size_t(window.width()));
    const bool evenOdd = rule == Qt::OddEvenFill;
    for (int y = 0; y < window.height(); ++y) {
        bool any = false;
        for (const QRect& s : spans) any = any || (y >= s.top() && y <= s.bottom());
        if (!any) continue;
        const float* row = acc.cells.data() + std::size_t(y) * std::size_t(acc.stride);
        float sum = 0;
        for (int x = 0; x < window.width(); ++x) {
            sum += row[x];
            float c = std::abs(sum);
            if (evenOdd) {
                c = std::fmod(c, 2.0f);
                if (c > 1) c = 2 - c;
            } else if (c > 1) {
                c = 1;
            }
            coverage[std::size_t(x)] = uchar(c * 255 + 0.5f);
        }
        uint* d = reinterpret_cast<uint*>(dst.scanLine(window.y() + y)) + window.x();
        for (const QRect& s : spans) {
            if (y < s.top() || y > s.bottom()) continue;
            for (int x = s.left(); x <= s.right(); ++x) {
                const uint c = coverage[std::size_t(x)];
                if (!c) continue;
                const uint src = c == 255 ? colour32 : blit::scale255(colour32, c);
                const uint sa = src >> 24;
                d[x] = sa == 255 ? src : src + blit::scale255(d[x], 255 - sa);
            }
        }
    }
}

} // namespace tw::raster
