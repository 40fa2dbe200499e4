#pragma once

#include "app/DockLocator.h"
#include "app/Look.h"
#include "app/Published.h"
#include "app/ScreenInfo.h"
#include "app/SplitMix.h"
#include "app/WindowTracker.h"
#include "cabin/ElfOutCommand.h"
#include "desk/DeskWidgets.h"
#include "elf/ElfLook.h"
#include "elf/ElfPose.h"
#include "engine/Engine.h"
#include "platform/Bus.h"
#include "platform/Pointer.h"
#include "platform/StackedWindow.h"
#include "toys/RecordPlayer.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tw {

class DisplayLink;
class ElfOutFigure;
class ElfOutView;

// The elf while he is out of his cabin: a little figure in a window of his own that is carried
// and thrown, flies, lands and stands on window tops, desk cards, the record player, the Dock and
// the bottoms of the displays, until he is handed back to the cabin.
//
// Coordinates are points with the origin at the bottom left of the first display and y growing
// upward; `pos` is the centre of his body and his soles are `sole` below it. Times are the media
// clock's seconds. Everything he reads each frame comes through `hooks`, which tests replace.
//
// The controller is ElfOut.cpp; the air ElfOutAir.cpp, standing and climbing ElfOutStand.cpp,
// the world ElfOutWorld.cpp, the walkways and jumps ElfOutWays.cpp, the panel and its planes
// ElfOutPanel.cpp, the outing's planner ElfOutPlan.cpp, the log ElfOutLog.cpp and the developer's
// commands ElfOutCheck.cpp.
class ElfOut {
public:
    struct Vec {
        double x = 0, y = 0;
        friend Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
        friend Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
        friend Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }
        friend Vec operator/(Vec a, double k) { return {a.x / k, a.y / k}; }
        double length() const { return std::hypot(x, y); }
        friend bool operator==(const Vec&, const Vec&) = default;
    };

    // What the views draw.
    struct Shown {
        ElfPose pose;
        double turn = 0;   // radians
        double squash = 1; // height factor, 1 = normal
        std::optional<double> zzz; // phase of the sleep Z's
        friend bool operator==(const Shown&, const Shown&) = default;
    };

    enum class Mode { home, held, air, stand, dazed, climb };
    // What a standing elf is doing.
    enum class Act { idle, walk, look, prep, crouch, sit, nap };
    // The purpose of the outing.
    enum class Intent { explore, linger, home };

    // A thing he can stand on.
    struct Key {
        enum class Case { window, card, dock, floor, cabin };
        Case kind = Case::cabin;
        std::uint32_t id = 0;   // window: its number; card: its surface number
        std::int64_t index = 0; // floor: the display's index in the world

        static Key window(std::uint32_t id) { return {Case::window, id, 0}; }
        static Key card(std::uint32_t id) { return {Case::card, id, 0}; }
        static Key dock() { return {Case::dock, 0, 0}; }
        static Key floor(std::int64_t index) { return {Case::floor, 0, index}; }
        static Key cabin() { return {Case::cabin, 0, 0}; }

        bool is(Case c) const { return kind == c; }
        friend bool operator==(const Key&, const Key&) = default;
        // "window(4711)", "card(4294967056)", "dock", "floor(0)", "cabin".
        QString text() const;
    };

    struct Box {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        friend bool operator==(const Box&, const Box&) = default;
    };

    // One thing of the world: `z` covers lie in front of it (−1 for the Dock); a solid one stops
    // him at its sides and underside.
    struct Block {
        Key key;
        Box box;
        std::int64_t z = 0;
        bool solid = true;
    };

    // Everything he can stand on, bump into or hide behind, rebuilt every frame.
    struct World {
        struct Screen {
            Box frame;
            Box visible;
            bool full = false; // shows a full-screen window
        };
        struct Cabin {
            double lo = 0, hi = 0, y = 0, door = 0;
        };
        std::vector<Block> blocks; // windows front first, desk cards, the record player, the Dock
        std::vector<Box> covers;   // front first
        std::vector<Screen> screens;
        std::optional<Cabin> cabin;

        // Whether (x, y) lies in one of the first min(z, covers) covers.
        bool hidden(Vec p, std::int64_t z) const;
        const Block* block(const Key& key) const;
        // The display whose floor lies under (x, y); none only without displays.
        std::optional<std::size_t> screen(double x, double below) const;
        bool onScreen(double x, double y) const;
        // Whether heights y0 … y1 at x reach into the strip a top panel keeps.
        bool inMenuBar(double x, double y0, double y1) const;
        // The display whose floor (x, y) has fallen below.
        std::optional<std::size_t> beneath(double x, double y) const;
        void clear();
    };

    // One walkable stretch: soles at `y`, from `lo` to `hi`; `low` lies less than 80 points
    // under its display's top strip.
    struct Seg {
        Key key;
        double y = 0, lo = 0, hi = 0;
        bool low = false;
    };
    // What a falling body lands on.
    struct Floor {
        Key key;
        double y = 0;
    };
    // What lies beyond one end of a walkway.
    struct End {
        enum class Case { edge, onto, wall };
        Case kind = Case::wall;
        double x = 0; // edge: the x past which he falls
        Seg seg;      // onto: the stretch that continues
        static End edge(double x) { return {Case::edge, x, {}}; }
        static End onto(const Seg& s) { return {Case::onto, 0, s}; }
        static End wall() { return {Case::wall, 0, {}}; }
    };
    struct Walkway {
        double lo = 0, hi = 0;
        End left, right;
    };
    // The walkable top of a thing.
    struct Surface {
        double y = 0, lo = 0, hi = 0, ref = 0;
    };

    // The stacking plane of his window.
    struct Plane {
        enum class Case { window, top, front, desk };
        Case kind = Case::front;
        std::uint32_t id = 0; // window: the window he stands just above
        std::int64_t z = 0;   // window: its place among the covers

        static Plane window(std::uint32_t id, std::int64_t z) { return {Case::window, id, z}; }
        static Plane top() { return {Case::top, 0, 0}; }
        static Plane front() { return {Case::front, 0, 0}; }
        static Plane desk() { return {Case::desk, 0, 0}; }
        friend bool operator==(const Plane&, const Plane&) = default;
        // "window(4711, 2)", "top", "front", "desk".
        QString text() const;
    };

    // One step of a plan.
    struct Step {
        enum class Case { walk, hop, climb, drop, sit, nap, look, enter };
        Case kind = Case::look;
        double x = 0;          // walk, hop: the x; drop: the direction; sit, nap, look: seconds
        Key key;               // hop, climb
        std::int64_t side = 0; // climb
        bool up = true;        // climb
        static Step walk(double x) { return {Case::walk, x, {}, 0, true}; }
        static Step hop(const Key& k, double x) { return {Case::hop, x, k, 0, true}; }
        static Step climb(const Key& k, std::int64_t side, bool up) { return {Case::climb, 0, k, side, up}; }
        static Step drop(double dir) { return {Case::drop, dir, {}, 0, true}; }
        static Step sit(double t) { return {Case::sit, t, {}, 0, true}; }
        static Step nap(double t) { return {Case::nap, t, {}, 0, true}; }
        static Step look(double t) { return {Case::look, t, {}, 0, true}; }
        static Step enter() { return {Case::enter, 0, {}, 0, true}; }
        friend bool operator==(const Step&, const Step&) = default;
        QString text() const;
    };
    // One way out of a stretch for the path search: its steps, what it costs, the index of the
    // stretch it leads to and the x where he will stand on it.
    struct Move {
        std::vector<Step> steps;
        double cost = 0;
        std::int64_t to = 0;
        double arrive = 0;
    };

    struct TrailPoint {
        double t = 0;
        Vec p;
    };
    using Trail = std::vector<TrailPoint>;

    // The cabin as he sees it: its panel's frame (top-left points) while it is shown.
    struct CabinPanel {
        QRectF frame;
    };
    // What decides whether the Dock wears the bough.
    struct DockDress {
        bool enabled = false, lights = false, dock = false, tour = false;
        DockLook look = DockLook::lumvine;
    };

    // His window: a thin layer over a stacked platform window of 230 × 250 points that never
    // takes the focus.
    class Panel {
    public:
        explicit Panel(std::unique_ptr<StackedWindow> window);
        ~Panel();
        // The window's number on the display server; 0 before it has one.
        std::uint32_t number() const;
        // Moves its bottom-left origin (points, y up) given H, the first display's height.
        void moveTo(QPointF origin, double H);
        void orderOut();
        void order(const Plane& plane);
        // Whether it is on screen.
        bool shown() const;
        // Its frame, top-left points.
        QRectF frame() const;
        StackedWindow& window() { return *window_; }

    private:
        std::unique_ptr<StackedWindow> window_;
    };

    // Every source he reads, defaulting to the real ones.
    struct Hooks {
        // The displays, the primary first.
        std::function<void(std::vector<ScreenInfo>& out)> screens;
        // The engine's latest window world.
        std::function<Engine::ElfWorld()> windows;
        std::function<void(const std::vector<ScreenInfo>&, std::vector<DeskWidgets::CardEntry>& out)> cards;
        std::function<std::optional<CardFrame>(const std::vector<ScreenInfo>&)> recordPlayer;
        std::function<std::optional<DockLocator::Placement>(const std::vector<ScreenInfo>&)> dock;
        std::function<DockDress()> dockDress;
        // The cabin's panel while it is shown (not merely seen: a window over it counts as shown).
        std::function<std::optional<CabinPanel>()> cabin;
        // The pointer as last heard (top-left points).
        std::function<PointerState()> pointer;
        std::function<double()> now;
        // Makes his window.
        std::function<std::unique_ptr<StackedWindow>()> window;
        // Makes the frame clock on a display.
        std::function<std::unique_ptr<DisplayLink>(std::uint32_t display, std::function<void(DisplayLink&)> tick)> link;
        // Schedules `job` after `seconds` on the main thread.
        std::function<void(double seconds, std::function<void()> job)> after;
        // The home life: marked away (its words cleared), and taking him back.
        std::function<void()> away;
        std::function<void(std::optional<double> at, double dazedFor, bool inside)> arrive;
        // Where the home life stands now (scene x).
        std::function<double()> homeX;
        // His greeting for his name, already translated.
        std::function<QString()> greeting;
        // Translates a line he says.
        std::function<QString(const QString&)> translate;
        // Calls back with the look he is drawn in, at once and at each change, while the
        // subscription lasts (none: the default look).
        std::function<Subscription(std::function<void(const ElfLook&)>)> look;
        // Whether the decorations are on (the master switch).
        std::function<bool()> enabled;

        // The real sources.
        static Hooks real();
        // His real window (ElfOutPanel.cpp).
        static std::unique_ptr<StackedWindow> realWindow();
    };

    // The distance from the carrying hand to the body centre, and the turn of a hanging elf at
    // swing 0 (the angle of that hand's offset from the vertical).
    static constexpr double reach = 30.411764705882355;
    static constexpr double rest = -0.6435011087932844;
    // The soles lie this far below the body centre (564/17).
    static constexpr double sole = 33.1764705882353;
    // His window's size.
    static constexpr double panelWidth = 230, panelHeight = 250;

    static ElfOut& shared();
    ElfOut();
    // With given sources and a seed for every random draw (tests).
    ElfOut(Hooks hooks, std::uint64_t seed);
    ~ElfOut();
    ElfOut(const ElfOut&) = delete;
    ElfOut& operator=(const ElfOut&) = delete;

    Signal<> willChange;
    Published<Shown> shown{Shown{}, &willChange};
    Published<std::optional<QString>> words{std::nullopt, &willChange};

    Mode mode = Mode::home;
    Act act = Act::idle;
    Intent intent = Intent::linger;
    std::vector<Step> plan;
    World world;
    // The walkable stretches of this frame, made on first need (`segs()`); `segsMade` false
    // stands for none.
    std::vector<Seg> segsMemo;
    bool segsMade = false;
    Vec pos;
    Vec vel;
    double vx = 0;
    double face = 1;
    double turn = 0;
    double spin = 0;
    double squash = 1;
    double squashV = 0;
    double swing = 0;
    double swingV = 0;
    bool aimed = false;
    std::int64_t bounces = 0;
    std::int64_t fails = 0;
    std::int64_t boxed = 0;
    std::optional<Vec> lookAt;
    struct PendingHop {
        Key key;
        double x = 0;
    };
    std::optional<PendingHop> pendingHop;
    std::optional<double> pendingDrop;
    struct PendingClimb {
        Key key;
        std::int64_t side = 0;
    };
    std::optional<PendingClimb> pendingClimb;
    std::optional<double> walkTo;
    double since = 0;
    double until = 0;
    double stride = 0;
    double climbPhase = 0;
    double blinkAt = 0;
    double waveUntil = 0;
    double knockedAt = -std::numeric_limits<double>::infinity();
    double outingEnds = 0;
    double outingStarted = 0;
    std::int64_t visits = 0;
    std::int64_t wantVisits = 1;
    double nextOuting = 0;
    std::optional<Key> ledge;
    double ledgeRef = 0;
    double ledgeY = 0;
    Trail ledgeTrail;
    Vec ledgeV;
    Vec ledgeA;
    double inertia = 0;
    bool floorFront = false;
    std::optional<Key> climbKey;
    std::int64_t climbSide = -1;
    bool climbUp = true;
    double climbH = 0;
    struct ClimbMove {
        Vec from, to;
        double start = 0, length = 0;
    };
    std::optional<ClimbMove> climbMove;
    Trail trail;
    Vec handV;
    Vec handA;
    std::optional<Plane> plane;
    std::optional<Plane> airPlane;
    float rate = 0;
    double last = 0;
    std::unique_ptr<DisplayLink> link;
    // The watchdog runs while this is set; clearing it stops it.
    std::shared_ptr<bool> watchdog;
    std::unique_ptr<Panel> panel;
    // What fills his window, made with it (after it: it goes first).
    std::unique_ptr<ElfOutView> view;
    // The pending clearing of `words`: setting it true cancels it.
    std::shared_ptr<bool> hush;
    SplitMix rng;
    std::vector<ScreenInfo> infos;
    double infosAt = -std::numeric_limits<double>::infinity();
    std::optional<DockLocator::Placement> dockPlace;
    double dockAt = -std::numeric_limits<double>::infinity();

    Hooks hooks;

    // Whether an outing is due, for the home life's choice.
    bool wantsOuting();
    // Sets out through the cabin's door from scene x `fromCabinX` on an outing of his own.
    void venture(double fromCabinX);

    // The user starts dragging him (from the cabin or his own window), ends the drag (he is
    // thrown), clicks him.
    void pickUp();
    void letGo();
    void greet();
    // Knocks him off his perch with a push (points per second).
    void bonk(QPointF push);
    // One frame (the frame clock's call).
    void step();
    // Ends the outing: back into the cabin, dazed for `dazedFor` seconds, at scene x `at` (none:
    // its default place), indoors or in front of it.
    void goHome(double dazedFor, std::optional<double> at, bool inside);
    // His window's number; 0 while he has none.
    std::uint32_t panelWindow() const;
    // Tells `engine` where he is, what he stands in front of and how to knock him off, and that
    // his own window is none of the desktop's.
    void joinEngine(Engine& engine);

    // A trail's velocity over the last `window` seconds.
    static Vec velocity(const Trail& trail, double window);
    // Appends (now, p) to `trail`, then, with three or more points, drops from its start those
    // `age` seconds old or older, always keeping the newest two.
    static void extend(Trail& trail, double now, Vec p, double age);
    // Pose and turn for the command line's sprites: held at `swing`, or dazed without one.
    static ElfOutFigure sample(std::optional<double> swing);

    // The world now (also refreshes the cached displays and Dock when they are old).
    World survey(double now);
    void survey(double now, World& into);
    // The walkable stretches of a world.
    static std::vector<Seg> segments(const World& world);
    static void segments(const World& world, std::vector<Seg>& out);
    // This frame's stretches, made on first need.
    const std::vector<Seg>& segs();
    // The stretch of his ledge he stands on and what lies beyond its ends.
    Walkway walkway(const Surface& s);
    static std::optional<double> wall(const World& world, double x0, double x1, double feet);
    static std::optional<double> ceiling(const World& world, double x, double y0, double y1);
    static std::optional<Floor> floor(const World& world, double x, double y0, double y1, std::optional<Key> skipping);
    static std::optional<Vec> aim(Vec p, Vec q);
    struct Landing {
        Key key;
        double x = 0;
    };
    static std::optional<Landing> simulate(Vec p, Vec v, const World& world);
    // The same answer, flown over only the blocks the arc comes near (copied into `near`).
    static std::optional<Landing> simulate(Vec p, Vec v, const World& world, World& near);
    // The margin between a thing's side and the end of its walkable top.
    static double inset(const Key& key);

    std::optional<Surface> surface(const Key& key) const;
    Plane wantedPlane();
    // The frame rate he wants now.
    float wantedRate() const;

    // The log named by ELF_CHECK (read once), or none; tests set it.
    static std::optional<QString>& checkLog();
    // Writes a line to the log; `message` is called only when the log is on.
    template <class Message> static void note(Message&& message) {
        if (checkLog()) writeNote(message());
    }
    static void writeNote(const QString& message);
    // Appends one line to the file at `path`, creating it; never blocks, never truncates, loses
    // the line on any failure.
    static void append(const QString& path, const QByteArray& line);
    // A number as the log writes it: truncated toward zero, held to 64 bits, "nan", "inf", "-inf".
    static QString whole(double v);
    static const char* name(Mode m);
    static const char* name(Intent i);
    static const char* name(Act a);
    // A plan as the log writes it: "[walk(900.0), enter]".
    static QString text(const std::vector<Step>& plan);
    // An optional key as the log writes it: "nil" or "Optional(window(4711))".
    static QString text(const std::optional<Key>& key);

    // With the log on, the developer's commands come over the session bus (signal "elf" of the
    // application's interface), from his making to his end.
    std::unique_ptr<Bus::Subscription> checks;
    // Keeps one command, given as its words ("venture", "drop x y vx vy [spin]", "home", "dump"),
    // for his next frame, in place of any of its kind not yet acted on. With no frame to come (at
    // home, where his frame clock is stopped), a call a frame's time later takes what was heard.
    void check(const QStringList& words);
    // Subscribes `checks` when the log is on (his making does).
    void listen();
    // The world and its walkable stretches into the log.
    void dump(double now);

    // The parts of a frame and the acts, public for the tests that drive them one by one.
    void follow(double now, double dt);
    void hold(double dt, double now, ElfPose& pose);
    void fly(double dt, double now, ElfPose& pose, double& squashTarget);
    void takeOff(Vec v, double now, const QString& reason);
    // The log's line for a take-off at `v` from the mode he is in (a throw from the hand too).
    void noteTakeOff(Vec v, const QString& reason) const;
    void land(const Floor& f, double now);
    void settle(const Key& key);
    std::optional<Surface> ride(double dt, double now);
    void stand(double dt, double now, ElfPose& pose, double& squashTarget, std::optional<double>& zzz);
    bool slide(double target, const Surface& s, double dt, double now);
    void look(ElfPose& pose) const;
    void finish(double now);
    void dazed(double dt, double now, ElfPose& pose);
    void startClimb(const Key& key, std::int64_t side, bool up, double now);
    void climb(double dt, double now, ElfPose& pose);
    void say(const QString& english);
    void sayTranslated(const QString& line);
    void show();
    void place();
    // Shows the frame in his window, and says what changed on the desk trace (ElfOutShow.cpp).
    void present(double now);
    // What of his pose, turn and squash a frame draws: brought to the steps his window keeps
    // pictures for (`walking`: his walk's bob follows its stride).
    static ElfPose drawnPose(ElfPose pose, bool walking);
    static constexpr int strideSteps = 20;
    static double drawnTurn(double turn);
    static double drawnSquash(double squash);
    // The desk trace's last line, and when the last was written.
    QString traced_;
    double tracedAt_ = -1;
    int tracedRestacks_ = 0;
    void setPlane(const Plane& p);
    // The outing's planner (ElfOutPlan.cpp): the next step of the plan, or a new plan by his
    // intent; one step started; an aimed hop launched; a failed plan given up.
    void think(double now);
    void begin(const Step& step, double now);
    void replan(double now);
    void launch(const Key& key, double x, double now);
    // A plan to a destination picked by chance among `segs` and what he does there; none when
    // four picks found no way.
    std::optional<std::vector<Step>> outing(std::int64_t here, const std::vector<Seg>& segs);
    // An x 60 to 200 points along his stretch.
    double wander(const std::vector<Seg>& segs, std::optional<std::int64_t> here);
    // The cheapest way from stretch `here` to a stretch that `goal` accepts, ending in a walk to
    // the x `arrive` gives on it; none when every way costs 40 or more.
    std::optional<std::vector<Step>> path(std::int64_t here, const std::vector<Seg>& segs,
                                          const std::function<bool(std::int64_t)>& goal,
                                          const std::function<double(const Seg&)>& arrive);
    // The way home when there is no path: along a floor or the Dock to the door, a drop off an
    // open end, or a sit while boxed in.
    std::vector<Step> homeAnyway(const std::vector<Seg>& segs, std::optional<std::int64_t> here);
    // Every way out of stretch `from` for an elf at x: walks and hops, then climbs.
    std::vector<Move> moves(std::int64_t from, double x, const std::vector<Seg>& segs) const;
    void moves(std::int64_t from, double x, const std::vector<Seg>& segs, std::vector<Move>& out) const;
    // The take-off x on a and the landing x on b of a hop the simulated flight confirms.
    struct Hop {
        double from = 0, to = 0;
    };
    std::optional<Hop> hop(const Seg& a, double x, const Seg& b) const;
    // The stretch he stands on: the first of his ledge's that reaches his x; none when lost.
    std::optional<std::int64_t> standing(const std::vector<Seg>& segs) const;

