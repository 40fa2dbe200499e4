#pragma once
// A display, its overlay root and the model, driven one frame at a time with the surfaces and
// snapshot a test sets up; and a door to the model's inner steps, for the cases that need one
// flake or one piece exactly where the test puts it.
#include "snow/Snow.h"
#include "support/TestPlatform.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tw {

class SnowTesting {
public:
    static void stepFlakes(Snow& s, Snow::Field& f, const ScreenInfo& d, SnowAmount a, const std::vector<SnowPile*>& beds,
                           double now, double dt = 1.0 / 60) {
        s.stirs_.clear();
        s.stepFlakes(f, d, false, a, beds, now, dt);
    }
    static void stepChunks(Snow& s, Snow::Field& f, const ScreenInfo& d, const std::vector<SnowPile*>& beds, double dt) {
        s.stepChunks(f, d, beds, dt);
    }
    static void spray(Snow& s, const SnowPile::Piece& piece, Snow::Field& f, const ScreenInfo& d) { s.spray(piece, f, d); }
    static void stirUp(Snow& s, QPointF p, const std::vector<std::pair<std::uint32_t, SnowPile*>>& beds, Snow::Field& f,
                       const ScreenInfo& d) {
        s.stirUp(p, beds, f, d);
    }
    static QPointF pointerV(const Snow& s) { return s.pointerV_; }
    static void setPointerV(Snow& s, QPointF v) { s.pointerV_ = v; }
    static double flurryAt(const Snow& s) { return s.flurryAt_; }
    static void rest(Snow& s, Snow::Ball& b, std::uint32_t id, SnowPile& p, Snow::Field& f) { s.rest(b, id, p, f); }
    static void sparkle(Snow& s, Snow::Field& f, double x, double y, int count) { s.sparkle(f, x, y, count); }
    static double unit(Snow& s) { return s.rng.unit(); }
};

namespace test {

inline ScreenInfo display(std::uint32_t id, const QRectF& frame, double menu = 0) {
    ScreenInfo s;
    s.id = id;
    s.cocoa = s.quartz = frame;
    s.visible = QRectF(frame.x(), frame.y(), frame.width(), frame.height() - menu);
    s.scale = 1;
    return s;
}

inline double volumeOf(const SnowPile& pile) {
    float sum = 0;
    for (float h : pile.heights) sum += h;
    return double(sum) * 4;
}

struct SnowRig {
    explicit SnowRig(std::uint64_t seed = 11, QRectF frame = QRectF(0, 0, 1440, 900), double menu = 0)
        : snow(seed), screen(display(1, frame, menu)) {
        root->setFrame(QRectF(QPointF(0, 0), frame.size()));
        snap.fresh = true;
        snap.interval = 1.0 / 60;
    }
    Snow snow;
    ScreenInfo screen;
    LayerPtr root = Layer::make();
    std::vector<Snow::Surface> surfaces;
    WindowSnapshot snap;
    std::optional<Snow::Pointer> pointer;
    bool falling = true, settles = true, behind = false, ploughs = false;
    SnowAmount amount = SnowAmount::snowy;
    double now = 100;
    std::set<std::uint32_t> shown;

    // A ball lying on the snow of pile id at x, set down as a landing sets it.
    Snow::BallPtr lie(std::uint32_t id, double x, double volume, std::optional<int> gift = std::nullopt) {
        auto b = std::make_shared<Snow::Ball>(volume, screen.id, gift);
        SnowPile& p = *pile(id);
        b->x = x;
        b->y = p.origin.y() - 10;
        SnowTesting::rest(snow, *b, id, p, *field());
        snow.balls.push_back(b);
        return b;
    }
    // A ball in the air at (x, y) with a velocity.
    Snow::BallPtr fling(QPointF at, QPointF v, double volume, std::optional<int> gift = std::nullopt) {
        auto b = std::make_shared<Snow::Ball>(volume, screen.id, gift);
        b->x = at.x();
        b->y = at.y();
        b->vx = v.x();
        b->vy = v.y();
        b->from = at;
        snow.balls.push_back(b);
        return b;
    }
    // A window pile 572 pt wide at y 300 (surface 1) that keeps still: no snow falls, nothing is
    // in the air, and a little snow at its right end keeps it from being dropped as empty.
    void stillPile() {
        window(1, QRectF(100, 300, 600, 400));
        frame();
        falling = false;
        SnowPile& p = *pile(1);
        std::fill(p.heights.begin(), p.heights.end(), 0.f);
        p.heights[p.count() - 3] = 5;
        Snow::Field& f = *field();
        f.flakes.clear();
        f.flakeSprites->edit().clear();
        frame();
    }
    // No lumps in the air.
    void quiet() {
        Snow::Field& f = *field();
        f.chunks.clear();
        f.chunkSprites->edit().clear();
    }
    // Throws a ball of `volume` straight down onto `lying` at `speed`, from just above it, and
    // runs one frame.
    Snow::BallPtr throwOnto(const Snow::BallPtr& lying, double volume, double speed) {
        const double r = Snow::Ball(volume, 1, std::nullopt).radius();
        auto b = fling({lying->x, lying->y - 0.85 * (r + lying->radius()) - speed / 60}, {0, speed}, volume);
        frame();
        return b;
    }
    // A little snowman standing at x on pile id: ground, middle and head.
    std::array<Snow::BallPtr, 3> snowman(std::uint32_t id, double x) {
        auto ground = lie(id, x, 900);
        frame();
        auto middle = throwOnto(ground, 600, 150);
        auto head = throwOnto(middle, 350, 150);
        return {ground, middle, head};
    }
    bool alive(const Snow::BallPtr& b) const {
        return std::find(snow.balls.begin(), snow.balls.end(), b) != snow.balls.end();
    }
    Snow::Surface& window(std::uint32_t id, const QRectF& frame, int z = 0) {
        surfaces.push_back({id, frame, z, screen.id, 14, 14, nullptr, {}});
        return surfaces.back();
    }
    void frame(double dt = 1.0 / 60) {
        now += dt;
        const auto& requested = snow.update({.falling = falling,
                                             .settles = settles,
                                             .behind = behind,
                                             .amount = amount,
                                             .surfaces = surfaces,
                                             .snap = snap,
                                             .screens = {screen},
                                             .roots = {{screen.id, root}},
                                             .pointer = pointer,
                                             .ploughs = ploughs,
                                             .now = now,
                                             .dt = dt});
        shown = {requested.begin(), requested.end()};
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void run(double seconds) { frames(int(std::lround(seconds * 60))); }
    Snow::Field* field() {
        auto it = snow.fields.find(screen.id);
        return it == snow.fields.end() ? nullptr : it->second.get();
    }
    SnowPile* pile(std::uint32_t id) {
        auto it = snow.piles.find(id);
        return it == snow.piles.end() ? nullptr : &it->second;
    }
    double volume(std::uint32_t id) {
        const SnowPile* p = pile(id);
        return p ? volumeOf(*p) : 0;
    }
    void fill(std::uint32_t id) {
        SnowPile& p = *pile(id);
        for (std::size_t i = 0; i < p.count(); ++i) p.heights[i] = p.capacity(i);
    }
};

// One frame at sixty a second, the step the rigs advance by.
inline constexpr double frame = 1.0 / 60;

inline void quiet(SnowRig& rig) { rig.quiet(); }
inline void prepare(SnowRig& rig) { rig.stillPile(); }

} // namespace test
} // namespace tw
