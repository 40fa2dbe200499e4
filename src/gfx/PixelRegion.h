#pragma once

#include <QRect>
#include <QRegion>

#include <span>
#include <utility>
#include <vector>

namespace tw {

// A region of whole pixels for the repaint's path: what a frame damages, repaints and sends, and
// the clip it paints through. The same pixels as a QRegion would hold after the same operations
// (and the same rectangles as a QRegion made of them), but kept in a vector of its own that is
// refilled in place: a QRegion's data is made anew by every
// operation that changes it (three allocations each), which at 30 frames a second is most of
// what a warm frame asked of the heap. Once a region has held as many rectangles as a frame
// brings, changing it allocates nothing.
//
// The rectangles are disjoint and banded as a QRegion's: sorted in bands of equal rows, top to
// bottom; within a band left to right, never touching (touching ones are one); a band is as tall
// as it can be (a band with the same columns as the one right above it is part of it: after an
// intersection or a difference too, where Qt sometimes leaves the two apart). The pixel
// loops (gfx/Blit.h) and the boxes of a put rely on that order.
//
// A QRegion converts to one implicitly (an expose's, a test's); the other way is explicit, for
// the few places Qt wants one (a painter's clip, a widget's update): it costs the allocations
// this type saves.
class PixelRegion {
public:
    PixelRegion() = default;
    PixelRegion(const QRect& rect) { setRect(rect); }  // NOLINT: a rectangle is a region
    PixelRegion(const QRegion& region);                // NOLINT: Qt's regions come in at the edges
    PixelRegion(const PixelRegion& other) = default;
    // A region moved from is left empty, bounds and all.
    PixelRegion(PixelRegion&& other) noexcept
        : rects_(std::move(other.rects_)), bounds_(std::exchange(other.bounds_, QRect())) { other.rects_.clear(); }
    // Into the room this region has (a vector's own copy makes room for just the other's).
    PixelRegion& operator=(const PixelRegion& other);
    PixelRegion& operator=(PixelRegion&& other) noexcept {
        rects_ = std::move(other.rects_);
        bounds_ = std::exchange(other.bounds_, QRect());
        other.rects_.clear();
        return *this;
    }
    QRegion toQRegion() const;

    bool isEmpty() const { return rects_.empty(); }
    int rectCount() const { return int(rects_.size()); }
    const QRect* begin() const { return rects_.data(); }
    const QRect* end() const { return rects_.data() + rects_.size(); }
    std::span<const QRect> rects() const { return rects_; }
    // The smallest rectangle holding the region (a null one when it is empty).
    QRect boundingRect() const { return bounds_; }
    bool operator==(const PixelRegion& other) const { return rects_ == other.rects_; }

    void clear();
    void setRect(const QRect& rect);
    // This region becomes the union of any rectangles (overlapping, touching, empty ones, in any
    // order), made in one sweep down the rows. Reorders `rects`.
    void setUnion(std::vector<QRect>& rects);
    void unite(const PixelRegion& other);
    void intersect(const QRect& rect);
    void intersect(const PixelRegion& other);
    void subtract(const PixelRegion& other);
    void translate(int dx, int dy);

private:
    enum class Op { unite, intersect, subtract };
    void combine(std::span<const QRect> other, Op op);
    void updateBounds();
    // Sets the rectangles, growing the room for them as push_back does (twice the room at least,
    // not the size of each larger region met): a frame a little larger than any before costs an
    // allocation now and then, not one every time.
    void assign(const QRect* first, const QRect* last);

    std::vector<QRect> rects_;
    QRect bounds_;
};

} // namespace tw
