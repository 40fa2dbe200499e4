#include "engine/Engine.h"
#include "app/L10n.h"
#include "app/Prefs.h"
#include "cabin/Cabin.h"
#include "desk/DeskWidget.h"
#include "desk/DeskWidgets.h"
#include "lights/LightShow.h"
#include "lights/Strands.h"
#include "panel/Director.h"
#include "panel/Updates.h"
#include "platform/memory/Memory.h"
#include "platform/memory/MemoryPlayers.h"
#include "shell/App.h"
#include "support/TestPlatform.h"

#include "toys/NowPlaying.h"
#include "toys/RecordPlayer.h"
#include "toys/Snowman.h"
#include "tour/Demo.h"
#include "tour/Welcome.h"
#include "wallpapers/Wallpapers.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace tw;

namespace {

constexpr int thingCount = 7;
using Shown = std::array<bool, thingCount>;
const char* const thingNames[thingCount] = {"record player", "cabin", "snowman", "notes", "clock", "advent", "strands"};

// A whole program's worth of start-up parts, fresh for each test, on the in-memory platform.
struct World {
    ManualClock time;
    ManualQueue queue{time};
    MemoryDefaults defaults;
    MemoryLoginItem login;
    MemoryScreens screens;
    MemoryWindowList windows;
    QTemporaryDir folder;
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<Strands> strands;
    Demo demo;
    std::unique_ptr<Engine> engine;
    // The record player on players and web of its own, made once the settings are.
    MemoryPlayers players;
    MemoryHttp http;
    NowPlaying nowPlaying{players, http};
    Lang lang{defaults, [] { return QStringList{"en"}; }};
    std::unique_ptr<RecordPlayer> recordPlayer;
    Cabin cabin;
    Snowman snowman;
    // Cards with a plain view: the rule shows and hides their panels.
    std::unique_ptr<DeskWidget> notesCard = DeskWidgets::makeNotes([](DeskWidget::Handle&) { return new QWidget; }, 3);
    std::unique_ptr<DeskWidget> clockCard = DeskWidgets::makeClock([](DeskWidget::Handle&) { return new QWidget; }, false);
    std::unique_ptr<DeskWidget> adventCard = DeskWidgets::makeAdvent([](DeskWidget::Handle&) { return new QWidget; });
    DeskWidget &notes = *notesCard, &clock = *clockCard, &advent = *adventCard;
    Wallpapers wallpapers;
    // Made once the settings are.
    std::unique_ptr<Welcome> tour;
    // A site of its own: the in-memory web answers nothing, and nothing leaves the machine.
    Updates updates{http, queue, QStringLiteral("https://updates.example/"), 41};
    std::unique_ptr<Director> director;
    Cue::Table cues;
    std::unique_ptr<AppDelegate> app;

    explicit World(const QJsonObject& stored = {}) {
        defaults.set("prefsVersion", 2);
        for (auto it = stored.begin(); it != stored.end(); ++it) defaults.set(it.key(), it.value());
        prefs = std::make_unique<Prefs>(defaults, login);
        recordPlayer = std::make_unique<RecordPlayer>(nowPlaying, *prefs, lang);
        tour = std::make_unique<Welcome>(demo, *prefs, lang, wallpapers);
        engine = std::make_unique<Engine>(*prefs, LightShow::shared());
        strands = std::make_unique<Strands>(
            Strands::Parts{*prefs, defaults, folder.filePath("strands.json"), queue, screens, windows, time});
        director = std::make_unique<Director>(defaults, *prefs, *engine);
        app = std::make_unique<AppDelegate>(AppDelegate::Parts{*engine, *prefs, demo, *recordPlayer, cabin, snowman, notes,
                                                               clock, advent, *strands, *tour, wallpapers, updates,
                                                               *director, cues});
    }

    void launch() {
        app->applicationDidFinishLaunching();
        queue.runPending();
    }

