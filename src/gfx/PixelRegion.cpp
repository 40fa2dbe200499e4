#include "gfx/PixelRegion.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace tw {

namespace {

// Columns left ... right of one band, inclusive. Sides are taken as 64 bits wherever one is
// stepped past (right + 1): a rectangle may reach the ends of the int range.
struct Run {
    int left, right;
    bool operator==(const Run&) const = default;
};

std::size_t bandEnd(std::span<const QRect> rects, std::size_t i) {
    const int top = rects[i].top();
    std::size_t j = i + 1;
    while (j < rects.size() && rects[j].top() == top) ++j;
    return j;
}

void runsOf(std::span<const QRect> rects, std::size_t first, std::size_t end, std::vector<Run>& runs) {
    runs.clear();
    for (std::size_t i = first; i < end; ++i) runs.push_back({rects[i].left(), rects[i].right()});
}

// Appends a run to runs sorted by their left sides, joining it to the last where they overlap
// or touch.
void join(std::vector<Run>& runs, const Run& r) {
    if (!runs.empty() && std::int64_t(r.left) <= std::int64_t(runs.back().right) + 1) runs.back().right = std::max(runs.back().right, r.right);
    else runs.push_back(r);
}

void uniteRuns(const std::vector<Run>& a, const std::vector<Run>& b, std::vector<Run>& out) {
    out.clear();
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (j == b.size() || (i < a.size() && a[i].left <= b[j].left)) join(out, a[i++]);
        else join(out, b[j++]);
    }
}

void intersectRuns(const std::vector<Run>& a, const std::vector<Run>& b, std::vector<Run>& out) {
    out.clear();
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const int left = std::max(a[i].left, b[j].left), right = std::min(a[i].right, b[j].right);
        if (left <= right) out.push_back({left, right});
        if (a[i].right < b[j].right) ++i;
        else ++j;
    }
}

void subtractRuns(const std::vector<Run>& a, const std::vector<Run>& b, std::vector<Run>& out) {
    out.clear();
    std::size_t j = 0;
    for (const Run& r : a) {
        std::int64_t from = r.left;
        while (j < b.size() && b[j].right < from) ++j;
        // b's runs in r: what lies between them is left. (One reaching past r may cut the next
        // of a's runs too: it stays.)
        for (std::size_t k = j; k < b.size() && b[k].left <= r.right; ++k) {
            if (b[k].left > from) out.push_back({int(from), b[k].left - 1});
            from = std::int64_t(b[k].right) + 1;
            if (b[k].right >= r.right) break;
        }
        if (from <= r.right) out.push_back({int(from), r.right});
    }
}

// Writes a region's rectangles band by band: a band with the same runs as the one right above
// it makes that one taller instead.
class BandWriter {
public:
    explicit BandWriter(std::vector<QRect>& out) : out_(out) {
        out_.clear();
        previous_.clear();
    }
    // Rows top ... bottom - 1 hold `runs` (sorted, disjoint, none touching).
    void band(std::int64_t top, std::int64_t bottom, std::vector<Run>& runs) {
        if (runs.empty()) return;
        if (previousEnd_ == top && runs == previous_) {
            for (std::size_t i = previousFirst_; i < out_.size(); ++i) out_[i].setBottom(int(bottom - 1));
        } else {
            previousFirst_ = out_.size();
            for (const Run& r : runs) out_.push_back(QRect(QPoint(r.left, int(top)), QPoint(r.right, int(bottom - 1))));
            std::swap(previous_, runs);
        }
        previousEnd_ = bottom;
    }

private:
    std::vector<QRect>& out_;
    static thread_local std::vector<Run> previous_;
    std::size_t previousFirst_ = 0;
    std::int64_t previousEnd_ = INT64_MIN;
};

thread_local std::vector<Run> BandWriter::previous_;

// Where results are made before they are copied into the region (into the room it has).
thread_local std::vector<QRect> made;

} // namespace

PixelRegion::PixelRegion(const QRegion& region) {
    rects_.assign(region.begin(), region.end());
    updateBounds();
}

