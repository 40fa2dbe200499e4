#include "snow/SnowPile.h"

#include "app/SplitMix.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tw {

namespace {

// Columns thinner than this count as bare: the outline is empty and melting stops, so a thin
// film stays until a deeper column exists.
constexpr float bare = 0.15f;

// floor(v) as an index clamped to lo ... hi, computed in doubles so that huge or odd positions
// never overflow the conversion.
long clampedFloor(double v, long lo, long hi) {
    const double f = std::floor(v);
    if (!(f >= double(lo))) return lo;   // also NaN
    if (f > double(hi)) return hi;
    return long(f);
}

} // namespace

SnowPile::SnowPile(std::uint64_t seed_, double limit_, std::uint32_t screen_, std::shared_ptr<Host> host_)
    : seed(seed_) {
    limit = limit_;
    screen = screen_;
    SplitMix rng(seed);
    lipPhase = rng.unit() * 6.28;
    layers_.outline.setFillRule(Qt::WindingFill);
    spare_.setFillRule(Qt::WindingFill);
    host = host_;
    if (host_) layers_.frame = host_->bounds;
}

void SnowPile::resize(double x) {
    if (std::abs(x - width) <= 0.5 && (!heights.empty() || x < columnWidth)) return;
    width = std::max(x, 0.0);
    const auto n = std::size_t(width / columnWidth);
    heights.resize(n, 0.0f);
    if (n == 0) {
        room.clear();
    } else {
        SplitMix rng(seed + 77);   // wraps, as unsigned arithmetic does
        const double p1 = rng.unit() * 6.28;
        const double p2 = rng.unit() * 6.28;
        const double p3 = rng.unit() * 6.28;
        // The ends taper to nothing over 16 % of the width, at most 30 pt.
        const double e = std::min(width * 0.16, 30.0);
        room.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double c = (double(i) + 0.5) * columnWidth;
            double t = std::min(width - c, c);
            if (e >= 1) t /= e;
            const double s = std::min(t, 1.0);
            const double taper = (3 - 2 * s) * s * s;
            const double wave = 0.8 + 0.12 * std::sin(c / 43 + p1) + 0.06 * std::sin(c / 17 + p2)
                                + 0.04 * std::sin(c / 7.1 + p3);
            room[i] = float(taper * std::min(wave, 1.0));
        }
        for (std::size_t i = 0; i < n; ++i) heights[i] = std::min(capacity(i), heights[i]);
    }
    dirty = true;
}

void SnowPile::setMask(const std::optional<std::vector<QRectF>>& rects) {
    if (rects == maskRects) return;
    maskRects = rects;
    if (!rects) {
        layers_.mask.reset();
    } else {
        // Rectangles that overlap still show once: the mask fills with the non-zero rule.
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (const QRectF& r : *rects) path.addRect(r);
        layers_.mask = std::move(path);
    }
    ++layers_.maskVersion;
}

std::optional<std::size_t> SnowPile::index(double x) const {
    const double i = std::floor((x - origin.x()) / columnWidth);
    if (!(i >= 0 && i < double(heights.size()))) return std::nullopt;
    return std::size_t(i);
}

bool SnowPile::isExposed(double x) const {
    for (const ClosedRange& r : exposed)
        if (r.contains(x)) return true;
    return false;
}

std::optional<double> SnowPile::top(double x) const {
    const auto i = index(x);
    if (!i || !isExposed(x)) return std::nullopt;
    return origin.y() - double(heights[*i]);
}

void SnowPile::add(double volume, double x, double spread, bool gently) {
    const auto at = index(x);
    if (!at || !(volume > 0)) return;
    const long i = long(*at);
    const long n = long(heights.size());
    // std::round rounds halves away from zero. Weights only fall on existing columns, so the
    // bound on k merely keeps an absurd spread finite.
    double q = spread / columnWidth;
    if (!(q >= 0)) q = 0;
    const long k = std::max(long(std::round(std::min(q, 1e9))), 1L);
    const long from = std::max(i - k, 0L);
    const long to = std::min(i + k, n - 1);
    float sum = 0;
    for (long j = from; j <= to; ++j) sum += float(k + 1 - std::abs(j - i));
    if (!(sum > 0)) return;
    // Columns missing past the ends take no share, so all of the volume lands on the others.
    const float share = float(volume / columnWidth) / sum;
    for (long j = from; j <= to; ++j) {
        const float cap = blade ? 60.0f : capacity(std::size_t(j));
        float& h = heights[std::size_t(j)];
        h = std::min(h + share * float(k + 1 - std::abs(j - i)), cap);
    }
    dirty = true;
    if (!gently) restless = stirred;
}

