// The live snow in the engine's frame: which overlays it shows, the frame rate it asks for, and
// the Dock it keeps located while snow lies on it.
#include "EngineTesting.h"

#include "app/OverlayHost.h"
#include "platform/x11/Overlay.h"

using namespace tw;
using namespace tw::test;

namespace {

const QRectF windowFrame(200, 200, 800, 500);
constexpr std::uint32_t windowID = 10;

class SnowEngineTest : public EngineTest {
protected:
    // Snow alone: no chain on a window or the Dock, so what is shown and how fast the frame runs
    // is the snow's doing.
    void snowOnly() {
        prefs->windowLights = false;
        prefs->dock = false;
        prefs->snow = true;
        prefs->snowAmount = SnowAmount::blizzard;
    }
    bool shown(std::uint32_t display) { return engine->overlays.at(display).host->overlay().isVisible(); }
    // Runs frames until the air is empty, for at most `seconds`; answers whether it emptied. The
    // flakes already falling land or leave at their own pace: up to half a minute on 1080 pt.
    bool runUntilTheAirClears(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            const Snow::Census c = engine->snow.census();
            if (c.flakes == 0 && c.chunks == 0) return true;
            frame();
        }
        return false;
    }
};

} // namespace

TEST_F(SnowEngineTest, SnowShowsTheOverlaysItFallsOnAndHidesThemOnceNothingFallsOrLies) {
    screens.records = {display(1, QRectF(0, 0, 1920, 1080)), display(2, QRectF(1920, 0, 1920, 1080))};
    windows.records = {window(windowID, windowFrame.translated(1920, 0))};
    snowOnly();
    start();
    run(3);
    ASSERT_EQ(engine->snow.piles.count(windowID), 1u) << "the decorated window gets a pile";
    EXPECT_TRUE(engine->snow.hasSnow(windowID));
    EXPECT_TRUE(shown(1)) << "snow falls over every display";
    EXPECT_TRUE(shown(2));

    // Snow and settling off: the piles melt in about 2.2 s, while the flakes still in the air
    // keep their displays' overlays on screen until they have landed or left.
    prefs->snow = false;
    prefs->snowSettles = false;
    queue.runPending();
    frame();
    ASSERT_GT(engine->snow.census().flakes, 0);
    EXPECT_TRUE(shown(1));
    EXPECT_TRUE(shown(2));
    ASSERT_TRUE(runUntilTheAirClears(40));
    run(8); // the background snowfall's last 5.5 s and the piles' melting
    EXPECT_TRUE(engine->snow.piles.empty());
    EXPECT_TRUE(engine->snow.fields.empty());
    EXPECT_FALSE(shown(1));
    EXPECT_FALSE(shown(2));
    EXPECT_EQ(rate(), 8) << "nothing is wanted any more";
}

TEST_F(SnowEngineTest, RateIsSixtyWhileFlakesAreInTheAirAndThirtyWhileOnlyPilesLie) {
    windows.records = {window(windowID, windowFrame)};
    snowOnly();
    start();
    run(4); // past the settings' and the new window's busy time
    ASSERT_GT(engine->snow.census().flakes, 0);
    EXPECT_EQ(rate(), 60);

    // Falling off with settling on: the piles take about 50 s to melt; the air clears sooner.
    engine->snow.piles.at(windowID).dust(0.5);
    prefs->snow = false;
    queue.runPending();
    ASSERT_TRUE(runUntilTheAirClears(40));
    run(3);
    ASSERT_TRUE(engine->snow.hasSnow(windowID)) << "the pile still lies";
    EXPECT_EQ(rate(), 30);
    EXPECT_TRUE(shown(1)) << "the pile is drawn";

    run(60);
    EXPECT_TRUE(engine->snow.piles.empty());
    EXPECT_EQ(rate(), 8);
}