PixelRegion& PixelRegion::operator=(const PixelRegion& other) {
    if (&other != this) {
        assign(other.begin(), other.end());
        bounds_ = other.bounds_;
    }
    return *this;
}

void PixelRegion::assign(const QRect* first, const QRect* last) {
    const std::size_t n = std::size_t(last - first);
    if (n > rects_.capacity()) rects_.reserve(std::max(n, 2 * rects_.capacity()));
    rects_.assign(first, last);
}

QRegion PixelRegion::toQRegion() const {
    QRegion region;
    if (rects_.size() == 1) region = QRegion(rects_.front());
    else if (!rects_.empty()) region.setRects(rects_.data(), int(rects_.size()));
    return region;
}

void PixelRegion::clear() {
    rects_.clear();
    bounds_ = QRect();
}

void PixelRegion::setRect(const QRect& rect) {
    if (rect.isEmpty()) {
        clear();
        return;
    }
    rects_.assign(1, rect);
    bounds_ = rect;
}

void PixelRegion::setUnion(std::vector<QRect>& rects) {
    std::erase_if(rects, [](const QRect& r) { return r.isEmpty(); });
    if (rects.size() <= 1) {
        setRect(rects.empty() ? QRect() : rects.front());
        return;
    }
    // Bands of rows: between two consecutive rows where some rectangle starts or ends, the same
    // rectangles cross every row.
    static thread_local std::vector<std::int64_t> edges;
    static thread_local std::vector<QRect> active;
    static thread_local std::vector<Run> runs;
    static thread_local std::vector<QRect> byTop;
    edges.clear();
    std::int64_t first = INT64_MAX, last = INT64_MIN;
    for (const QRect& r : rects) {
        first = std::min<std::int64_t>(first, r.top());
        last = std::max<std::int64_t>(last, std::int64_t(r.bottom()) + 1);
    }
    const std::int64_t rows = last - first;  // at least 1
    std::span<const QRect> sorted;
    if (rows <= 4 * std::int64_t(rects.size()) + 4096) {
        // Few rows for the rectangles (a display's damage): the edges are marked on the rows and
        // the rectangles counted into place by their tops, in time linear in both.
        static thread_local std::vector<std::uint64_t> marks;
        static thread_local std::vector<std::uint32_t> starts;
        const std::size_t n = std::size_t(rows) + 1;
        marks.assign((n + 63) / 64, 0);
        starts.assign(n, 0);
        for (const QRect& r : rects) {
            const std::size_t a = std::size_t(r.top() - first), b = std::size_t(std::int64_t(r.bottom()) + 1 - first);
            marks[a >> 6] |= std::uint64_t(1) << (a & 63);
            marks[b >> 6] |= std::uint64_t(1) << (b & 63);
            ++starts[a + 1];
        }
        for (std::size_t k = 0; k < marks.size(); ++k)
            for (std::uint64_t w = marks[k]; w; w &= w - 1) edges.push_back(first + std::int64_t(k * 64 + std::size_t(std::countr_zero(w))));
        for (std::size_t k = 1; k < n; ++k) starts[k] += starts[k - 1];
        // (Grown in doublings: the damage of a frame varies from frame to frame.)
        if (byTop.capacity() < rects.size()) byTop.reserve(2 * rects.size());
        byTop.resize(rects.size());
        for (const QRect& r : rects) byTop[starts[std::size_t(r.top() - first)]++] = r;
        sorted = byTop;
    } else {
        for (const QRect& r : rects) {
            edges.push_back(r.top());
            edges.push_back(std::int64_t(r.bottom()) + 1);
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
        sorted = rects;
    }
    active.clear();
    BandWriter out(made);
    std::size_t next = 0;
    for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
        const std::int64_t top = edges[k];
        // The rectangles crossing this band, kept in order of their left sides.
        std::erase_if(active, [&](const QRect& r) { return r.bottom() < top; });
        for (; next < sorted.size() && sorted[next].top() <= top; ++next) {
            const QRect& r = sorted[next];
            active.insert(std::upper_bound(active.begin(), active.end(), r, [](const QRect& a, const QRect& b) { return a.left() < b.left(); }), r);
        }
        runs.clear();
        for (const QRect& r : active) join(runs, {r.left(), r.right()});
        out.band(top, edges[k + 1], runs);
    }
    assign(made.data(), made.data() + made.size());
    updateBounds();
}

