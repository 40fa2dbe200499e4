#pragma once

#include "app/Published.h"
#include "app/SplitMix.h"
#include "elf/ElfPose.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

namespace tw {

// The elf's life at home, in front of and inside his cabin: a small state machine stepped once a
// drawn frame by the cabin scene (`pose`), which both advances it and gives the pose to paint.
// It owns no timer and no view. Clicks, cues, snowball hits and the hand-over to the outdoor elf
// come in through the calls below.
//
// Scene units: the 340 × 262 scene, origin top left, y downward; the door is (152, 166, 36, 52)
// and he walks between x 44 and 262. Times are on the home clock (`clock()`): seconds since
// 1 January 2001, 00:00 UTC.
class ElfLife {
public:
    // In this order: the engine casts it to its own list of the same activities.
    enum class Doing { idle, walk, wave, sweep, cocoa, dance, cheer, taste, home, peek, dazed, nap, snooze, venture };

    // What the life knows of the world for one frame.
    struct World {
        bool music = false;
        bool snowing = false;
        bool santa = false;
        int hour = 12;                  // the local hour, 0 to 23
        std::optional<QPointF> pointer; // in scene units; none when the cabin is not on screen
    };

    // Seeded with the wall clock's whole seconds.
    ElfLife();
    explicit ElfLife(std::uint64_t seed);
    ~ElfLife();
    ElfLife(const ElfLife&) = delete;
    ElfLife& operator=(const ElfLife&) = delete;

    Signal<> willChange;
    // The line shown in his bubble, already translated; none means no bubble.
    Published<std::optional<QString>> words{std::nullopt, &willChange};
    // Whether the scene wants its fast pace: set through the main queue, never inside a step.
    Published<bool> brisk{false, &willChange};

    double x = 196;
    Doing doing = Doing::idle;
    double goal = 196;
    std::optional<Doing> then;
    double began = 0;
    double until = 0;
    // The home-clock time of the last step.
    std::optional<double> last;
    double stride = 0;
    double blinkAt = 0;
    double woken = -std::numeric_limits<double>::infinity();
    // The pending clearing of `words`: setting it true cancels it.
    std::shared_ptr<bool> hush;
    SplitMix rng;
    double doorAt = -std::numeric_limits<double>::infinity();
    bool away = false;

    // The home clock now: the wall clock less the seconds from 1970 to 2001.
    static double clock();
    // The rise of his shoulders at a walk's `stride`.
    static double walkBob(double stride) { return 1.2 * std::abs(std::sin(stride)); }
    static bool indoors(Doing d) { return d == Doing::home || d == Doing::peek || d == Doing::nap; }
    // How far the door stands open `d` seconds after he passed it: eased open in 0.24 s, held
    // until 0.8 s, eased shut by 1.2 s.
    static double doorSwing(double d);
    double door(double now) const { return doorSwing(now - doorAt); }

    // One step at home-clock time `now`; gives the pose to paint.
    ElfPose pose(double now, const World& world);
    void start(Doing activity, double now, double lasting);
    // Chooses what comes after an activity that ended.
    void next(double now, const World& world);
    // A click at scene point `p`; `name` is his name for a greeting.
    void clicked(QPointF p, const QString& name);
    // Back from an outing: at scene x `at` (none: the door), dazed for `dazedFor` seconds, or
    // straight indoors.
    void arrive(std::optional<double> at, double dazedFor, bool inside);
    // A cue: the activity for `seconds` where he stands, with a line to say.
    void perform(Doing activity, double seconds, const std::optional<QString>& line);
    // A cue sends him out at once.
    void goOut();

    // Shows the translation of `english` in his bubble for 2.6 s; nothing while he is away.
    void say(const QString& english);
    // A line for him to say: the greeting translated and filled with `name`, any other in
    // English.
    QString line(const QString& name);
    // How many lines `line` chooses among at `hour` with `music` and `snow`.
    static int lineCount(int hour, bool music, bool snow);

    // Weighted choices of `next` for a world, and their sum (for tests and the trace).
    static double weightSum(const World& world, bool outing);

private:
    void walkTo(double target, std::optional<Doing> after, double now);
    void postBrisk(bool want);

    std::optional<bool> briskPosted_;
    // Whether Santa flew at the last step: his leaving ends a cheer, a cheer given by a cue
    // while he is away runs its time.
    bool santaFlew_ = false;
    std::shared_ptr<ElfLife*> self_;
};

} // namespace tw
