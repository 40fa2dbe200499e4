#include "gfx/Raster.h"

#include "gfx/Blit.h"

#include <QImage>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tw::raster {

namespace {

// Signed coverage areas of the edges crossing each pixel of a window, rows of w + 2 cells (an
// edge ending on the right border writes one or two cells past it). Summing a row from the left
// gives each pixel's winding coverage.
//
// A stroke's outline touches few cells of its box, so each row also keeps a bit per block of
// cells that an edge wrote to: the sum only changes inside those blocks and is constant between
// them, and only they need clearing afterwards. The cells and bits are all zero between fills,
// so a fill costs in proportion to the outline's length, not to its box.
struct Accumulator {
    static constexpr int blockShift = 4;  // blocks of 16 cells
    std::vector<float> cells;
    std::vector<std::uint64_t> touched;   // per row, `words` words of block bits
    int width = 0;  // visible columns
    int height = 0;
    int first = 0;  // the first row kept: rows first ... first + height - 1 of the path's window
    int stride = 0;
    int words = 0;

    void reset(int w, int h, int firstRow) {
        width = w;
        height = h;
        first = firstRow;
        stride = w + 2;
        words = (((stride - 1) >> blockShift) >> 6) + 1;
        const std::size_t n = std::size_t(stride) * std::size_t(h);
        if (cells.size() < n) cells.resize(n);
        const std::size_t m = std::size_t(words) * std::size_t(h);
        if (touched.size() < m) touched.resize(m);
    }

    // Row y of the kept ones (0 is `first`).
    float* row(int y) { return cells.data() + std::size_t(y) * std::size_t(stride); }
    std::uint64_t* bits(int y) { return touched.data() + std::size_t(y) * std::size_t(words); }

    // Marks the blocks holding cells a ... b of row y.
    void mark(int y, int a, int b) {
        std::uint64_t* w = bits(y);
        for (int k = a >> blockShift; k <= b >> blockShift; ++k) w[k >> 6] |= std::uint64_t(1) << (k & 63);
    }