    Shown shown() const {
        return {recordPlayer->visible(), cabin.visible(), snowman.panelShown(), notes.visible(),
                clock.visible(),        advent.visible(), strands->wanted};
    }
    Published<bool>& own(int i) {
        Published<bool>* settings[thingCount] = {&prefs->recordPlayer, &prefs->cabin, &prefs->snowman, &prefs->notes,
                                                 &prefs->clock,        &prefs->advent, &strands->on};
        return *settings[i];
    }
    // Puts a thing into a state directly, past the visibility rule.
    void force(int i, bool visible) {
        switch (i) {
        case 0: recordPlayer->setVisible(visible); break;
        case 1: cabin.setVisible(visible); break;
        case 2: snowman.setVisible(visible); break;
        case 3: notes.setVisible(visible); break;
        case 4: clock.setVisible(visible); break;
        case 5: advent.setVisible(visible); break;
        default: strands->setVisible(visible); break;
        }
    }
};

// Puts the world's displays in place of the shared platform's while it lives.
struct InstalledScreens {
    explicit InstalledScreens(Screens& s) { Screens::install(&s); }
    ~InstalledScreens() { Screens::install(&test::sharedPlatform().screens); }
    InstalledScreens(const InstalledScreens&) = delete;
    InstalledScreens& operator=(const InstalledScreens&) = delete;
};

// Own settings on for the record player, snowman, clock and strands; off for the rest.
const QJsonObject mixed{{"recordPlayer", true}, {"cabin", false},      {"snowman", true},  {"notesCard", false},
                        {"clockCard", true},    {"adventCard", false}, {"strandsOn", true}};
const Shown mixedOn{true, false, true, false, true, false, true};
const Shown allOff{};

QJsonObject with(QJsonObject base, const char* key, const QJsonValue& value) {
    base.insert(QString::fromLatin1(key), value);
    return base;
}

} // namespace

TEST(Visibility, MasterSwitchOffHidesEverythingAndOnShowsWhatIsSwitchedOn) {
    World w(with(mixed, "enabled", false));
    w.launch();
    EXPECT_EQ(w.shown(), allOff);
    w.prefs->enabled = true;
    EXPECT_EQ(w.shown(), mixedOn);
    w.prefs->enabled = false;
    EXPECT_EQ(w.shown(), allOff);
}

TEST(Visibility, TourPreviewOfTheDeskShowsWhatIsSwitchedOnEvenWithTheMasterSwitchOff) {
    World w(with(mixed, "enabled", false));
    w.launch();
    w.demo.desk = true;
    EXPECT_EQ(w.shown(), mixedOn);
    // A thing switched off stays hidden in the preview too.
    w.prefs->snowman = false;
    EXPECT_FALSE(w.snowman.panelShown());
    w.demo.desk = false;
    EXPECT_EQ(w.shown(), allOff);
}

TEST(Visibility, EachThingFollowsItsOwnSettingAlone) {
    for (int i = 0; i < thingCount; ++i) {
        SCOPED_TRACE(thingNames[i]);
        World w(mixed);
        w.launch();
        ASSERT_EQ(w.shown(), mixedOn);
        const bool before = mixedOn[i];
        w.own(i) = !before;
        Shown expected = mixedOn;
        expected[i] = !before;
        EXPECT_EQ(w.shown(), expected);
    }
}

TEST(Visibility, AnUnrelatedSettingCallsNothingAndTheMasterSwitchCallsAllSeven) {
    World w(mixed);
    w.launch();
    // Put every thing into the state the rule would not give it: a call of its operation would
    // put it back.
    for (int i = 0; i < thingCount; ++i) w.force(i, !mixedOn[i]);
    Shown forced;
    for (int i = 0; i < thingCount; ++i) forced[i] = !mixedOn[i];

    w.prefs->snow = true;
    w.prefs->style = BulbStyle::globe;
    w.prefs->lights = false;
    w.prefs->clockHands = true;
    w.prefs->welcomed = true;
    w.demo.active = true;
    w.demo.snowing = true;
    EXPECT_EQ(w.shown(), forced);

    // Assigning the same value still delivers it: every thing is called once more.
    w.prefs->enabled = true;
    EXPECT_EQ(w.shown(), mixedOn);
}