std::optional<SnowPile::Piece> SnowPile::scoop(QPointF centre_, double r) {
    const double px = centre_.x(), py = centre_.y();
    const double y0 = origin.y();
    const long n = long(heights.size());
    if (n == 0) return std::nullopt;
    if (!(py - r < y0)) return std::nullopt;              // wholly under the surface line
    if (!(py + r > y0 - limit - 1)) return std::nullopt;  // wholly above the deepest snow
    if (!(px + r > origin.x())) return std::nullopt;
    if (!(px - r < origin.x() + width)) return std::nullopt;
    const long lo = clampedFloor((px - r - origin.x()) / columnWidth, 0, n);
    const long hi = clampedFloor((px + r - origin.x()) / columnWidth, -1, n - 1);
    if (hi < lo) return std::nullopt;

    double volume = 0, weightedX = 0, highest = y0;
    for (long i = lo; i <= hi; ++i) {
        float& depth = heights[std::size_t(i)];
        const double h = depth;
        const double cx = centre(std::size_t(i));
        const double dx = cx - px;
        if (!(h > 0.05) || !(std::abs(dx) < r) || !isExposed(cx)) continue;
        const double half = std::sqrt(r * r - dx * dx);
        const double bottom = py + half;   // the circle's lowest point over this column
        const double top = y0 - h;
        if (!(bottom > top) || !(py - half < y0)) continue;
        // What lies under the circle stays. Rounding it to the stored precision first makes the
        // piece hold exactly what left the column.
        const float keep = float(std::max(std::min(y0 - bottom, h), 0.0));
        const double taken = h - double(keep);
        if (!(taken > 0.02)) continue;
        depth = keep;
        const double area = taken * columnWidth;
        volume += area;
        weightedX += cx * area;
        highest = std::min(highest, top);
    }
    if (!(volume > 0)) return std::nullopt;
    dirty = true;
    restless = stirred;
    return Piece{weightedX / volume, (y0 + highest) / 2, volume};
}

std::vector<SnowPile::Piece> SnowPile::shed(double fraction, int every, bool onlyExposed) {
    std::vector<Piece> pieces;
    if (!(fraction > 0) || heights.empty()) return pieces;
    const float f = float(std::min(fraction, 1.0));
    const std::size_t n = heights.size();
    const std::size_t g = std::size_t(std::max(every, 1));
    bool changed = false;
    for (std::size_t first = 0; first < n; first += g) {
        const std::size_t end = std::min(first + g, n);
        float loss = 0, deepest = 0;
        for (std::size_t i = first; i < end; ++i) {
            const float h = heights[i];
            if (!(h > 0.1f) || (onlyExposed && !isExposed(centre(i)))) continue;
            const float cut = h * f;
            heights[i] = h - cut;
            loss += cut;
            deepest = std::max(deepest, h);
            changed = true;
        }
        if (loss > 0.3f)
            pieces.push_back({origin.x() + double(first + end) * 2, origin.y() - 0.6 * double(deepest),
                              double(loss) * columnWidth});
    }
    if (!pieces.empty()) restless = stirred;
    // Snow shaken off in amounts too small for pieces is gone all the same: the outline must follow.
    if (changed) dirty = true;
    return pieces;
}

void SnowPile::dust(double fraction) {
    if (!(fraction > 0) || heights.empty()) return;
    const float f = float(fraction);
    bool changed = false;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const float cap = capacity(i);
        const float h = heights[i];
        if (!(h < cap) || !isExposed(centre(i))) continue;
        const float next = std::min(h + cap * f, cap);
        if (next != h) {
            heights[i] = next;
            changed = true;
        }
    }
    if (changed) dirty = true;
}

void SnowPile::melt(double depth) {
    if (!(depth > 0)) return;
    if (std::none_of(heights.begin(), heights.end(), [](float h) { return h > bare; })) return;
    const float d = float(depth);
    for (float& h : heights)
        if (h > 0) h = std::max(h - d, 0.0f);
    dirty = true;
}

