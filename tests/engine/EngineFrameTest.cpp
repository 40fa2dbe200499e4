#include "EngineTesting.h"

#include "app/OverlayHost.h"
#include "platform/x11/Overlay.h"
#include "lights/LumvineLayer.h"

#include <QRegularExpression>

using namespace tw;
using namespace tw::test;

namespace {

const QRectF frontFrame(200, 200, 800, 500);
const QRectF backFrame(600, 300, 900, 600);

} // namespace

// The light show advances by the frame's clamped time; with no sound its silence grows by
// exactly that much each frame.
TEST_F(EngineTest, FrameTimeStartsAtOneSixtiethAndIsClampedBetweenOneTwoFortiethAndAFiftieth) {
    start();
    struct Step {
        double gap;
        double dt;
    } steps[] = {
        {0.5, 1.0 / 60}, // the first frame has nothing to measure from
        {5.0, 0.05},     // a stall
        {0.001, 1.0 / 240},
        {0.02, 0.02},
    };
    for (const Step& s : steps) {
        const double before = show.silentFor;
        frame(s.gap);
        EXPECT_NEAR(show.silentFor - before, s.dt, 1e-12) << "after a gap of " << s.gap;
    }
}

TEST_F(EngineTest, RateIsEightWhenNothingIsWantedAndTheRangeIsSetEveryFrame) {
    prefs->enabled = false;
    start();
    const int before = link().rangeChanges;
    frames(3);
    EXPECT_EQ(link().preferredFrameRateRange(), (FrameRateRange{8, 8, 8}));
    EXPECT_EQ(link().rangeChanges - before, 3);
    EXPECT_FALSE(engine->fast);
}

