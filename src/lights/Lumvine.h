#pragma once

#include "app/DockEdge.h"
#include "app/Look.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <cstdint>
#include <optional>
#include <vector>

namespace tw {

struct SplitMix;

// The length of a bulb's pendulum about its rope point, in points: roughly from the socket to
// the middle of the glass, so a swing turns the glass about the wire.
constexpr double pendulumLength(BulbStyle style) {
    switch (style) {
    case BulbStyle::classic: return 12;
    case BulbStyle::fairy: return 2.6;
    case BulbStyle::globe: return 14;
    }
    return 12;
}

// How much a bulb's sprite is enlarged on screen; with the pendulum length it gives the reach
// of a bulb, where the pointer finds its glass.
constexpr double bulbScale(BulbStyle style) {
    switch (style) {
    case BulbStyle::classic: return 1.18;
    case BulbStyle::fairy: return 1.2;
    case BulbStyle::globe: return 1.1;
    }
    return 1.18;
}

// What a chain hangs on: a window (laid out by its drape), the Dock as a plain chain, or the
// Dock's evergreen bough. Two kinds are equal when both the case and its payload are; a change
// of kind re-lays the chain.
class LumvineKind {
public:
    enum class Case { window, dock, bough };

    static constexpr LumvineKind window(Drape drape) { return {Case::window, drape, DockEdge::bottom}; }
    static constexpr LumvineKind dock(DockEdge edge) { return {Case::dock, Drape::swags, edge}; }
    static constexpr LumvineKind bough(DockEdge edge) { return {Case::bough, Drape::swags, edge}; }

    constexpr Case type() const { return case_; }
    constexpr bool isWindow() const { return case_ == Case::window; }
    // The window's drape; only meaningful for a window chain.
    constexpr Drape drape() const { return drape_; }
    // The Dock's edge; only meaningful for a Dock or bough chain.
    constexpr DockEdge edge() const { return edge_; }

    friend constexpr bool operator==(const LumvineKind& a, const LumvineKind& b) {
        if (a.case_ != b.case_) return false;
        return a.case_ == Case::window ? a.drape_ == b.drape_ : a.edge_ == b.edge_;
    }

private:
    constexpr LumvineKind(Case c, Drape d, DockEdge e) : case_(c), drape_(d), edge_(e) {}

    Case case_;
    Drape drape_;
    DockEdge edge_;
};

// One bulb of a chain. Angles are about the bulb's rope point: 0 hangs straight down and the
// bulb lies in direction (sin angle, cos angle) from its point in top-left screen coordinates,
// so positive angles swing towards +x and pi points straight up.
struct Bulb {
    int p = 0;    // the rope point the bulb hangs from
    int prev = 0; // the point before p on its chain
    int next = 0; // the point after p on its chain, or p itself at the chain's end
    int seq = 0;  // order among all bulbs of the chain, from 0
    int color = 0; // palette colour index: seq modulo the chain's colour count
    double phase = 0;  // radians, random: twinkle and breeze
    double speed = 0;  // random factor: twinkle and breeze
    double jitter = 0; // radians: the bulb's own small lean from its rest angle
    std::optional<double> fixed; // rest angle of a bulb held in a set direction; none hangs freely
    double angle = 0; // radians
    double omega = 0; // radians per second
    double pvx = 0, pvy = 0; // velocity of point p at the previous frame
    double ax = 0, ay = 0;   // smoothed acceleration of point p
    double bright = 0; // from 0; above 1 only while a twinkle sparkle lifts it

    friend bool operator==(const Bulb&, const Bulb&) = default;
};

// One string of light bulbs: a rope of points joined by distance links, hung on a window's top
// edge, around a window's frame, along the Dock or on the Dock's bough, with bulbs on chosen rope
// points. Positions are top-left screen points (y grows downwards).
//
// The rope is a set of parallel arrays indexed by point (x ... pdy) and by link (la, lb, ll), so
// a frame's step walks flat memory and allocates nothing. Every random choice comes from a
// generator seeded with `seed` afresh on each build, so a seed always lays the same chain.
class Lumvine {
public:
    Lumvine(std::uint64_t seed, LumvineKind kind, BulbStyle style, QSizeF size, QPointF origin, int colorCount,
            double now);