TEST(Visibility, StrandChangesInOneTurnOfTheMainLoopQueueOneLayout) {
    World w(mixed);
    w.launch();
    const int layouts = w.strands->layouts();
    // The update check's next day waits in the queue throughout.
    EXPECT_EQ(w.queue.waiting(), 1u);

    w.strands->on = false;
    w.prefs->enabled = false;
    w.demo.desk = true;
    EXPECT_TRUE(w.strands->syncing);
    EXPECT_EQ(w.queue.waiting(), 2u);
    w.queue.runPending();
    EXPECT_EQ(w.strands->layouts(), layouts + 1);
    EXPECT_FALSE(w.strands->syncing);
    EXPECT_FALSE(w.strands->wanted);

    // The next change queues again.
    w.strands->on = true;
    EXPECT_EQ(w.queue.waiting(), 2u);
    EXPECT_TRUE(w.strands->wanted);
}

TEST(Visibility, AQueuedStrandLayoutOutlivingItsStoreDoesNothing) {
    ManualClock time;
    ManualQueue queue(time);
    MemoryDefaults defaults;
    MemoryLoginItem login;
    MemoryScreens screens;
    MemoryWindowList windows;
    QTemporaryDir folder;
    Prefs prefs(defaults, login);
    {
        Strands strands(Strands::Parts{prefs, defaults, folder.filePath("strands.json"), queue, screens, windows, time});
        strands.setVisible(true);
        ASSERT_EQ(queue.waiting(), 1u);
    }
    EXPECT_EQ(queue.runPending(), 1);
}

TEST(StartUp, OpensTheTourOnlyForANewUser) {
    for (bool welcomed : {false, true}) {
        SCOPED_TRACE(welcomed);
        World w(with(mixed, "welcomed", welcomed));
        w.launch();
        EXPECT_EQ(w.tour->windowVisible(), !welcomed);
    }
}

TEST(StartUp, StartsTheEngineAndTheUpdateCheckAndRestoresTheDirector) {
    for (bool directorOpen : {false, true}) {
        SCOPED_TRACE(directorOpen);
        World w(with(mixed, "directorOpen", directorOpen));
        EXPECT_FALSE(w.engine->started());
        w.launch();
        EXPECT_TRUE(w.engine->started());
        EXPECT_TRUE(w.updates.running());
        EXPECT_EQ(w.director->open(), directorOpen);
    }
}

TEST(StartUp, GivesTheEngineTheTourPreviewAndTheDeskThings) {
    World w;
    w.launch();
    const Engine::Neighbours& n = w.engine->neighbours;
    EXPECT_FALSE(n.tourActive());
    w.demo.active = true;
    w.demo.snowing = true;
    EXPECT_TRUE(n.tourActive());
    EXPECT_TRUE(n.tourSnowing());
    // None of the desk things has a panel yet: no card, no elf outdoors.
    EXPECT_FALSE(n.recordCard({}));
    EXPECT_TRUE(n.deskCards({}).empty());
    EXPECT_FALSE(n.elfOutdoors());
    EXPECT_EQ(n.elfWindow(), 0u);
}