// With nothing to show the frame rests: no frame comes for minutes, and each thing that may
// make one wanted again brings the next frame at once. The bulbs drawn outside the frame (the
// cabin's, the control panel's preview) twinkle on at the light show's pace meanwhile.
TEST_F(EngineTest, WithNothingToShowTheFrameRestsUntilSomethingWakesIt) {
    prefs->lights = false;
    prefs->snow = false;
    prefs->rhythm = Rhythm::twinkle;
    start();
    auto settle = [&] {
        queue.runPending();
        frame();
        return link().resting();
    };
    ASSERT_TRUE(settle());
    EXPECT_TRUE(std::isinf(link().restFor)) << "nothing is due";
    EXPECT_EQ(paced(600), 0) << "frames came while nothing showed";

    // A bulb of the cabin's lights, asked while the frame rests, against a show that is told the time.
    LightShow told{audio};
    told.rhythm = Rhythm::twinkle;
    auto bulb = [](const LightShow& s) { return s.level(3, 3, 5, 1.9 * 3, 0.8 + 0.3 * 3); };
    double before = bulb(show);
    for (int i = 0; i < 12; ++i) {
        paced(0.25);
        told.t = clock.media();
        EXPECT_DOUBLE_EQ(bulb(show), bulb(told)) << "at " << clock.media();
        EXPECT_NE(bulb(show), before) << "the twinkle stood still";
        before = bulb(show);
    }

    struct Case {
        const char* name;
        std::function<void()> wake;
        std::function<void()> undo;
    } cases[] = {
        {"a setting", [&] { prefs->lights = true; queue.runPending(); }, [&] { prefs->lights = false; }},
        {"a present", [&] { engine->dropPresent(); }, [&] { engine->snow.reset(); }},
        {"the elf going out",
         [&] {
             engine->neighbours.elfOutdoors = [] { return true; };
             engine->elfWorld();
         },
         [&] { engine->neighbours.elfOutdoors = [] { return false; }; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(link().resting());
        const int wakes = link().wakes;
        c.wake();
        EXPECT_EQ(link().wakes, wakes + 1);
        EXPECT_FALSE(link().resting());
        EXPECT_GE(paced(1), 8) << "no frames followed";
        c.undo();
        EXPECT_TRUE(settle()) << "rests again";
    }
}

TEST_F(EngineTest, RateIsSixtyWhileWindowsAreBusyAndTheBeatPaceOnceAllIsCalm) {
    windows.records = {window(10, frontFrame)};
    start();
    // The first frame has too little lights debt for an idle chain update, and drops to 30;
    // at 30 every frame updates the chains, so the second makes the window's chain.
    frame();
    EXPECT_TRUE(engine->lumvines.empty());
    frame();
    ASSERT_EQ(engine->lumvines.size(), 1u);
    EXPECT_EQ(link().preferredFrameRateRange(), (FrameRateRange{30, 60, 60})) << "a new chain keeps the frame busy";
    EXPECT_TRUE(engine->fast);
    // A new chain keeps the frame busy for 2.5 s (the activity it caused) and 1.5 s (its youth).
    run(2.4);
    EXPECT_EQ(rate(), 60);
    run(0.2);
    // Calm, and a steady glow is all that changes: a frame at each beat of the slow pace.
    EXPECT_EQ(link().preferredFrameRateRange(), (FrameRateRange{SlowPace::glowBeats, SlowPace::glowBeats, SlowPace::glowBeats}));
    EXPECT_FALSE(engine->fast);
    const int changes = link().rangeChanges;
    frames(10);
    EXPECT_EQ(link().rangeChanges, changes) << "a steady pace leaves the link alone";

    // A settings change wakes the engine through the main queue: busy for 2.5 s.
    prefs->brightness = 0.9;
    queue.runPending();
    frame();
    EXPECT_EQ(rate(), 60);
    run(2.45);
    EXPECT_EQ(rate(), 60);
    run(0.1);
    EXPECT_EQ(rate(), SlowPace::glowBeats);
}

TEST_F(EngineTest, TheBeatPaceHoldsOnlyWhileSteadyChainsAreAllThatChanges) {
    // A calm chain on a window; then what a frame finds decides between a frame a beat of the
    // glow (5 a second) and the calm 30.
    struct Case {
        const char* what;
        std::function<void(EngineTest&)> set;
        double rate;
    };
    const std::vector<Case> cases = {
        {"a steady glow", [](EngineTest&) {}, SlowPace::glowBeats},
        {"the twinkle, whose fades show more than a level a frame",
         [](EngineTest& t) { t.prefs->rhythm = Rhythm::twinkle; }, 30},
        {"a button held down: a drag may start any moment",
         [](EngineTest& t) { t.pointer.state.buttons = Pointer::left; }, 30},
        {"the tour's preview", [](EngineTest& t) { t.engine->neighbours.tourActive = [] { return true; }; }, 30},
        {"the elf out of his cabin", [](EngineTest& t) { t.engine->neighbours.elfOutdoors = [] { return true; }; }, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        windows.records = {window(10, frontFrame)};
        start();
        run(3);
        ASSERT_EQ(rate(), SlowPace::glowBeats);
        c.set(*this);
        // Past the snapshot's pace, so the buttons are read.
        run(0.3);
        EXPECT_EQ(rate(), c.rate);
        pointer.state.buttons = 0;
        prefs->rhythm = Rhythm::steady;
        engine.reset();
    }
}

TEST_F(EngineTest, AFrameAtTheBeatPaceStepsAndLightsAChainAsItsThirtiethsAtThirtyWould) {
    // With the breeze on, a chain sways and glows over twenty seconds of frames a beat of the
    // glow apart exactly as a copy of it stepped and lit once for each thirtieth of a second in
    // the frame, ending where the frames end: the beat pace changes how often the chain is drawn,
    // not how it moves.
    prefs->breeze = true;
    windows.records = {window(10, frontFrame)};
    start();
    run(3);
    ASSERT_EQ(rate(), SlowPace::glowBeats);
    ASSERT_EQ(engine->lumvines.size(), 1u);
    Lumvine copy = engine->lumvines.at(10);
    const Lumvine settled = copy;
    double wide = 0; // the farthest a bulb swung, so the comparison is of a moving chain
    for (int f = 0; f < 100; ++f) {
        const double before = clock.media();
        frame(1 / SlowPace::glowBeats);
        const double now = clock.media(), dt = now - before;
        const int parts = int(std::lround(dt * 30));
        ASSERT_GT(parts, 1);
        for (int k = 1; k <= parts; ++k) {
            const double at = now - dt * (1 - double(k) / parts);
            copy.step(copy.origin, dt / parts, at, prefs->swing(), true);
            engine->light(copy, at, dt / parts);
        }
        const Lumvine& chain = engine->lumvines.at(10);
        ASSERT_EQ(chain.bulbs.size(), copy.bulbs.size());
        for (std::size_t i = 0; i < copy.x.size(); ++i) {
            ASSERT_NEAR(chain.x[i], copy.x[i], 1e-6) << "frame " << f << " point " << i;
            ASSERT_NEAR(chain.y[i], copy.y[i], 1e-6) << "frame " << f << " point " << i;
        }
        for (std::size_t i = 0; i < copy.bulbs.size(); ++i) {
            ASSERT_NEAR(chain.bulbs[i].angle, copy.bulbs[i].angle, 1e-6) << "frame " << f << " bulb " << i;
            ASSERT_NEAR(chain.bulbs[i].bright, copy.bulbs[i].bright, 1e-6) << "frame " << f << " bulb " << i;
            wide = std::max(wide, std::abs(chain.bulbs[i].angle - settled.bulbs[i].angle));
        }
    }
    EXPECT_EQ(rate(), SlowPace::glowBeats);
    EXPECT_GT(wide, 0.001) << "the breeze swings the bulbs";
}

TEST_F(EngineTest, SettingsChangeSetsLastActiveWhenTheQueuedWakeRuns) {
    start();
    frame();
    prefs->palette = Palette::gold;
    EXPECT_EQ(engine->lastActive, 0) << "only a hop on the main queue touches the engine";
    clock.advance(0.3);
    queue.runPending();
    EXPECT_EQ(engine->lastActive, clock.media());
}

TEST_F(EngineTest, FromEightToThirtyTheLinkStaysAtEightUntilSixtyIsChosen) {
    prefs->enabled = false;
    start();
    frames(2);
    ASSERT_EQ(rate(), 8);
    // Turned on without the wake reaching the engine (the queue is not run): wanted, but calm.
    prefs->enabled = true;
    frames(3);
    EXPECT_EQ(link().preferredFrameRateRange(), (FrameRateRange{8, 8, 8}));
    EXPECT_FALSE(engine->fast);
    // A window arrives: its new chain makes the frame busy and the link goes fast.
    windows.records = {window(10, frontFrame)};
    run(0.2);
    EXPECT_EQ(link().preferredFrameRateRange(), (FrameRateRange{30, 60, 60}));
}

// Santa waiting for his next flight shows nothing: the frame rests until half a second before
// it, and the flight starts within a frame of its time; a flight asked for starts at once.
TEST_F(EngineTest, SantaWaitingForHisFlightLeavesTheFrameRestingAndFliesOnTime) {
    prefs->windowLights = false;
    prefs->dock = false;
    prefs->santa = true;
    start();
    frame();
    const double due = engine->santa.nextAt;
    ASSERT_NEAR(due - clock.media(), 75, 1e-9);
    ASSERT_TRUE(link().resting());
    EXPECT_NEAR(link().restFor, 74.5, 1e-9);
    EXPECT_EQ(paced(due - 1 - clock.media()), 0);
    EXPECT_EQ(engine->lastSnap.decorated.size(), 0u);
    // Frames as the link brings them, until the flight starts.
    while (!engine->santa.ride && clock.media() < due + 1) frame(nextGap());
    ASSERT_TRUE(engine->santa.ride);
    EXPECT_GE(clock.media(), due);
    EXPECT_LE(clock.media(), due + 1.0 / 8 + 1e-9) << "the flight starts within an idle frame of its time";
    EXPECT_EQ(rate(), 60);
    // Flown: resting until the next one.
    while (engine->santa.ride) frame();
    frame();
    ASSERT_TRUE(link().resting());
    EXPECT_NEAR(link().restFor, engine->santa.nextAt - 0.5 - clock.media(), 1e-9);
    // Asked for: the frame wakes and he flies in it.
    engine->santa.send();
    EXPECT_FALSE(link().resting());
    frame();
    EXPECT_TRUE(engine->santa.ride);
    // Switched off: resting with nothing due.
    prefs->santa = false;
    while (engine->santa.ride) frame();
    frame();
    EXPECT_TRUE(link().resting());
    EXPECT_TRUE(std::isinf(link().restFor));
}

// How often the window list is read.
TEST_F(EngineTest, SnapshotsComeEverySixthOfASecondWhenIdle) {
    windows.records = {window(10, frontFrame)};
    start();
    frame();
    EXPECT_EQ(windows.reads, 1) << "the first frame reads";
    EXPECT_EQ(engine->lastSnap.interval, 0.25) << "a first read counts as one after a pause";
    EXPECT_TRUE(engine->lastSnap.fresh);
    frame(0.1);
    EXPECT_EQ(windows.reads, 1);
    EXPECT_FALSE(engine->lastSnap.fresh);
    frame(0.07);
    EXPECT_EQ(windows.reads, 2);
    EXPECT_NEAR(engine->lastSnap.interval, 0.17, 1e-9);
    // Ten idle seconds at 64 frames a second (times a binary fraction can hold exactly): a read
    // every 11 frames, the first frame at least a sixth of a second after the last read.
    frame(1.0 / 64);
    frame(1.0 / 64);
    const int before = windows.reads;
    frames(640, 1.0 / 64);
    EXPECT_EQ(windows.reads - before, 640 / 11);
    EXPECT_EQ(engine->lastSnap.interval, 11.0 / 64);
}

TEST_F(EngineTest, SnapshotsComeEveryFrameForOnePointTwoSecondsAfterAMove) {
    windows.records = {window(10, frontFrame)};
    start();
    run(1);
    windows.records = {window(10, frontFrame.translated(30, 0))};
    frame(0.2);
    EXPECT_TRUE(engine->lastSnap.moving);
    const double movedAt = clock.media();
    EXPECT_EQ(engine->movedAt, movedAt);
    EXPECT_EQ(engine->lastActive, movedAt) << "a move keeps the lights busy";
    // The window stands still again, but for 1.2 s every frame reads.
    int reads = windows.reads;
    while (clock.media() + 1.0 / 60 < movedAt + 1.2 - 1e-9) {
        frame();
        EXPECT_EQ(windows.reads, ++reads);
        EXPECT_FALSE(engine->lastSnap.moving);
    }
    run(0.1);
    reads = windows.reads;
    frame();
    frame();
    EXPECT_LE(windows.reads - reads, 1) << "back to a sixth of a second";
}

TEST_F(EngineTest, SnapshotsComeEveryFiftiethOfASecondWhileAButtonIsDown) {
    windows.records = {window(10, frontFrame)};
    start();
    run(2);
    pointer.state.buttons = Pointer::left;
    frame(1.0 / 4); // reads: the idle pace is long over
    const int before = windows.reads;
    // At 64 frames a second a read every 4 frames, the first at least 0.05 s after the last.
    frames(64, 1.0 / 64);
    EXPECT_EQ(windows.reads - before, 16);
    EXPECT_EQ(engine->lastSnap.interval, 4.0 / 64);
}

// A window list that tells of its changes (the X server's does) is read only after one: a calm
// desktop then neither reads the windows nor asks the pointer for its buttons, and a change
// brings the next frame at once, however calm the pace, and the chain follows the window in it.
TEST_F(EngineTest, ToldOfWindowChangesTheEngineReadsOnlyAfterOneAndFollowsAMoveAtOnce) {
    windows.watchable = true;
    windows.records = {window(10, frontFrame)};
    start();
    frame();
    EXPECT_EQ(windows.reads, 1) << "the first frame reads";
    run(4, 0.1);
    ASSERT_EQ(rate(), SlowPace::glowBeats) << "a steady glow is at the beat pace";
    EXPECT_EQ(windows.reads, 1) << "nothing changed: nothing read";
    EXPECT_EQ(pointer.reads, 0) << "nothing uses the pointer";

    // A button held down reads nothing either: the drag's first move will tell.
    pointer.state.buttons = Pointer::left;
    run(1, 0.1);
    EXPECT_EQ(windows.reads, 1);
    EXPECT_EQ(rate(), SlowPace::glowBeats);

    const QRectF moved = frontFrame.translated(40, 25);
    windows.records = {window(10, moved)};
    windows.changed();
    EXPECT_EQ(rate(), 60) << "the frame after a change comes at once";
    frame(0.01);
    EXPECT_EQ(windows.reads, 2);
    EXPECT_TRUE(engine->lastSnap.moving);
    EXPECT_EQ(engine->lumvines.at(10).origin, moved.topLeft()) << "the chain is carried along in that frame";
    EXPECT_EQ(rate(), 60) << "a moving window keeps the lights busy";

    // Read once a change, not once a frame, also at the busy pace.
    frames(30);
    EXPECT_EQ(windows.reads, 2);
    windows.changed();
    windows.changed();
    frame();
    frame();
    EXPECT_EQ(windows.reads, 3) << "changes told of together make one read";

    // A change of the displays reads again too: the windows are sorted out by display.
    screens.changed();
    frame();
    EXPECT_EQ(windows.reads, 4);
}

TEST_F(EngineTest, NoSnapshotWhileWindowsAreNotNeeded) {
    prefs->enabled = false;
    windows.records = {window(10, frontFrame)};
    start();
    run(1);
    EXPECT_EQ(windows.reads, 0);
    EXPECT_EQ(engine->snapAt, -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(engine->lastSnap.decorated.empty());

    // Window lights off but falling snow on: windows are needed for the snow.
    prefs->enabled = true;
    prefs->windowLights = false;
    prefs->snow = true;
    frame();
    EXPECT_EQ(windows.reads, 1);
    EXPECT_TRUE(engine->lumvines.empty());
    ASSERT_EQ(engine->surfaces().size(), 1u) << "the window still carries snow";

    // Everything off again: the pile's thin dusting goes with that frame, and with no pile left
    // the snapshot is dropped.
    prefs->snow = false;
    frame();
    EXPECT_TRUE(engine->snow.piles.empty());
    frame();
    EXPECT_EQ(engine->snapAt, -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(engine->lastSnap.occluders.empty());
}

// While snow is about, the frame asks for the pointer at its start and the snow's read later in
// that frame takes the answer: no round trip waited on. Every ask is taken by its own frame (an
// ask left over would answer some later read with an old place), and with no snow about the
// frame asks nothing.
TEST_F(EngineTest, WhileSnowIsAboutEachFrameAsksForThePointerEarlyAndTakesTheAnswerItself) {
    prefs->windowLights = false;
    prefs->santa = false;
    prefs->snow = true;
    windows.records = {window(10, frontFrame)};
    start();
    for (int i = 0; i < 40; ++i) {
        pointer.state.position = QPointF(300 + 7 * i, 200);
        frame();
        ASSERT_FALSE(pointer.asked.has_value()) << "frame " << i << " left its ask untaken";
        ASSERT_TRUE(engine->snow.hand().has_value());
        EXPECT_EQ(*engine->snow.hand(), pointer.state.position) << "frame " << i;
    }
    EXPECT_EQ(pointer.asks, 40);

    // Snow off: once the piles have gone, nothing asks or reads.
    prefs->snow = false;
    for (int i = 0; i < 60 * 60 && (!engine->snow.piles.empty() || engine->snow.lively()); ++i) frame();
    ASSERT_TRUE(engine->snow.piles.empty() && !engine->snow.lively());
    frame();
    const int asks = pointer.asks, reads = pointer.reads;
    run(1);
    EXPECT_EQ(pointer.asks, asks);
    EXPECT_EQ(pointer.reads, reads);
    EXPECT_FALSE(pointer.asked.has_value());
}

TEST_F(EngineTest, FrontOnlyGivesAChainToEachDisplaysFrontWindowButSnowToEveryWindow) {
    screens.records = {display(1, QRectF(0, 0, 1920, 1080)), display(2, QRectF(1920, 0, 1920, 1080))};
    windows.records = {window(10, frontFrame), window(11, backFrame), window(20, frontFrame.translated(1920, 0)),
                       window(21, backFrame.translated(1920, 0))};
    for (bool frontOnly : {true, false}) {
        SCOPED_TRACE(frontOnly);
        prefs->frontOnly = frontOnly;
        start();
        frames(2);
        std::vector<std::uint32_t> chains;
        for (const auto& [id, c] : engine->lumvines) chains.push_back(id);
        const std::vector<std::uint32_t> expected =
            frontOnly ? std::vector<std::uint32_t>{10, 20} : std::vector<std::uint32_t>{10, 11, 20, 21};
        EXPECT_EQ(chains, expected);
        std::vector<std::uint32_t> surfaces;
        for (const Snow::Surface& s : engine->surfaces()) surfaces.push_back(s.id);
        EXPECT_EQ(surfaces, (std::vector<std::uint32_t>{10, 11, 20, 21}));
        const Snow::Surface& back = engine->surfaces()[1];
        EXPECT_EQ(back.frame, backFrame);
        EXPECT_EQ(back.z, 1);
        EXPECT_EQ(back.screen, 1u);
        EXPECT_EQ(back.inset, 14);
        EXPECT_EQ(back.height, 14);
    }
}

TEST_F(EngineTest, CardSurfacesFollowTheNeighboursUnlessTheirDisplayIsFullScreen) {
    windows.records = {window(10, frontFrame)};
    prefs->snow = true;
    start();
    const QRectF record(1500, 800, 200, 200), notes(100, 900, 180, 120);
    engine->neighbours.recordCard = [&](const std::vector<ScreenInfo>&) {
        return std::optional<Engine::Card>(Engine::Card{recordPlayerSurfaceID, record, 1});
    };
    engine->neighbours.deskCards = [&](const std::vector<ScreenInfo>&) {
        return std::vector<Engine::Card>{{deskCardSurfaceID, notes, 1}};
    };
    frame();
    ASSERT_EQ(engine->surfaces().size(), 3u);
    const Snow::Surface& card = engine->surfaces()[1];
    EXPECT_EQ(card.id, recordPlayerSurfaceID);
    EXPECT_EQ(card.frame, record);
    EXPECT_EQ(card.z, 1) << "behind every listed window";
    EXPECT_EQ(card.inset, 26);
    EXPECT_EQ(card.height, 11);
    EXPECT_EQ(engine->surfaces()[2].id, deskCardSurfaceID);

    // Decorations off, but the elf outdoors keeps the windows read: the window still carries
    // snow, the cards do not.
    prefs->enabled = false;
    engine->neighbours.elfOutdoors = [] { return true; };
    frame(0.3);
    ASSERT_EQ(engine->surfaces().size(), 1u);
    EXPECT_EQ(engine->surfaces()[0].id, 10u);
    engine->neighbours.elfOutdoors = [] { return false; };

    // A full-screen window on the display hides the cards' surfaces.
    prefs->enabled = true;
    WindowRecord full = window(30, QRectF(0, 0, 1920, 1080));
    full.fullscreen = true;
    windows.records = {full};
    frame(0.3);
    ASSERT_TRUE(engine->lastSnap.fullscreen.count(1));
    for (const Snow::Surface& s : engine->surfaces()) EXPECT_LT(s.id, recordPlayerSurfaceID);
}

TEST_F(EngineTest, TheListenerRunsWhileLightsDanceToMusic) {
    struct Case {
        Rhythm rhythm;
        bool enabled, lights, windowLights, dock;
        bool listening;
    } cases[] = {
        {Rhythm::music, true, true, true, true, true},
        {Rhythm::music, true, true, false, true, true},  // the Dock's lights alone
        {Rhythm::music, true, true, true, false, true},  // the windows' alone
        {Rhythm::music, true, true, false, false, false},
        {Rhythm::music, true, false, true, true, false},
        {Rhythm::music, false, true, true, true, false},
        {Rhythm::twinkle, true, true, true, true, false},
        {Rhythm::steady, true, true, true, true, false},
    };
    start();
    for (const Case& c : cases) {
        prefs->rhythm = c.rhythm;
        prefs->enabled = c.enabled;
        prefs->lights = c.lights;
        prefs->windowLights = c.windowLights;
        prefs->dock = c.dock;
        frame();
        EXPECT_EQ(audio.listening(), c.listening) << rawValue(c.rhythm).toStdString() << " " << c.enabled << c.lights
                                                  << c.windowLights << c.dock;
        EXPECT_EQ(tap.running(), c.listening);
        EXPECT_EQ(show.rhythm, c.rhythm);
    }
    // The tour preview turns every light on, whatever the settings say.
    prefs->rhythm = Rhythm::music;
    prefs->enabled = false;
    engine->neighbours.tourActive = [] { return true; };
    frame();
    EXPECT_TRUE(audio.listening());
}

TEST_F(EngineTest, AListenerThatFailsToStartIsNotRetriedEveryFrame) {
    tap.failures[MemoryAudioTap::Step::createTap] = 5;
    prefs->rhythm = Rhythm::music;
    start();
    frames(10);
    EXPECT_EQ(tap.calls.count(QStringLiteral("createProcessTap Tindlewick")), 1);
    EXPECT_FALSE(audio.isRunning());
}

TEST_F(EngineTest, OnlyTheOverlaysOfDisplaysThatCarrySomethingAreShown) {
    screens.records = {display(1, QRectF(0, 0, 1920, 1080)), display(2, QRectF(1920, 0, 1920, 1080))};
    windows.records = {window(10, frontFrame.translated(1920, 0))};
    start();
    ASSERT_EQ(engine->overlays.size(), 2u);
    EXPECT_FALSE(engine->overlays.at(1).host->overlay().isVisible()) << "nothing is shown before a frame";
    frames(2);
    EXPECT_FALSE(engine->overlays.at(1).host->overlay().isVisible());
    EXPECT_TRUE(engine->overlays.at(2).host->overlay().isVisible());
    EXPECT_EQ(engine->lightsUsed, (std::vector<std::uint32_t>{2}));

    // The window closes: its chain fades for 0.32 s, then the overlay goes too.
    windows.records.clear();
    frame(0.2);
    EXPECT_TRUE(engine->overlays.at(2).host->overlay().isVisible()) << "the fading chain is still drawn";
    run(0.4);
    EXPECT_TRUE(engine->lumvines.empty());
    EXPECT_FALSE(engine->overlays.at(2).host->overlay().isVisible());
    EXPECT_TRUE(engine->lightsUsed.empty());
}

// The trace lists every frame once, in order, as "gap/wall/cpu" in milliseconds, however many
// frames come between two of its lines; without the variable the engine writes nothing.
TEST_F(EngineTest, TheTraceReportsEveryFramesGapAndWork) {
    struct Case {
        const char* name;
        double dt;
        int count;
    } cases[] = {
        {"sixty a second", 1.0 / 60, 90},
        // More frames than a line's list holds come between two lines four times a second.
        {"a thousand a second", 1.0 / 1000, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("TINDLEWICK_ENGINE_TRACE", "1");
        start();
        qunsetenv("TINDLEWICK_ENGINE_TRACE");
        // Each frame's work takes 1 ms, and half of that of the processor.
        engine->neighbours.tourActive = [this] {
            clock.advance(0.001);
            clock.spend(0.0005);
            return false;
        };
        testing::internal::CaptureStderr();
        frames(c.count, c.dt);
        engine.reset(); // no line is written at the end: the frames still waiting are not checked
        const QString out = QString::fromStdString(testing::internal::GetCapturedStderr());

        QStringList listed;
        static const QRegularExpression field(QStringLiteral(" frames \\[([^]]*)\\]"));
        for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = field.match(line);
            ASSERT_TRUE(m.hasMatch()) << line.toStdString();
            listed += m.captured(1).split(u',', Qt::SkipEmptyParts);
        }
        // At most a quarter of a second's frames (or one list's) wait for a line to come.
        ASSERT_GE(listed.size(), c.count - std::max(int(0.25 / c.dt), 64));
        ASSERT_LE(listed.size(), c.count);
        for (int i = 0; i < listed.size(); ++i) {
            const QStringList parts = listed[i].split(u'/');
            ASSERT_EQ(parts.size(), 3) << listed[i].toStdString();
            // The first frame has none before it; each later one began the frame time plus the
            // work of the frame before after it.
            const double gap = i == 0 ? 0 : (c.dt + 0.001) * 1000;
            EXPECT_NEAR(parts[0].toDouble(), gap, 0.01) << "frame " << i;
            EXPECT_NEAR(parts[1].toDouble(), 1, 0.001) << "frame " << i;
            EXPECT_NEAR(parts[2].toDouble(), 0.5, 0.001) << "frame " << i;
        }
    }

    start();
    testing::internal::CaptureStderr();
    frames(30);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(EngineTest, AtTheCalmPacesARopeAtRestStaysAtRestWhateverTheTimersJitter) {
    // A settled chain without the breeze, its frames at the calm pace of its rhythm (a beat of
    // the glow for the steady glow, a thirtieth of a second for the twinkle) give or take a few milliseconds
    // as a real timer's are: its wire and bulbs stay where they were drawn. The steady glow's
    // overlay then paints only at the glow's beats (five a second), never more.
    for (const auto& [rhythm, length] : {std::pair{Rhythm::steady, 1 / SlowPace::glowBeats}, std::pair{Rhythm::twinkle, 1.0 / 30}}) {
        SCOPED_TRACE(rawValue(rhythm).toStdString());
        prefs->rhythm = rhythm;
        windows.records = {window(10, QRectF(760, 450, 610, 420))};
        start();
        run(4);
        ASSERT_EQ(rate(), rhythm == Rhythm::steady ? SlowPace::glowBeats : 30);
        auto jittered = [&, length = length](int f) { frame(length * (1 + 0.04 * std::sin(1.7 * f))); };
        for (int f = 0; f < 30; ++f) jittered(f);
        OverlayHost& host = *engine->overlays.at(1).host;
        const LumvineLayer& layer = *engine->layers.at(10).layer;
        const QPainterPath cord = layer.cord->path();
        std::vector<QPointF> at;
        for (const LayerPtr& h : layer.holders) at.push_back(h->position());
        const int before = host.repaints();
        const double from = clock.media();
        while (clock.media() < from + 8) jittered(int(clock.media() * 1000));
        EXPECT_TRUE(layer.cord->path() == cord) << "the wire was laid again";
        for (std::size_t i = 0; i < at.size(); ++i) EXPECT_EQ(layer.holders[i]->position(), at[i]) << "bulb " << i;
        if (rhythm == Rhythm::steady) {
            EXPECT_LE(host.repaints() - before, int(std::ceil((clock.media() - from) * SlowPace::glowBeats)) + 1);
            EXPECT_GT(host.repaints() - before, 0) << "the glow still shows";
        }
        engine.reset();
    }
}
