#include "app/Geometry.h"

#include <algorithm>

namespace tw {
namespace {
constexpr std::size_t maxPieces = 160;
} // namespace

void subtract(const QRectF& rect, std::span<const QRectF> holes, std::vector<QRectF>& out) {
    out.clear();
    out.push_back(rect);
    // The pieces left by one hole are built beside the list and then copied over it, so they
    // keep the order of the pieces they came from. The scratch list is kept per thread so that
    // its capacity survives from call to call.
    thread_local std::vector<QRectF> next;
    for (std::size_t h = 0; h < holes.size(); ++h) {
        const QRectF& hole = holes[h];
        const double hx0 = hole.left(), hx1 = hole.right(), hy0 = hole.top(), hy1 = hole.bottom();
        next.clear();
        for (const QRectF& piece : out) {
            const double px0 = piece.left(), px1 = piece.right(), py0 = piece.top(), py1 = piece.bottom();
            const double ix0 = std::max(px0, hx0), ix1 = std::min(px1, hx1);
            const double iy0 = std::max(py0, hy0), iy1 = std::min(py1, hy1);
            if (!(ix0 < ix1 && iy0 < iy1)) {
                next.push_back(piece);
                continue;
            }
            if (py0 < iy0) next.emplace_back(px0, py0, px1 - px0, iy0 - py0);
            if (iy1 < py1) next.emplace_back(px0, iy1, px1 - px0, py1 - iy1);
            if (px0 < ix0) next.emplace_back(px0, iy0, ix0 - px0, iy1 - iy0);
            if (ix1 < px1) next.emplace_back(ix1, iy0, px1 - ix1, iy1 - iy0);
        }
        out.assign(next.begin(), next.end());
        if (h + 1 < holes.size() && out.size() > maxPieces) return;
    }
}

std::vector<QRectF> subtract(const QRectF& rect, std::span<const QRectF> holes) {
    std::vector<QRectF> out;
    subtract(rect, holes, out);
    return out;
}

} // namespace tw
