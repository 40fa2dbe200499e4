// The elf's home life: its step, Santa and the night, the choice, clicks, gaze and blink, the
// pace it publishes, and an outing's return.
#include "cabin/ElfLife.h"
#include "cabin/ElfOut.h"
#include "cabin/ElfOutRig.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tw {
namespace {

using Doing = ElfLife::Doing;
// Stands as the end time of a walk, which ends by arrival and not by the clock. Its negative is
// the door time of a life whose door has not swung yet.
constexpr double infinite = std::numeric_limits<double>::infinity();

// Two in the afternoon keeps the night rule out of a test. Music, snow, Santa and the pointer stay
// at their defaults until a test sets them.
ElfLife::World day() {
    ElfLife::World w;
    w.hour = 14;
    return w;
}

// The unit draw the generator will give next, without taking it.
double peek(const ElfLife& life, int skip = 0) {
    // Drawing from a copy leaves the life's own sequence untouched, so the step under test still
    // gets these numbers. `skip` passes over draws the step takes first, such as the blink's or
    // the weighted choice's.
    SplitMix copy = life.rng;
    for (int i = 0; i < skip; ++i) copy.unit();
    return copy.unit();
}

// What the weighted choice gives for a draw u, worked out apart from the life.
Doing choiceFor(double u, const ElfLife::World& w, bool outing) {
    // Both the weights and their order must match the life's own choice. The same draw would
    // otherwise fall on another entry, and the seeds found from this list would no longer give the
    // wanted pick.
    std::vector<std::pair<Doing, double>> list{{Doing::idle, 3},   {Doing::walk, 4},  {Doing::sweep, w.snowing ? 2.4 : 1.2},
                                               {Doing::cocoa, 1.2}, {Doing::peek, 0.7}, {Doing::wave, 0.5},
                                               {Doing::nap, 0.5},  {Doing::snooze, 0.5}};
    if (w.music) list.push_back({Doing::dance, 5});
    if (w.snowing) list.push_back({Doing::taste, 2});
    if (outing) list.push_back({Doing::venture, 4});
    double sum = 0;
    for (auto& [d, weight] : list) sum += weight;
    // The draw is scaled to the sum and the weights are taken off in turn until nothing is left.
    // By day u = 0.5 gives 5.8; less 3 for idle leaves 2.8, and less 4 for walk goes below zero,
    // so he walks.
    double r = u * sum;
    for (auto& [d, weight] : list) {
        r -= weight;
        if (r <= 0) return d;
    }
    // Reached if rounding leaves a sliver of `r` after the last weight.
    return Doing::idle;
}

// A seed whose first draw makes the choice `want` in world `w`.
std::uint64_t seedChoosing(Doing want, const ElfLife::World& w, bool outing = false) {
    // Only the first draw is tested, so the seed holds for a life that has drawn nothing before it
    // chooses. Even the lightest entries, 0.5 of 11.6, come up about once in 23 seeds, so the
    // limit is far off.
    for (std::uint64_t seed = 0; seed < 100000; ++seed) {
        SplitMix r(seed);
        if (choiceFor(r.unit(), w, outing) == want) return seed;
    }
    // This records a failure without leaving the function, so a seed still has to be returned.
    ADD_FAILURE() << "no seed";
    return 0;
}

// The shared outdoor elf (the one the home life sends out) on a rig's made-up desktop, at home
// and due for an outing or not; put back as it was found.
struct SharedOutOnRig {
    test::ElfOutRig rig;
    ElfOut::Hooks saved;
    double savedNext;
    explicit SharedOutOnRig(bool due) {
        ElfOut& out = ElfOut::shared();
        // The shared elf outlives each test, so its hooks and outing time are kept before they are
        // overwritten.
        saved = out.hooks;
        savedNext = out.nextOuting;
        out.hooks = rig.hooks();
        // An outing time equal to the rig's present is due at once, while one at infinity does not
        // come. This also decides whether venture joins the weighted choice.
        out.nextOuting = due ? rig.now : std::numeric_limits<double>::infinity();
    }
    ~SharedOutOnRig() {
        ElfOut& out = ElfOut::shared();
        // He is brought home while the rig's hooks are still in place, so the return plays out on
        // the rig and not on the hooks about to be restored. The rig is a member and so is still
        // alive while this body runs.
        if (out.mode != ElfOut::Mode::home) out.goHome(0, std::nullopt, false);
        out.hooks = saved;
        out.nextOuting = savedNext;
    }
};

class ElfLifeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Not due is the starting state, so venture stays out of the choice unless a test asks for
        // it. Running the queue afterwards clears tasks that earlier tests left behind.
        onRig(false);
        queue().runPending();
    }
    void TearDown() override { shared.reset(); }
    // The shared outdoor elf on a fresh rig, due for an outing or not.
    void onRig(bool due) {
        // The old rig must go before the new one is built. Otherwise the new one would save the
        // old rig's hooks as the ones to restore, and the old one's destructor would then undo the
        // new setup.
        shared.reset();
        shared = std::make_unique<SharedOutOnRig>(due);
    }
    std::unique_ptr<SharedOutOnRig> shared;
    // Posted work waits here until a test calls runPending, which lets the tests look at the state
    // both before and after it.
    static ManualQueue& queue() { return test::sharedPlatform().queue; }
    static ManualClock& clock() { return test::sharedPlatform().clock; }
};

