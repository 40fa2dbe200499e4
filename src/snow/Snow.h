#pragma once

#include "app/Look.h"
#include "app/ScreenInfo.h"
#include "app/SplitMix.h"
#include "app/WindowTracker.h"
#include "gfx/Layer.h"
#include "gfx/ShapeLayer.h"
#include "gfx/SpriteListLayer.h"
#include "snow/SnowFall.h"
#include "snow/SnowPile.h"

#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tw {

// Snow surfaces and piles are keyed by window numbers; the things that are not windows take
// numbers at the top of the 32-bit range, which no X11 window gets (their ids use 29 bits).
inline constexpr std::uint32_t recordPlayerSurfaceID = 0xFFFFFF00;
inline constexpr std::uint32_t dockSurfaceID = 0xFFFFFF01;
inline constexpr std::uint32_t deskCardSurfaceID = 0xFFFFFF10; // plus the card's index

// Santa's sleigh stirs the air it crosses: a place and the air's velocity there.
struct AirWake {
    QPointF at;       // top-left screen point
    QPointF velocity; // points per second
};

// The whole snow simulation: the flakes and loose lumps in the air of every display, and the
// piles on window tops, the desk cards, the record player and the Dock shelf. A plain object with
// no timer or thread of its own: the engine (and the snow stage of the command line) calls
// `update` once a frame.
//
// Positions are top-left screen points (y down), as the window snapshot's frames; a display's
// layers use its overlay root's y-up points. Every random choice but none comes from `rng` in a
// fixed order, and every walk of the model's containers goes in a fixed order (the surfaces' order
// of the frame, or by number), so a fixed seed with the same inputs replays the same snow.
//
// The frame step is in Snow.cpp, the flakes and lumps in SnowFlakes.cpp, the pointer's play in
// SnowPlay.cpp. The snowballs, little snowmen, presents, glitter and the snowplough are not
// built yet: their places in the frame step are marked.
class Snow {
public:
    // A place where snow settles, handed in every frame.
    struct Surface {
        std::uint32_t id = 0;
        QRectF frame;          // top-left screen coordinates; snow lies on its top edge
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

    // One falling flake.
    struct Flake {
        double x = 0, y = 0, vx = 0, vy = 0;
        double fall = 60;    // its own falling speed
        double phase = 0;    // radians
        double sway = 0;     // sideways sway amplitude, points per second
        double rate = 1;     // sway frequency, radians per second
        double drift = 1;    // share of the wind it takes
        bool lands = true;   // it may settle on a pile
        double spin = 0;     // radians per second; 0 never turns
        double angle = 0;
    };

    // One loose lump of snow in the air.
    struct Chunk {
        double x = 0, y = 0, vx = 0, vy = 0;
        double r = 0;    // radius, points
        double age = 0;  // seconds
    };

    // A resting snowball for the census.
    struct Lying {
        double x = 0, y = 0, r = 0;
        int level = 0;
    };

    // A count of the snow for the checks and renders.
    struct Census {
        int flakes = 0;
        int chunks = 0;
        int flying = 0;
        int resting = 0;
        int snowmen = 0;
        double carrying = 0;
        std::map<std::uint32_t, double> piles;   // square points lying on each surface
        std::vector<Lying> lying;
        int gifts = 0;
        int motes = 0;
        int thrown = 0;
        bool ploughing = false;
        double leaning = 0;
    };

    // One display's snow layers and the snow in its air.
    class Field {
    public:
        // Builds the layers under the display's overlay root: the background snowfall (stacking
        // 900), `air` (5000) with the flakes' sprite list and `loose` (4600) with the lumps'.
        explicit Field(Layer& root, std::optional<std::uint64_t> fallSeed = {});
        ~Field();
        Field(const Field&) = delete;
        Field& operator=(const Field&) = delete;

        bool hidden() const { return hidden_; }
        // Hides or shows the background snowfall, the flakes and the lumps together.
        void setHidden(bool hidden);
        // The open desktop the flakes fall in front of, in the display's layer coordinates;
        // none: no mask.
        void maskAir(const std::optional<std::vector<QRectF>>& rects);
        // Takes the three layers out of the root.
        void remove();