TEST(CueLinks, NameIsTheLastPathComponentInLowerCaseForLumvineCueLinksOnly) {
    struct Case {
        const char* link;
        std::optional<QString> name;
    };
    const Case cases[] = {
        {"lumvine://cue/snow", QStringLiteral("snow")},
        {"lumvine://cue/SNOW", QStringLiteral("snow")},
        {"lumvine://cue/Santa", QStringLiteral("santa")},
        {"lumvine://cue/a/b/dance", QStringLiteral("dance")},
        {"lumvine://cue/snow/", QStringLiteral("snow")},
        {"lumvine://cue/snow?x=1#y", QStringLiteral("snow")},
        {"lumvine://cue/%53NOW", QStringLiteral("snow")},
        // An encoded slash belongs to the name; it does not start a new component.
        {"lumvine://cue/x%2Fsnow", QStringLiteral("x/snow")},
        {"lumvine://cue", QString()},
        {"lumvine://cue/", QString()},
        // Scheme and host are compared exactly as written.
        {"LUMVINE://cue/snow", std::nullopt},
        {"Lumvine://cue/snow", std::nullopt},
        {"lumvine://CUE/snow", std::nullopt},
        {"lumvine://c%75e/snow", std::nullopt},
        {"lumvine://other/snow", std::nullopt},
        {"lumvine://cues/snow", std::nullopt},
        {"lumvine:cue/snow", std::nullopt},
        {"lumvine:/cue/snow", std::nullopt},
        {"lumvine:///cue/snow", std::nullopt},
        {"https://cue/snow", std::nullopt},
        {"lumvines://cue/snow", std::nullopt},
        {"snow", std::nullopt},
        {"", std::nullopt},
        {"--lang", std::nullopt},
        // Broken encodings are no links at all.
        {"lumvine://cue/%zz", std::nullopt},
        {"lumvine://cue/sn ow", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(cueName(QString::fromUtf8(c.link)), c.name);
    }
}

TEST(CueLinks, RunTheNamedCuesInOrderAndIgnoreTheRest) {
    World w(mixed);
    QStringList ran;
    for (const char* name : {"snow", "santa", "dance"})
        w.cues.insert(QString::fromLatin1(name), [&ran, name] { ran << QString::fromLatin1(name); });

    w.app->open({"lumvine://cue/SNOW", "lumvine://cue/snow"});
    EXPECT_EQ(ran, (QStringList{"snow", "snow"}));

    ran.clear();
    w.app->open({"lumvine://other/santa", "lumvine://cue/sparkles", "https://cue/santa", "lumvine://cue/",
                 "lumvine://cue/" + QString(100000, u'x'), "lumvine://cue/sa%00nta", "lumvine://cue/%E2%80%AEatnas"});
    EXPECT_TRUE(ran.isEmpty()) << ran.join(u',').toStdString();

    ran.clear();
    w.app->open({"lumvine://cue/dance", "lumvine://cue/Santa"});
    EXPECT_EQ(ran, (QStringList{"dance", "santa"}));
}

TEST(CueLinks, TheTableRunsSettingsCuesByName) {
    World w(mixed);
    w.launch();
    // The program's own table acts on the shared settings store; a link written in capitals runs
    // the same cue.
    Prefs& shared = Prefs::shared();
    shared.snow = false;
    AppDelegate app(AppDelegate::Parts{*w.engine, shared, w.demo, *w.recordPlayer, w.cabin, w.snowman, w.notes,
                                       w.clock, w.advent, *w.strands, *w.tour, w.wallpapers, w.updates,
                                       *w.director, Cue::names()});
    app.open({"lumvine://cue/SNOW"});
    EXPECT_TRUE(shared.snow());
    app.open({"lumvine://cue/nosnow"});
    EXPECT_FALSE(shared.snow());
}

TEST(CueLinks, OddSpellingsFindThePresentAndPloughCues) {
    const Cue::Table& table = Cue::names();
    struct Case {
        const char* link;
        const char* cue;
    } cases[] = {
        {"lumvine://cue/PRESENT", "present"}, {"lumvine://cue/Present/", "present"},
        {"lumvine://cue/%50lough", "plough"}, {"lumvine://cue/plough?now", "plough"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const Cue::Action* action = cueFor(table, QString::fromUtf8(c.link));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action, &table.constFind(QString::fromLatin1(c.cue)).value());
    }
}

// The displays are read when the engine starts and again after each change of the arrangement,
// never in a frame: the record player's card and the cards' places come from their own panels.
// (On X11 each read of the list is a round trip to the server.)
TEST(FrameLoop, ReadsTheDisplaysOnlyAfterTheyChange) {
    World w(with(mixed, "enabled", true));
    w.screens.records = {DisplayRecord{1, "MAIN", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1.0, {}}};
    const InstalledScreens installed(w.screens);
    w.launch();
    ASSERT_TRUE(w.recordPlayer->visible());
    ASSERT_TRUE(w.snowman.panelShown());
    ManualClock& clock = test::sharedPlatform().clock;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            clock.advance(1.0 / 60);
            ASSERT_TRUE(test::sharedPlatform().links.latest()->fire());
        }
    };
    frames(2);
    const int settled = w.screens.reads;
    frames(120);
    EXPECT_EQ(w.screens.reads, settled) << "frames read the displays";
    // The frames did place the record player's card, from the panel alone.
    const int before = w.screens.reads;
    const auto card = w.engine->neighbours.recordCard(w.engine->screens);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->screen, 1u);
    EXPECT_EQ(w.screens.reads, before);

    // A second display: read again once the change is told, then no more.
    w.screens.records.push_back(DisplayRecord{2, "SIDE", {1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}, 1.0, {}});
    w.screens.changed();
    w.queue.runPending();
    test::sharedPlatform().queue.runPending();
    frames(2);
    EXPECT_GT(w.screens.reads, before) << "the change was not read";
    EXPECT_EQ(w.engine->screens.size(), 2u);
    const int changed = w.screens.reads;
    frames(120);
    EXPECT_EQ(w.screens.reads, changed) << "frames read the displays";
}

