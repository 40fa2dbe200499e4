#include "platform/x11/Boxes.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tw {

namespace {

std::int64_t area(const QRect& r) { return std::int64_t(r.width()) * r.height(); }

// What joining a and b into their bounding box adds to the pixels sent, beyond sending both
// (below zero where they overlap).
std::int64_t added(const QRect& a, const QRect& b) { return area(a | b) - area(a) - area(b); }

} // namespace

void coverBoxes(const QRegion& region, long long perBox, std::vector<QRect>& boxes) {
    boxes.clear();
    // A region's rectangles come down its rows (bands of equal rows, each left to right). A
    // rectangle joins the open box it adds least to, if that is less than perBox; else it opens
    // a box of its own. A box w pixels wide, g rows above a rectangle, adds at least w * g pixels
    // when joined to it or to anything further down: once that reaches perBox the box is closed
    // for good, so the open boxes are the few near the rows being walked. A change scattered all
    // over (a snowfall's thousands of dots) keeps at most `mostOpen`, the one joined longest ago
    // closed first.
    constexpr std::size_t mostOpen = 32;
    std::array<std::size_t, mostOpen> open{};  // indices into boxes, the one joined longest ago first
    std::size_t opened = 0;
    for (const QRect& r : region) {
        std::size_t kept = 0, best = mostOpen;
        std::int64_t least = perBox;
        for (std::size_t k = 0; k < opened; ++k) {
            const QRect& b = boxes[open[k]];
            const std::int64_t gap = std::int64_t(r.top()) - b.bottom() - 1;
            if (gap > 0 && gap * b.width() >= perBox) continue;  // closed
            open[kept++] = open[k];
            if (const std::int64_t a = added(b, r); a < least) {
                least = a;
                best = kept - 1;
            }
        }
        opened = kept;
        if (best < opened) {
            const std::size_t joined = open[best];
            boxes[joined] |= r;
            for (std::size_t k = best + 1; k < opened; ++k) open[k - 1] = open[k];
            open[opened - 1] = joined;
            continue;
        }
        if (opened == mostOpen) {
            for (std::size_t k = 1; k < opened; ++k) open[k - 1] = open[k];
            --opened;
        }
        open[opened++] = boxes.size();
        boxes.push_back(r);
    }
    // Boxes that grew side by side, or one closed early above one that grew wide under it, may
    // now be worth joining: a look at every pair while there are few boxes (each join looks at
    // the joined box's pairs again).
    constexpr std::size_t fewBoxes = 96;
    if (boxes.size() > fewBoxes) return;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            if (added(boxes[i], boxes[j]) < perBox) {
                boxes[i] |= boxes[j];
                boxes[j] = boxes.back();
                boxes.pop_back();
                j = i;  // boxes[i] grew: every other one again
            }
}

} // namespace tw
