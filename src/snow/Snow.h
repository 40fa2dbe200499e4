#pragma once

#include "app/Look.h"
#include "app/ScreenInfo.h"
#include "app/WindowTracker.h"
#include "gfx/Layer.h"
#include "snow/SnowPile.h"

#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace tw {

// Santa's sleigh stirs the air it crosses: a place and the air's velocity there.
struct AirWake {
    QPointF at;       // top-left screen point
    QPointF velocity; // points per second
};

// The snow model as the engine drives it. For now it holds no snow at all: nothing falls,
// settles or flies, `update` shows nothing and the model is never lively. The flakes, piles,
// balls and their drawing come with the snow itself; the engine's side (the surfaces, the
// pointer, the displays it shows) is already in place.
class Snow {
public:
    // A place where snow settles, handed in every frame.
    struct Surface {
        std::uint32_t id = 0;
        QRectF frame;          // top-left screen coordinates
        int z = 0;             // how many occluders lie in front of it
        std::uint32_t screen = 0;
        double inset = 0;      // points cut from each end of the top edge
        double height = 0;     // the deepest snow it holds
        LayerPtr root;         // the layer its pile is drawn in; none: the display's overlay root
        QPointF offset;        // that layer's origin within the display's bottom-left frame
    };

    // The pointer, in top-left screen coordinates, and whether Option (Alt) is held.
    struct Pointer {
        QPointF at;
        bool option = false;
    };

    // Something a thrown snowball can hit.
    struct Target {
        QRectF rect;                 // top-left screen coordinates
        bool behindWindows = false;
        std::function<void(QPointF from, bool byHand)> hit;
    };

    // With a seed, the model's random choices replay; without one they start from the wall
    // clock.
    explicit Snow(std::optional<std::uint64_t> seed = std::nullopt);

    // One frame of the whole model; answers the displays whose overlay must be shown.
    std::set<std::uint32_t> update(bool falling, bool settles, bool behind, SnowAmount amount,
                                   const std::vector<Surface>& surfaces, const WindowSnapshot& snap,
                                   const std::vector<ScreenInfo>& screens, const std::map<std::uint32_t, LayerPtr>& roots,
                                   const std::optional<Pointer>& pointer, const std::vector<AirWake>& wakes, bool ploughs,
                                   double now, double dt);

    // Drops every flake, pile and ball: the displays changed under them.
    void reset();

    // Whether snow lies on the surface numbered `id`.
    bool hasSnow(std::uint32_t id) const;
    // Something still moves (flakes in the air, a ball rolling, a pile settling).
    bool lively() const { return false; }
    // How far snow has covered the desktop, 0 to 1.
    double cover() const { return 0; }

    // The piles by surface number.
    std::unordered_map<std::uint32_t, SnowPile> piles;
    // How many times the model has been reset.
    int resets = 0;
    bool plowSent = false;

    std::function<void()> onLittleSnowman = [] {};
    std::function<void()> onGiftOpened = [] {};
    std::function<void()> onCaught = [] {};
    std::function<std::vector<Target>()> targets = [] { return std::vector<Target>{}; };

private:
    std::uint64_t seed_;
};

} // namespace tw
