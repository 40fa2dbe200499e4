/*
 * Checks how the engine follows a changing set of displays. Each test sets up fake screens,
 * windows and preferences, calls start(), and then steps frames by hand. A new arrangement takes
 * effect when the test edits screens.records and calls screens.changed(). Many checks come
 * straight after that call with no frame between, so they show what the call itself does, while
 * what drawing restores is checked after frames have run.
 */
#include "EngineTesting.h"

#include "app/OverlayHost.h"
#include "lights/LumvineLayer.h"
#include "platform/x11/Overlay.h"

using namespace tw;
using namespace tw::test;

namespace {

const QRectF left(0, 0, 1920, 1080);
// Shares the edge x = 1920 with the left display and has the same height, so turning its frame to
// bottom-left coordinates leaves y at 0.
const QRectF right(1920, 0, 1920, 1080);

// Two displays with one window wholly on each: window 10 spans x 200 to 1000, window 20 spans 2200
// to 3000. The engine is not started here, so a test can still change records and preferences
// first.
class DisplaysTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        prefs->frontOnly = false;
        screens.records = {display(1, left), display(2, right)};
        windows.records = {window(10, QRectF(200, 200, 800, 500)), window(20, QRectF(2200, 200, 800, 500))};
    }
    // Throws if display `id` has no overlay. The reference lasts only as long as that display's
    // overlay does.
    Overlay& overlay(std::uint32_t id) { return engine->overlays.at(id).host->overlay(); }
};

TEST_F(DisplaysTest, StartMakesAnOverlayPerDisplayAndALinkOnTheMainOne) {
    start();
    ASSERT_EQ(engine->overlays.size(), 2u);
    EXPECT_EQ(overlay(1).geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(overlay(2).geometry(), QRect(1920, 0, 1920, 1080));
    EXPECT_EQ(engine->overlays.at(2).wanted, QRectF(1920, 0, 1920, 1080)) << "bottom-left: the same here";
    EXPECT_EQ(engine->overlays.at(1).host->root()->bounds(), QRectF(0, 0, 1920, 1080));
    // No frame has run since start(), so there is nothing to show yet.
    EXPECT_FALSE(overlay(1).isVisible());
    ASSERT_EQ(links.made, 1);
    EXPECT_EQ(link().display, 1u);
    EXPECT_EQ(link().preferredFrameRateRange(), (FrameRateRange{30, 60, 60}));
    EXPECT_TRUE(engine->snow.fields.empty()) << "snow is off: no field is made";
}

TEST_F(DisplaysTest, UnpluggingADisplayRemovesItsOverlayAndResetsTheSnow) {
    defaults.set("snow", true);
    // Built anew to pick up the stored value, and before start(), so that the engine begins with
    // snow on.
    prefs = std::make_unique<Prefs>(defaults, login);
    start();
    run(1);
    ASSERT_EQ(engine->snow.fields.size(), 2u);
    ASSERT_EQ(engine->snow.piles.size(), 2u);
    ASSERT_TRUE(overlay(2).isVisible());
    ASSERT_EQ(engine->layers.size(), 2u);
    Overlay* gone = &overlay(2);
    // Clears the pointer as the overlay is destroyed, so the check below never touches a dead
    // object.
    QObject::connect(gone, &QObject::destroyed, [&] { gone = nullptr; });
    ManualDisplayLink* old = &link();

    screens.records = {display(1, left)};
    screens.changed();
    EXPECT_EQ(gone, nullptr) << "the overlay was destroyed";
    EXPECT_EQ(engine->overlays.size(), 1u);
    EXPECT_TRUE(engine->snow.fields.empty()) << "the snow starts afresh";
    EXPECT_TRUE(engine->snow.piles.empty());
    EXPECT_EQ(engine->snow.census().flakes, 0);
    EXPECT_TRUE(engine->layers.empty()) << "every chain's layer goes";
    // Window 20 is still in windows.records, so its chain outlives the display it was on.
    EXPECT_EQ(engine->lumvines.size(), 2u) << "the chains stay";
    EXPECT_EQ(links.made, 2) << "the link starts again";
    EXPECT_NE(&link(), old);

    // The chain on the display that is left gets its layer back at its next drawing.
    run(0.5);
    EXPECT_TRUE(engine->layers.count(10));
}

TEST_F(DisplaysTest, WhatCountsAsANewArrangement) {
    // `resets` tells whether the snow's fields and piles are dropped. The layers go in every case,
    // even when nothing changed.
    struct Case {
        const char* what;
        std::vector<DisplayRecord> records;
        bool resets;
    } cases[] = {
        {"nothing changed", {display(1, left), display(2, right)}, false},
        {"only the visible frame changed",
         {display(1, left), DisplayRecord{2, "2", right, right.adjusted(0, 0, 0, -40), 1, "Display"}},
         false},
        {"a third display came", {display(1, left), display(2, right), display(3, QRectF(3840, 0, 800, 600))}, true},
        {"a scale changed", {display(1, left), display(2, right, 2)}, true},
        {"a frame changed", {display(1, left), display(2, right.adjusted(0, 0, -640, -360))}, true},
        {"the order changed", {display(2, right), display(1, left)}, true},
        {"a number changed", {display(1, left), display(5, right)}, true},
    };
    defaults.set("snow", true);
    prefs = std::make_unique<Prefs>(defaults, login);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        run(0.5);
        // Without a field here, the cases that expect a reset would pass without proving anything.
        ASSERT_FALSE(engine->snow.fields.empty());
        // Display 1 keeps its number, frame and scale in every case, so its host must survive a
        // reset, and also coming second in the list.
        OverlayHost* kept = engine->overlays.at(1).host.get();
        screens.records = c.records;
        screens.changed();
        EXPECT_EQ(engine->snow.fields.empty(), c.resets) << "a reset leaves no field";
        EXPECT_EQ(engine->snow.piles.empty(), c.resets) << "... and no pile";
        EXPECT_EQ(engine->overlays.size(), c.records.size());
        EXPECT_EQ(engine->overlays.at(1).host.get(), kept) << "an overlay whose display stays is kept";
        for (const DisplayRecord& r : c.records) {
            // Looked up by display number, not by place: when 2 becomes 5, an overlay must exist
            // under 5.
            const Engine::DisplayOverlay& o = engine->overlays.at(r.number);
            EXPECT_EQ(o.host->overlay().geometry(), r.frame.toRect());
            EXPECT_EQ(o.scale, r.scale);
            EXPECT_EQ(o.host->root()->contentsScale(), r.scale);
        }
        EXPECT_TRUE(engine->layers.empty());
        // Back to the starting pair, so that each case is compared with the same arrangement.
        screens.records = {display(1, left), display(2, right)};
        engine.reset();
    }
}