    // An edge with 0 <= x <= width at both ends, in the path window's coordinates (rows other
    // than the kept ones are skipped). Where the edge crosses a row is worked out from its ends
    // alone, not stepped from row to row, so that a row's cells come out the same whichever rows
    // are kept (a repaint in bands gives the same pixels as a whole one).
    void line(double x0, double y0, double x1, double y1) {
        if (y0 == y1) return;
        double dir = 1;
        if (y0 > y1) {
            dir = -1;
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const double dxdy = (x1 - x0) / (y1 - y0);
        const double from = std::max(y0, double(first)), to = std::min(y1, double(first + height));
        if (from >= to) return;
        for (int y = int(std::floor(from)); y < to; ++y) {
            float* row = this->row(y - first);
            const double top = std::max(double(y), y0), bottom = std::min(double(y + 1), y1);
            const double x = top == y0 ? x0 : x0 + (top - y0) * dxdy;
            const double xnext = bottom == y1 ? x1 : x0 + (bottom - y0) * dxdy;
            const double d = (bottom - top) * dir;
            // (Rounding may put x a hair outside the window: keep to its cells.)
            const double xa = std::max(std::min(x, xnext), 0.0), xb = std::max(std::max(x, xnext), xa);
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
            mark(y - first, xai, std::max(xbi, xai + 1));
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

// A point in window coordinates held to ±2^28 pixels, far past any window (not a number: 0), so
// that every difference and product of the edge walk stays finite and every row and column
// it works out fits an int. Only an outline already far off screen changes.
inline double held(double v) { return v >= -blit::farthest ? (v <= blit::farthest ? v : blit::farthest) : v < 0 ? -blit::farthest : 0; }
inline QPointF held(QPointF p) { return QPointF(held(p.x()), held(p.y())); }

// Walks a path's outline in window coordinates, curves cut into straight pieces fine enough
// that no piece strays more than about a tenth of a pixel from the curve. Lines and curves lying
// wholly at or right of column `beyond` are passed over: they change no cell left of it.
template <class Edge> void outline(const QPainterPath& path, const QTransform& m, double beyond, Edge&& edge) {
    QPointF start, cur;
    bool open = false;
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p = held(m.map(QPointF(e.x, e.y)));
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (open && cur != start && (cur.x() < beyond || start.x() < beyond)) edge(cur, start);
            start = cur = p;
            open = true;
            break;
        case QPainterPath::LineToElement:
            if (cur.x() < beyond || p.x() < beyond) edge(cur, p);
            cur = p;
            break;
        case QPainterPath::CurveToElement: {
            if (i + 2 >= n) return;
            const QPointF c1 = p;
            const QPainterPath::Element e2 = path.elementAt(i + 1), e3 = path.elementAt(i + 2);
            const QPointF c2 = held(m.map(QPointF(e2.x, e2.y)));
            const QPointF end = held(m.map(QPointF(e3.x, e3.y)));
            i += 2;
            // A curve lies within its control points.
            if (cur.x() >= beyond && c1.x() >= beyond && c2.x() >= beyond && end.x() >= beyond) {
                cur = end;
                break;
            }
            const QPointF dd1 = cur - 2 * c1 + c2, dd2 = c1 - 2 * c2 + end;
            const double dd = std::sqrt(std::max(dd1.x() * dd1.x() + dd1.y() * dd1.y(), dd2.x() * dd2.x() + dd2.y() * dd2.y()));
            const int pieces = int(std::clamp(std::ceil(std::sqrt(dd * 0.75 / 0.1)), 1.0, 200.0));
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
    if (open && cur != start && (cur.x() < beyond || start.x() < beyond)) edge(cur, start);
}

} // namespace

void fill(QImage& dst, const PixelRegion& clip, const QPainterPath& path, const QTransform& toDevice, Qt::FillRule rule,
          const QColor& colour, double opacity, const QRect* cut) {
    if (path.isEmpty() || !colour.isValid()) return;
    const double a = std::min(colour.alphaF() * opacity, 1.0);
    if (!(a > 0)) return;  // and not a number
    // The path's window: its columns and its origin do not depend on the clip, so that every
    // pixel's coverage comes out the same whatever the clip (a repaint in pieces gives the same
    // pixels as a whole one); only the clipped rows are worked out.
    const QRect pathWindow = blit::alignedRect(toDevice.mapRect(path.controlPointRect())).adjusted(-1, -1, 1, 1).intersected(dst.rect());
    QRect window = pathWindow.intersected(clip.boundingRect());
    if (cut) window &= *cut;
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
    window.setLeft(pathWindow.left());
    window.setRight(pathWindow.right());
    for (QRect& c : spans) c.translate(-window.topLeft());

    static thread_local Accumulator accumulator;
    Accumulator& acc = accumulator;
    const int w = window.width(), h = window.height();
    acc.reset(w, h, window.top() - pathWindow.top());
    const QTransform m = toDevice * QTransform::fromTranslate(-pathWindow.x(), -pathWindow.y());
    // An edge adds to cells from its left end on, and a pixel's coverage is the sum of the cells
    // up to it: edges wholly right of every clipped column change nothing painted (a pile of snow
    // filled again in a few columns skips the rest of its outline).
    int reach = 0;
    for (const QRect& c : spans) reach = std::max(reach, c.right() + 1);
    outline(path, m, double(reach), [&](QPointF p, QPointF q) { acc.edge(p.x(), p.y(), q.x(), q.y()); });

    const uint pa = uint(std::lround(a * 255));
    const QRgb colour32 = qRgba(int(std::lround(colour.redF() * a * 255)), int(std::lround(colour.greenF() * a * 255)),
                                int(std::lround(colour.blueF() * a * 255)), int(pa));
    static thread_local std::vector<uchar> coverageStore;
    if (coverageStore.size() < std::size_t(w)) coverageStore.resize(std::size_t(w));
    uchar* const coverage = coverageStore.data();
    const bool evenOdd = rule == Qt::OddEvenFill;
    auto cover = [evenOdd](float sum) {
        float c = std::abs(sum);
        if (evenOdd) {
            c = std::fmod(c, 2.0f);
            if (c > 1) c = 2 - c;
        } else if (c > 1) {
            c = 1;
        }
        return uint(c * 255 + 0.5f);
    };

    const QRect* const spanBegin = spans.data();
    const QRect* const spanEnd = spanBegin + spans.size();
    const QRect* band = spanBegin;  // the first clip rectangle not yet above the row
    const qsizetype dbpl = dst.bytesPerLine();
    uchar* const dbits = dst.bits() + std::size_t(window.y()) * std::size_t(dbpl) + std::size_t(window.x()) * 4;
    for (int y = 0; y < h; ++y) {
        while (band != spanEnd && band->bottom() < y) ++band;
        uint* const d = reinterpret_cast<uint*>(dbits + y * dbpl);
        // Composites columns x0 ... x1 - 1 inside this row's clip rectangles, at a constant
        // coverage (c) or the one in `coverage` (c < 0). Calls come left to right, so the clip
        // rectangles already passed are skipped for good.
        const QRect* ahead = band;
        auto paint = [&](int x0, int x1, int c) {
            const uint flat = c < 0 ? 0 : c == 255 ? colour32 : blit::scale255(colour32, uint(c));
            while (ahead != spanEnd && ahead->top() <= y && (ahead->bottom() < y || ahead->right() < x0)) ++ahead;
            for (const QRect* s = ahead; s != spanEnd && s->top() <= y && s->left() < x1; ++s) {
                if (s->bottom() < y) continue;
                const int from = std::max(x0, s->left()), to = std::min(x1 - 1, s->right());
                if (c < 0) {
                    for (int x = from; x <= to; ++x) {
                        const uint k = coverage[x];
                        if (!k) continue;
                        const uint src = k == 255 ? colour32 : blit::scale255(colour32, k);
                        const uint sa = src >> 24;
                        d[x] = sa == 255 ? src : src + blit::scale255(d[x], 255 - sa);
                    }
                } else if (flat >> 24 == 255) {
                    std::fill(d + from, d + std::max(from, to + 1), flat);
                } else {
                    const uint back = 255 - (flat >> 24);
                    for (int x = from; x <= to; ++x) d[x] = flat + blit::scale255(d[x], back);
                }
            }
        };
        bool shown = false;
        int left = w, right = -1;  // the row's clipped columns lie within left ... right
        for (const QRect* s = band; s != spanEnd && s->top() <= y; ++s) {
            if (s->bottom() < y) continue;
            shown = true;
            left = std::min(left, s->left());
            right = std::max(right, s->right());
        }
        float* const row = acc.row(y);
        std::uint64_t* const bits = acc.bits(y);
        float sum = 0;
        int x = 0;  // the cells left of x are summed
        for (int k = 0; k < acc.words; ++k) {
            for (std::uint64_t word = bits[k]; word; word &= word - 1) {
                const int c0 = ((k << 6) + std::countr_zero(word)) << Accumulator::blockShift;
                const int c1 = std::min(c0 + (1 << Accumulator::blockShift), acc.stride);
                if (shown && c0 < w) {
                    if (x < c0) {
                        const uint c = cover(sum);
                        if (c) paint(x, c0, int(c));
                    }
                    const int end = std::min(c1, w);
                    if (end <= left || c0 > right) {
                        for (int i = c0; i < end; ++i) sum += row[i];
                    } else {
                        for (int i = c0; i < end; ++i) {
                            sum += row[i];
                            coverage[i] = uchar(cover(sum));
                        }
                        paint(c0, end, -1);
                    }
                    x = end;
                }
                std::fill(row + c0, row + c1, 0.0f);
            }
            bits[k] = 0;
        }
        if (shown && x < w) {
            const uint c = cover(sum);
            if (c) paint(x, w, int(c));
        }
    }
}

} // namespace tw::raster