void PixelRegion::unite(const PixelRegion& other) {
    if (other.isEmpty() || &other == this) return;
    if (isEmpty()) {
        *this = other;
        return;
    }
    combine(other.rects_, Op::unite);
}

void PixelRegion::intersect(const QRect& rect) {
    // (QRect::intersects and contains take a rectangle of no rows or no columns for one.)
    if (isEmpty()) return;
    if (rect.isEmpty() || !rect.intersects(bounds_)) {
        clear();
        return;
    }
    if (rect.contains(bounds_)) return;
    combine(std::span<const QRect>(&rect, 1), Op::intersect);
}

void PixelRegion::intersect(const PixelRegion& other) {
    if (&other == this || isEmpty()) return;
    if (!other.bounds_.intersects(bounds_)) {
        clear();
        return;
    }
    if (other.rects_.size() == 1) {
        intersect(other.rects_.front());
        return;
    }
    combine(other.rects_, Op::intersect);
}

void PixelRegion::subtract(const PixelRegion& other) {
    if (&other == this || other == *this) {
        clear();
        return;
    }
    if (isEmpty() || !other.bounds_.intersects(bounds_)) return;
    combine(other.rects_, Op::subtract);
}

void PixelRegion::translate(int dx, int dy) {
    if (rects_.empty()) return;  // (its null bounds stay null)
    for (QRect& r : rects_) r.translate(dx, dy);
    bounds_.translate(dx, dy);
}

void PixelRegion::combine(std::span<const QRect> b, Op op) {
    const std::span<const QRect> a = rects_;
    static thread_local std::vector<Run> ra, rb, rc;
    BandWriter out(made);
    std::size_t ia = 0, ib = 0;
    std::int64_t y = INT64_MIN;
    for (;;) {
        while (ia < a.size() && a[ia].bottom() < y) ia = bandEnd(a, ia);
        while (ib < b.size() && b[ib].bottom() < y) ib = bandEnd(b, ib);
        const bool moreA = ia < a.size(), moreB = ib < b.size();
        if (!moreA && (op != Op::unite || !moreB)) break;
        if (!moreB && op == Op::intersect) break;
        // The rows from here to the next row where a band of either begins or ends.
        std::int64_t top = INT64_MAX;
        if (moreA) top = std::min(top, std::max<std::int64_t>(a[ia].top(), y));
        if (moreB) top = std::min(top, std::max<std::int64_t>(b[ib].top(), y));
        const bool inA = moreA && a[ia].top() <= top, inB = moreB && b[ib].top() <= top;
        std::int64_t bottom = INT64_MAX;
        if (moreA) bottom = std::min(bottom, inA ? std::int64_t(a[ia].bottom()) + 1 : std::int64_t(a[ia].top()));
        if (moreB) bottom = std::min(bottom, inB ? std::int64_t(b[ib].bottom()) + 1 : std::int64_t(b[ib].top()));
        ra.clear();
        rb.clear();
        if (inA) runsOf(a, ia, bandEnd(a, ia), ra);
        if (inB) runsOf(b, ib, bandEnd(b, ib), rb);
        switch (op) {
        case Op::unite: uniteRuns(ra, rb, rc); break;
        case Op::intersect: intersectRuns(ra, rb, rc); break;
        case Op::subtract: subtractRuns(ra, rb, rc); break;
        }
        out.band(top, bottom, rc);
        y = bottom;
    }
    assign(made.data(), made.data() + made.size());
    updateBounds();
}

void PixelRegion::updateBounds() {
    if (rects_.empty()) {
        bounds_ = QRect();
        return;
    }
    int left = rects_.front().left(), right = rects_.front().right();
    for (const QRect& r : rects_) {
        left = std::min(left, r.left());
        right = std::max(right, r.right());
    }
    bounds_ = QRect(QPoint(left, rects_.front().top()), QPoint(right, rects_.back().bottom()));
}

} // namespace tw