void SnowPile::settle() {
    if (restless <= 0 || heights.size() <= 2) return;
    --restless;
    constexpr float steepest = 3.3f;   // points of depth per 4 pt column
    const std::size_t n = heights.size();
    const long b = blade.value_or(-2);
    float* h = heights.data();
    // Left to right, each pair sees what the previous pair moved; the pairs at the blade hold the
    // bank the plough is pushing.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (long(i) == b || long(i) + 1 == b) continue;
        const float d = h[i] - h[i + 1];
        if (d > steepest) {
            const float m = (d - steepest) / 2;
            h[i] -= m;
            h[i + 1] += m;
        } else if (d < -steepest) {
            const float m = (-steepest - d) / 2;
            h[i + 1] -= m;
            h[i] += m;
        }
    }
    if (!blade)
        for (std::size_t i = 0; i < n; ++i) h[i] = std::min(h[i], capacity(i));
    dirty = true;
}

double SnowPile::plough(double from, double to, double leave, double tallest) {
    const long n = long(heights.size());
    // Indices far outside the pile behave alike, so clamping them a little beyond the ends keeps
    // the arithmetic in range without changing any result.
    const long lo = clampedFloor((std::min(from, to) - origin.x()) / columnWidth, -8, n + 8);
    const long hi = clampedFloor((std::max(from, to) - origin.x()) / columnWidth, -8, n + 8);
    double cut = 0;
    const float keep = float(leave);
    if (hi >= 0 && lo < n) {
        for (long i = std::max(lo, 0L); i <= std::min(hi, n - 1); ++i) {
            float& h = heights[std::size_t(i)];
            if (h > keep) {
                cut += double(h - keep) * columnWidth;
                h = keep;
            }
        }
    }
    const long m = clampedFloor((to - origin.x()) / columnWidth, -8, n + 8);
    blade = int(std::clamp(m, -1L, n));
    if (cut == 0) return 0;
    dirty = true;
    restless = stirred;

    // The cut snow heaps up ahead of the blade, most of it right in front.
    const long dir = to >= from ? 1 : -1;
    constexpr double shares[] = {0.4, 0.3, 0.2, 0.1};
    const float top = float(tallest);
    double spilled = 0;
    for (long step = 1; step <= 4; ++step) {
        const double share = shares[step - 1];
        const long j = m + step * dir;
        if (j < 0 || j >= n) {
            spilled += share * cut;
            continue;
        }
        float& h = heights[std::size_t(j)];
        h += float(share * cut / columnWidth);
        if (h > top) {
            spilled += double(h - top) * columnWidth;
            h = top;
        }
    }
    return spilled;
}

std::vector<SnowPile::Piece> SnowPile::lower() {
    blade.reset();
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const float cap = capacity(i);
        float& h = heights[i];
        if (h > cap + 0.5f) {
            pieces.push_back({centre(i), origin.y() - double(h), double(h - cap) * columnWidth});
            h = cap;
        }
    }
    dirty = true;
    restless = stirred;
    return pieces;
}

void SnowPile::draw(QPointF left, double scale, double now, bool urgent) {
    if (const auto h = host.lock(); h && layers_.frame != h->bounds) layers_.frame = h->bounds;
    layers_.stripPosition = left;
    if (scale != drawnScale) {
        drawnScale = scale;
        layers_.contentsScale = scale;
        dirty = true;
    } else if (!dirty) {
        return;
    }
    // A quiet pile (gentle landings, dusting, melting) is redrawn at most four times a second.
    if (!(urgent || restless > 0 || now - drawnAt > 0.25)) return;
    dirty = false;
    drawnAt = now;
    // The outline follows the columns and the width alone: the same ones again keep the outline
    // as it is, unbuilt.
    layers_.outlineParts.clear();
    if (heights != drawnHeights_ || width != drawnWidth_) {
        if (width == drawnWidth_) changedParts(layers_.outlineParts);
        drawnHeights_ = heights;
        drawnWidth_ = width;
        outline(spare_);
        // A bare pile's outline is empty whatever its film: an empty one stays as it is, since
        // the layers keep the path they have when given an equal one, and the spare must never
        // be the storage they keep.
        if (!(spare_.isEmpty() && layers_.outline.isEmpty())) std::swap(layers_.outline, spare_);
        // (Appearing or vanishing, the outline changes as a whole.)
        if (spare_.isEmpty() || layers_.outline.isEmpty()) layers_.outlineParts.clear();
    }
    ++layers_.outlineVersion;
}

