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

#include <QImage>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <array>

namespace tw::blit {

// Calls fn with each rectangle of `region` cut to `box`, skipping those that miss it: the
// rectangles are sorted by rows, so those above the box are passed over by bisection.
template <class F> void forEachIn(const QRegion& region, const QRect& box, F&& fn) {
    const QRect* b = region.begin();
    const QRect* e = region.end();
    if (e - b > 8) b = std::lower_bound(b, e, box.top(), [](const QRect& r, int top) { return r.bottom() < top; });
    for (; b != e && b->top() <= box.bottom(); ++b) {
        const QRect r = b->intersected(box);
        if (!r.isEmpty()) fn(r);
    }
}

// A premultiplied pixel times a / 255, rounded as Qt rounds it.
inline uint scale255(uint x, uint a) {
    uint t = (x & 0x00ff00ffu) * a;
    t = ((t + ((t >> 8) & 0x00ff00ffu) + 0x00800080u) >> 8) & 0x00ff00ffu;
    uint u = ((x >> 8) & 0x00ff00ffu) * a;
    u = (u + ((u >> 8) & 0x00ff00ffu) + 0x00800080u) & 0xff00ff00u;
    return u | t;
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
// outside `clip` are left alone. With the image's footprint (when the source is the whole
// image), its clear parts cost nothing.
void image(QImage& dst, const QRegion& clip, const QImage& src, const QRect& source, const QTransform& toDevice, int alpha,
           const Footprint* footprint = nullptr);

// Whether the loops may use AVX2 where the processor has it (they do by default); they give the
// same bytes either way. For tests that compare the two.
void allowWide(bool allowed);

// Sets every pixel of the region to transparent.
void clear(QImage& dst, const QRegion& region);

} // namespace tw::blit
