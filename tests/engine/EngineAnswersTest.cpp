// How the engine answers snowballs and presents through its neighbours: the desk snowman's hits
// and throw-back, the elf at home and outdoors, the little snowmen, caught balls, opened presents
// and dropping a present.
#include "EngineTesting.h"

#include <QStringList>

#include <cmath>

namespace tw {
namespace {

// Runs a real engine among fake neighbours. The fakes read and write the fields below through
// `this` at the moment they are called, so a test may set a field before the start or change it
// later, and then compare what was recorded.
class EngineAnswers : public test::EngineTest {
protected:
    // Tests with a table call this again for each case, on top of the call gtest makes before the
    // test. So it must put back every field of the fakes: a field added below but not here would
    // carry over from one case to the next.
    void SetUp() override {
        test::EngineTest::SetUp();
        stage = pelted = waves = 0;
        shown = true;
        snowmanBox.reset();
        hand.reset();
        snowmanLines.clear();
        elfLines.clear();
        doing = Engine::ElfDoing::idle;
        away = false;
        started.clear();
        cabinBox.reset();
        mode = Engine::ElfMode::home;
        body = QPointF();
        plane = Engine::ElfPlane::none;
        bonks.clear();
    }

    // What the fake neighbours were asked to do.
    int stage = 0;
    // Counts the hits passed on to the snowman.
    int pelted = 0;
    int waves = 0;
    bool shown = true;
    // Empty means he offers no target, so snowballs have nothing of his to hit.
    std::optional<QRectF> snowmanBox;
    std::optional<QPointF> hand;
    // The snowman's lines begin with "cheer " or "say ", so one list keeps both the order and the
    // way each line was given.
    QStringList snowmanLines, elfLines;
    Engine::ElfDoing doing = Engine::ElfDoing::idle;
    bool away = false;
    // What the cabin elf was told to do, with the start time he was given.
    std::vector<std::pair<Engine::ElfDoing, double>> started;
    std::optional<QRectF> cabinBox;
    Engine::ElfMode mode = Engine::ElfMode::home;
    QPointF body;
    Engine::ElfPlane plane = Engine::ElfPlane::none;
    std::vector<QPointF> bonks;

    // Call this after the test has set its fields and preferences. The neighbours are put in
    // before `start`, so the engine's first frame already has them, and two frames pass before the
    // test looks.
    Engine& startWithNeighbours() {
        // A test that made its own preferences keeps them.
        if (!prefs) prefs = std::make_unique<Prefs>(defaults, login);
        engine = std::make_unique<Engine>(*prefs, show);
        Engine::Neighbours& n = engine->neighbours;
        n.snowmanTarget = [this](double) { return snowmanBox; };
        n.snowmanHand = [this](double) { return hand; };
        n.snowmanStage = [this] { return stage; };
        n.snowmanShown = [this] { return shown; };
        n.snowmanPelted = [this] {
            ++pelted;
            // The fake grows by one piece for each hit, as the engine expects of the real one, and
            // stops at ten.
            if (stage < 10) ++stage;
        };
        n.snowmanCheer = [this](const QString& line) { snowmanLines << "cheer " + line; };
        n.snowmanSay = [this](const QString& line) { snowmanLines << "say " + line; };
        n.snowmanWave = [this] { ++waves; };
        n.cabinElfTarget = [this](double) { return cabinBox; };
        n.cabinElfDoing = [this] { return doing; };
        n.cabinElfAway = [this] { return away; };
        // A fixed time, easy to tell from the clock's, which shows up again as the start of the
        // daze.
        n.cabinElfLast = [] { return std::optional<double>(42); };
        n.cabinElfStart = [this](Engine::ElfDoing d, double now, double lasting) {
            started.emplace_back(d, now);
            // Checked inside the fake, so it holds for each action started in any of these tests.
            EXPECT_EQ(lasting, 3.2);
        };
        n.cabinElfSay = [this](const QString& line) { elfLines << line; };
        n.elfMode = [this] { return mode; };
        n.elfPosition = [this] { return body; };
        n.elfPlane = [this] { return plane; };
        n.elfBonk = [this](QPointF push) { bonks.push_back(push); };
        engine->start();
        frames(2);
        return *engine;
    }

