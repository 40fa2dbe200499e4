#pragma once

#include "app/ScreenInfo.h"
#include "app/SplitMix.h"
#include "gfx/Layer.h"
#include "gfx/ShapeLayer.h"
#include "snow/Snow.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tw {

// One flight of the sleigh across one display: five galloping reindeer on a harness of four rope
// nodes pull it along a wavy arch in the upper part of the screen, sparkles trail behind it, a
// bubble greets the user and presents fall into the snow.
//
// Positions are top-left screen points (y down); the layers hang in a `rig` in the display's
// overlay root, whose points are y-up. Every random choice comes from the ride's own generator in
// a fixed order, so the same display, direction, seed and frame times replay exactly.
class SantaRide {
public:
    // A rope node: 0 the lead reindeer, 1 and 2 the pairs behind, 3 the sleigh. The velocity is
    // implicit in the position one step earlier (px, py); pitch is positive nose up.
    struct Node {
        double x = 0, y = 0, px = 0, py = 0, pitch = 0, turn = 0;
    };
    struct Spark {
        double x = 0, y = 0, vx = 0, vy = 0, age = 0, life = 1, size = 0, spin = 0;
    };
    static constexpr std::size_t maxSparks = 160;

    // Builds the flight's layers and adds its rig to `root`; the reindeer and the sleigh start
    // outside the entry edge, already moving at full speed.
    SantaRide(const ScreenInfo& screen, bool leftToRight, const LayerPtr& root, std::uint64_t seed);
    SantaRide(const SantaRide&) = delete;
    SantaRide& operator=(const SantaRide&) = delete;

    // One frame: the nodes, the sparks, the presents, the greeting, then the layers. A frame time
    // that is not finite or not positive is clamped (1/240 ... 0.05 s, 1/60 when not a number):
    // the sleigh's step divides by it.
    void step(double now, double dt);
    // A snowball hit the sleigh: Santa calls out, hops and drops one present more.
    void cheer(double now);

    // The air each rope node stirs, in node order (kept from step to step: no allocation).
    const std::vector<AirWake>& wakes() const { return wakes_; }
    // The sleigh's box (top-left points).
    QRectF target() const;

    const ScreenInfo& screen() const { return screen_; }
    double dir() const { return dir_; }
    double scale() const { return scale_; }
    double speed() const { return speed_; }
    double t() const { return t_; }
    bool done() const { return done_; }
    bool greeted() const { return greeted_; }
    const std::vector<double>& drops() const { return drops_; }
    const std::array<Node, 4>& nodes() const { return nodes_; }
    const std::vector<Spark>& sparks() const { return sparks_; }
    const std::vector<LayerPtr>& sparkLayers() const { return sparkLayers_; }
    const LayerPtr& rig() const { return rig_; }
    const LayerPtr& bubble() const { return bubble_; }
    double bubbleUntil() const { return bubbleUntil_; }
    // The path's height at a screen x.
    double height(double x) const;
    // How far along the display a screen x is: 0 at the entry edge, 1 at the exit edge.
    double progress(double x) const;

    // Receives each dropped present: top-left point and velocity (points per second).
    std::function<void(QPointF at, QPointF velocity)> onGift = [](QPointF, QPointF) {};

private:
    friend class SantaTesting;

    // A point given by an offset (a forward along the flight, b upwards, both times the scale)
    // from a node, turned by the node's pitch.
    QPointF local(const Node& n, double a, double b) const;
    // Screen point to the rig's y-up points.
    QPointF toLayer(QPointF p) const;
    void say(const QString& english, double now);
    void draw(double now);
    // Builds reins or towline into `path`: from the sleigh's offset through every reindeer node's.
    void harness(QPainterPath& path, QPointF sleighOffset, QPointF deerOffset, double sag) const;

    double uniform(double a, double b) { return a + (b - a) * rng_.unit(); }

    struct Deer {
        LayerPtr layer;
        int node;
        bool far;
        int beat;
    };

    ScreenInfo screen_;
    double dir_;
    double scale_;
    double speed_;
    double from_;
    double base_ = 0, swell_ = 0, ripples_ = 0, phase_ = 0, arc_ = 0;
    std::array<double, 3> traces_{};
    std::array<Node, 4> nodes_{};
    double t_ = 0;
    double gallop_ = 0;
    std::vector<double> drops_;
    bool greeted_ = false;
    bool done_ = false;
    SplitMix rng_;
    LayerPtr rig_;
    std::shared_ptr<ShapeLayer> reins_;
    std::shared_ptr<ShapeLayer> towline_;
    std::vector<Deer> deer_;
    LayerPtr sleigh_;
    std::vector<Spark> sparks_;
    std::vector<LayerPtr> sparkLayers_;
    std::vector<LayerPtr> spare_;
    LayerPtr bubble_;
    double bubbleUntil_ = 0;
    std::vector<AirWake> wakes_;
    // The lines' paths are built in turn into one of two, while the layers hold the other: the
    // one built into is then no longer shared and keeps its storage.
    std::array<QPainterPath, 2> reinsPaths_, towlinePaths_;
    int turn_ = 0;
};

// Santa's flight scheduler, owned by the engine: it decides when and over which display a flight
// starts, and keeps the flight in the air. The engine calls `update` once a frame.
class Santa {
public:
    Santa() = default;
    Santa(const Santa&) = delete;
    Santa& operator=(const Santa&) = delete;

    // Asks for a flight at the next frame in which Santa may fly and a display qualifies.
    void send() {
        sent = true;
        if (asked) asked();
    }
    // Told of each flight asked for (the engine's frame may be resting).
    std::function<void()> asked;

    // One frame: `on` whether Santa may fly; `prefer` the display to fly over when it qualifies.
    // Answers the display of the ride in the air after this frame, if any.
    std::optional<std::uint32_t> update(bool on, const std::vector<ScreenInfo>& screens,
                                        const std::set<std::uint32_t>& fullscreen,
                                        const std::map<std::uint32_t, LayerPtr>& roots,
                                        std::optional<std::uint32_t> prefer, double now, double dt);

    // The air the current ride stirs; none without a ride.
    const std::vector<AirWake>& wakes() const { return ride ? ride->wakes() : none_; }
    // The sleigh's box as a snowball target (top-left points); none without a ride.
    std::optional<QRectF> target() const {
        if (!ride) return std::nullopt;
        return ride->target();
    }

    std::optional<SantaRide> ride;                              // the flight in the air
    double nextAt = std::numeric_limits<double>::infinity();   // media time of the next planned flight
    bool sent = false;                                          // a flight was asked for
    bool leftToRight = true;                                    // direction of the next flight
    std::int64_t flights = 0;                                   // flights started
    // A present dropped at a top-left point with a velocity (points per second) on a display.
    std::function<void(QPointF at, QPointF velocity, std::uint32_t display)> onGift = [](QPointF, QPointF, std::uint32_t) {};

private:
    void land();

    std::vector<AirWake> none_;
};

} // namespace tw
