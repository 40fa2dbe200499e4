// The cues that act on the snowman, the elf and the whole show, their timelines on the manual
// queue, and the table of every cue name.
#include "app/Prefs.h"
#include "cabin/ElfOut.h"
#include "engine/Engine.h"
#include "panel/Cue.h"
#include "panel/Director.h"
#include "support/EngineRig.h"
#include "support/TestPlatform.h"
#include "toys/Snowman.h"
#include "platform/Screens.h"
#include "PanelRig.h"
#include "PileFill.h"

#include <QJsonValue>
#include "../engine/EngineTesting.h"
#include "../toys/SnowmanRig.h"

#include <gtest/gtest.h>

#include <map>

using namespace tw;

namespace {

// Records what the cues ask of the elf; `out` says whether he is away from home.
struct FakeElf {
    struct Request {
        ElfLife::Doing doing;
        double seconds;
        std::optional<QString> line;
        // Lets whole request lists be compared, including whether a line was given at all.
        bool operator==(const Request&) const = default;
    };
    std::vector<Request> requests;
    int lines = 0, outings = 0, homecomings = 0;
    bool out = false;

    // The callbacks are given by position, so their order must match the members of Cue::ElfCalls.
    // They capture this, so the fake has to outlive the calls it hands out and must not be moved
    // meanwhile.
    Cue::ElfCalls calls() {
        return Cue::ElfCalls{
            [this](ElfLife::Doing d, double s, const std::optional<QString>& l) { requests.push_back({d, s, l}); },
            [this] {
                ++lines;
                return QStringLiteral("Snow!");
            },
            [this] { ++outings; },
            [this] { return out; },
            [this] {
                // Coming home also clears `out`, so a second call home would find him there and
                // count nothing.
                ++homecomings;
                out = false;
            },
        };
    }
};

} // namespace

