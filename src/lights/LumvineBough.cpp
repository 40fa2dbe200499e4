// The chain of the Dock's evergreen bough: a wire laid along the bough's outline, every point of
// it pinned, with bulbs that stand out from the bough. Only the bulbs swing.
#include "app/SplitMix.h"
#include "lights/DockShape.h"
#include "lights/Lumvine.h"

#include <cmath>
#include <numbers>

namespace tw {
namespace {
} // namespace

void Lumvine::layBough(DockEdge edge, SplitMix& rng) {
    const DockShape shape(size, edge);
    const bool fairy = style == BulbStyle::fairy;
    // Bulbs on the bough sit a little further apart than on a plain chain.
    const double gap = spacing(style) * (fairy ? 1.15 : 1.12);
    const double reach = bulbScale(style) * pendulumLength(style);
    // How far the bulbs lean out from upright, away from the bough's middle.
    const double lean = style == BulbStyle::globe ? 1.08 : 1.2;
    const double mid = shape.length / 2;
    const double side = shape.side(), arc = shape.arc(), total = shape.total();
    const double lmid = side + arc / 2;                          // the middle of the start corner
    const double rmid = side + 1.5 * arc + shape.straight();     // the middle of the end corner

    // From the shape's plane to offsets from the Dock's top-left corner: the bottom layout turned
    // a quarter to stand along a side Dock, its top facing the screen.
    const double width = size.width(), height = size.height();
    auto local = [&](double X, double Y) -> QPointF {
        switch (edge) {
        case DockEdge::bottom: return {X, -Y};
        case DockEdge::left: return {width + Y, X};
        case DockEdge::right: return {-Y, height - X};
        }
        return {X, -Y};
    };
    const double base = edge == DockEdge::bottom ? std::numbers::pi : edge == DockEdge::left ? std::numbers::pi / 2 : -std::numbers::pi / 2;

    // The wire, each point with its place along the bough.
    std::vector<int> chain;
    std::vector<double> along;
    auto put = [&](double X, double Y, double where) {
        const QPointF p = local(X, Y);
        const int q = add(p.x(), p.y(), true);
        if (!chain.empty()) {
            const int last = chain.back();
            link(last, q, std::hypot(pdx[q] - pdx[last], pdy[q] - pdy[last]));
        }
        chain.push_back(q);
        along.push_back(where);
    };
    if (fairy) {
        // Fairy lights wind round the whole outline, in and out of the needles.
        const int n = std::max(static_cast<int>(total / 3), 2);
        for (int i = 0; i <= n; ++i) {
            const double B = i * total / n;
            const DockShape::Point P = shape.at(B);
            const double q = B / gap;
            const double w = 3.1 * std::sin(0.82 * q + 0.6) + 1.3 * std::sin(2.3 * q + 1.7);
            put(P.x - P.dy * w, P.y + P.dx * w, B);
        }
    } else {
        // The larger bulbs' wire runs over the top from corner to corner, rippling once per bulb.
        const double X0 = shape.at(lmid).x, X1 = shape.at(rmid).x;
        const int n = std::max(static_cast<int>((X1 - X0) / 3), 2);
        for (int i = 0; i <= n; ++i) {
            const double X = X0 + i * (X1 - X0) / n;
            put(X, shape.top + 1.1 * std::cos(2 * std::numbers::pi * (X - mid - gap / 2) / gap), X);
        }
    }
    chains.push_back(chain);
    closed.push_back(false);

    // Where the bulbs go along the bough.
    std::vector<double> places;
    if (fairy) {
        // None where the bows sit on the corners or the holly in the middle.
        for (double J = gap / 2; J < total; J += gap) {
            if (std::abs(J - lmid) < 10 || std::abs(J - rmid) < 10 || std::abs(J - total / 2) < 8) continue;
            places.push_back(J);
        }
    } else {
        // Pairs about the middle, none on it, stopping clear of the corners by the bulbs' reach.
        const double room = mid - shape.at(lmid).x - 16 - 1.75 * reach - gap / 2;
        const int c = std::max(static_cast<int>(std::floor(room / gap)) + 1, 1);
        for (int k = c - 1; k >= 0; --k) places.push_back(mid - gap / 2 - k * gap);
        for (int k = 0; k < c; ++k) places.push_back(mid + gap / 2 + k * gap);
    }

    const int count = static_cast<int>(chain.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        const double J = places[i];
        // The wire point nearest the place; the first of two equally near.
        int idx = 0;
        for (int j = 1; j < count; ++j)
            if (std::abs(along[j] - J) < std::abs(along[idx] - J)) idx = j;
        Bulb bulb;
        bulb.p = chain[idx];
        bulb.prev = chain[std::max(idx - 1, 0)];
        bulb.next = chain[std::min(idx + 1, count - 1)];
        bulb.seq = static_cast<int>(i);
        bulb.color = bulb.seq % colorCount;
        bulb.jitter = 0.1 * rng.unit() - 0.05;
        bulb.phase = 2 * std::numbers::pi * rng.unit();
        bulb.speed = 0.7 + 1.2 * rng.unit();
        if (fairy) {
            bulb.angle = bulb.jitter;
        } else {
            // Outwards, away from the middle.
            bulb.fixed = J < mid ? base + lean : base - lean;
            bulb.angle = *bulb.fixed + bulb.jitter;
        }
        bulbs.push_back(bulb);
    }
}

} // namespace tw
