// The tour preview: what each sequence of calls tells its readers, and when Santa is asked.
#include "support/TestPlatform.h"
#include "tour/Demo.h"

#include <gtest/gtest.h>

using namespace tw;
using Scene = Demo::Scene;

namespace {

// A call of the sequence: a scene to show, none to stop, or a wait in seconds.
struct Call {
    // `scene` counts for show alone and `seconds` for wait alone; the other kinds ignore them.
    enum class Kind { show, stop, wait } kind;
    Scene scene = Scene::lights;
    double seconds = 0;
};
Call show(Scene s) { return {Call::Kind::show, s}; }
Call stop() { return {Call::Kind::stop}; }
Call wait(double s) { return {Call::Kind::wait, Scene::lights, s}; }

// One list for each flag, in order of delivery; the order between flags is not kept.
struct Heard {
    std::vector<bool> active, snowing, desk;
};

} // namespace

TEST(Demo, EachSequenceTellsItsReadersAndAsksSantaOnlyWhileTheSnowStays) {
    struct Case {
        const char* name;
        std::vector<Call> calls;
        // What each flag delivered after the calls began (not the value at subscription).
        Heard heard;
        // The flags' values right after the last call, before the further 2 s.
        bool active, snowing, desk;
        int santa; // requests once 2 s more have passed
    };
    // A change of scene tells all three flags even where a value stays the same: snow then desk
    // gives `active` true twice. Showing the same scene again tells nothing. In snow, lights, snow
    // the calls take 0.6 s, so both requests come due in the 2 s that follow, with snow showing
    // again, and both count.
    const std::vector<Case> cases{
        {"lights twice: the second tells nothing", {show(Scene::lights), show(Scene::lights)},
         {{true}, {false}, {false}}, true, false, false, 0},
        {"desk: all three", {show(Scene::desk)}, {{true}, {true}, {true}}, true, true, true, 0},
        {"snow then desk within 1.2 s", {show(Scene::snow), wait(0.5), show(Scene::desk)},
         {{true, true}, {true, true}, {false, true}}, true, true, true, 0},
        {"snow then stop within 1.2 s", {show(Scene::snow), wait(1.1), stop()},
         {{true, false}, {true, false}, {false, false}}, false, false, false, 0},
        {"snow, lights, snow within 1.2 s: two requests",
         {show(Scene::snow), wait(0.3), show(Scene::lights), wait(0.3), show(Scene::snow)},
         {{true, true, true}, {true, false, true}, {false, false, false}}, true, true, false, 2},
        {"snow alone: one request", {show(Scene::snow)}, {{true}, {true}, {false}}, true, true, false, 1},
        {"stop while idle tells nothing", {stop()}, {{}, {}, {}}, false, false, false, 0},
        {"snow to lights", {show(Scene::snow), wait(2), show(Scene::lights)},
         {{true, true}, {true, false}, {false, false}}, true, false, false, 1},
    };
    test::SharedPlatform& platform = test::sharedPlatform();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The queue is shared, so work already due from earlier is run before this case's `Demo`
        // exists.
        platform.queue.runPending();
        Demo demo;
        int santa = 0;
        demo.askSanta = [&santa] { ++santa; };
        Heard heard;
        // Declared after `demo` and `heard`, so it is destroyed before them.
        Bag bag;
        // Subscribing delivers the current value at once; the callbacks drop it until this is set,
        // which is why an idle stop can expect empty lists.
        bool subscribed = false;
        bag.push_back(demo.active.subscribe([&](bool v) { if (subscribed) heard.active.push_back(v); }));
        bag.push_back(demo.snowing.subscribe([&](bool v) { if (subscribed) heard.snowing.push_back(v); }));
        bag.push_back(demo.desk.subscribe([&](bool v) { if (subscribed) heard.desk.push_back(v); }));
        subscribed = true;
        for (const Call& call : c.calls) {
            switch (call.kind) {
            case Call::Kind::show: demo.show(call.scene); break;
            case Call::Kind::stop: demo.stop(); break;
            case Call::Kind::wait:
                // The clock moves first, so that the queue then finds what came due during the
                // wait.
                platform.clock.advance(call.seconds);
                platform.queue.runPending();
                break;
            }
        }
        EXPECT_EQ(heard.active, c.heard.active);
        EXPECT_EQ(heard.snowing, c.heard.snowing);
        EXPECT_EQ(heard.desk, c.heard.desk);
        EXPECT_EQ(demo.active(), c.active);
        EXPECT_EQ(demo.snowing(), c.snowing);
        EXPECT_EQ(demo.desk(), c.desk);
        // Long enough for a request made by the very last call to come due; one dropped by a stop
        // or another scene must still be missing by then.
        platform.clock.advance(2);
        platform.queue.runPending();
        EXPECT_EQ(santa, c.santa);
    }
}

// Brackets the 1.2 s delay: nothing at 1.1 s, one request at 1.3 s.
TEST(Demo, SantaIsAskedOnlyOnceTheDelayHasPassed) {
    test::SharedPlatform& platform = test::sharedPlatform();
    Demo demo;
    int santa = 0;
    demo.askSanta = [&santa] { ++santa; };
    demo.show(Scene::snow);
    platform.clock.advance(1.1);
    platform.queue.runPending();
    EXPECT_EQ(santa, 0);
    platform.clock.advance(0.2);
    platform.queue.runPending();
    EXPECT_EQ(santa, 1);
}