private:
    void watchdogTick(std::weak_ptr<bool> alive);
    // Off his feet or his climb: no ledge, no climb, no plan and nothing pending.
    void loseFooting();
    double H() const;
    // Cleared when this controller goes, so queued work that outlives it does nothing.
    std::shared_ptr<ElfOut*> self_;
    // Where the pointer is, bottom-left points.
    Vec pointerAt(const PointerState& p) const;

    // What was last read of the pointer; a carry ends after two frames without a button.
    PointerState pointerNow_;
    int releasedFrames_ = 0;
    std::vector<ScreenInfo> screensNow_;
    std::vector<DeskWidgets::CardEntry> cardsNow_;
    std::vector<Step> planScratch_;
    // What an aimed hop lands on; the rest of its plan goes on only when he landed there.
    std::optional<Key> hopTo_;
    // The blocks near a simulated hop's arc.
    mutable World flight_;
    // The look his view draws, followed while his window lives (after `view`: it ends first).
    Subscription lookWatch_;
    // The developer's commands not yet acted on, and whether a call to take them is queued.
    elfcommand::Heard heard_;
    bool obeyQueued_ = false;
    // Queues that call when commands wait and no frame will take them.
    void awaitObeying();
    // Acts on the commands heard since the last were taken, in the order they came: the
    // start of his frame.
    void obey(double now);
};

} // namespace tw