// Settings and model state before, one cue, and what it changed or called.
TEST(CueShow, SnowmanAndElfCuesChangeOnlyWhatTheyName) {
    struct Case {
        const char* what;
        int stage;
        bool shown;
        bool elfOut;
        std::function<void(test::SnowmanRig&, Snowman&, const Cue::ElfCalls&)> cue;
        int stageAfter;
        int waves;
        // Compared as a list, so both an extra write and a different order fail the case.
        QStringList written;   // settings stored, in order
        std::vector<FakeElf::Request> requests;
        int homecomings;
        int outings = 0;
    };
    using D = ElfLife::Doing;
    // These wrappers give the cues one common signature, though some need only the snowman, some
    // the settings and some the elf's calls.
    auto greet = [](test::SnowmanRig&, Snowman& s, const Cue::ElfCalls&) { Cue::snowmanHi(s); };
    auto startOver = [](test::SnowmanRig&, Snowman& s, const Cue::ElfCalls&) { Cue::snowmanStartOver(s); };
    auto piece = [](test::SnowmanRig& r, Snowman& s, const Cue::ElfCalls&) { Cue::snowmanPiece(*r.prefs, s); };
    auto home = [](test::SnowmanRig&, Snowman&, const Cue::ElfCalls& e) { Cue::callHome(e); };
    auto talk = [](test::SnowmanRig& r, Snowman&, const Cue::ElfCalls& e) { Cue::elfSays(*r.prefs, e); };
    auto dance = [](test::SnowmanRig& r, Snowman&, const Cue::ElfCalls& e) { Cue::elf(*r.prefs, e, D::dance, 9); };
    auto out = [](test::SnowmanRig& r, Snowman&, const Cue::ElfCalls& e) { Cue::elfOut(*r.prefs, e); };
    // A greeting waves only when the snowman is shown and has his head: stage 10 hidden gives 0
    // waves, stage 2 shown gives 0, stage 3 shown gives 1. A piece takes stage 4 to 5 and turns on
    // "enabled" but not "snowman". Calling home counts a homecoming only if the elf was out.
    const Case cases[] = {
        {"greeting, snowman hidden", 10, false, false, greet, 10, 0, {}, {}, 0},
        {"greeting, only two balls", 2, true, false, greet, 2, 0, {}, {}, 0},
        {"greeting, head on", 3, true, false, greet, 3, 1, {}, {}, 0},
        {"start-over with everything off", 7, false, false, startOver, 0, 0, {"snowmanStage"}, {}, 0},
        {"one piece leaves the snowman setting", 4, false, false, piece, 5, 0, {"enabled", "snowmanStage"}, {}, 0},
        {"call home at home", 0, false, false, home, 0, 0, {}, {}, 0},
        {"call home while out", 0, false, true, home, 0, 0, {}, {}, 1},
        {"talk: a line picked, a wave asked", 0, false, true, talk, 0, 0, {"enabled", "cabin"},
         {{D::wave, 1.6, QStringLiteral("Snow!")}}, 0},
        {"dance", 0, false, false, dance, 0, 0, {"enabled", "cabin"}, {{D::dance, 9, std::nullopt}}, 0},
        {"out", 0, false, false, out, 0, 0, {"enabled", "cabin"}, {}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::SnowmanRig rig;
        // All three switches start off, so a cue that turns one on has to write it and shows up in
        // the list. They are set before Prefs is rebuilt so that it starts from these values.
        rig.defaults.set("enabled", false);
        rig.defaults.set("cabin", false);
        rig.defaults.set("snowman", false);
        rig.prefs = std::make_unique<Prefs>(rig.defaults, rig.login);
        Snowman& s = c.shown ? rig.shown(c.stage) : *rig.snowman;
        s.stage = c.stage;
        FakeElf elf;
        elf.out = c.elfOut;
        // Forgets what the preparation wrote; from here on only the cue's own writes are recorded.
        rig.defaults.written.clear();
        c.cue(rig, s, elf.calls());
        EXPECT_EQ(s.stage(), c.stageAfter);
        EXPECT_EQ(s.waves(), c.waves);
        EXPECT_EQ(rig.defaults.written, c.written);
        EXPECT_EQ(elf.requests, c.requests);
        EXPECT_EQ(elf.homecomings, c.homecomings);
        EXPECT_EQ(elf.outings, c.outings);
    }
}

TEST(CueShow, TheShippedElfComesHomeFromAnyOutdoorMode) {
    ElfOut& elf = ElfOut::shared();
    // Home is among the modes too: calling him when he is already there has to leave him there.
    // The loop ends with the shared elf at home, whichever mode came before.
    for (ElfOut::Mode m : {ElfOut::Mode::home, ElfOut::Mode::held, ElfOut::Mode::air, ElfOut::Mode::stand}) {
        elf.mode = m;
        EXPECT_EQ(Cue::ElfCalls::shared().outdoors(), m != ElfOut::Mode::home);
        Cue::callHome(Cue::ElfCalls::shared());
        EXPECT_EQ(elf.mode, ElfOut::Mode::home);
    }
}

namespace {

// The snowman's stage each time it changes while `seconds` pass in steps of 5 ms.
std::map<int, int> stages(test::SnowmanRig& rig, double seconds) {
    // Keyed by stage, so if a stage were reached twice the later time would replace the earlier
    // one.
    std::map<int, int> when;   // stage reached → milliseconds after the start
    // The added half rounds to the nearest whole step. Nine seconds are 1800 steps; a quotient a
    // hair below that would otherwise be cut to 1799.
    const int steps = int(seconds / 0.005 + 0.5);
    // The starting stage is not recorded, only changes from it. That is why a full snowman already
    // knocked down to 0 has 1 as his first entry.
    int last = rig.snowman->stage();
    const double start = rig.clock.media();
    for (int i = 1; i <= steps; ++i) {
        // Each tick lands a hair past its whole 5 ms, so sums of steps do not drift below it.
        rig.pass(start + i * 0.005 + 1e-9 - rig.clock.media());
        // Looks once per tick, so each time is rounded up to a 5 ms mark, and two changes within
        // one tick would show only the second.
        if (rig.snowman->stage() != last) {
            last = rig.snowman->stage();
            when[last] = i * 5;
        }
    }
    return when;
}

} // namespace

TEST(CueShow, BuildingTheSnowmanAddsTheMissingPiecesOnItsTimeline) {
    struct Case {
        int stage;
        std::map<int, int> reached;   // stage → ms
    };
    // The first missing piece comes after 200 ms and the others 550 ms apart. From stage 4, six
    // pieces are missing and the last comes at 200 + 5 * 550 = 2950 ms. After a knock-down the
    // first comes at 900 ms and the tenth at 900 + 9 * 550 = 5850 ms.
    const Case cases[] = {
        {4, {{5, 200}, {6, 750}, {7, 1300}, {8, 1850}, {9, 2400}, {10, 2950}}},
        {9, {{10, 200}}},
        // Knocked down at once, then rebuilt whole from 0.9 s.
        {10, {{1, 900}, {2, 1450}, {3, 2000}, {4, 2550}, {5, 3100}, {6, 3650}, {7, 4200}, {8, 4750}, {9, 5300}, {10, 5850}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        test::SnowmanRig rig;
        rig.snowman->stage = c.stage;
        Cue::buildSnowman(*rig.prefs, *rig.snowman);
        EXPECT_TRUE(rig.prefs->enabled());
        EXPECT_TRUE(rig.prefs->snowman());
        // The knock-down happens inside the call, before any time passes, so it has to be checked
        // before stages() moves the clock.
        if (c.stage == 10) { EXPECT_EQ(rig.snowman->stage(), 0); }
        // Long enough for the last piece's "Ta-da!" to be hushed too.
        EXPECT_EQ(stages(rig, 9), c.reached);
        // Nothing may stay queued, or it would act on a snowman whose timeline is over.
        EXPECT_EQ(rig.queue.waiting(), 0u);
    }
}

TEST(CueShow, ABurstOfBuildsAndResetsEndsWithACompleteSnowman) {
    test::SnowmanRig rig;
    FakeElf elf;
    // Fifty builds 20 ms apart overlap within one second, with a start-over at rounds 0, 10, 20,
    // 30 and 40. The pokes of many builds are therefore waiting at the same time.
    for (int i = 0; i < 50; ++i) {
        Cue::buildSnowman(*rig.prefs, *rig.snowman);
        if (i % 10 == 0) Cue::snowmanStartOver(*rig.snowman);
        rig.pass(0.02);
    }
    // Longer than the 5.85 s a rebuild from a knock-down takes, so the last build's pokes are all
    // done too.
    rig.pass(7);
    EXPECT_EQ(rig.snowman->stage(), Snowman::complete);
    // A knock-down does not cancel pokes already queued: they rebuild him from nothing.
    Cue::buildSnowman(*rig.prefs, *rig.snowman);
    EXPECT_EQ(rig.snowman->stage(), 0);
    // One second covers the first poke at 0.9 s but not the second at 1.45 s, hence exactly one
    // piece.
    rig.pass(1);
    EXPECT_EQ(rig.snowman->stage(), 1);
    Cue::snowmanStartOver(*rig.snowman);
    // Brings the total to 7 s, past the last poke at 5.85 s. One of the ten was spent before the
    // start-over, so nine pieces are what remains.
    rig.pass(6);
    EXPECT_EQ(rig.snowman->stage(), 9) << "the nine pokes left of the build";
}

namespace {

// A complete engine on manual time, with two displays and one window on each, plus its own
// settings, snowman and fake elf. The tests here change settings through `prefs` and watch the
// effect in the engine.
class ShowCue : public ::testing::Test, public test::EngineRig {
protected:
    void SetUp() override {
        installWithSettings();
        // These settings go in before Prefs is created so that it starts from them; the same holds
        // for the two that follow.
        for (const char* key : {"lights", "santa", "cabin", "snowman"}) defaults.set(key, false);
        // Snow falls at first so that the windows have piles to dust.
        defaults.set("snow", true);
        defaults.set("enabled", true);
        prefs = std::make_unique<Prefs>(defaults, login);
        // The displays stand side by side: the first covers x from 0 to 1920, the second from 1920
        // to 3840. Window 10 at x = 200 is therefore on display 1 and window 20 at x = 2200 on
        // display 2. PileReadsTheTargetAnewAtEachStep depends on this split.
        screens.records = {test::display(1, QRectF(0, 0, 1920, 1080)), test::display(2, QRectF(1920, 0, 1920, 1080))};
        windows.records = {test::window(10, QRectF(200, 200, 800, 500)), test::window(20, QRectF(2200, 200, 800, 500))};
        start();
        // The engine needs frames after starting before the windows have piles; the tests index
        // them by window id.
        frames(2);
        snowman = std::make_unique<Snowman>(defaults);
    }
    // The snowman was built on this rig's defaults, so he goes before the rig is taken down. The
    // shared platform is then installed again for the tests that use the shared models.
    void TearDown() override {
        snowman.reset();
        uninstall();
        test::installSharedPlatform();
    }
    // Time moves first, then what has become due runs. No frame is drawn here, so what changes
    // comes from the queue.
    void pass(double seconds) {
        clock.advance(seconds);
        queue.runPending();
    }
    std::unique_ptr<Snowman> snowman;
    FakeElf elf;
};

TEST_F(ShowCue, EverythingRunsItsTimeline) {
    // Both rounds share one engine, so the second starts with what the first left behind. The
    // flags, pile heights and requests are cleared below for that reason.
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "snowman complete: he greets" : "snowman at 3: he is built");
        snowman->stage = complete ? 10 : 3;
        // Everything off again, with no frame after it: the piles stay.
        for (Published<bool>* p : {&prefs->enabled, &prefs->lights, &prefs->snow, &prefs->cabin, &prefs->snowman}) *p = false;
        engine->santa.sent = false;
        engine->snow.plowSent = false;
        // Only the heights are emptied. The pile entries have to stay, since the cue's dusting is
        // looked up in them right after the call.
        for (auto& [id, p] : engine->snow.piles) std::fill(p.heights.begin(), p.heights.end(), 0.0f);
        elf.requests.clear();
        // Presents are counted as a difference, because one dropped in the first round may still
        // be there in the second.
        const int gifts = engine->snow.census().gifts;

        Cue::everything(*prefs, *engine, *snowman, elf.calls());
        // At once: lights, snow (snowy), the cabin, and the piles dusted.
        EXPECT_TRUE(prefs->enabled());
        EXPECT_TRUE(prefs->lights());
        EXPECT_TRUE(prefs->snow());
        EXPECT_TRUE(prefs->snowSettles());
        EXPECT_EQ(prefs->snowAmount(), SnowAmount::snowy);
        EXPECT_TRUE(prefs->cabin());
        EXPECT_GT(engine->snow.piles.at(10).heights[5], 0);
        EXPECT_FALSE(engine->santa.sent);

        struct Step {
            double at;
            bool santa;
            int gifts;
            std::size_t elf;
            bool plough;
        };
        double now = 0;
        // Each event is checked just before and just at its time: Santa at 0.6 s, one present at
        // 1.8 s, the elf's dance at 2.4 s and the plough at 6.5 s. An event that came early would
        // fail the step before it.
        for (const Step s : {Step{0.59, false, 0, 0, false}, Step{0.6, true, 0, 0, false}, Step{1.79, true, 0, 0, false},
                             Step{1.8, true, 1, 0, false}, Step{2.39, true, 1, 0, false}, Step{2.4, true, 1, 1, false},
                             Step{6.49, true, 1, 1, false}, Step{6.5, true, 1, 1, true}}) {
            SCOPED_TRACE(s.at);
            // Advances by the difference from the last step. The extra microsecond keeps a rounded
            // sum from stopping just short of the time at which the action is due.
            pass(s.at - now + 1e-6);
            now = s.at + 1e-6;
            EXPECT_EQ(engine->santa.sent, s.santa);
            EXPECT_EQ(engine->snow.census().gifts - gifts, s.gifts);
            EXPECT_EQ(elf.requests.size(), s.elf);
            EXPECT_EQ(engine->snow.plowSent, s.plough);
            if (now < 3.0) { EXPECT_FALSE(prefs->snowman()); }
        }
        // The size is asserted because the next line reads the first element.
        ASSERT_EQ(elf.requests.size(), 1u);
        EXPECT_EQ(elf.requests[0], (FakeElf::Request{ElfLife::Doing::dance, 9, std::nullopt}));
        // Runs on to about 15.5 s. From stage 3 seven pieces are missing, the last 0.2 + 6 * 0.55
        // = 3.5 s after the build begins, so a build begun at 3.2 s is long finished.
        pass(9);
        // A complete snowman only greets (his panel is hidden here, so nothing shows); one that
        // is not is switched on and built up at 3.2 s onwards.
        EXPECT_EQ(prefs->snowman(), !complete);
        EXPECT_EQ(snowman->stage(), 10);
    }
}

TEST_F(ShowCue, ResetClearsTheSnowKnocksTheSnowmanDownAndCallsTheElfHome) {
    Cue::snow(*prefs, SnowAmount::blizzard);
    Cue::pile(*prefs, *engine, 0.5);
    snowman->stage = 6;
    elf.out = true;
    // The blizzard and pile cues above write settings of their own; without this they would be
    // counted as the reset's.
    defaults.written.clear();
    Cue::reset(*engine, *snowman, elf.calls());
    EXPECT_TRUE(engine->snow.piles.empty());
    EXPECT_EQ(snowman->stage(), 0);
    EXPECT_EQ(elf.homecomings, 1);
    EXPECT_EQ(defaults.written, QStringList{"snowmanStage"});
    EXPECT_TRUE(prefs->snow()) << "no setting changes";
}

TEST_F(ShowCue, PileReadsTheTargetAnewAtEachStep) {
    // Snow fell during the set-up, so the piles are emptied first and the fills below come from
    // the cue alone.
    for (auto& [id, p] : engine->snow.piles) std::fill(p.heights.begin(), p.heights.end(), 0.0f);
    auto fill = [&](std::uint32_t id) { return test::pileFill(engine->snow, id); };
    // Selects the display that the cue snows on. The first dusting runs inside the call, so window
    // 10 fills at once while window 20 on the other display gets nothing.
    engine->target = 1;
    Cue::pile(*prefs, *engine, 0.7);
    EXPECT_NEAR(fill(10), 0.7, 0.01);
    EXPECT_EQ(fill(20), 0);
    // Changed while later dustings are still queued. If the cue had kept the target from its
    // start, they would go to window 10 again; instead window 20 reaches 0.35 and then 0.7, and
    // window 10 stays at 0.7.
    engine->target = 2;
    pass(0.15);
    EXPECT_NEAR(fill(10), 0.7, 0.01);
    EXPECT_NEAR(fill(20), 0.35, 0.01);
    pass(0.35);
    EXPECT_NEAR(fill(20), 0.7, 0.01);
    EXPECT_NEAR(fill(10), 0.7, 0.01);
}

TEST(CueShow, TheTableHoldsEveryCueInItsOrder) {
    const QStringList expected = {"everything", "santa",   "plough",       "reset", "snow",   "flurries",
                                  "snowfall",   "blizzard", "nosnow",      "pile",  "present", "clear",
                                  "snowman",    "snowmanpiece", "snowmanhi", "hat",  "scarf",  "snowmanreset",
                                  "wave",       "dance",   "cheer",        "sweep", "cocoa",  "talk",
                                  "out",        "home",    "lights",       "style", "colors", "director"};
    EXPECT_EQ(Cue::order(), expected);
    // The expected names are all different, so an equal size together with each name being found
    // means that the table holds no extra cue.
    EXPECT_EQ(Cue::names().size(), expected.size());
    for (const QString& name : expected) EXPECT_TRUE(Cue::names().contains(name)) << name.toStdString();
}

// The shared models as the cue table finds them, put back afterwards; what the table's actions
// queued runs before the settings are restored.
struct SharedShow {
    // Declared first, so it is destroyed last: the settings are put back only after the destructor
    // below has run the leftovers and cleared the shared engine.
    test::PanelRestore restore;
    // Copied while the members are initialised, before the constructor's body replaces the list.
    std::vector<DisplayRecord> screensBefore = test::sharedPlatform().screens.records;
    SharedShow() {
        test::sharedPlatform().screens.records = {DisplayRecord{1, "1", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1, "One", {}}};
    }
    ~SharedShow() {
        // Queued actions still change settings and models when they run, so they are let out
        // before anything is put back.
        pass(10);
        // The "director" cue leaves its panel open; without that cue there may be no panel at all,
        // hence the check.
        if (QWidget* panel = Director::shared().panel()) panel->close();
        Engine::shared().snow.reset();
        Engine::shared().santa.sent = false;
        Engine::shared().snow.plowSent = false;
        test::sharedPlatform().screens.records = screensBefore;
    }
    // Static so that the checks in the table below can let time pass without holding the fixture
    // object.
    static void pass(double seconds) {
        test::sharedPlatform().clock.advance(seconds);
        test::sharedPlatform().queue.runPending();
    }
};

TEST(CueShow, EveryNameRunsItsOwnCue) {
    SharedShow show;
    Prefs& p = Prefs::shared();
    Engine& engine = Engine::shared();
    Snowman& snowman = Snowman::shared();
    ElfOut& elf = ElfOut::shared();
    auto& defaults = test::sharedPlatform().defaults;
    std::size_t waiting = 0;
    // Before each cue: snow off and not settling at the blizzard amount, lights and cabin off, a snowman of five
    // pieces, the elf out, nothing asked of Santa or the plough.
    const auto setUp = [&] {
        // Lets the previous cue's timeline run out before the state is set. A poke or plough still
        // waiting would otherwise land in the next cue's check.
        SharedShow::pass(10);
        p.enabled = true;
        p.snow = false;
        p.snowSettles = false;
        // Blizzard is the starting amount so that cues which set their own can be told apart:
        // "flurries" has to change it to light and "snowfall" to snowy, while "pile" and "present"
        // leave it alone.
        p.snowAmount = SnowAmount::blizzard;
        p.lights = false;
        p.cabin = false;
        p.style = BulbStyle::classic;
        p.palette = Palette::classic;
        // Five lies between the ends, so a reset to 0, a single piece to 6 and a full build to 10
        // each give a different stage.
        snowman.stage = 5;
        elf.mode = ElfOut::Mode::air;
        engine.santa.sent = false;
        engine.snow.plowSent = false;
        engine.snow.reset();
        // What these changes queued for now has run: `waiting` counts what stays for later.
        test::sharedPlatform().queue.runPending();
        // Comes after all the assignments above, which write settings too; several checks demand
        // an exact list of writes.
        defaults.written.clear();
        waiting = test::sharedPlatform().queue.waiting();
    };
    const int gifts0 = 0;
    struct Row {
        const char* name;
        // Runs right after the cue, before time passes, so it sees the immediate effect. A check
        // that needs the later one lets time pass itself.
        std::function<bool()> ran;
    };
    // The order inside a check matters, as && stops at the first failure. "plough" first sees that
    // no plough was sent, then passes 0.8 s and sees that it was. "snowman" checks stage 5, then
    // passes 3 s: five missing pieces end at 0.2 + 4 * 0.55 = 2.4 s.
    const Row rows[] = {
        {"everything", [&] { return p.lights() && p.snow() && p.snowAmount() == SnowAmount::snowy && p.cabin(); }},
        {"santa", [&] { return engine.santa.sent && !p.snow(); }},
        {"plough", [&] { return p.snow() && !engine.snow.plowSent && (SharedShow::pass(0.8), engine.snow.plowSent); }},
        {"reset", [&] { return snowman.stage() == 0 && elf.mode == ElfOut::Mode::home && !p.snow(); }},
        {"snow", [&] { return p.snow() && p.snowAmount() == SnowAmount::blizzard && engine.snow.census().gifts == gifts0; }},
        {"flurries", [&] { return p.snow() && p.snowAmount() == SnowAmount::light; }},
        {"snowfall", [&] { return p.snow() && p.snowAmount() == SnowAmount::snowy && !p.lights(); }},
        {"blizzard", [&] { return p.snow() && p.snowAmount() == SnowAmount::blizzard && defaults.written.contains("snow"); }},
        {"nosnow", [&] { return !p.snow() && defaults.written == QStringList{"snow"}; }},
        {"pile", [&] {
             // What the settings' change queued for now runs first: the two later dustings remain.
             test::sharedPlatform().queue.runPending();
             // Pending work is compared with the count taken in setUp, so anything already waiting
             // there for another reason does not disturb the result.
             return p.snow() && p.snowSettles() && p.snowAmount() == SnowAmount::blizzard &&
                    test::sharedPlatform().queue.waiting() == waiting + 2;
         }},
        // (The shared engine has not started: it has no display to drop the present on.)
        {"present", [&] { return p.snow() && p.snowAmount() == SnowAmount::blizzard && snowman.stage() == 5; }},
        {"clear", [&] { return defaults.written.isEmpty() && snowman.stage() == 5; }},
        {"snowman", [&] { return p.snowman() && snowman.stage() == 5 && (SharedShow::pass(3), snowman.stage() == 10); }},
        {"snowmanpiece", [&] { return snowman.stage() == 6; }},
        {"snowmanhi", [&] { return snowman.stage() == 5 && defaults.written.isEmpty(); }},
        {"hat", [&] { return defaults.written == QStringList{"snowmanHat"}; }},
        {"scarf", [&] { return defaults.written == QStringList{"snowmanScarf"}; }},
        {"snowmanreset", [&] { return snowman.stage() == 0 && elf.mode == ElfOut::Mode::air; }},
        {"wave", [&] { return p.cabin() && elf.mode == ElfOut::Mode::air; }},
        {"dance", [&] { return p.cabin(); }},
        {"cheer", [&] { return p.cabin(); }},
        {"sweep", [&] { return p.cabin(); }},
        {"cocoa", [&] { return p.cabin(); }},
        {"talk", [&] { return p.cabin(); }},
        {"out", [&] { return p.cabin(); }},
        {"home", [&] { return elf.mode == ElfOut::Mode::home && !p.cabin() && snowman.stage() == 5; }},
        {"lights", [&] { return p.lights() && !p.snow(); }},
        {"style", [&] { return p.style() == BulbStyle::fairy && p.palette() == Palette::classic; }},
        {"colors", [&] { return p.palette() == Palette::warm && p.style() == BulbStyle::classic; }},
        {"director", [&] { return Director::shared().open() && defaults.value("directorOpen") == QJsonValue(true); }},
    };
    // Ties the rows to the table: a cue added there without a check here stops the test.
    ASSERT_EQ(std::size(rows), std::size_t(Cue::order().size()));
    for (const Row& row : rows) {
        // Tries each name as written and in capitals. The table itself holds lower-case names, so
        // the lookup below lowers the name first.
        for (const QString& written : {QString::fromLatin1(row.name), QString::fromLatin1(row.name).toUpper()}) {
            SCOPED_TRACE(written.toStdString());
            setUp();
            const auto found = Cue::names().constFind(written.toLower());
            // Asserted because the iterator is called next, which is not allowed at the end
            // position.
            ASSERT_NE(found, Cue::names().constEnd());
            (*found)();
            EXPECT_TRUE(row.ran());
        }
    }
    // A name not in the table runs nothing.
    setUp();
    // The second name differs from a real cue only by its capital: the table matches exactly, and
    // ignoring case is up to whoever looks a name up.
    EXPECT_FALSE(Cue::names().contains(QStringLiteral("snowstorm")));
    EXPECT_FALSE(Cue::names().contains(QStringLiteral("Santa")));
}

} // namespace
