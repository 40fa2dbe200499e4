#pragma once

// Pixel loops for the renderer's hot path: images composited into an ARGB32 premultiplied
// bitmap, source-over, through an affine map with bilinear sampling, clipped to device
// rectangles.
//
// Why not QPainter::drawImage: Qt 6's raster engine hands every fill of 96 spans or more to its
// global thread pool and waits for it, which costs more than the pixels of a bulb sprite or a
// halo. These loops run on the calling thread, in integer arithmetic, so the same input gives the
// same bytes (with or without the processor's wider vector instructions).
//
// What a turned or scaled image costs is its samples: a halo of 75 pixels across is 4,500 of
// them. The loops take only the rows and columns whose samples can blend something in (the
// image's octagon, see Footprint), cut exactly to the source rectangle, and where the processor
// has AVX2 composite eight pixels at a time.

#include "gfx/PixelRegion.h"

#include <QImage>
#include <QTransform>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace tw::blit {

// Calls fn with each rectangle of `region` cut to `box`, skipping those that miss it. A region's
// rectangles come in bands of equal rows, sorted by rows and, within a band, by columns: in a
// large region (a snowfall's damage: thousands of tile runs) the bands above the box and the
// rectangles left of it are passed over by bisection, so a small box costs a few steps.
template <class F> void forEachIn(const PixelRegion& region, const QRect& box, F&& fn) {
    const QRect* b = region.begin();
    const QRect* e = region.end();
    if (e - b <= 8) {
        for (; b != e && b->top() <= box.bottom(); ++b) {
            const QRect r = b->intersected(box);
            if (!r.isEmpty()) fn(r);
        }
        return;
    }
    b = std::lower_bound(b, e, box.top(), [](const QRect& r, int top) { return r.bottom() < top; });
    while (b != e && b->top() <= box.bottom()) {
        const int top = b->top();
        const QRect* band = std::upper_bound(b, e, top, [](int t, const QRect& r) { return t < r.top(); });
        const QRect* r = std::lower_bound(b, band, box.left(), [](const QRect& x, int left) { return x.right() < left; });
        for (; r != band && r->left() <= box.right(); ++r) {
            const QRect cut = r->intersected(box);
            if (!cut.isEmpty()) fn(cut);
        }
        b = band;
    }
}

// A region prepared for many small lookups (the thousands of dots of a snowfall in its damage):
// for every row, the band of rectangles that covers it, and in a band of many rectangles where
// each 64-pixel column range starts, so that a box finds the rectangles it meets in a step or two
// whatever the region's size (a search through a band's rectangles costs more in waiting for
// memory than in the comparisons). Keeps a copy of the region (in room kept from the last).
class RegionRows {
public:
    void reset(const PixelRegion& region);
    const PixelRegion& region() const { return region_; }
    // As forEachIn(region, box, fn).
    template <class F> void forEachIn(const QRect& box, F&& fn) const;
    // Whether the region holds every pixel of a (non-empty) box.
    bool covers(const QRect& box) const;

private:
    struct Band {
        int first = 0, end = 0;  // its rectangles [first, end)
        int starts = -1;         // where its column starts begin in starts_, or -1 (few rectangles)
    };
    // The band's first rectangle reaching column x or right of it (its end if none).
    const QRect* reaching(const Band& band, int x) const;

    static constexpr int columnShift = 6;
    PixelRegion region_;
    const QRect* rects_ = nullptr;
    int top_ = 0, left_ = 0, columns_ = 0;
    std::vector<int> rowBand_;  // per row from top_: its band in bands_, or -1
    std::vector<Band> bands_;
    // Per band of many rectangles, per column range from left_: its first rectangle reaching the
    // range (an index into the region's rectangles).
    std::vector<int> starts_;
};

// A premultiplied pixel times a / 255, rounded as Qt rounds it.
inline uint scale255(uint x, uint a) {
    uint t = (x & 0x00ff00ffu) * a;
    t = ((t + ((t >> 8) & 0x00ff00ffu) + 0x00800080u) >> 8) & 0x00ff00ffu;
    uint u = ((x >> 8) & 0x00ff00ffu) * a;
    u = (u + ((u >> 8) & 0x00ff00ffu) + 0x00800080u) & 0xff00ff00u;
    return u | t;
}

// The whole pixels a rectangle of device pixels touches, as QRectF::toAlignedRect and
// QRectF::toRect give them, for any rectangle: a layer can be placed, scaled or turned anywhere
// (a damaged setting, an animation gone wild), and converting a number outside the int range
// is undefined. Sides beyond ±2^28 pixels, far past any target, are first held there; a
// rectangle with a side that is not finite touches nothing.
constexpr double farthest = 268435456.0;
inline bool nearby(double v) { return v >= -farthest && v <= farthest; }  // false for not a number
QRect heldAlignedRect(const QRectF& r);
QRect heldRoundedRect(const QRectF& r);
inline QRect alignedRect(const QRectF& r) {
    if (nearby(r.left()) && nearby(r.top()) && nearby(r.right()) && nearby(r.bottom())) return r.toAlignedRect();
    return heldAlignedRect(r);
}
inline QRect roundedRect(const QRectF& r) {
    if (nearby(r.left()) && nearby(r.top()) && nearby(r.right()) && nearby(r.bottom())) return r.toRect();
    return heldRoundedRect(r);
}
// A number of pixels from a double: held to [low, high] first, `low` for not a number.
inline int pixelsIn(double v, int low, int high) {
    return v >= high ? high : v >= low ? int(v) : low;
}

