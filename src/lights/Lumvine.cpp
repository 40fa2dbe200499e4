#include "lights/Lumvine.h"

#include "app/SplitMix.h"
#include "lights/DockBough.h"
#include "lights/DockShape.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_map>

namespace tw {
namespace {

// Nearest integer, halves away from zero.
int roundInt(double v) { return static_cast<int>(std::lround(v)); }

// How much longer than its chord a plain Dock chain's span is laid: along a bottom Dock, and
// down a side one.
constexpr double bottomSlack = 1.022;
constexpr double sideSlack = 1.01;

// The spans of a bottom Dock chain `b` points long, about 150 points each.
int bottomSpans(double b) { return std::max(roundInt(b / 150), 1); }

// The sag of a parabola whose arc is `slack` times its chord `L` (arc ~ L + 8 s^2 / 3 L).
double sagOf(double L, double slack) { return std::sqrt(std::max(3 * L * (L * slack - L) / 8, 0.0)); }

// The sag of each span of a bottom Dock chain laid `width` points wide.
double bottomSag(double width) {
    const double b = std::max(width - 28, 40.0);
    return sagOf(b / bottomSpans(b), bottomSlack);
}
} // namespace

QRectF Lumvine::dockRect(LumvineKind kind, const QRectF& dock) {
    const QRectF around = DockBough::outside(dock, kind.edge());
    if (kind.type() != LumvineKind::Case::dock || kind.edge() != DockEdge::bottom) return around;
    // Down a side Dock the rope runs straight down its edge; along the bottom it sags between
    // its pins, and hangs as much higher.
    return around.translated(0, -bottomSag(around.width()));
}

Lumvine::Lumvine(std::uint64_t seed, LumvineKind kind, BulbStyle style, QSizeF size, QPointF origin,
                 int colorCount, double now)
    : seed(seed), kind(kind), style(style), size(size), origin(origin), born(now),
      colorCount(std::max(colorCount, 1)) {
    build();
}

void Lumvine::rebuild(QSizeF newSize, LumvineKind newKind, BulbStyle newStyle, int newColorCount) {
    std::vector<double> old;
    old.reserve(bulbs.size());
    for (const Bulb& b : bulbs) old.push_back(b.bright);
    size = newSize;
    kind = newKind;
    style = newStyle;
    colorCount = std::max(newColorCount, 1);
    build();
    for (std::size_t i = 0; i < bulbs.size(); ++i)
        bulbs[i].bright = old.empty() ? 0.0 : old[std::min(i, old.size() - 1)];
}

int Lumvine::add(double lx, double ly, bool pin) {
    x.push_back(origin.x() + lx);
    ox.push_back(origin.x() + lx);
    y.push_back(origin.y() + ly);
    oy.push_back(origin.y() + ly);
    pinned.push_back(pin ? 1 : 0);
    pdx.push_back(lx);
    pdy.push_back(ly);
    return static_cast<int>(x.size()) - 1;
}

void Lumvine::link(int a, int b, double rest) {
    la.push_back(a);
    lb.push_back(b);
    ll.push_back(rest);
}

std::vector<int> Lumvine::tail(int start, double length, double segment) {
    const int n = std::max(roundInt(length / segment), 2);
    std::vector<int> out{start};
    int last = start;
    for (int i = 1; i <= n; ++i) {
        const int t = add(pdx[start], pdy[start] + i * segment, false);
        link(last, t, segment);
        out.push_back(t);
        last = t;
    }
    return out;
}

double Lumvine::ropeLength() const {
    const double width = std::abs(size.width()), height = std::abs(size.height());
    switch (kind.type()) {
    case LumvineKind::Case::window:
        // The frame goes all round with up to 3 per cent of slack; swags run along the top with 5,
        // and a drape's two tails are at most 150 pt each.
        if (kind.drape() == Drape::frame) return 2 * (width + height) * 1.03;
        return std::max(width - 32, 40.0) * 1.05 + (kind.drape() == Drape::drape ? 2 * 150 : 0);
    case LumvineKind::Case::dock:
        return kind.edge() == DockEdge::bottom ? std::max(width - 28, 40.0) * bottomSlack
                                               : std::max(height - 28, 40.0) * sideSlack;
    case LumvineKind::Case::bough: return DockShape(size, kind.edge()).total();
    }
    return std::numeric_limits<double>::infinity();
}

void Lumvine::build() {
    x.clear();
    y.clear();
    ox.clear();
    oy.clear();
    pinned.clear();
    pdx.clear();
    pdy.clear();
    la.clear();
    lb.clear();
    ll.clear();
    chains.clear();
    closed.clear();
    bulbs.clear();

    const double space = spacing(style);
    // One bulb a spacing along the rope: a rope longer than `maxBulbs` spacings is refused, and
    // so is a size that is not finite (the comparison fails for it).
    if (!(ropeLength() <= maxBulbs * space)) return;
    const double seg = space / 3;
    SplitMix rng(seed);
    std::unordered_map<int, double> fixedAngle;

    // A span from the point `from` (already laid) to the local point (x1, y1): free points on a
    // parabola whose arc is `slack` times the straight distance, then the pinned end point, or
    // `closeOn` when the span closes a loop on that point. Every point added is appended to
    // `chain` and returned through `added`, in order.
    std::vector<int> added;
    auto span = [&](int from, double x1, double y1, double slack, int closeOn) {
        added.clear();
        const double x0 = pdx[from], y0 = pdy[from];
        const double L = std::hypot(x1 - x0, y1 - y0);
        const double S = L * slack;
        const int M = std::max(roundInt(S / seg), 3);
        const double rest = S / M;
        const double s = sagOf(L, slack);
        int last = from;
        for (int j = 1; j < M; ++j) {
            const double t = double(j) / M;
            const int q = add(x0 + t * (x1 - x0), y0 + t * (y1 - y0) + 4 * s * t * (1 - t), false);
            link(last, q, rest);
            added.push_back(q);
            last = q;
        }
        const int end = closeOn >= 0 ? closeOn : add(x1, y1, true);
        link(last, end, rest);
        if (closeOn < 0) added.push_back(end);
    };

    const double width = size.width(), height = size.height();
    switch (kind.type()) {
    case LumvineKind::Case::bough:
        // All its points are pinned and it makes its own bulbs: no bulb pass, no settling.
        layBough(kind.edge(), rng);
        return;

    case LumvineKind::Case::window:
        if (kind.drape() == Drape::frame) {
            const double cx[4] = {0, width, width, 0};
            const double cy[4] = {0, 0, height, height};
            // Top, right, bottom, left: each side's bulbs point outwards.
            const double sideAngle[4] = {std::numbers::pi, std::numbers::pi / 2, 0, -std::numbers::pi / 2};
            struct FramePin {
                double x, y, angle;
            };
            std::vector<FramePin> pins;
            for (int c = 0; c < 4; ++c) {
                const double sx = cx[(c + 1) % 4] - cx[c], sy = cy[(c + 1) % 4] - cy[c];
                const int n = std::max(roundInt(std::hypot(sx, sy) / 96), 1);
                for (int k = 0; k < n; ++k)
                    pins.push_back({cx[c] + double(k) / n * sx, cy[c] + double(k) / n * sy, sideAngle[c]});
            }
            const int first = add(pins[0].x, pins[0].y, true);
            std::vector<int> chain{first};
            int at = first;
            for (std::size_t i = 0; i < pins.size(); ++i) {
                const bool last = i + 1 == pins.size();
                const FramePin& to = pins[(i + 1) % pins.size()];
                // Gravity runs along the upright sides, where slack could only gather at the
                // lower end, so they get next to none.
                const double slack = std::abs(std::abs(pins[i].angle) - std::numbers::pi / 2) <= 0.01 ? 1.006 : 1.03;
                span(at, to.x, to.y, slack, last ? first : -1);
                for (int q : added) {
                    fixedAngle[q] = pins[i].angle;
                    chain.push_back(q);
                }
                if (!added.empty()) at = added.back();
            }
            fixedAngle[first] = std::numbers::pi;
            chain.push_back(first);
            chains.push_back(std::move(chain));
            closed.push_back(true);
        } else {
            const double b = std::max(width - 32, 40.0);
            const int n = std::max(roundInt(b / 230), 1);
            const double step = b / n;
            const int first = add(16, 1, true);
            std::vector<int> chain{first};
            int at = first;
            for (int i = 1; i <= n; ++i) {
                span(at, 16 + i * step, 1, 1.05, -1);
                chain.insert(chain.end(), added.begin(), added.end());
                at = added.back();
            }
            const int lastPin = at;
            chains.push_back(std::move(chain));
            closed.push_back(false);
            if (kind.drape() == Drape::drape) {
                const double L = std::clamp(0.2 * height, 64.0, 150.0);
                chains.push_back(tail(first, L, seg));
                closed.push_back(false);
                chains.push_back(tail(lastPin, 0.92 * L, seg));
                closed.push_back(false);
            }
        }
        break;

    case LumvineKind::Case::dock: {
        std::vector<int> chain;
        if (kind.edge() == DockEdge::bottom) {
            const double b = std::max(width - 28, 40.0);
            const int n = bottomSpans(b);
            int at = add(14, 0, true);
            chain.push_back(at);
            for (int i = 1; i <= n; ++i) {
                span(at, 14 + i * b / n, 0, bottomSlack, -1);
                chain.insert(chain.end(), added.begin(), added.end());
                at = added.back();
            }
            // The bulbs stand upright on the Dock.
            for (int q : chain) fixedAngle[q] = std::numbers::pi;
            dockLimit_ = bottomSag(width);
        } else {
            // Down the Dock's side that faces the screen, bulbs pointing into the screen.
            const bool left = kind.edge() == DockEdge::left;
            const double sx = left ? width : 0;
            const double l = std::max(height - 28, 40.0);
            const int n = std::max(roundInt(l / 150), 1);
            int at = add(sx, 14, true);
            chain.push_back(at);
            for (int i = 1; i <= n; ++i) {
                span(at, sx, 14 + i * l / n, sideSlack, -1);
                chain.insert(chain.end(), added.begin(), added.end());
                at = added.back();
            }
            for (int q : chain) fixedAngle[q] = left ? std::numbers::pi / 2 : -std::numbers::pi / 2;
            dockLimit_ = sx;
        }
        chains.push_back(std::move(chain));
        closed.push_back(false);
        break;
    }
    }

    // Bulbs every `space` points along each chain. The first chain starts half a spacing in; the
    // tails start 0.9 spacings down, clear of the swag's bulbs at the pin they hang from.
    const bool onWindow = kind.isWindow();
    int k = 0;
    for (std::size_t ci = 0; ci < chains.size(); ++ci) {
        const std::vector<int>& c = chains[ci];
        const int count = static_cast<int>(c.size());
        if (count < 3) continue;
        double mark = space * (ci == 0 ? 0.5 : 0.9);
        double acc = 0;
        for (int j = 0; j + 1 < count; ++j) {
            const int a = c[j], q = c[j + 1];
            // Measured on the laid offsets, so where the window stands cannot change the layout.
            acc += std::hypot(pdx[q] - pdx[a], pdy[q] - pdy[a]);
            if (acc < mark) continue;
            mark += space;
            // No bulb over a window's title-bar buttons; the spacing is used up all the same.
            if (onWindow && pdx[q] < 86 && pdy[q] < 40) continue;
            Bulb bulb;
            bulb.p = q;
            bulb.prev = a;
            bulb.next = c[std::min(j + 2, count - 1)];
            bulb.seq = k;
            bulb.color = k % colorCount;
            bulb.phase = 2 * std::numbers::pi * rng.unit();
            bulb.speed = 0.7 + 1.2 * rng.unit();
            bulb.jitter = 0.12 + 0.3 * rng.unit();
            // Neighbours lean opposite ways.
            if (k % 2 == 1) bulb.jitter = -bulb.jitter;
            if (auto it = fixedAngle.find(q); it != fixedAngle.end()) {
                bulb.jitter *= 0.8;
                bulb.fixed = it->second;
                bulb.angle = it->second + bulb.jitter;
            } else {
                bulb.angle = 0.4 * bulb.jitter;
            }
            bulbs.push_back(bulb);
            ++k;
        }
    }

    settle();
}

} // namespace tw
