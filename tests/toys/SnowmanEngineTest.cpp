// The desk snowman joined to a whole engine on the in-memory platform: his target among the
// snowballs', a hit's piece or knock and the throw-back from his right hand, and the cheers.
#include "../engine/EngineTesting.h"
#include "desk/DeskWidget.h"
#include "platform/x11/DeskPanel.h"
#include "toys/Snowman.h"

#include <QWidget>

namespace tw {
namespace {

class SnowmanInTheEngine : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        snowman = std::make_unique<Snowman>(defaults);
        snowman->random = SplitMix(3);
    }
    void TearDown() override {
        engine.reset();
        snowman.reset();
        test::EngineTest::TearDown();
    }

    Engine& run() {
        start();
        snowman->joinEngine(*engine);
        frames(2);
        return *engine;
    }
    // The targets that are his: behind windows, at his box.
    int his() {
        int n = 0;
        const auto box = snowman->target(1080);
        for (const Snow::Target& t : engine->snow.targets()) n += box && t.rect == *box && t.behindWindows;
        return n;
    }
    void pass(double seconds) {
        clock.advance(seconds);
        queue.runPending();
    }

    std::unique_ptr<Snowman> snowman;
};

TEST_F(SnowmanInTheEngine, HisTargetIsThereOnlyWhileHeIsShownUncoveredAndBegun) {
    struct Case {
        const char* what;
        int stage;
        bool shown, covered;
        int targets;
    };
    const Case cases[] = {
        {"never shown", 5, false, false, 0},
        {"nothing built", 0, true, false, 0},
        {"covered", 5, true, true, 0},
        {"one piece", 1, true, false, 1},
        {"complete", 10, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        run();
        snowman->stage = c.stage;
        if (c.shown) snowman->setVisible(true);
        if (c.covered) snowman->desk()->setSeen(false);
        EXPECT_EQ(engine->snow.targets().size(), std::size_t(c.targets));
        EXPECT_EQ(his(), c.targets);
        TearDown();
    }
}

TEST_F(SnowmanInTheEngine, AHitOnTheCompleteSnowmanKnocksHimAndHeThrowsBackFromHisRightHand) {
    run();
    snowman->stage = 10;
    snowman->setVisible(true);
    const auto list = engine->snow.targets();
    ASSERT_EQ(list.size(), 1u);
    const std::size_t balls = engine->snow.balls.size();
    list[0].hit(QPointF(600, 500), false);
    EXPECT_EQ(snowman->knocks(), 1);
    EXPECT_EQ(snowman->waves(), 0);
    pass(0.69);
    EXPECT_EQ(snowman->waves(), 0);
    pass(0.02);
    EXPECT_EQ(snowman->waves(), 1);
    ASSERT_EQ(engine->snow.balls.size(), balls + 1);
    const QRect panel = snowman->desk()->panel()->geometry();
    EXPECT_EQ(engine->snow.balls.back()->from, QPointF(panel.x() + 184, panel.y() + 22 + 98));
}

TEST_F(SnowmanInTheEngine, AHitWithNinePiecesBuildsTheHatAndThrowsNothing) {
    run();
    snowman->stage = 9;
    snowman->setVisible(true);
    const auto list = engine->snow.targets();
    ASSERT_EQ(list.size(), 1u);
    const std::size_t balls = engine->snow.balls.size();
    list[0].hit(QPointF(600, 500), true);
    EXPECT_EQ(snowman->stage(), 10);
    EXPECT_EQ(snowman->knocks(), 0);
    // The wave of "Ta-da!", and no other.
    EXPECT_EQ(snowman->waves(), 1);
    pass(1);
    EXPECT_EQ(snowman->waves(), 1);
    EXPECT_EQ(engine->snow.balls.size(), balls);
}

TEST_F(SnowmanInTheEngine, TheSnowsCheersFollowTheChecksOfCheer) {
    struct Case {
        const char* what;
        int stage;
        bool shown;
        bool answers;
    };
    const Case cases[] = {
        {"two pieces", 2, true, false},
        {"hidden", 10, false, false},
        {"head built", 3, true, true},
    };
    struct Call {
        const char* line;
        std::function<void(Snow&)> happen;
    };
    const Call calls[] = {
        {"A little friend!", [](Snow& s) { s.onLittleSnowman(); }},
        {"A present!", [](Snow& s) { s.onGiftOpened(); }},
        {"Gotcha!", [](Snow& s) { s.onCaught(); }},
    };
    for (const Case& c : cases)
        for (const Call& call : calls) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << call.line);
            SetUp();
            run();
            snowman->stage = c.stage;
            snowman->setVisible(true);
            if (!c.shown) snowman->setVisible(false);
            call.happen(engine->snow);
            EXPECT_EQ(snowman->waves(), c.answers ? 1 : 0);
            EXPECT_EQ(snowman->greeting(), c.answers ? std::optional<QString>(call.line) : std::nullopt);
            TearDown();
        }
}

} // namespace
} // namespace tw
