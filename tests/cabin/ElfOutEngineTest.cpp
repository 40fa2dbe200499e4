// The outdoor elf with a whole engine: a snowball target where he stands, covered by windows
// only among the desk panels, knocked off the way the ball flew; the engine reads the windows
// while he is out and never counts his own window among them.
#include "ElfOutRig.h"
#include "support/EngineRig.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

using namespace test::elfout;

WindowRecord engineWindow(std::uint32_t number, QRectF bounds) {
    WindowRecord r;
    r.number = number;
    r.bounds = bounds;
    r.pid = test::otherPid;
    r.owner = QStringLiteral("Editor");
    return r;
}

class ElfOutEngine : public ::testing::Test {
protected:
    void SetUp() override {
        e.install();
        e.screens.records = {DisplayRecord{1, "MAIN", {0, 0, 1920, 1080}, {0, 24, 1920, 1056}, 1.0, {}}};
        e.windows.records = {engineWindow(4711, QRectF(400, 500, 600, 400))};
        engine = &e.start();
        // Nothing else wants the windows.
        e.prefs->enabled = false;
        e.frames(2);
        rig.screens = ScreenInfo::all();
        ElfOut::Hooks hooks = rig.hooks();
        hooks.windows = [this] { return engine->elfWorld(); };
        elf = std::make_unique<ElfOut>(hooks, 3);
        rig.elf.reset();
        elf->joinEngine(*engine);
    }
    void TearDown() override {
        elf.reset();
        e.uninstall();
        test::installSharedPlatform();
    }
    // Stands him on `key` at x, through the rig's helper.
    void standOn(const Key& key, double x) {
        rig.elf.reset();
        rig.elf.swap(elf);
        rig.standOn(key, x);
        rig.frame();
        rig.elf.swap(elf);
    }

    test::EngineRig e;
    Engine* engine = nullptr;
    test::ElfOutRig rig;
    std::unique_ptr<ElfOut> elf;
};

TEST_F(ElfOutEngine, StandingHeIsATargetCoveredOnlyAmongTheDeskPanels) {
    struct Case {
        const char* name;
        Key on;
        double x;
        bool behind;
    } cases[] = {{"on a window", Key::window(4711), 600, false}, {"on a floor", Key::floor(0), 1500, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standOn(c.on, c.x);
        const std::vector<Snow::Target> targets = engine->snow.targets();
        ASSERT_EQ(targets.size(), 1u);
        EXPECT_EQ(targets[0].rect, QRectF(elf->pos.x - 20, 1080 - elf->pos.y - 44, 40, 78));
        EXPECT_EQ(targets[0].behindWindows, c.behind);
        // A ball from his left knocks him to the right.
        targets[0].hit(QPointF(elf->pos.x - 300, 500), true);
        EXPECT_EQ(elf->mode, Mode::air);
        EXPECT_GT(elf->vel.x, 0);
        EXPECT_EQ(elf->spin, 6);
        elf->goHome(0, std::nullopt, false);
        rig.now += 1;
    }
}

TEST_F(ElfOutEngine, WhileHeIsOutTheEngineReadsTheWindowsButNeverHisOwn) {
    const int atHome = e.windows.reads;
    e.run(2.5);
    EXPECT_EQ(e.windows.reads, atHome) << "nothing wants the windows while he is home";
    standOn(Key::window(4711), 600);
    // The server lists his window too, in front of everything.
    e.windows.records.insert(e.windows.records.begin(), engineWindow(elf->panelWindow(), QRectF(485, 360, 230, 250)));
    ASSERT_NE(elf->panelWindow(), 0u);
    const int before = e.windows.reads;
    e.run(2.5);
    EXPECT_GT(e.windows.reads, before);
    const Engine::ElfWorld world = engine->elfWorld();
    ASSERT_EQ(world.windows.size(), 1u);
    EXPECT_EQ(world.windows[0].id, 4711u);
    EXPECT_EQ(world.covers.size(), 1u) << "his window covers nothing";
    for (const TrackedWindow& t : engine->lastSnap.decorated) EXPECT_NE(t.id, elf->panelWindow());
    rig.elf.swap(elf);
    rig.frame();
    rig.elf.swap(elf);
    EXPECT_EQ(elf->plane, ElfOut::Plane::window(4711, 0)) << "he still stands just above 4711";
}

} // namespace
} // namespace tw