        // The most lumps a field holds.
        static constexpr std::size_t mostChunks = 460;

        SnowFall far;
        const LayerPtr air;
        const LayerPtr loose;
        // One sprite per flake and per lump, index by index with `flakes` and `chunks`.
        const std::shared_ptr<SpriteListLayer> flakeSprites;
        const std::shared_ptr<SpriteListLayer> chunkSprites;
        std::vector<Flake> flakes;
        std::vector<Chunk> chunks;
        std::optional<std::vector<QRectF>> holes;  // the occluders last used for the masks
        bool behind = false;                       // the `behind` setting last used for them

    private:
        bool hidden_ = false;
    };

    // With a seed the model's random choices replay; without one they start from the wall clock.
    explicit Snow(std::optional<std::uint64_t> seed = std::nullopt);
    ~Snow();
    Snow(const Snow&) = delete;
    Snow& operator=(const Snow&) = delete;

    // One frame of the whole model; answers the displays whose overlay must be shown, by number
    // (the list is the model's own, kept from frame to frame so that a frame allocates nothing;
    // it holds until the next frame).
    // A frame time that is not finite or not positive is clamped here too (1/240 ... 0.05 s, 1/60
    // when not a number), and a `now` that is not finite skips the frame: the snow stage drives
    // the model without the engine's clamp.
    const std::vector<std::uint32_t>& update(bool falling, bool settles, bool behind, SnowAmount amount,
                                             const std::vector<Surface>& surfaces, const WindowSnapshot& snap,
                                             const std::vector<ScreenInfo>& screens,
                                             const std::map<std::uint32_t, LayerPtr>& roots,
                                             const std::optional<Pointer>& pointer, const std::vector<AirWake>& wakes,
                                             bool ploughs, double now, double dt);

    // Drops every field, pile and ball with their layers: the displays changed under them, or
    // the "clear" cue. The cover, the calm and the pointer's velocity stay.
    void reset();
    // Scatters the flakes of each listed display's field over the display, as if snow had long
    // been falling.
    void prewarm(const std::vector<ScreenInfo>& screens);
    Census census() const;

    // Whether the pile on surface `id` shows any snow.
    bool hasSnow(std::uint32_t id) const;
    // Something moves in the snow this frame.
    bool lively() const { return lively_; }
    // How far falling snow has covered the desktop, 0 to 1.
    double cover() const { return cover_; }
    // The detail factor (1, 0.45 with reduced motion, times 0.55 in low power).
    double calm() const { return calm_; }

    // The piles by surface number, and the fields by display number.
    std::map<std::uint32_t, SnowPile> piles;
    std::map<std::uint32_t, std::unique_ptr<Field>> fields;

    bool plowSent = false;
    std::optional<std::uint32_t> plowScreen;

    std::function<void()> onLittleSnowman = [] {};
    std::function<void()> onGiftOpened = [] {};
    std::function<void()> onCaught = [] {};
    std::function<std::vector<Target>()> targets = [] { return std::vector<Target>{}; };
    // Whether the overlays show translucent pixels as such (a compositing manager runs). Without
    // one an overlay is cut to its pixels at least half opaque and shows them opaque: the mounds
    // then cast no shadow, since where the shadow's faint edge adds to the rim's soft one it shows
    // as dark dashes along the mound's foot.
    std::function<bool()> composited = [] { return true; };

    // The flakes a display of that size wants at an amount and calm, while snowing.
    static int flakeTarget(const QRectF& display, SnowAmount amount, double calm);
    // Square points one landing flake lays down at an amount.
    static double landingVolume(SnowAmount amount);
    // Seconds steady snowfall takes to fill a pile.
    static double fillTime(SnowAmount amount);