void SnowPile::changedParts(std::vector<QRectF>& out) const {
    out.clear();
    const std::size_t n = heights.size();
    if (drawnHeights_.size() != n) return;
    // Runs of changed columns, joined across gaps of a few columns (their curves meet).
    constexpr std::size_t gap = 3, most = 16;
    float top = 0;
    std::size_t runs = 0;
    auto add = [&](std::size_t a, std::size_t b) {
        // The curves through columns a - 1 ... b + 1 lie within their depths, old and new, and
        // the lip's lowest, 3.4 pt under the surface line; a point more for the antialiasing.
        float deepest = 0;
        for (std::size_t i = a == 0 ? 0 : a - 1; i <= std::min(b + 1, n - 1); ++i)
            deepest = std::max({deepest, heights[i], drawnHeights_[i]});
        top = std::max(top, deepest);
        const double left = std::max((double(a) - 1) * columnWidth, 0.0);
        const double right = std::min((double(b) + 2) * columnWidth, width);
        out.push_back(QRectF(QPointF(left - 1, -4.5), QPointF(right + 1, double(deepest) + 1)));
        ++runs;
    };
    std::size_t i = 0;
    while (i < n) {
        if (heights[i] == drawnHeights_[i]) {
            ++i;
            continue;
        }
        const std::size_t a = i;
        std::size_t b = i;
        for (std::size_t j = i + 1; j < n && j <= b + gap; ++j)
            if (heights[j] != drawnHeights_[j]) b = j;
        add(a, b);
        i = b + 1;
    }
    // Changes all along come to one box.
    if (runs > most) {
        const double right = out.back().right();
        const double left = out.front().left();
        out.clear();
        out.push_back(QRectF(QPointF(left, -4.5), QPointF(right, double(top) + 1)));
    }
}

// The mound in the strip's coordinates: x from 0 to width along the surface line, y upwards. The
// top follows the column depths; the lower lip hangs a little below the surface line under deep
// snow, waving along it, so the snow seems to overhang the edge.
void SnowPile::outline(QPainterPath& path) {
    // Reusing the path's storage: rebuilding a pile the same size allocates nothing.
    path.clear();
    path.setFillRule(Qt::WindingFill);
    const std::size_t n = heights.size();
    if (n <= 2 || std::none_of(heights.begin(), heights.end(), [](float h) { return h > bare; })) return;

    // Points 0 and n + 1 are the ends of the surface line; point k in between is column k - 1.
    const std::size_t last = n + 1;
    auto x = [&](std::size_t k) { return k == 0 ? 0.0 : k == last ? width : (double(k) - 0.5) * columnWidth; };
    auto topPoint = [&](std::size_t k) {
        return QPointF(x(k), k == 0 || k == last ? 0.0 : double(heights[k - 1]));
    };
    // The lip's wave depends only on the column, so it is worked out once per column.
    while (lipWave_.size() < n) {
        const double px = (double(lipWave_.size()) + 0.5) * columnWidth;
        lipWave_.push_back(1.1 + 2.3 * (0.5 + 0.5 * std::sin(px / 21 + lipPhase)));
    }
    auto lipPoint = [&](std::size_t k) {
        if (k == 0 || k == last) return QPointF(x(k), 0);
        const double h = heights[k - 1];
        if (h < 0.1) return QPointF(x(k), 0);
        return QPointF(x(k), -std::min(h / 2.5, 1.0) * lipWave_[k - 1]);
    };
    // Quadratic curves through the midpoints, each point the control of its own curve. They are
    // handed over as the cubics they are (control points two thirds of the way to the quadratic's),
    // which is what the path would store for them anyway, without its checks per curve.
    QPointF pen = topPoint(0);
    auto smooth = [&](auto point, bool reversed) {
        auto at = [&](std::size_t k) { return point(reversed ? last - k : k); };
        QPointF here = at(1);
        for (std::size_t k = 1; k < last; ++k) {
            const QPointF next = at(k + 1);
            const QPointF end = (here + next) / 2;
            path.cubicTo((pen + 2 * here) / 3, (end + 2 * here) / 3, end);
            pen = end;
            here = next;
        }
        path.lineTo(here);
        pen = here;
    };
    path.moveTo(pen);
    smooth(topPoint, false);
    smooth(lipPoint, true);
    path.closeSubpath();
}

} // namespace tw
