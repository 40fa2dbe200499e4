#include "platform/x11/Boxes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace tw {

namespace {

[[gnu::always_inline]] inline std::int64_t area(const QRect& r) { return std::int64_t(r.width()) * r.height(); }

// The bounding box of a and b (QRect's own is out of line, and this runs for every pair looked at).
[[gnu::always_inline]] inline QRect joined(const QRect& a, const QRect& b) {
    return QRect(QPoint(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                 QPoint(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
}

// What joining a and b into their bounding box adds to the pixels sent, beyond sending both
// (below zero where they overlap).
[[gnu::always_inline]] inline std::int64_t added(const QRect& a, const QRect& b) { return area(joined(a, b)) - area(a) - area(b); }

// Rows between a box and one lower down, when there are any (0 when they share rows).
[[gnu::always_inline]] inline std::int64_t rowsBetween(const QRect& above, const QRect& below) {
    return std::max<std::int64_t>(std::int64_t(below.top()) - above.bottom() - 1, 0);
}

// Boxes that grew side by side, or one closed early above one that grew wide under it, may be
// worth joining: each with those below it that begin close enough under it (in order of their
// tops, the same bound as the walk's ends the look).
void joinNeighbours(std::vector<QRect>& boxes, long long perBox) {
    std::sort(boxes.begin(), boxes.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            if (rowsBetween(boxes[i], boxes[j]) * boxes[i].width() >= perBox) break;
            if (added(boxes[i], boxes[j]) < perBox) {
                boxes[i] = joined(boxes[i], boxes[j]);
                boxes.erase(boxes.begin() + std::ptrdiff_t(j));
                j = i;  // boxes[i] grew: every one below it again
            }
        }
}

void joinAllIfWorth(std::vector<QRect>& boxes, long long perBox) {
    // A change spread all over the window (a blizzard's dots) leaves boxes that hold most of
    // their bounding box between them, often overlapping. The damage the compositor is told of
    // is their union, cut into many more rectangles than there are boxes, and each of them costs
    // it and the X server a composite per window under it. Their bounding box alone then costs
    // less: when it adds fewer than perBox pixels for each box saved, or when the boxes hold
    // half of it already (measured on a blizzard over four windows at 1920 x 1080, while its boxes
    // held from half to nine tenths of the display: one box cut the X server's and the
    // compositor's share by about a sixth, where ten boxes at a higher join cost did not).
    if (boxes.size() < 2) return;
    QRect all = boxes.front();
    std::int64_t sent = 0;
    for (const QRect& b : boxes) {
        all = joined(all, b);
        sent += area(b);
    }
    const std::int64_t gaps = area(all) - sent;
    // (The half is taken only from many boxes on: a few boxes of a chain of lights cost little
    // as pieces, and their gaps would be sent for nothing.)
    constexpr std::size_t manyBoxes = 8;
    if (gaps < std::int64_t(perBox) * std::int64_t(boxes.size() - 1) || (boxes.size() >= manyBoxes && gaps * 2 < area(all)))
        boxes.assign(1, all);
}

} // namespace

void coverBoxes(std::span<const QRect> region, long long perBox, std::vector<QRect>& boxes) {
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
            if (rowsBetween(b, r) * b.width() >= perBox) continue;  // closed
            open[kept++] = open[k];
            if (const std::int64_t a = added(b, r); a < least) {
                least = a;
                best = kept - 1;
            }
        }
        opened = kept;
        if (best < opened) {
            const std::size_t joined = open[best];
            boxes[joined] = tw::joined(boxes[joined], r);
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
    // Neighbours joined while there are few boxes; then perhaps all of them.
    constexpr std::size_t fewBoxes = 256;
    if (boxes.size() <= fewBoxes) joinNeighbours(boxes, perBox);
    joinAllIfWorth(boxes, perBox);
}

} // namespace tw