    // The real layers of a pile, copied from its plain description (SnowPile::Layers).
    struct PileLayers {
        LayerPtr container;
        LayerPtr strip;
        std::shared_ptr<ShapeLayer> shade;
        std::shared_ptr<ShapeLayer> body;
        LayerPtr perch;   // where resting balls and the plough will hang
        std::shared_ptr<SnowPile::Host> host;
        Layer* hostLayer = nullptr;
        std::uint64_t outlineVersion = 0;
        std::uint64_t maskVersion = 0;
        double contentsScale = 0;
    };
    const PileLayers* pileLayers(std::uint32_t id) const;

private:
    // A display's context for the pointer's play.
    struct Hand {
        const ScreenInfo* screen = nullptr;
        QPointF at;
        bool option = false;
    };

    // Snow.cpp
    void breathe(double now);
    void shake(SnowPile& pile, std::uint32_t id, double fraction, QPointF moving);
    void discard(std::uint32_t id);
    void openStretches(const SnowPile& pile, const Surface& surface, const ScreenInfo& screen,
                       const WindowSnapshot& snap, std::vector<ClosedRange>& out) const;
    void placePile(std::uint32_t id, SnowPile& pile, Layer& host);
    void syncPile(std::uint32_t id, SnowPile& pile, bool shadowed);
    void stackPile(std::uint32_t id, SnowPile& pile, const ScreenInfo& d, const WindowSnapshot& snap);
    Field* fieldOn(std::uint32_t display);

    // SnowFlakes.cpp
    void stepFlakes(Field& field, const ScreenInfo& d, bool snowing, SnowAmount amount,
                    const std::vector<SnowPile*>& beds, double now, double dt);
    void dress(Flake& flake, SpriteListLayer::Sprite& sprite);
    void stepChunks(Field& field, const ScreenInfo& d, const std::vector<SnowPile*>& beds, double dt);
    // A lump thrown into the field, when it has room and the snow is worth one.
    void makeChunk(Field& field, const ScreenInfo& d, double x, double y, double vx, double vy, double volume);
    // The lump's image: a white disc filling its square.
    static const QImage& lumpImage();

    // SnowPlay.cpp
    void play(const Hand& hand, Field& field, double speed, double now);
    void spray(const SnowPile::Piece& piece, Field& field, const ScreenInfo& d);
    void stirUp(QPointF around, const std::vector<std::pair<std::uint32_t, SnowPile*>>& beds, Field& field,
                const ScreenInfo& d);

    SplitMix rng;
    std::optional<std::uint64_t> seed_;
    double cover_ = 0;
    bool lively_ = false;
    std::map<std::uint32_t, LayerPtr> roots_;
    std::optional<QPointF> hand_;
    std::optional<QPointF> lastPointer_;
    QPointF pointerV_;
    QPointF swing_;
    std::vector<double> reversals_;
    double flurryAt_ = -std::numeric_limits<double>::infinity();
    double dustAt_ = -std::numeric_limits<double>::infinity();
    double calm_ = 1;
    double calmAt_ = -std::numeric_limits<double>::infinity();
    std::map<std::uint32_t, PileLayers> pileLayers_;
    const std::vector<ScreenInfo>* screens_ = nullptr;   // during update

    // Scratch kept from frame to frame, so a steady frame allocates nothing.
    struct Stir {
        double x, y, vx, vy;
    };
    std::vector<Stir> stirs_;
    std::vector<std::uint32_t> present_;   // in the order of this frame's surfaces
    std::vector<std::uint32_t> requests_;  // what `update` answers: ascending, no repeats
    void request(std::uint32_t display);
    // Marks a pile to be redrawn at once, once: the list stays as long as the piles at most.
    void markUrgent(std::uint32_t id);
    std::vector<SnowPile*> beds_;
    std::vector<std::pair<std::uint32_t, SnowPile*>> handBeds_;
    std::vector<QRectF> holes_, open_, zone_;
    std::vector<ClosedRange> stretches_, cut_;
    std::vector<std::uint32_t> gone_;
    std::vector<std::uint32_t> urgent_;    // piles to redraw at once: shaken, swept or stirred
    std::vector<SnowPile::Piece> pieces_;

    friend class SnowTesting;
};

} // namespace tw