    // Re-lays the rope and bulbs for a new size, kind, style or colour count. Origin, birth,
    // dying, z and screen stay. Bulb i keeps old bulb i's brightness (new bulbs past the old
    // count take the last old bulb's), so a resized chain does not flash dark.
    void rebuild(QSizeF size, LumvineKind kind, BulbStyle style, int colorCount);

    // One frame: carries the rope towards the new origin `to`, advances the rope physics and
    // swings the bulbs. `swing` (0 to 1) is how much of a move is left to the physics rather
    // than carried rigidly; `breeze` adds a wind.
    void step(QPointF to, double dt, double now, double swing, bool breeze);

    // Lets the pointer, moving from `from` to `to` in `dt` seconds, flick the bulbs it sweeps
    // through. True when at least one bulb was pushed.
    bool brush(QPointF from, QPointF to, double dt, double swing);

    // The most bulbs a chain is laid for. The longest chain a real desktop asks for goes round
    // a window spread over four 8K displays side by side (30720 x 4320 pt) in a frame of fairy
    // lights: some 70,000 pt of rope, 4,400 bulbs at 16 pt. Twice that leaves room for the
    // margin a window may reach past the displays' edges. A size that asks for a longer rope
    // (only made-up window geometry can) is refused: the chain is laid with no rope and no
    // bulbs, and draws nothing, rather than grow without limit.
    static constexpr int maxBulbs = 8192;

    // Where the Dock chain of `kind` is laid for a Dock whose usable area is `dock` (top-left
    // points). Either look lies around the panel as the bough does (DockBough::outside), so that
    // the panel's content stays in view; a plain chain along a bottom Dock hangs higher by the
    // sag of its spans, which is as low as its rope may go, so that it stays outside the panel.
    static QRectF dockRect(LumvineKind kind, const QRectF& dock);

    const std::uint64_t seed;
    LumvineKind kind;
    BulbStyle style;
    QSizeF size;    // the window's or the Dock's size
    QPointF origin; // top-left corner of the window or Dock rectangle
    double born;    // media time of creation
    std::optional<double> dying; // media time the fade-out began; none while alive
    int z = 0;                   // front-to-back position of the window, set by the engine
    std::uint32_t screen = 0;    // display the chain is drawn on, set by the engine
    int colorCount;              // at least 1

    std::vector<double> x, y;   // every rope point's current position
    std::vector<double> ox, oy; // its position one integration step earlier
    std::vector<std::uint8_t> pinned; // 1 for points physics never moves (bytes: read in the hot loop)
    std::vector<double> pdx, pdy; // each point's offset from origin when laid; pins are held there
    std::vector<int> la, lb;      // the two points of every link
    std::vector<double> ll;       // every link's rest length
    std::vector<std::vector<int>> chains; // the point lists drawn as cords and carrying bulbs
    std::vector<bool> closed;     // per chain: a closed loop (only the frame drape)
    std::vector<Bulb> bulbs;      // all bulbs of all chains, in creation order

private:
    void build();
    // The length of rope the current kind, size and style lay, worked out before laying any;
    // not finite when the size is not.
    double ropeLength() const;
    int add(double lx, double ly, bool pin);
    void link(int a, int b, double rest);
    std::vector<int> tail(int start, double length, double segment);
    // Lays the wire and bulbs of a bough chain.
    void layBough(DockEdge edge, SplitMix& rng);

    void settle();
    void integrate(double h, double damping, double wind, double now);
    // Holds a plain Dock chain's free points off its Dock: along a bottom Dock no lower than the
    // sag of its spans below its pins, down a side Dock never past the line of its pins.
    void keepOffTheDock();
    double dockLimit_ = 0; // that lowest offset (bottom) or that line's offset (left, right)
    void swingBulbs(double dt, double h, double now, double swing, bool breeze);
};

} // namespace tw