// He walks 34 units a second, and one step counts for 0.1 s at most, so no frame moves him more
// than 3.4 units however long the pause before it.
TEST_F(ElfLifeTest, StepMovesAtMostItsLengthAndArrivesOnTheStep) {
    {
        SCOPED_TRACE("a new life moves nothing and chooses at once");
        ElfLife life(3);
        life.pose(100, day());
        EXPECT_EQ(life.x, 196);
        EXPECT_EQ(life.last, 100);
        // The check does not depend on which activity seed 3 picks: a walk, or any end time after
        // this step, shows that a choice was made.
        EXPECT_TRUE(life.doing == Doing::walk || life.until > 100) << int(life.doing);
    }
    struct Case {
        const char* name;
        // Worked from 34 units a second: 0.05 s gives 1.7, and 10 s is cut to 0.1 s and gives 3.4.
        // Leftward the same 3.4 comes off, so 100 becomes 96.6.
        double last, now, goal, expectedX;
    } cases[] = {
        {"a step earlier than the last moves nothing", 100, 99, 262, 100},
        {"a step after a 10 s pause moves 3.4 units at most", 100, 110, 262, 103.4},
        {"a 0.05 s step moves 1.7 units", 100, 100.05, 262, 101.7},
        {"leftward", 100, 100.1, 44, 96.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElfLife life(1);
        life.x = 100;
        life.doing = Doing::walk;
        life.goal = c.goal;
        // With no end time, the step cannot cut the walk short and choose something else, so the
        // change in x is the walk's alone.
        life.until = infinite;
        life.last = c.last;
        life.pose(c.now, day());
        EXPECT_NEAR(life.x, c.expectedX, 1e-9);
        EXPECT_EQ(life.doing, Doing::walk);
    }
    {
        SCOPED_TRACE("a walk to where he stands arrives on that step and starts its then");
        ElfLife life(1);
        life.x = 170;
        life.goal = 170;
        life.doing = Doing::walk;
        life.then = Doing::cocoa;
        life.until = infinite;
        life.last = 50;
        const double u = peek(life, 1); // the blink draws first
        const ElfPose pose = life.pose(50.1, day());
        EXPECT_EQ(life.doing, Doing::cocoa);
        EXPECT_FALSE(life.then.has_value());
        // Cocoa lasts 8 to 13 s, counted from the step on which he arrives. The draw is the
        // generator's second, because this life's blink time is drawn in the same step.
        EXPECT_NEAR(life.until, 50.1 + 8 + 5 * u, 1e-9);
        EXPECT_EQ(pose.walking, 1) << "the arrival step still shows him walking";
        EXPECT_EQ(life.doorAt, -infinite) << "cocoa is outdoors: the door stays still";
    }
}

TEST_F(ElfLifeTest, SantaTheNightAndTheDoor) {
    ElfLife::World santa = day();
    santa.santa = true;
    struct Case {
        const char* name;
        Doing before;
        bool santaBefore; // Santa flew at the step before
        ElfLife::World world;
        Doing after;
        bool doorSwings;
        // 1000 is the value set below and means the step left the end time alone. A cheer begun at
        // 100 runs 60 s to 160, and the idle after Santa runs 2 s to 102.
        double until;
    } cases[] = {
        {"a peeking elf comes out cheering", Doing::peek, false, santa, Doing::cheer, true, 160},
        {"an idle elf cheers", Doing::idle, false, santa, Doing::cheer, false, 160},
        {"at home he stays in", Doing::home, false, santa, Doing::home, false, 1000},
        {"napping he stays in", Doing::nap, false, santa, Doing::nap, false, 1000},
        {"cheering after Santa has gone: idle", Doing::cheer, true, day(), Doing::idle, false, 102},
        {"a cheer given without Santa runs its time", Doing::cheer, false, day(), Doing::cheer, false, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElfLife life(2);
        life.doing = c.before;
        life.began = 0;
        life.until = 1000;
        life.last = 99.8;
        // This step lets the life note whether Santa is flying, so that the next one can see him
        // come or go. That is what tells a cheer for Santa, which ends with him, from a cheer that
        // was asked for and runs its time.
        life.pose(99.9, c.santaBefore ? santa : day());
        ASSERT_EQ(life.doing, c.before);
        life.pose(100, c.world);
        EXPECT_EQ(life.doing, c.after);
        // The door time must equal the second step's time exactly, so a swing at any other moment
        // would not count.
        EXPECT_EQ(life.doorAt == 100, c.doorSwings);
        EXPECT_DOUBLE_EQ(life.until, c.until);
    }

    // The night: 03:00, woken long ago.
    ElfLife::World night = day();
    night.hour = 3;
    ElfLife life(4);
    life.x = 100;
    life.doing = Doing::idle;
    // The idle spell still has 900 s to run, so the walk that starts in the next step comes from
    // the night rule and not from a fresh choice.
    life.until = 1000;
    life.last = 99.9;
    life.pose(100, night);
    EXPECT_EQ(life.doing, Doing::walk);
    // 170 is where the door is. He goes there first and turns to `then` on arrival, so home is set
    // there and not as his present activity.
    EXPECT_EQ(life.goal, 170);
    EXPECT_EQ(life.then, Doing::home);
    // From 100 to 170 is about 21 steps of 3.4 units, or a little over 2 s. The limit of 200 in
    // the loop is there to stop a walk that does not arrive, which the assertion after it then
    // reports.
    double t = 100;
    while (life.doing == Doing::walk && t < 200) life.pose(t += 0.1, night);
    ASSERT_EQ(life.doing, Doing::home);
    EXPECT_DOUBLE_EQ(life.doorAt, t) << "he goes in: the door swings";
    // Indoors at night his stay grows 30 s at a time.
    const double end = life.until;
    // Stepping exactly at the end time is enough for the stay to run out. By day this would call
    // for a new choice; at night it is lengthened instead.
    life.pose(end, night);
    EXPECT_EQ(life.doing, Doing::home);
    EXPECT_DOUBLE_EQ(life.until, end + 30);
    // A click brings him out waving, and the night rule leaves him alone for 240 s.
    life.clicked(QPointF(300, 100), QStringLiteral("Pip"));
    EXPECT_EQ(life.doing, Doing::wave);
    EXPECT_EQ(life.x, 170);
    EXPECT_EQ(life.words(), std::optional<QString>(QStringLiteral("Mm? I'm up, I'm up.")));
    // A click carries no time of its own and is dated by the last step, which was at `end`.
    EXPECT_DOUBLE_EQ(life.woken, end);
    // The 200 s tried here stay inside the 240 s of grace. Other walks to the door, for cocoa or a
    // peek, are allowed, so only a walk that ends in home fails.
    for (double s = end + 0.1; s < end + 200; s += 0.1) {
        life.pose(s, night);
        ASSERT_FALSE(life.doing == Doing::walk && life.then == Doing::home) << "sent in again at " << s - end;
    }

    struct Swing {
        // `d` is the time since the swing began and `value` how far the door is open. It is half
        // open at 0.12, fully open at 0.5, half shut at 1.0 and shut again at 1.2; a time before
        // the start also gives 0.
        double d, value;
    } swings[] = {{-0.1, 0}, {0, 0}, {0.12, 0.5}, {0.5, 1}, {1.0, 0.5}, {1.2, 0}, {5, 0}};
    for (const Swing& s : swings) EXPECT_NEAR(ElfLife::doorSwing(s.d), s.value, 1e-12) << s.d;
}

// Each seed is picked so that the first draw makes a known choice, and the second draw, read ahead
// of time, then gives the exact goal or length to expect.
TEST_F(ElfLifeTest, TheChoiceFollowsItsWeights) {
    ElfLife::World snow = day(), music = day();
    snow.snowing = true;
    music.music = true;
    // By day the weights are 3 + 4 + 1.2 + 1.2 + 0.7 + 3 × 0.5 = 11.6. Snow doubles the 1.2 of
    // sweep and adds 2 for taste, music adds 5 for dance, and a due outing adds 4 for venture.
    EXPECT_NEAR(ElfLife::weightSum(day(), false), 11.6, 1e-12);
    EXPECT_NEAR(ElfLife::weightSum(snow, false), 14.8, 1e-12);
    EXPECT_NEAR(ElfLife::weightSum(music, false), 16.6, 1e-12);
    EXPECT_NEAR(ElfLife::weightSum(day(), true), 15.6, 1e-12);

    struct Case {
        Doing pick;
        ElfLife::World world;
        bool outing;
    } cases[] = {{Doing::idle, day(), false},  {Doing::walk, day(), false},   {Doing::sweep, snow, false},
                 {Doing::cocoa, day(), false}, {Doing::peek, day(), false},   {Doing::wave, day(), false},
                 {Doing::nap, day(), false},   {Doing::snooze, day(), false}, {Doing::dance, music, false},
                 {Doing::taste, snow, false},  {Doing::venture, day(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.pick));
        // Venture leaves the shared elf outdoors and changes the weights, so each pick gets its
        // own rig. If the outing state differed from the one the seed was found for, the same draw
        // could land on another activity.
        onRig(c.outing);
        ASSERT_EQ(ElfOut::shared().wantsOuting(), c.outing);
        ElfLife life(seedChoosing(c.pick, c.world, c.outing));
        life.x = 100;
        // He is idle beforehand, which is far enough outside the cabin rules that the weighted
        // choice is made at once. Idle may also follow idle: that row expects a new idle spell and
        // not a walk.
        life.doing = Doing::idle;
        life.until = 0;
        // Calling next directly skips the blink, so the choice takes the first draw and this is
        // the one after it.
        const double u2 = peek(life, 1);
        life.next(50, c.world);
        switch (c.pick) {
        case Doing::walk:
            EXPECT_EQ(life.doing, Doing::walk);
            // The goal spreads over the whole ground, from 44 to 262.
            EXPECT_NEAR(life.goal, 44 + 218 * u2, 1e-9);
            EXPECT_FALSE(life.then.has_value());
            break;
        case Doing::sweep:
            EXPECT_EQ(life.doing, Doing::walk);
            // Sweeping has a narrower stretch than a plain walk, from 136 to 204, so he goes to a
            // spot there before he starts.
            EXPECT_NEAR(life.goal, 136 + 68 * u2, 1e-9);
            EXPECT_EQ(life.then, Doing::sweep);
            break;
        case Doing::cocoa:
        case Doing::peek:
        case Doing::nap:
            EXPECT_EQ(life.doing, Doing::walk);
            EXPECT_EQ(life.goal, 170);
            EXPECT_EQ(life.then, c.pick);
            // These three have a fixed goal at the door. The draw that sets how long they last is
            // left for the arrival, so the second number must still be waiting in the generator.
            EXPECT_DOUBLE_EQ(peek(life), u2) << "no second draw";
            break;
        case Doing::wave: EXPECT_DOUBLE_EQ(life.until, 51.5); break;
        case Doing::dance: EXPECT_NEAR(life.until, 50 + 6 + 4 * u2, 1e-9); break;
        case Doing::taste: EXPECT_NEAR(life.until, 50 + 3 + 2 * u2, 1e-9); break;
        case Doing::snooze: EXPECT_NEAR(life.until, 50 + 16 + 14 * u2, 1e-9); break;
        case Doing::idle: EXPECT_NEAR(life.until, 50 + 2 + 3 * u2, 1e-9); break;
        case Doing::venture:
            EXPECT_EQ(life.doing, Doing::idle);
            // He stays idle for 3 s as a stopgap while the posted outing waits its turn in the
            // queue.
            EXPECT_DOUBLE_EQ(life.until, 53);
            EXPECT_EQ(ElfOut::shared().mode, ElfOut::Mode::home) << "posted, not called in the step";
            queue().runPending();
            EXPECT_EQ(ElfOut::shared().mode, ElfOut::Mode::stand);
            EXPECT_EQ(shared->rig.aways, 1);
            // The cabin's left edge is at 700 and a scene unit is 1.2 desktop units. The 52.8 is
            // 44 × 1.2, so x 100 comes out at 700 + 120 = 820.
            EXPECT_NEAR(ElfOut::shared().pos.x, 700 + 52.8 + (100 - 44) * 1.2, 1e-9) << "out from where he stood";
            break;
        default: break;
        }
        // The picks left out here start with a walk or an outing and were checked in the switch.
        // The rest begin on the spot, so his activity is the pick itself.
        if (c.pick != Doing::walk && c.pick != Doing::sweep && c.pick != Doing::cocoa && c.pick != Doing::peek &&
            c.pick != Doing::nap && c.pick != Doing::venture) {
            EXPECT_EQ(life.doing, c.pick);
        }
    }
    // The venture case left its rig due. It has to be undone, since the seeds below were found
    // without venture in the list.
    onRig(false);
    {
        SCOPED_TRACE("the pick that just ended becomes a walk");
        // The seed picks wave again straight after a wave. The repeat is turned into a walk, and
        // the second draw then sets its goal.
        ElfLife life(seedChoosing(Doing::wave, day()));
        life.doing = Doing::wave;
        const double u2 = peek(life, 1);
        life.next(50, day());
        EXPECT_EQ(life.doing, Doing::walk);
        EXPECT_NEAR(life.goal, 44 + 218 * u2, 1e-9);
    }
    {
        SCOPED_TRACE("coming out of the cabin");
        ElfLife life(9);
        life.doing = Doing::nap;
        life.x = 170;
        // Nothing is skipped, because leaving the cabin makes no weighted choice: the first draw
        // goes straight into an idle spell of 1 to 2.5 s.
        const double u = peek(life);
        life.next(50, day());
        EXPECT_EQ(life.doing, Doing::idle);
        EXPECT_NEAR(life.until, 51 + 1.5 * u, 1e-9);
        EXPECT_EQ(life.doorAt, 50);
    }
}

// The position decides what a click does while he is outdoors and awake. Indoors or snoozing he is
// woken wherever the click falls.
TEST_F(ElfLifeTest, ClicksOnTheElfTheDoorTheGroundAndElsewhere) {
    struct Case {
        const char* name;
        Doing before;
        QPointF at;
        Doing after;
        // Goals are held to the ground between 44 and 262, so a click at x 300 sends him to 262
        // and one at 5 to 44. A click on the door gives 170, its own place, and not the x of the
        // click.
        std::optional<double> goal;
        std::optional<Doing> then;
        double lasting;
        const char* says; // "*" any line
        bool doorSwings;
    } cases[] = {
        {"on the elf", Doing::idle, {120, 200}, Doing::wave, {}, {}, 1.7, "*", false},
        {"on the door", Doing::idle, {150, 170}, Doing::walk, 170, Doing::peek, infinite, nullptr, false},
        {"on the ground", Doing::idle, {300, 230}, Doing::walk, 262, {}, infinite, nullptr, false},
        {"on the ground, far left", Doing::sweep, {5, 230}, Doing::walk, 44, {}, infinite, nullptr, false},
        {"elsewhere", Doing::idle, {300, 60}, Doing::wave, {}, {}, 1.4, nullptr, false},
        {"a peeking elf", Doing::peek, {300, 60}, Doing::wave, {}, {}, 1.6, "Hello!", true},
        {"a napping elf", Doing::nap, {300, 60}, Doing::wave, {}, {}, 1.6, "Mm? I'm up, I'm up.", true},
        {"an elf at home", Doing::home, {300, 60}, Doing::wave, {}, {}, 1.6, "Mm? I'm up, I'm up.", true},
        {"a snoozing elf wakes where he sits", Doing::snooze, {300, 60}, Doing::wave, {}, {}, 1.4,
         "Mm? I'm up, I'm up.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElfLife life(5);
        life.x = 120;
        life.doing = c.before;
        life.last = 30;
        life.clicked(c.at, QStringLiteral("Pip"));
        EXPECT_EQ(life.doing, c.after);
        if (c.goal) { EXPECT_EQ(life.goal, *c.goal); }
        EXPECT_EQ(life.then, c.then);
        EXPECT_DOUBLE_EQ(life.until, 30 + c.lasting);
        // A null `says` means he must stay silent. The text is wrapped in QByteArray so that the
        // characters are compared and not the pointers.
        if (!c.says)
            EXPECT_FALSE(life.words().has_value());
        else if (QByteArray(c.says) == "*")
            EXPECT_TRUE(life.words().has_value());
        else
            EXPECT_EQ(life.words(), std::optional<QString>(QString::fromUtf8(c.says)));
        EXPECT_EQ(life.doorAt == 30, c.doorSwings);
        // Coming out puts him at the door, so the x of 120 set above is dropped for 170. A
        // snoozing elf is outdoors and keeps his place, and his door stays still.
        if (ElfLife::indoors(c.before)) { EXPECT_EQ(life.x, 170); }
    }
    for (const bool away : {false, true}) {
        SCOPED_TRACE(away ? "away" : "dazed");
        ElfLife life(5);
        life.doing = away ? Doing::idle : Doing::dazed;
        life.away = away;
        // 99 is a marker: if either the click or the cue took hold, the end time would be counted
        // from 30 and no longer match.
        life.until = 99;
        life.last = 30;
        // The click falls on a new life's starting x, where it would otherwise count as a click on
        // him.
        life.clicked(QPointF(196, 200), QStringLiteral("Pip"));
        life.perform(Doing::dance, 9, QStringLiteral("Merry Christmas!"));
        EXPECT_EQ(life.doing, away ? Doing::idle : Doing::dazed);
        EXPECT_EQ(life.until, 99);
        EXPECT_FALSE(life.words().has_value());
    }
    {
        SCOPED_TRACE("a cue on the elf at home brings him out where he stands");
        ElfLife life(5);
        life.doing = Doing::home;
        life.last = 30;
        life.perform(Doing::dance, 9, std::nullopt);
        EXPECT_EQ(life.doing, Doing::dance);
        EXPECT_EQ(life.x, 170);
        // Being called out by a cue counts as waking, just as a click does, so at night he is not
        // sent straight back in.
        EXPECT_EQ(life.woken, 30);
        EXPECT_DOUBLE_EQ(life.until, 39);
    }
}

// A landing place is held to the ground, so 10 becomes 44 and 300 becomes 262; with none he
// appears at the door. Going inside wins over the place, and 120 then gives 170.
TEST_F(ElfLifeTest, ArrivingBackFromAnOuting) {
    struct Case {
        std::optional<double> at;
        double dazed;
        bool inside;
        double x;
        Doing doing;
    } cases[] = {{10, 0, false, 44, Doing::idle},         {300, 0, false, 262, Doing::idle},
                 {std::nullopt, 0, false, 170, Doing::idle}, {120, 2.5, false, 120, Doing::dazed},
                 {120, 0, true, 170, Doing::home},        {170, 0, true, 170, Doing::home}};
    for (const Case& c : cases) {
        ElfLife life(6);
        life.away = true;
        life.doing = Doing::idle;
        // arrive dates itself by the clock and not by the last step. The exact comparison of door
        // times below works because the test clock stands still between the two readings.
        const double now = ElfLife::clock();
        life.arrive(c.at, c.dazed, c.inside);
        EXPECT_FALSE(life.away);
        EXPECT_EQ(life.x, c.x);
        EXPECT_EQ(life.doing, c.doing);
        EXPECT_EQ(life.doorAt == now, c.inside) << "inside always swings the door";
        if (c.doing == Doing::dazed) { EXPECT_DOUBLE_EQ(life.until, now + c.dazed); }
    }
}

// "out" sends him through the door at once: from inside he comes out at 170 first; away or
// dazed nothing happens. The shared outdoor elf takes him onto the cabin's floor at that x.
TEST_F(ElfLifeTest, GoingOutTakesHimThroughTheDoor) {
    struct Case {
        const char* name;
        Doing doing;
        bool away;
        std::optional<double> from; // the scene x he goes out at; none: he stays
    } cases[] = {
        {"standing in front", Doing::sweep, false, 100},
        {"inside", Doing::home, false, 170},
        {"napping inside", Doing::nap, false, 170},
        {"dazed", Doing::dazed, false, std::nullopt},
        {"away", Doing::idle, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A successful case leaves the shared elf standing outdoors, so each one starts from a
        // fresh rig with him at home.
        onRig(true);
        ElfLife life(4);
        life.x = 100;
        life.doing = c.doing;
        life.away = c.away;
        life.last = 77;
        // Unlike the venture choice, which is posted, this takes effect within the call, so the
        // queue is not run before the checks.
        life.goOut();
        ElfOut& out = ElfOut::shared();
        EXPECT_EQ(out.mode == ElfOut::Mode::stand, c.from.has_value());
        EXPECT_EQ(shared->rig.aways, c.from ? 1 : 0);
        if (!c.from) continue;
        // From x 100 this is 820, and from the door at 170 it is 904.
        EXPECT_NEAR(out.pos.x, 700 + 52.8 + (*c.from - 44) * 1.2, 1e-9);
        EXPECT_EQ(life.woken == 77, c.doing == Doing::home || c.doing == Doing::nap) << "woken only from inside";
    }
}

TEST_F(ElfLifeTest, GazeFollowsThePointerAndBlinksComeApart) {
    struct Case {
        std::optional<QPointF> pointer;
        // The gaze is measured from (196, 186). At 260 units it is full and beyond that it fades
        // as 260 / distance, so 520 gives 0.5. Up and down is scaled by 0.8, and a pointer right
        // on the point gives 0 and not a division by zero.
        double w, h;
    } cases[] = {{std::nullopt, 0, 0},         {QPointF(196 + 260, 186), 1, 0}, {QPointF(196 + 520, 186), 0.5, 0},
                 {QPointF(196, 186), 0, 0},     {QPointF(196, 186 - 260), 0, -0.8},
                 {QPointF(196 + 1e6, 186), 260 / 1e6, 0}};
    for (const Case& c : cases) {
        ElfLife life(8);
        // A far end time keeps the step from choosing an activity whose own pose would set the
        // gaze.
        life.until = 1e9;
        ElfLife::World w = day();
        w.pointer = c.pointer;
        const ElfPose pose = life.pose(10, w);
        EXPECT_NEAR(pose.gaze.width, c.w, 1e-9);
        EXPECT_NEAR(pose.gaze.height, c.h, 1e-9);
    }
    ElfLife life(8);
    life.until = 1e9;
    // Each blink lasts 0.13 s; the next comes 2.4 to 6 s after one ends.
    std::vector<double> starts, ends;
    bool was = false;
    // 120 s in steps of 0.01 s. The longest cycle is 6 + 0.13 s, which leaves room for about 19
    // blinks, so the 15 asked for below holds for any draws.
    for (int i = 0; i < 12000; ++i) {
        const double t = i * 0.01;
        const bool blink = life.pose(t, day()).blink;
        if (blink && !was) starts.push_back(t);
        if (!blink && was) ends.push_back(t);
        was = blink;
    }
    ASSERT_GE(ends.size(), 15u);
    // The allowance is one sample of 0.01 s plus rounding, since a start or an end is seen at the
    // first sample after it happens.
    for (std::size_t i = 0; i < ends.size(); ++i) EXPECT_NEAR(ends[i] - starts[i], 0.13, 0.011);
    // The pause runs from the end of one blink to the start of the next, so each start is paired
    // with the end before it.
    for (std::size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GE(starts[i] - ends[i - 1], 2.4 - 0.011);
        EXPECT_LE(starts[i] - ends[i - 1], 6.0 + 0.011);
    }
}

TEST_F(ElfLifeTest, PosesOfTheActivities) {
    struct Case {
        Doing doing;
        double e;
        ElfPose want;
    };
    // Every expected pose starts from the neutral one, so a field a row does not set is expected
    // to keep its default.
    const auto pose = [](auto set) {
        ElfPose p;
        set(p);
        return p;
    };
    const double t0 = 100;
    Case cases[] = {
        {Doing::wave, 0.5, pose([](ElfPose& p) { p.armRight = 2.35 + 0.34 * std::sin(6.5), p.bob = 0.8, p.mouth = 1; })},
        {Doing::cocoa, 0.1, pose([](ElfPose& p) { p.holding = 4, p.sitting = true, p.armRight = 0.95; })},
        // sin(1.9 e) > 0.93 near e = π / 3.8: the sip.
        {Doing::cocoa, 0.8267, pose([](ElfPose& p) { p.holding = 4, p.sitting = true, p.armRight = 1.7, p.tilt = -0.07; })},
        {Doing::cheer, 0, pose([](ElfPose& p) { p.armLeft = 2.5, p.armRight = 2.5, p.mouth = 1, p.gaze = {0, -1}; })},
        {Doing::taste, 0, pose([](ElfPose& p) { p.armLeft = 0.5, p.armRight = 0.5, p.tilt = -0.16, p.mouth = 1, p.gaze = {0, -1}; })},
        {Doing::sweep, 0, pose([](ElfPose& p) { p.holding = 100, p.armLeft = 0.25, p.armRight = 0.5, p.gaze = {-0.3, 0.8}; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.doing));
        ElfLife life(8);
        // Putting the next blink far off keeps it from showing in the pose.
        life.blinkAt = 1e9;
        life.doing = c.doing;
        // The poses depend on how long the activity has run. Setting its start back by `e` asks
        // for that moment directly, and with `last` at the same time the step itself has no
        // length.
        life.began = t0 - c.e;
        life.until = 1e9;
        life.last = t0;
        ElfLife::World w = day();
        w.santa = c.doing == Doing::cheer; // without Santa a cheer ends at once
        ElfPose got = life.pose(t0, w);
        EXPECT_NEAR(got.armRight, c.want.armRight, 1e-9);
        EXPECT_NEAR(got.armLeft, c.want.armLeft, 1e-9);
        EXPECT_NEAR(got.tilt, c.want.tilt, 1e-9);
        EXPECT_EQ(got.mouth, c.want.mouth);
        EXPECT_EQ(got.holding, c.want.holding);
        EXPECT_EQ(got.sitting, c.want.sitting);
        EXPECT_EQ(got.gaze, c.want.gaze);
    }
    // The dance's hop: 2.2 at the top of each beat (1.9 beats a second), none between.
    ElfLife life(8);
    life.blinkAt = 1e9;
    life.doing = Doing::dance;
    life.began = 0;
    life.until = 1e9;
    // A sine is at its top a quarter of the way through a beat, about 0.13 s here. Half a beat
    // later it is at its bottom, where the hop is expected to be 0 and not negative.
    const double top = 0.25 / 1.9;
    EXPECT_NEAR(life.pose(top, day()).hop, 2.2, 1e-9);
    EXPECT_NEAR(life.pose(top + 0.5 / 1.9, day()).hop, 0, 1e-9);
    // Away: the neutral pose, and only the time goes on.
    life.away = true;
    // He is still marked as dancing, so the neutral pose shows that being away comes before the
    // activity.
    EXPECT_EQ(life.pose(5, day()), ElfPose{});
    EXPECT_EQ(life.last, 5);
}

TEST_F(ElfLifeTest, BriskIsPublishedThroughTheQueue) {
    // Held by pointer so that the life can be destroyed while its task is still in the queue.
    auto life = std::make_unique<ElfLife>(11);
    life->doing = Doing::walk;
    life->goal = 262;
    life->until = infinite;
    life->pose(1, day());
    EXPECT_FALSE(life->brisk()) << "not changed inside the step";
    queue().runPending();
    EXPECT_TRUE(life->brisk());
    // A task that finds the value already right does nothing.
    int heard = 0;
    Subscription s = life->brisk.subscribe([&](bool) { ++heard; });
    // Drops whatever the subscribing itself may have reported.
    heard = 0;
    life->doing = Doing::idle;
    life->until = 1e9;
    life->pose(1.1, day());
    life->brisk = false; // set by hand before the task runs
    // Setting the value by hand may have been heard, so the count starts again and covers the
    // queued task alone.
    heard = 0;
    queue().runPending();
    EXPECT_EQ(heard, 0);
    // A task that finds the life gone does nothing.
    life->doing = Doing::walk;
    // The change back to a walk posts a task that is still waiting when the life goes.
    life->pose(1.2, day());
    life.reset();
    EXPECT_NO_FATAL_FAILURE(queue().runPending());
}

} // namespace
} // namespace tw