// With nothing to show the frame rests; the tour's preview, which shows on the decorations,
// wakes it, and its frames show the preview.
TEST(FrameLoop, TheToursPreviewWakesARestingFrame) {
    World w(QJsonObject{{"welcomed", true}, {"lights", false}, {"snow", false}, {"santa", false}});
    w.screens.records = {DisplayRecord{1, "MAIN", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1.0, {}}};
    const InstalledScreens installed(w.screens);
    w.launch();
    ManualClock& clock = test::sharedPlatform().clock;
    auto& link = dynamic_cast<ManualDisplayLink&>(*w.engine->link);
    clock.advance(1.0 / 60);
    link.fire();
    ASSERT_TRUE(link.resting());
    w.demo.active = true;
    EXPECT_FALSE(link.resting());
    clock.advance(1.0 / 60);
    link.fire();
    EXPECT_FALSE(link.resting());
    w.demo.active = false;
    clock.advance(1.0 / 60);
    link.fire();
    EXPECT_TRUE(link.resting());
}

TEST(StartUp, TheEngineReachesTheElfAtHome) {
    World w;
    w.launch();
    ElfLife& life = w.cabin.life;
    Engine& engine = *w.engine;
    using Doing = ElfLife::Doing;
    // A little snowman rolled: he speaks from the cabin when he stands before it, never from
    // inside, nor while he is out on the desktop (the cabin stands empty then).
    struct Case {
        Doing doing;
        bool away, speaks;
    } cases[] = {{Doing::idle, false, true}, {Doing::nap, false, false}, {Doing::home, false, false}, {Doing::idle, true, false}};
    for (const Case& c : cases) {
        life.doing = c.doing;
        life.away = c.away;
        life.words = std::nullopt;
        engine.snow.onLittleSnowman();
        EXPECT_EQ(life.words().has_value(), c.speaks) << int(c.doing) << c.away;
    }
    // He is a target while the cabin shows, uncovered, and he stands before it.
    life.away = false;
    life.doing = Doing::idle;
    life.last = 42;
    Engine::Neighbours& n = engine.neighbours;
    ASSERT_TRUE(w.cabin.desk());
    EXPECT_TRUE(n.cabinElfTarget(1080));
    w.cabin.desk()->setSeen(false);
    EXPECT_FALSE(n.cabinElfTarget(1080));
    w.cabin.desk()->setSeen(true);
    w.prefs->cabin = false;
    EXPECT_FALSE(n.cabinElfTarget(1080));
    // A hit dazes him for 3.2 s from the cabin's last frame.
    n.cabinElfStart(Engine::ElfDoing::dazed, n.cabinElfLast().value_or(0), 3.2);
    n.cabinElfSay(QStringLiteral("Oof!"));
    EXPECT_EQ(life.doing, Doing::dazed);
    EXPECT_DOUBLE_EQ(life.until, 45.2);
    EXPECT_EQ(life.words(), std::optional<QString>(QStringLiteral("Oof!")));
    EXPECT_EQ(int(n.cabinElfDoing()), int(Engine::ElfDoing::dazed));
}
