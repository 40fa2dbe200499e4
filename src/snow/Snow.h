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
#include <QRandomGenerator>
#include <QRectF>
#include <algorithm>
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
// SnowPlay.cpp, the snowballs and little snowmen in SnowBalls.cpp, the presents, glitter and
// fights in SnowToys.cpp and the snowplough in SnowPlow.cpp.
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

    // Something a thrown snowball can hit. A ball thrown from a target carries that target's
    // owner tag and never hits it (0 tags nothing).
    struct Target {
        QRectF rect;                 // top-left screen coordinates
        bool behindWindows = false;
        std::function<void(QPointF from, bool byHand)> hit;
        std::uint64_t owner = 0;
    };

    // A snowball, one ball of a little snowman, or a present. Stacks refer to balls by identity.
    class Ball {
    public:
        // A present's kind indexes SantaArt::gifts (modulo their number); none: a snowball.
        Ball(double volume, std::uint32_t display, std::optional<int> gift);

        // 9 for a present; a snowball holds 2 pi r^2 of snow, r within 3.5 ... 26.
        double radius() const;
        // Sizes the layer to the ball and centres its decorations in it.
        void fit();

        double x = 0, y = 0;     // centre, top-left screen coordinates
        double vx = 0, vy = 0;   // points per second, y down
        double volume = 0;       // square points
        double angle = 0;        // rolling angle; the picture turns by minus this
        double age = 0;          // seconds since made, thrown, toppled or set down; +inf: dead
        std::uint32_t display = 0;
        const LayerPtr layer;
        std::optional<std::uint32_t> pile;   // the pile it rests on; none while it flies
        double along = 0;                    // resting on the snow: x less the pile's origin.x
        std::shared_ptr<Ball> under;         // the ball it stands on
        int level = 0;                       // 0 on the snow, 1 and 2 stacked
        bool dressed = false;                // part of a finished little snowman
        std::optional<int> gift;
        bool friendly = false;               // thrown by a snowman, not by the user's hand
        std::shared_ptr<Ball> thrower;       // the base of the little snowman that threw it
        bool hunting = false;                // thrown at the pointer, caught by it
        QPointF from;                        // where it was thrown from
        double lean = 0;                     // the base of a stack: how far the stack leans
        double leanV = 0;
        std::uint64_t owner = 0;             // the target it was thrown from (see Target)
    };
    using BallPtr = std::shared_ptr<Ball>;

    // A glitter mote or an exhaust puff.
    struct Mote {
        double x = 0, y = 0, vx = 0, vy = 0, age = 0;
        double life = 1;     // seconds
        double size = 1;     // points
        double spin = 0;     // radians per second
        double weight = 0;   // downward acceleration; negative lifts
        bool puff = false;   // a soft round puff instead of a picture
    };

    // The snowplough at work on one pile.
    class Plow {
    public:
        // The driver wears these colours.
        Plow(std::uint32_t pile, double dir, double blade, const RGB& hat, const RGB& skin);

        const std::uint32_t pile;
        const double dir;          // +1 towards larger x
        double blade;              // screen x of the blade
        double lift = 44;          // above the snow line, points
        double liftV = 0;          // points per second, up
        double tilt = 0, tiltV = 0;
        double age = 0;
        double puffAt = 0;
        struct Fall {
            double x = 0, y = 0, vx = 0, vy = 0, turn = 0, age = 0;
        };
        std::optional<Fall> fall;  // set while it tips off the end
        const LayerPtr layer;      // 62 by 48 pt
        const LayerPtr lamp;       // over the whole layer
    };

    // The elf's hat colour and skin, for the plough's driver.
    struct DriverLook {
        RGB hat;
        RGB skin;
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
        // One sprite per mote, index by index with `motes`, in `loose` above the lumps.
        const std::shared_ptr<SpriteListLayer> moteSprites;
        std::vector<Flake> flakes;
        std::vector<Chunk> chunks;
        std::vector<Mote> motes;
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

    // What one frame of the model is given. The containers are the caller's and only read
    // during `update`.
    struct Frame {
        bool falling = false;     // snow falls
        bool settles = true;      // falling snow settles on the surfaces
        bool behind = false;      // the flakes fall only over the open desktop, behind the windows
        SnowAmount amount = SnowAmount::light;
        const std::vector<Surface>& surfaces;
        const WindowSnapshot& snap;
        const std::vector<ScreenInfo>& screens;
        const std::map<std::uint32_t, LayerPtr>& roots;   // each display's overlay root, by number
        std::optional<Pointer> pointer{};   // none unless given
        const std::vector<AirWake>& wakes = noWakes;
        bool ploughs = false;     // the snowplough may come
        double now = 0;           // seconds, the engine's clock
        double dt = 1.0 / 60;     // seconds since the last frame
    };
    static inline const std::vector<AirWake> noWakes{};

    // One frame of the whole model; answers the displays whose overlay must be shown, by number
    // (the list is the model's own, kept from frame to frame so that a frame allocates nothing;
    // it holds until the next frame).
    // A frame time that is not finite or not positive is clamped here too (1/240 ... 0.05 s, 1/60
    // when not a number), and a `now` that is not finite skips the frame: the snow stage drives
    // the model without the engine's clamp.
    const std::vector<std::uint32_t>& update(const Frame& frame);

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
    // The plough's driver dresses as the elf; the start-up points this at the elf's look. By
    // default: the elf's first look (hat colour 1, skin 1).
    std::function<DriverLook()> driverLook = [] {
        return DriverLook{RGB::bytes(31, 122, 77), RGB::bytes(246, 208, 177)};
    };
    // The source of the fights' choice of thrower and target: the system's, not the model's.
    QRandomGenerator* fightRandom = QRandomGenerator::global();

    // Snowballs, snowman parts and presents that are not carried, and the carried one.
    std::vector<BallPtr> balls;
    BallPtr carried;
    std::unique_ptr<Plow> plow;
    double plowDoneAt = -std::numeric_limits<double>::infinity();
    double plowLookAt = 0;
    bool plowFlip = false;
    double fightAt = std::numeric_limits<double>::infinity();
    int throwsSoFar = 0;

    // Drops a present of a random kind at a top-left point with a velocity on a display; at most
    // eight exist at once, and a display without a root layer gets none.
    void dropGift(QPointF at, QPointF velocity, std::uint32_t display);
    // Removes the plough at once, lifting its blade.
    void retirePlow();
    // The field of a display, made under its root layer when missing; none without a root.
    Field* fieldFor(std::uint32_t display);
    // The pointer of the last frame, if any.
    std::optional<QPointF> hand() const { return hand_; }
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

    // Snow.cpp: the frame's steps, in the order `update` runs them.
    // The pointer of the frame, cleared when it is not a finite point.
    void takeInputs(Frame& frame);
    // How far the snow has covered the desktop, and the detail factor.
    void gatherCover(const Frame& frame);
    void breathe(double now);
    // The pointer's velocity, and the display it is over (none over a full-screen one).
    Hand followPointer(const Frame& frame);
    // The share of a pile's room the dusting lays down this frame; 0 between dustings.
    double dustClock(double now, double fill);
    // Makes, moves and feeds the pile of each surface of the frame, in the frame's order.
    void meetSurfaces(const Frame& frame, double dustFraction);
    void meetSurface(const Frame& frame, const Surface& surface, const ScreenInfo& d, Layer& host,
                     double dustFraction);
    // The pile layers of a new surface, under its host.
    void makePileLayers(std::uint32_t id, SnowPile& pile, Layer& host);
    // A pile whose window moved: its velocity, and the snow shaken off by a fast or jerky move.
    void feelMotion(const Frame& frame, std::uint32_t id, SnowPile& pile, QPointF origin);
    // Piles whose surface is missing this frame hide, and go unless it snows and they are young.
    void dropAbsentPiles(const Frame& frame);
    // Piles with no snow left go once snow stops settling, unless a ball rests on them.
    void dropEmptyPiles();
    // Each display's field: its layers, masks, flakes, lumps and motes.
    void stepFields(const Frame& frame, const Hand& hand, double speed);
    void stepField(const Frame& frame, const ScreenInfo& d, Layer& root, const Hand& hand, double speed);
    // Masks a field's snow to the open desktop, rebuilt only when the windows over the display
    // or the `behind` setting change.
    void maskField(Field& field, const ScreenInfo& d, const WindowSnapshot& snap, bool behind);
    // The air's stirs on display d: the pointer's and Santa's sleigh's.
    void stirAir(const ScreenInfo& d, const Hand& hand, double speed, const std::vector<AirWake>& wakes);
    // The fields of displays that went.
    void dropGoneFields(const std::vector<ScreenInfo>& screens);
    // The pointer's play on its display, and a carried ball dropped where no snow is under it.
    void playHand(const Hand& hand, double speed, double now);
    // A carried ball, the plough or a ball in the air or leaning keeps the model lively.
    void keepLively();
    // Settles, masks and draws each present pile and asks for the displays that show snow.
    void drawPiles(const Frame& frame);
    // The displays of a carried ball and of the flying ones.
    void requestBalls();

    // Snow.cpp: the piles' layers.
    void shake(SnowPile& pile, std::uint32_t id, double fraction, QPointF moving);
    void discard(std::uint32_t id);
    void openStretches(const SnowPile& pile, const Surface& surface, const ScreenInfo& screen,
                       const WindowSnapshot& snap, std::vector<ClosedRange>& out) const;
    void placePile(std::uint32_t id, SnowPile& pile, Layer& host);
    void syncPile(std::uint32_t id, SnowPile& pile, bool shadowed);
    void stackPile(std::uint32_t id, SnowPile& pile, const ScreenInfo& d, const WindowSnapshot& snap);
    Field* fieldOn(std::uint32_t display);
    // The surface is present this frame.
    bool isPresent(std::uint32_t id) const { return std::find(present_.begin(), present_.end(), id) != present_.end(); }
    // A ball rests on the pile of surface id.
    bool holdsBall(std::uint32_t id) const;
    // The carried ball or a flying one is on the display.
    bool ballsNeed(std::uint32_t display) const;

    // SnowFlakes.cpp
    void stepFlakes(Field& field, const ScreenInfo& d, bool snowing, SnowAmount amount,
                    const std::vector<SnowPile*>& beds, double now, double dt);
    void dress(Flake& flake, SpriteListLayer::Sprite& sprite);
    void stepChunks(Field& field, const ScreenInfo& d, const std::vector<SnowPile*>& beds, double dt);
    // A lump thrown into the field, when it has room and the snow is worth one.
    void makeChunk(Field& field, const ScreenInfo& d, double x, double y, double vx, double vy, double volume);
    // The lump's image: a white disc filling its square.
    static const QImage& lumpImage();
    // The exhaust's puff: a soft grey disc.
    static const QImage& puffImage();
    // A disc of one colour filling a square of that many pixels.
    static QImage discImage(const QColor& colour, int pixels);

    // SnowPlay.cpp
    void play(const Hand& hand, Field& field, double speed, double now);
    void pack(double volume, QPointF at, const ScreenInfo& d, Field& field);
    void carry(const Hand& hand, double speed, Field& field);
    // A flying ball's layer placed at its centre on display d.
    static void placeFlying(Ball& b, const ScreenInfo& d);

    // SnowBalls.cpp
    void stepBalls(const WindowSnapshot& snap, const std::vector<ScreenInfo>& screens, double dt);
    void burst(Ball& b, SnowPile* onto, Field& field);
    void topple(Ball& b, double vx, double vy);
    void stack(const BallPtr& s, const BallPtr& on, Field& field);
    void rest(Ball& b, std::uint32_t id, SnowPile& pile, Field& field);
    void detach(Ball& b);
    void sweepBalls();
    // The lowest ball of b's stack.
    static Ball& base(Ball& b);
    bool standsOn(const Ball& b) const;   // some ball stands on b
    // A lump of `volume` square points on b's display, when the frame knows that display.
    void lumpFor(const Ball& b, Field& field, double x, double y, double vx, double vy, double volume);

    // SnowToys.cpp
    void sparkle(Field& field, double x, double y, int count);
    void mote(Field& field, const Mote& m, int image);
    void stepMotes(Field& field, const ScreenInfo& d, double dt);
    void snowballFight();
    void stepToys(bool ploughs, const std::vector<ScreenInfo>& screens, double now,
                  double dt);
    Field* makeField(std::uint32_t display, Layer& root);

    // SnowPlow.cpp
    void lookForPile(bool ploughs, double now);
    void stepPlow(const std::vector<ScreenInfo>& screens, double now, double dt);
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
    // Balls in the order they are stepped, touched by the pointer or picked for a fight, and
    // knocked over together (each its own list: a topple may come while another is walked).
    std::vector<BallPtr> order_, touched_, group_;

    friend class SnowTesting;
};

} // namespace tw
