/*
 * Runs the panel's cues against settings kept in memory and checks the resulting values as well as
 * which keys were written, in what order. Store serves the cues that touch settings alone; PileCue
 * adds an engine with two displays and a window on each, for the cues that move snow. In PileCue
 * tests time stands still until the clock is advanced, and a delayed step runs when the queue is
 * then asked for its pending work, so both calls are needed, in that order. The test of the clear
 * cue works on the shared engine and platform instead.
 */
#include "app/Prefs.h"
#include "panel/Cue.h"
#include "platform/memory/Memory.h"
#include "support/EngineRig.h"
#include "PileFill.h"
#include "support/TestPlatform.h"
#include "../engine/EngineTesting.h"

#include <gtest/gtest.h>

using namespace tw;

namespace {

// prefs is declared last, so it is destroyed before the defaults and login item it was made from.
struct Store {
    MemoryDefaults defaults;
    MemoryLoginItem login;
    std::unique_ptr<Prefs> prefs;

    explicit Store(const QJsonObject& stored) {
        // Goes in ahead of the test's own values, which could therefore replace it.
        defaults.set("prefsVersion", 2);
        for (auto it = stored.begin(); it != stored.end(); ++it) defaults.set(it.key(), it.value());
        prefs = std::make_unique<Prefs>(defaults, login);
        // Whatever was logged while seeding and loading is dropped here, so the log starts empty
        // and holds just the cue's own writes.
        defaults.written.clear();
    }
};

} // namespace

TEST(Cue, SnowSwitchesOnWhatIsOffAndKeepsTheAmountUnlessOneIsGiven) {
    Store s({{"enabled", false}, {"snow", false}, {"snowSettles", false}, {"snowAmount", "blizzard"}});
    Cue::snow(*s.prefs, std::nullopt);
    EXPECT_TRUE(s.prefs->enabled());
    EXPECT_TRUE(s.prefs->snow());
    EXPECT_TRUE(s.prefs->snowSettles());
    EXPECT_EQ(s.prefs->snowAmount(), SnowAmount::blizzard);
    // The comparison covers order too, and the missing snowAmount shows that nullopt leaves that
    // key unwritten.
    EXPECT_EQ(s.defaults.written, (QStringList{"enabled", "snow", "snowSettles"}));

    // The amount already in force is not written again; switches already on are left alone.
    Store light({{"snow", true}, {"snowAmount", "light"}});
    // enabled and snowSettles are not stored for this case, so the empty log also depends on both
    // being on by default.
    Cue::snow(*light.prefs, SnowAmount::light);
    EXPECT_TRUE(light.defaults.written.isEmpty()) << light.defaults.written.join(',').toStdString();
    Cue::snow(*light.prefs, SnowAmount::snowy);
    EXPECT_EQ(light.defaults.written, (QStringList{"snowAmount"}));
    EXPECT_EQ(light.prefs->snowAmount(), SnowAmount::snowy);
}

TEST(Cue, StyleAndPaletteStepAroundTheirListsAndSwitchTheLightsOn) {
    Store s({{"enabled", false}, {"lights", false}, {"style", "globe"}, {"palette", "gold"}});
    Cue::nextStyle(*s.prefs);
    EXPECT_EQ(s.prefs->style(), BulbStyle::classic);
    EXPECT_TRUE(s.prefs->enabled());
    EXPECT_TRUE(s.prefs->lights());
    Cue::nextPalette(*s.prefs);
    EXPECT_EQ(s.prefs->palette(), Palette::classic);
    // The walk starts at classic, reached from gold above, and five more steps come back to it:
    // the cycle has five palettes and its wrap from gold to classic is crossed twice.
    const Palette order[] = {Palette::warm, Palette::candy, Palette::frost, Palette::gold, Palette::classic};
    for (Palette p : order) {
        Cue::nextPalette(*s.prefs);
        EXPECT_EQ(s.prefs->palette(), p);
    }
}

