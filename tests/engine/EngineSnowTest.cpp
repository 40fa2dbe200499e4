// The live snow in the engine's frame: which overlays it shows, the frame rate it asks for, and
// the Dock it keeps located while snow lies on it.
#include "EngineTesting.h"

#include "app/OverlayHost.h"
#include "platform/x11/Overlay.h"

#include <numeric>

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

// A snowfall changes dots all over its display: its overlay's puts join them into fewer, larger
// boxes than the chains' few changed places get, and go back to the chains' joining once only
// piles lie.
TEST_F(SnowEngineTest, AnOverlayUnderASnowfallJoinsItsPutsIntoLargerBoxesThanOnlyPilesGet) {
    windows.records = {window(windowID, windowFrame)};
    snowOnly();
    start();
    run(4); // past the settings' and the new window's busy time
    Overlay& overlay = engine->overlays.at(1).host->overlay();
    ASSERT_GT(engine->snow.census().flakes, 0);
    EXPECT_EQ(overlay.boxCost(), snowfallPixelsPerPut);

    engine->snow.piles.at(windowID).dust(0.5);
    prefs->snow = false;
    queue.runPending();
    ASSERT_TRUE(runUntilTheAirClears(40));
    run(6); // the background snowfall's last 5.5 s
    ASSERT_TRUE(engine->snow.hasSnow(windowID)) << "the pile still lies";
    EXPECT_EQ(overlay.boxCost(), pixelsPerPut);
}

// A window shaken to and fro fast (320 pt each 0.04 s) throws its snow off whoever moves it: the
// pointer dragging its title bar, or the window manager or a program with no button held, as
// the window list reports the moves when it tells of them or only when read.
TEST_F(SnowEngineTest, AWindowShakenFastShedsItsSnowWhetherDraggedOrMovedWithoutAButton) {
    struct Case {
        const char* name;
        bool button;  // held through the shaking
        bool watched; // the window list tells of each move
    };
    for (const Case& c : {Case{"dragged", true, false}, Case{"moved, the list read", false, false},
                          Case{"moved, the list telling", false, true}}) {
        SCOPED_TRACE(c.name);
        windows.records = {window(windowID, windowFrame)};
        windows.watchable = c.watched;
        pointer.state.buttons = 0;
        snowOnly();
        start();
        run(3);
        ASSERT_EQ(engine->snow.piles.count(windowID), 1u);
        SnowPile& pile = engine->snow.piles.at(windowID);
        pile.dust(0.7);
        pile.dust(0.35);
        run(1);
        auto volume = [&] {
            const std::vector<float>& h = engine->snow.piles.at(windowID).heights;
            return std::accumulate(h.begin(), h.end(), 0.0);
        };
        const double before = volume();
        ASSERT_GT(before, 0);

        if (c.button) pointer.state.buttons = Pointer::left;
        double next = clock.media();
        for (int i = 0; i < 24; ++i) {
            windows.records = {window(windowID, windowFrame.translated(i % 2 ? -160 : 160, 0))};
            if (c.watched) windows.changed();
            next += 0.04;
            while (clock.media() < next - 1e-9) frame();
        }
        windows.records = {window(windowID, windowFrame)};
        if (c.watched) windows.changed();
        run(0.2);
        pointer.state.buttons = 0;
        run(0.5);
        EXPECT_LT(volume(), 0.5 * before) << "of " << before << " left";
        engine.reset();
    }
}

} // namespace