    std::vector<Snow::Target> targets() { return engine->snow.targets(); }
    std::size_t balls() { return engine->snow.balls.size(); }
};

TEST_F(EngineAnswers, AHitBuildsTheSnowmanUntilHeIsCompleteThenHeThrowsBack) {
    struct Case {
        const char* name;
        int stage;
        bool byHand;
        bool throws;
    } cases[] = {
        {"nine pieces", 9, false, false},
        {"complete, thrown by a little snowman", 10, false, true},
        {"complete, thrown by hand", 10, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases are separated by a full `SetUp` and `TearDown`, so the engine, clock and queue do
        // not carry a waiting throw over to the next one.
        SetUp();
        snowmanBox = QRectF(1500, 700, 84, 190);
        hand = QPointF(1610, 760);
        pointer.state.position = QPointF(300, 500);
        stage = c.stage;
        Engine& e = startWithNeighbours();
        const auto list = targets();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_TRUE(list[0].behindWindows);
        const QPointF from(900, 400);
        // Calls the target's own hit directly, without flying a ball there. Nine pieces become ten
        // with this hit, but he answers only if he was complete before it.
        list[0].hit(from, c.byHand);
        EXPECT_EQ(pelted, 1);
        EXPECT_EQ(stage, 10);
        const std::size_t before = balls();
        // 0.69 seconds is still too early and 0.71 is late enough, so the throw must fall between
        // the two.
        clock.advance(0.69);
        queue.runPending();
        EXPECT_EQ(balls(), before);
        clock.advance(0.02);
        queue.runPending();
        ASSERT_EQ(balls(), before + (c.throws ? 1 : 0));
        EXPECT_EQ(waves, c.throws ? 1 : 0);
        if (c.throws) {
            const Snow::Ball& b = *e.snow.balls.back();
            // Thrown by hand, the ball came from the user, so he aims at the pointer where it is
            // now. Otherwise he aims at the place the ball was thrown from.
            const QPointF aim = c.byHand ? pointer.state.position : from;
            const QPointF d = aim - *hand;
            // The flight time grows with the distance but stays from 0.7 to 1.3 seconds. From the
            // hand to the pointer it is -1310 across and -260 down, about 1336 in all. Divided by
            // 480 that is 2.8, so 1.3 is used.
            const double t = std::clamp(std::hypot(d.x(), d.y()) / 480, 0.7, 1.3);
            EXPECT_EQ(QPointF(b.x, b.y), *hand);
            EXPECT_NEAR(b.vx, d.x() / t, 1e-9);
            // Chosen so that vy * t + 750 * t * t comes to d.y, which lands the ball on the aim
            // after t. For the pointer that is -200 - 975 = -1175, upwards, since y grows
            // downwards.
            EXPECT_NEAR(b.vy, (d.y() - 750 * t * t) / t, 1e-9);
            EXPECT_EQ(b.volume, 110);
            // The two flags are opposites here: a ball back at the user hunts, one back at a
            // little snowman is friendly.
            EXPECT_EQ(b.friendly, !c.byHand);
            EXPECT_EQ(b.hunting, c.byHand);
            EXPECT_EQ(b.from, *hand);
            // The hit above was called directly and is no throw, so the one counted is his.
            EXPECT_EQ(e.snow.throwsSoFar, 1);
        }
        TearDown();
    }
}

TEST_F(EngineAnswers, TheThrowBackNeverHitsTheSnowmanHimself) {
    // His hand is right of his box; the pointer is far to his left, so the ball rises through it.
    snowmanBox = QRectF(1500, 700, 84, 190);
    // The box ends at 1584, so the ball starts 30 to the right of it. By the formula of the test
    // above it leaves at about -1088 across and -1113 upwards, and crosses the edge near y 750,
    // between the box's 700 and 890.
    hand = QPointF(1614, 780);
    pointer.state.position = QPointF(200, 600);
    stage = 10;
    startWithNeighbours();
    targets()[0].hit(QPointF(100, 100), true);
    // Past the delay before the throw, so the ball is in the air for the check below.
    clock.advance(0.8);
    queue.runPending();
    ASSERT_EQ(balls(), 1u);
    // Long enough for the whole flight, through his box and away. A second hit would have raised
    // `pelted` to 2.
    run(3);
    EXPECT_EQ(pelted, 1);   // only the first hit
    EXPECT_EQ(balls(), 0u);
}

TEST_F(EngineAnswers, TheThrowBackNeedsAHandOnADisplay) {
    struct Case {
        const char* name;
        std::optional<QPointF> hand;
    } cases[] = {{"no hand", std::nullopt}, {"a hand off every display", QPointF(5000, 200)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        snowmanBox = QRectF(1500, 700, 84, 190);
        hand = c.hand;
        stage = 10;
        startWithNeighbours();
        targets()[0].hit(QPointF(100, 100), false);
        clock.advance(1);
        queue.runPending();
        EXPECT_EQ(balls(), 0u);
        // The wave belongs to the throw, so without a ball he does not wave either.
        EXPECT_EQ(waves, 0);
        TearDown();
    }
}

TEST_F(EngineAnswers, TheElfIsATargetAtHomeOrOutdoors) {
    struct Case {
        const char* name;
        Engine::ElfMode mode;
        Engine::ElfPlane plane;
        bool target, behind;
    } cases[] = {
        {"at home", Engine::ElfMode::home, Engine::ElfPlane::none, true, true},
        {"carried", Engine::ElfMode::held, Engine::ElfPlane::top, true, true},   // the cabin's target
        {"standing on a window", Engine::ElfMode::stand, Engine::ElfPlane::window, true, false},
        {"dazed in front", Engine::ElfMode::dazed, Engine::ElfPlane::front, true, false},
        {"climbing on the desk", Engine::ElfMode::climb, Engine::ElfPlane::desk, true, true},
        {"standing without a panel", Engine::ElfMode::stand, Engine::ElfPlane::none, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        cabinBox = QRectF(100, 900, 36, 88.8);
        mode = c.mode;
        plane = c.plane;
        body = QPointF(700, 300);   // bottom-left: 780 from the top of a 1080 display
        startWithNeighbours();
        const auto list = targets();
        // The cabin offers its box in each of these cases, yet there is one target: the elf is hit
        // in one place, in the cabin or outdoors.
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].behindWindows, c.behind);
        const bool outdoors = c.mode == Engine::ElfMode::stand || c.mode == Engine::ElfMode::dazed ||
                              c.mode == Engine::ElfMode::climb;
        if (outdoors) {
            // His position counts y from the bottom, the target from the top: 1080 - 300 = 780.
            // The box begins 20 to the left of him and 44 above, at 680 and 736, and ends at 720
            // and 814.
            EXPECT_EQ(list[0].rect, QRectF(680, 1080 - 300 - 44, 40, 78));
            list[0].hit(QPointF(900, 700), true);   // from his right
            list[0].hit(QPointF(600, 700), false);  // from his left
            ASSERT_EQ(bonks.size(), 2u);
            // The sideways push points away from the side the ball came from, and the second part
            // is 280 either way. How far off the throw began, and whether it was by hand, makes no
            // difference.
            EXPECT_EQ(bonks[0], QPointF(-300, 280));
            EXPECT_EQ(bonks[1], QPointF(300, 280));
        } else {
            // At home and while carried, the cabin's box is passed on as it is.
            EXPECT_EQ(list[0].rect, *cabinBox);
        }
        TearDown();
    }
}

TEST_F(EngineAnswers, TheCabinElfIsDazedByAHitUnlessIndoorsOrAway) {
    struct Case {
        Engine::ElfDoing doing;
        bool away, dazed;
    } cases[] = {
        {Engine::ElfDoing::idle, false, true},  {Engine::ElfDoing::sweep, false, true},
        {Engine::ElfDoing::home, false, false}, {Engine::ElfDoing::peek, false, false},
        {Engine::ElfDoing::dazed, false, false}, {Engine::ElfDoing::nap, false, false},
        {Engine::ElfDoing::idle, true, false},
    };
    for (const Case& c : cases) {
        SetUp();
        cabinBox = QRectF(100, 900, 36, 88.8);
        doing = c.doing;
        away = c.away;
        startWithNeighbours();
        // The target is there in each case, even when he is indoors or away. What differs is his
        // answer to the hit.
        targets()[0].hit(QPointF(0, 0), true);
        EXPECT_EQ(started.size(), c.dazed ? 1u : 0u) << int(c.doing);
        if (c.dazed) {
            EXPECT_EQ(started[0].first, Engine::ElfDoing::dazed);
            // The start is the time `cabinElfLast` gave, not that of the engine's clock.
            EXPECT_EQ(started[0].second, 42);
            EXPECT_EQ(elfLines, QStringList{"Oof!"});
        }
        TearDown();
    }
}

TEST_F(EngineAnswers, LittleSnowmenPresentsAndCatchesGetTheirLines) {
    struct Case {
        const char* name;
        Engine::ElfDoing doing;
        bool shown;
        int stage;
        QStringList snowman, elf;
        int waves;
    } cases[] = {
        {"elf about", Engine::ElfDoing::idle, true, 5,
         {"cheer A little friend!", "cheer A present!", "say Gotcha!"}, {"Oh, a little snowman!", "Ooh, what was in it?"}, 1},
        {"elf napping", Engine::ElfDoing::nap, true, 3, {"cheer A little friend!", "cheer A present!", "say Gotcha!"}, {}, 1},
        {"elf dazed", Engine::ElfDoing::dazed, true, 3,
         {"cheer A little friend!", "cheer A present!", "say Gotcha!"}, {"Oh, a little snowman!", "Ooh, what was in it?"}, 1},
        {"snowman of two pieces", Engine::ElfDoing::home, true, 2, {"cheer A little friend!", "cheer A present!"}, {}, 0},
        {"snowman hidden", Engine::ElfDoing::peek, false, 10, {"cheer A little friend!", "cheer A present!"}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        doing = c.doing;
        shown = c.shown;
        stage = c.stage;
        Engine& e = startWithNeighbours();
        // The snow's callbacks are called directly, in this order, which is also the order of the
        // expected lines. The snowman's cheers come even when he is hidden. "Gotcha!" and the wave
        // need him shown and at least three pieces: with 3 they come, with 2 they do not. The elf
        // speaks when idle or dazed, and keeps quiet when napping, at home or peeking.
        e.snow.onLittleSnowman();
        e.snow.onGiftOpened();
        e.snow.onCaught();
        EXPECT_EQ(snowmanLines, c.snowman);
        EXPECT_EQ(elfLines, c.elf);
        EXPECT_EQ(waves, c.waves);
        TearDown();
    }
}

TEST_F(EngineAnswers, APresentFallsOnTheTargetDisplayElseUnderThePointer) {
    // The displays differ in width and height, so a place worked out from the wrong one does not
    // fit.
    screens.records = {test::display(1, QRectF(0, 0, 1920, 1080)), test::display(2, QRectF(1920, 0, 1600, 900))};
    Engine& e = startWithNeighbours();
    struct Case {
        const char* name;
        std::optional<std::uint32_t> target;
        QPointF pointer;
        QRectF display;
    } cases[] = {
        {"the target", 2u, QPointF(100, 100), QRectF(1920, 0, 1600, 900)},
        {"a target that is gone", 7u, QPointF(2500, 300), QRectF(1920, 0, 1600, 900)},
        {"no target", std::nullopt, QPointF(300, 300), QRectF(0, 0, 1920, 1080)},
        {"off every display", std::nullopt, QPointF(-500, 300), QRectF(0, 0, 1920, 1080)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Place and speed are drawn at random, so one drop would prove little. The limits have to
        // hold for twenty.
        for (int i = 0; i < 20; ++i) {
            // Emptied before each drop, because the snow takes no more than eight presents and the
            // later drops would otherwise be refused.
            e.snow.balls.clear();
            e.target = c.target;
            pointer.state.position = c.pointer;
            e.dropPresent();
            ASSERT_EQ(e.snow.balls.size(), 1u);
            const Snow::Ball& g = *e.snow.balls[0];
            EXPECT_TRUE(g.gift.has_value());
            // For the second display the middle is 1920 + 800 = 2720, so x lies from 2460 to 2980,
            // well inside it.
            EXPECT_LE(std::abs(g.x - c.display.center().x()), 260);
            EXPECT_EQ(g.y, c.display.top() + 40);
            EXPECT_LE(std::abs(g.vx), 90);
            EXPECT_EQ(g.vx, std::round(g.vx));
            EXPECT_EQ(g.vy, 0);
            // Display 2 is expected when it is the target, or when the pointer is on it and target
            // 7 does not exist. With the pointer off every display, the first one is taken.
            EXPECT_EQ(g.display, c.target == 2u ? 2u : (c.display.left() > 0 ? 2u : 1u));
        }
    }
    // In a burst, at most eight.
    e.snow.balls.clear();
    // Twelve are asked for and eight remain.
    for (int i = 0; i < 12; ++i) e.dropPresent();
    EXPECT_EQ(e.snow.census().gifts, 8);
}

TEST_F(EngineAnswers, SantasPresentsGoToTheSnow) {
    Engine& e = startWithNeighbours();
    // Santa hands over place and speed through his callback, and the ball in the snow must start
    // with both as given.
    e.santa.onGift(QPointF(600, 100), QPointF(40, 0), 1);
    ASSERT_EQ(e.snow.balls.size(), 1u);
    EXPECT_EQ(e.snow.balls[0]->from, QPointF(600, 100));
    EXPECT_EQ(e.snow.balls[0]->vx, 40);
}

} // namespace
} // namespace tw