TEST(Cue, LightsToggleTwiceReturnsTheLightsAndLeavesTheMasterSwitchOn) {
    Store s({{"enabled", false}, {"lights", false}});
    Cue::toggleLights(*s.prefs);
    EXPECT_TRUE(s.prefs->lights());
    EXPECT_TRUE(s.prefs->enabled());
    Cue::toggleLights(*s.prefs);
    EXPECT_FALSE(s.prefs->lights());
    EXPECT_TRUE(s.prefs->enabled());

    // Turning the lights off never switches the master switch.
    Store off({{"enabled", false}, {"lights", true}});
    // The toggle goes by the lights setting alone. With lights true under a master switch that is
    // off, it turns the lights off rather than raising the master.
    Cue::toggleLights(*off.prefs);
    EXPECT_FALSE(off.prefs->lights());
    EXPECT_FALSE(off.prefs->enabled());
}

TEST(Cue, TableNamesAreLowerCase) {
    // The value has to test true as well, so that a name in the table has something to call.
    for (auto it = Cue::names().begin(); it != Cue::names().end(); ++it) {
        EXPECT_EQ(it.key(), it.key().toLower());
        EXPECT_TRUE(static_cast<bool>(it.value())) << it.key().toStdString();
    }
}

namespace {

// Window 10 lies on display 1 and window 20, at x 2200, on display 2, which begins at 1920.
// Comparing fill(10) with fill(20) therefore tells which display a cue reached.
class PileCue : public ::testing::Test, public test::EngineRig {
protected:
    void SetUp() override {
        // The platform and the settings are in place before Prefs is made. The engine is not
        // started here: each test calls start() itself.
        install();
        defaults.set("prefsVersion", 2);
        defaults.set("snow", true);
        defaults.set("santa", false);
        prefs = std::make_unique<Prefs>(defaults, login);
        screens.records = {test::display(1, QRectF(0, 0, 1920, 1080)), test::display(2, QRectF(1920, 0, 1920, 1080))};
        windows.records = {test::window(10, QRectF(200, 200, 800, 500)), test::window(20, QRectF(2200, 200, 800, 500))};
    }
    void TearDown() override {
        uninstall();
        // Puts the shared platform back for tests that run later in the same process, such as the
        // clear test, which relies on it.
        test::installSharedPlatform();
    }
    double fill(std::uint32_t id) { return test::pileFill(engine->snow, id); }
};

TEST_F(PileCue, DustsTheTargetDisplaysPilesNowAndTwiceMore) {
    start();
    frames(2);
    // No frame runs from here on: only the cue's dustings change the piles.
    for (auto& [id, p] : engine->snow.piles) std::fill(p.heights.begin(), p.heights.end(), 0.0f);
    // With display 2 as the target, window 20's pile should grow and window 10's stay at zero.
    engine->target = 2;
    Cue::pile(*prefs, *engine, 0.4);
    EXPECT_NEAR(fill(20), 0.4, 0.01);
    EXPECT_EQ(fill(10), 0) << "another display's pile is left alone";
    // Traced for 0.4: the call itself gives 0.4, the second dusting has come by 0.15 s and adds
    // 0.2, the third by 0.5 s and adds another 0.2, ending at 0.8.
    clock.advance(0.15);
    queue.runPending();
    EXPECT_NEAR(fill(20), 0.6, 0.01);
    clock.advance(0.35);
    queue.runPending();
    EXPECT_NEAR(fill(20), 0.8, 0.01);
    // A burst of cues only fills the piles up.
    engine->target.reset();
    // Twenty first dustings of 0.7 would add up to 14, so a fill of 1 shows the cap. Without a
    // target both displays' piles are dusted.
    for (int i = 0; i < 20; ++i) Cue::pile(*prefs, *engine, 0.7);
    clock.advance(1);
    queue.runPending();
    EXPECT_NEAR(fill(10), 1, 1e-4);
    EXPECT_NEAR(fill(20), 1, 1e-4);
}

TEST(Cue, ClearEmptiesTheSnowAndChangesNoSetting) {
    Snow& snow = Engine::shared().snow;
    test::SharedPlatform& platform = test::sharedPlatform();
    ScreenInfo screen;
    screen.id = 1;
    screen.cocoa = screen.quartz = screen.visible = QRectF(0, 0, 1440, 900);
    LayerPtr root = Layer::make();
    root->setFrame(screen.quartz);
    WindowSnapshot snap;
    snow.update({.falling = true,
                 .amount = SnowAmount::snowy,
                 .surfaces = {{7, QRectF(100, 300, 600, 400), 0, 1, 14, 14, nullptr, {}}},
                 .snap = snap,
                 .screens = {screen},
                 .roots = {{1, root}},
                 .now = 10,
                 .dt = 1.0 / 60});
    // Guards the test itself: without a pile to begin with, the checks after the cue would pass
    // for nothing.
    ASSERT_FALSE(snow.piles.empty());
    platform.defaults.written.clear();
    for (const char* name : {"clear", "pile"}) ASSERT_TRUE(Cue::names().contains(QString::fromLatin1(name)));
    // Table entries take no arguments, so this one acts on the shared engine, which is why the
    // snow above was put there.
    Cue::names()[QStringLiteral("clear")]();
    EXPECT_TRUE(snow.piles.empty());
    EXPECT_TRUE(snow.fields.empty());
    EXPECT_TRUE(root->sublayers().empty());
    EXPECT_TRUE(platform.defaults.written.isEmpty());
}

TEST_F(PileCue, PresentDropsAtMostEightAndPloughDustsThenSendsThePlough) {
    start();
    frames(2);
    ASSERT_TRUE(Cue::names().contains("present"));
    ASSERT_TRUE(Cue::names().contains("plough"));
    for (int i = 0; i < 9; ++i) Cue::present(*prefs, *engine);
    // Nine calls leave eight presents: the ninth adds none to the count.
    EXPECT_EQ(engine->snow.census().gifts, 8);

    for (auto& [id, p] : engine->snow.piles) std::fill(p.heights.begin(), p.heights.end(), 0.0f);
    Cue::plough(*prefs, *engine);
    EXPECT_NEAR(fill(10), 0.75, 0.01);
    Cue::plough(*prefs, *engine);   // a burst sends one plough
    EXPECT_FALSE(engine->snow.plowSent);
    // 0.69 s is just too early and 0.71 s is late enough, which pins the delay between dusting and
    // plough to about 0.7 s.
    clock.advance(0.69);
    queue.runPending();
    EXPECT_FALSE(engine->snow.plowSent);
    clock.advance(0.02);
    queue.runPending();
    EXPECT_TRUE(engine->snow.plowSent);
    engine->snow.balls.clear();   // the presents would keep the plough off their piles
    // The next frame takes up the request: plowSent falls back to false as the plough itself
    // appears.
    frame();
    EXPECT_TRUE(engine->snow.plow);
    EXPECT_FALSE(engine->snow.plowSent);
}

TEST_F(PileCue, PresentPileAndPloughSwitchTheSnowOn) {
    start();
    const std::pair<const char*, std::function<void()>> cues[] = {
        {"present", [&] { Cue::present(*prefs, *engine); }},
        {"pile", [&] { Cue::pile(*prefs, *engine, 0.7); }},
        {"plough", [&] { Cue::plough(*prefs, *engine); }},
    };
    for (const auto& [name, cue] : cues) {
        SCOPED_TRACE(name);
        // The cue before has switched these on, so they are reset for every round, and the log is
        // cleared after the assignments to keep them out of it.
        prefs->enabled = false;
        prefs->snow = false;
        prefs->snowSettles = false;
        prefs->snowAmount = SnowAmount::light;
        defaults.written.clear();
        cue();
        EXPECT_EQ(defaults.written, (QStringList{"enabled", "snow", "snowSettles"})) << "in that order, the amount kept";
        EXPECT_EQ(prefs->snowAmount(), SnowAmount::light);
    }
}

} // namespace