TEST_F(DisplaysTest, AfterADisplayChangeACalmDesktopGoesBackToItsCalmPace) {
    // Thirty with twinkling chains, a frame a beat with steadily glowing ones.
    for (const auto& [rhythm, calm] : {std::pair{Rhythm::twinkle, 30.0}, std::pair{Rhythm::steady, SlowPace::glowBeats}}) {
        SCOPED_TRACE(rawValue(rhythm).toStdString());
        prefs->rhythm = rhythm;
        start();
        run(3);
        ASSERT_EQ(rate(), calm);
        // The records are the same as before; the call alone is enough to renew the link.
        screens.changed();
        EXPECT_EQ(rate(), 60) << "a new link starts fast";
        frame();
        EXPECT_EQ(rate(), calm);
        engine.reset();
    }
}

TEST_F(DisplaysTest, WithNoDisplayNoFrameRunsUntilOneComesBack) {
    start();
    run(0.5);
    screens.records.clear();
    screens.changed();
    // No link has replaced it, so link() still answers the stopped one.
    EXPECT_FALSE(link().valid()) << "the old link is stopped and no new one made";
    EXPECT_EQ(links.made, 1);
    EXPECT_TRUE(engine->overlays.empty());
    screens.records = {display(1, left)};
    screens.changed();
    // The link is made within the call, since no frame could run to make it.
    EXPECT_EQ(links.made, 2);
    EXPECT_TRUE(link().valid());
}

TEST_F(DisplaysTest, TheElfsWorldIsReadEvenWhileNoWindowIsNeeded) {
    prefs->enabled = false;
    start();
    run(0.5);
    // Shows that the read counted below comes from elfWorld() and not from the frames before it.
    ASSERT_EQ(windows.reads, 0);
    engine->neighbours.elfWindow = [] { return 20u; };
    const Engine::ElfWorld world = engine->elfWorld();
    EXPECT_EQ(windows.reads, 1);
    ASSERT_EQ(world.windows.size(), 1u) << "his own window is left out";
    EXPECT_EQ(world.windows[0].id, 10u);
    EXPECT_EQ(world.covers.size(), 1u);
    EXPECT_EQ(engine->snapAt, clock.media());
    // The clock has not moved since the first call, so the snapshot just taken is used again.
    engine->elfWorld();
    EXPECT_EQ(windows.reads, 1) << "a snapshot exists now";
}

TEST_F(DisplaysTest, DisplaysAreNamedForTheDirector) {
    // Only the second display loses its name; it falls back to "Display 2", while the first keeps
    // its own.
    screens.records[1].name.clear();
    start();
    const auto displays = engine->displays();
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0], std::make_pair(1u, QStringLiteral("Display")));
    EXPECT_EQ(displays[1], std::make_pair(2u, QStringLiteral("Display 2")));
}

} // namespace
