// Santa's flights as the engine runs them: the ride's display shown and the fast rate while it
// flies, its presents in the snow of that display, a snowball into the sleigh, the flakes its
// wake pushes aside, and the "santa" cue.
#include "EngineTesting.h"

#include "app/OverlayHost.h"
#include "panel/Cue.h"
#include "platform/x11/Overlay.h"

#include <cmath>

namespace tw {
namespace {

class EngineSanta : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        prefs->windowLights = false;
        prefs->dock = false;
        prefs->santa = true;
        screens.records = {test::display(1, QRectF(0, 0, 1440, 900)), test::display(2, QRectF(1440, 0, 1920, 1080))};
    }
    double sleighProgress() const {
        const SantaRide& r = *engine->santa.ride;
        return r.progress(r.nodes()[3].x);
    }
};

TEST_F(EngineSanta, TheRidesDisplayIsShownAtSixtyUntilItEnds) {
    start();
    run(1);
    EXPECT_EQ(rate(), 8) << "waiting for his flight";
    engine->target = 2;
    engine->santa.send();
    frame();
    ASSERT_TRUE(engine->santa.ride);
    EXPECT_EQ(engine->santa.ride->screen().id, 2u);
    frame();
    EXPECT_EQ(rate(), 60);
    EXPECT_TRUE(engine->overlays.at(2).host->overlay().isVisible());
    EXPECT_FALSE(engine->overlays.at(1).host->overlay().isVisible());
    int frames = 0;
    while (engine->santa.ride && frames++ < 60 * 30) frame();
    ASSERT_FALSE(engine->santa.ride);
    frame();
    EXPECT_EQ(rate(), 8) << "waiting for the next one";
    EXPECT_FALSE(engine->overlays.at(2).host->overlay().isVisible());
}

// Without a chosen display the sleigh flies on the pointer's; the pointer (a round trip to the
// server) is asked for that when the flight starts, not every frame while Santa waits.
TEST_F(EngineSanta, WithoutATargetTheFlightTakesThePointersDisplayAskedOnlyAsItStarts) {
    pointer.state.position = QPointF(2000, 400); // on display 2
    start();
    run(2);
    EXPECT_EQ(pointer.reads, 0) << "waiting for the next flight";
    engine->santa.send();
    frame();
    ASSERT_TRUE(engine->santa.ride);
    EXPECT_EQ(engine->santa.ride->screen().id, 2u);
    EXPECT_GE(pointer.reads, 1);
}

TEST_F(EngineSanta, ItsPresentsLandInTheSnowOfItsDisplay) {
    // A window across most of display 2 catches what falls.
    windows.records = {test::window(10, QRectF(1500, 500, 1800, 500))};
    prefs->snow = true;
    start();
    frame();
    engine->target = 2;
    engine->santa.send();
    frame();
    ASSERT_TRUE(engine->santa.ride);
    const std::size_t planned = engine->santa.ride->drops().size();
    while (engine->santa.ride) frame();
    run(4);
    int gifts = 0;
    for (const auto& b : engine->snow.balls) {
        if (!b->gift) continue;
        ++gifts;
        EXPECT_EQ(b->display, 2u);
        EXPECT_GE(b->from.x(), 1440 + 30);
        EXPECT_LE(b->from.x(), 1440 + 1920 - 30);
        EXPECT_EQ(b->pile, std::optional<std::uint32_t>(10)) << "on the window's snow";
    }
    EXPECT_EQ(gifts, int(planned));
}

TEST_F(EngineSanta, ASnowballThrownByHandIntoTheSleighMakesItCheer) {
    prefs->snow = true;
    start();
    frame();
    engine->santa.send();
    frame();
    ASSERT_TRUE(engine->santa.ride);
    while (sleighProgress() < 0.1) frame();
    const std::size_t drops = engine->santa.ride->drops().size();
    const QRectF box = *engine->santa.target();
    auto ball = std::make_shared<Snow::Ball>(60, 1, std::nullopt);
    ball->x = box.center().x();
    ball->y = box.center().y();
    ball->from = QPointF(700, 800);
    engine->snow.balls.push_back(ball);
    frame();
    ASSERT_TRUE(engine->santa.ride);
    EXPECT_EQ(engine->santa.ride->drops().size(), drops + 1) << "one more present is on its way";
    EXPECT_TRUE(engine->santa.ride->bubble()) << "Santa calls out";
    EXPECT_TRUE(std::find(engine->snow.balls.begin(), engine->snow.balls.end(), ball) == engine->snow.balls.end());
}

TEST_F(EngineSanta, FlakesNearTheSleighArePushedAlongItsWay) {
    prefs->snow = true;
    prefs->snowAmount = SnowAmount::blizzard;
    start();
    run(6);
    engine->santa.send();
    frame();
    ASSERT_TRUE(engine->santa.ride);
    while (sleighProgress() < 0.4) frame();
    // Flakes that the sleigh and the reindeer just crossed move with them; far below, only the wind
    // moves them.
    double near = 0, far = 0;
    int nearCount = 0, farCount = 0;
    const auto& nodes = engine->santa.ride->nodes();
    for (const Snow::Flake& f : engine->snow.fields.at(1)->flakes) {
        double closest = 1e9;
        for (const SantaRide::Node& n : nodes) closest = std::min(closest, std::hypot(f.x - n.x, f.y - n.y));
        if (closest < 80) {
            near += f.vx;
            ++nearCount;
        } else if (f.y > nodes[3].y + 250) {
            far += f.vx;
            ++farCount;
        }
    }
    ASSERT_GE(nearCount, 5);
    ASSERT_GT(farCount, 5);
    // The wind carries all of them alike; the wake drags the near ones along the flight.
    EXPECT_GT(near / nearCount - far / farCount, 40);
}

TEST_F(EngineSanta, TheSantaCueSwitchesSantaOnAndSendsOneFlightPerBurst) {
    defaults.set("santa", false);
    prefs = std::make_unique<Prefs>(defaults, login);
    prefs->enabled = false;
    start();
    frame();
    for (int i = 0; i < 3; ++i) Cue::santa(*prefs, *engine);
    EXPECT_TRUE(prefs->enabled());
    EXPECT_TRUE(prefs->santa());
    frame();
    ASSERT_TRUE(engine->santa.ride);
    // Three more during the flight give exactly one after it.
    for (int i = 0; i < 3; ++i) {
        Cue::santa(*prefs, *engine);
        frame();
    }
    while (engine->santa.ride) frame();
    frame();
    EXPECT_TRUE(engine->santa.ride);
    while (engine->santa.ride) frame();
    run(2);
    EXPECT_FALSE(engine->santa.ride);
    EXPECT_EQ(engine->santa.flights, 2);
}

} // namespace
} // namespace tw