// True when `image` can be a target or a source of these loops.
bool usable(const QImage& image);

// Where an image's non-transparent pixels lie: an octagon around them, as the most each of
// x, -x, y, -y, x + y, x - y, -x + y, -x - y reaches (source pixel centres at whole numbers)
// for a sample that blends any of them in. Outside it a turned or scaled image draws nothing.
struct Footprint {
    std::array<float, 8> reach{};
    bool empty = true;  // no pixel shows at all
    // The same for the pixels with a channel of at least faintest(level): drawn faded, the
    // fainter ones blend nothing in.
    static constexpr uint faintest(std::size_t level) { return 2u << level; }
    std::array<std::array<float, 8>, 7> faint{};
    std::array<bool, 7> faintEmpty{};
};
Footprint footprintOf(const QImage& image);
// The same, worked out once per image contents and kept.
const Footprint& footprint(const QImage& image);

// Composites the `source` rectangle of `src` into `dst`: `toDevice` maps the source rectangle's
// pixel space (its top-left pixel's corner at (0, 0)) to dst pixels. alpha is 0 ... 256. Pixels
// outside `clip`, and outside `cut` when given, are left alone. With the image's footprint (when the source is the whole
// image), its clear parts cost nothing.
void image(QImage& dst, const PixelRegion& clip, const QImage& src, const QRect& source, const QTransform& toDevice, int alpha,
           const Footprint* footprint = nullptr, const QRect* cut = nullptr);

// Whether the loops (image(), pixels() and overRun()) may use AVX2 where the processor has it
// (they do by default); they give the same bytes either way. For tests that compare the two.
void allowWide(bool allowed);

// A bitmap's pixels, taken once for many small draws (QImage::bits() looks for sharing on every
// call). Null bits when the image cannot be a target.
struct Target {
    uint* bits = nullptr;
    qsizetype stride = 0;  // pixels from one row to the next
    int width = 0, height = 0;
    explicit Target(QImage& image);
};

// Composites a premultiplied bitmap (width × height pixels in rows `stride` pixels apart) into
// `dst` with its first pixel at (x, y), whole pixels, no resampling; alpha is 0 ... 256. Pixels
// outside `clip` keep their values. The same arithmetic as image() at a whole-pixel offset: the
// same bytes. The source must be readable (and transparent) past each row's width up to a
// multiple of 8 pixels and for a row after the last: the loop then takes a row of a small
// sprite in one 8-pixel step, where the processor has AVX2 (rewriting the target pixels past
// the row's end within the target's row with their own values).
void pixels(const Target& dst, const RegionRows& clip, const uint* src, int stride, int width, int height, int x, int y, int alpha);

// Composites n premultiplied pixels over n target pixels, source-over: the arithmetic of
// pixels() at full alpha, eight pixels at a time where the processor has AVX2 (four with SSE2).
void overRun(const uint* src, uint* dst, int n);

// Sets every pixel of the region to transparent.
void clear(QImage& dst, const PixelRegion& region);

inline const QRect* RegionRows::reaching(const Band& band, int x) const {
    const QRect* b = rects_ + band.first;
    const QRect* e = rects_ + band.end;
    if (band.starts >= 0) b = rects_ + starts_[std::size_t(band.starts + std::clamp((x - left_) >> columnShift, 0, columns_ - 1))];
    while (b != e && b->right() < x) ++b;
    return b;
}

template <class F> void RegionRows::forEachIn(const QRect& box, F&& fn) const {
    int y = std::max(box.top(), top_);
    const int last = std::min(box.bottom(), top_ + int(rowBand_.size()) - 1);
    while (y <= last) {
        const int index = rowBand_[std::size_t(y - top_)];
        if (index < 0) {
            ++y;
            continue;
        }
        const Band& band = bands_[std::size_t(index)];
        const QRect* e = rects_ + band.end;
        const QRect* b = reaching(band, box.left());
        // The band's rows are the same for all its rectangles.
        const QRect& any = rects_[band.first];
        const int top = std::max(any.top(), box.top()), bottom = std::min(any.bottom(), box.bottom());
        for (; b != e && b->left() <= box.right(); ++b) {
            const int left = std::max(b->left(), box.left()), right = std::min(b->right(), box.right());
            if (left <= right) fn(QRect(QPoint(left, top), QPoint(right, bottom)));
        }
        y = any.bottom() + 1;
    }
}

inline bool RegionRows::covers(const QRect& box) const {
    if (box.top() < top_ || box.bottom() >= top_ + int(rowBand_.size())) return false;
    for (int y = box.top(); y <= box.bottom();) {
        const int index = rowBand_[std::size_t(y - top_)];
        if (index < 0) return false;
        const Band& band = bands_[std::size_t(index)];
        const QRect* b = reaching(band, box.left());
        // Rectangles in a band do not overlap: the first reaching the box holds all its columns,
        // or the box is not covered (or covered by touching ones, and drawn by pieces).
        if (b == rects_ + band.end || b->left() > box.left() || b->right() < box.right()) return false;
        y = b->bottom() + 1;
    }
    return true;
}

} // namespace tw::blit
