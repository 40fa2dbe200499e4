// Santa's flights: when and where the scheduler starts one, and what a ride does on its way
// across a display (its path, presents, greeting, sparks, end), driven frame by frame by hand.
#include "app/L10n.h"
#include "gfx/Renderer.h"
#include "gfx/TextLayer.h"
#include "support/TestPlatform.h"
#include "snow/Santa.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QStringList>

#include <cmath>
#include <limits>

namespace tw {
namespace {

// An infinite nextAt stands for no flight planned. Below, both constants also serve as bad frame
// sizes and frame times.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The three rectangles are equal, so nothing here tests a conversion between them. The tests later
// change quartz alone to resize, move or spoil a display.
ScreenInfo display(std::uint32_t id, const QRectF& frame, double scale = 1) {
    ScreenInfo s;
    s.id = id;
    s.cocoa = s.quartz = s.visible = frame;
    s.scale = scale;
    return s;
}

// Two displays side by side with their overlay roots, and a scheduler driven at 60 frames a
// second on a clock of our own.
struct SantaRig {
    // Each root sits at the origin with only the display's size, while quartz keeps the place on
    // the desktop: display 2 starts at x = 1440, its root at 0.
    SantaRig() {
        screens = {display(1, QRectF(0, 0, 1440, 900)), display(2, QRectF(1440, 0, 2560, 1440))};
        for (const ScreenInfo& s : screens) {
            roots[s.id] = Layer::make();
            roots[s.id]->setFrame(QRectF(QPointF(0, 0), s.quartz.size()));
        }
        // The callback captures this, so a rig must stay where it was built and must not be copied
        // or moved. The velocity is dropped because these tests only ask whether a present fell,
        // where and on which display.
        santa.onGift = [this](QPointF at, QPointF, std::uint32_t d) { gifts.push_back({at, d}); };
    }
    Santa santa;
    std::vector<ScreenInfo> screens;
    std::map<std::uint32_t, LayerPtr> roots;
    std::set<std::uint32_t> fullscreen;
    std::optional<std::uint32_t> prefer;
    bool on = true;
    double now = 100;
    std::vector<std::pair<QPointF, std::uint32_t>> gifts;

    // The clock moves first, so update sees the time at the end of the step. The tests expect a
    // display's id back in the frame a flight starts, and nothing in a frame without a flight.
    std::optional<std::uint32_t> frame(double dt = 1.0 / 60) {
        now += dt;
        return santa.update(on, screens, fullscreen, roots, prefer, now, dt);
    }
    // Frames until the ride in the air ends; answers how many were flown.
    int finish() {
        // The cap of 3600 frames, 60 s of flight, keeps a ride that never ends from hanging the
        // test. The ride is then still set, and the checks after the call can catch it.
        int n = 0;
        while (santa.ride && n < 60 * 60) {
            frame();
            ++n;
        }
        return n;
    }
    // The roots start out empty, so any sublayer means that a ride has put its rig there. The id
    // must still have a root, since at() throws for one that was erased.
    bool rigShown(std::uint32_t id) const { return !roots.at(id)->sublayers().empty(); }
};

TEST(SantaSchedule, FlightsStartWhenDueOrAskedAndAlternate) {
    struct Case {
        const char* name;
        std::function<void(SantaRig&)> run;
    };
    const Case cases[] = {
        {"the first flight 75 s after switching on",
         [](SantaRig& r) {
             r.frame();
             const double on = r.now;
             // The wait counts from the first frame that sees the switch on, not from the
             // construction of the scheduler. Steps of 0.05 s then run up to about 74.9 s, each
             // expected to start nothing, and steps of 0.01 s close the rest.
             EXPECT_EQ(r.santa.nextAt, on + 75);
             while (r.now < on + 74.9) EXPECT_FALSE(r.frame(0.05));
             while (r.now < on + 75 - 1e-9) r.frame(0.01);
             // The fine steps stop within 1e-9 of the due time, so this frame lies past it
             // whichever way the sums of 0.01 have rounded.
             EXPECT_EQ(r.frame(0.01), 1u);
         }},
        {"a request flies at the next frame",
         [](SantaRig& r) {
             // This frame takes the switching on, which sets the 75 s wait. The request after it
             // must fly without regard to that wait.
             r.frame();
             r.santa.send();
             EXPECT_EQ(r.frame(), 1u);
             EXPECT_FALSE(r.santa.sent);
             EXPECT_TRUE(r.rigShown(1));
         }},
        {"directions alternate and the next flight is 1200 to 2100 s after each start",
         [](SantaRig& r) {
             for (int i = 0; i < 6; ++i) {
                 r.santa.send();
                 r.frame();
                 ASSERT_TRUE(r.santa.ride);
                 EXPECT_EQ(r.santa.ride->dir(), i % 2 == 0 ? 1 : -1) << i;
                 // The frame just run started the flight, so r.now is its start time. The next one
                 // is planned at the start, not when the sleigh has left.
                 EXPECT_GE(r.santa.nextAt - r.now, 1200);
                 EXPECT_LE(r.santa.nextAt - r.now, 2100);
                 EXPECT_EQ(r.santa.flights, i + 1);
                 r.finish();
                 EXPECT_FALSE(r.rigShown(1));
             }
         }},
        {"switched off mid-flight the sleigh goes at once and switching on waits 75 s",
         [](SantaRig& r) {
             r.santa.send();
             r.frame();
             r.frame();
             // Switching off must clear the ride, its layers and the plan in a single frame. With
             // nextAt at infinity no clock value is ever due, and only switching on again sets a
             // new time.
             r.on = false;
             EXPECT_FALSE(r.frame());
             EXPECT_FALSE(r.santa.ride);
             EXPECT_FALSE(r.rigShown(1));
             EXPECT_EQ(r.santa.nextAt, inf);
             r.on = true;
             r.frame();
             EXPECT_EQ(r.santa.nextAt, r.now + 75);
             EXPECT_FALSE(r.santa.ride);
         }},
        {"a request during a flight gives one flight after it, however often made",
         [](SantaRig& r) {
             r.santa.send();
             r.frame();
             // Three requests in the air leave one flag set, not a count of three, hence two
             // flights in all at the end.
             for (int i = 0; i < 3; ++i) {
                 r.santa.send();
                 r.frame();
             }
             EXPECT_EQ(r.santa.flights, 1);
             r.finish();
             // The frame that ends a flight must leave the air empty. Had it started the next
             // flight itself, finish would have flown both, and this frame would find no ride.
             r.frame();
             EXPECT_TRUE(r.santa.ride);
             EXPECT_EQ(r.santa.flights, 2);
             r.finish();
             r.frame();
             EXPECT_FALSE(r.santa.ride);
             EXPECT_EQ(r.santa.flights, 2);
         }},
        {"a request in a frame in which Santa may not fly is dropped",
         [](SantaRig& r) {
             // The request is consumed by the frame with Santa switched off. Switching on again
             // then finds neither a request nor a due time, so nothing flies.
             r.santa.send();
             r.on = false;
             r.frame();
             r.on = true;
             r.frame();
             EXPECT_FALSE(r.santa.ride);
         }},
        {"the preferred display when it qualifies, else the first other one",
         [](SantaRig& r) {
             r.prefer = 2;
             r.santa.send();
             EXPECT_EQ(r.frame(), 2u);
             EXPECT_TRUE(r.rigShown(2));
             r.finish();
             // The preferred display exists but is in full screen, so the flight falls back to
             // display 1. The id 7 further down tests the other way to fail, a preference that
             // matches no display.
             r.fullscreen = {2};
             r.santa.send();
             EXPECT_EQ(r.frame(), 1u);
             r.finish();
             r.fullscreen.clear();
             r.prefer = 7; // no such display
             r.santa.send();
             EXPECT_EQ(r.frame(), 1u);
         }},
        {"with no display qualifying a request is tried every frame and a due flight every 30 s",
         [](SantaRig& r) {
             // With both displays in full screen the request stays set from frame to frame, and it
             // flies in the first frame in which display 2 is free.
             r.fullscreen = {1, 2};
             r.santa.send();
             for (int i = 0; i < 5; ++i) EXPECT_FALSE(r.frame());
             EXPECT_TRUE(r.santa.sent);
             r.fullscreen = {1};
             EXPECT_EQ(r.frame(), 2u);
             r.finish();
             r.fullscreen = {1, 2};
             // A frame of exactly 1 s adds the same number to the same clock, so now equals nextAt
             // and the flight is due. With nowhere to fly it is put off by 30 s instead of staying
             // due.
             r.santa.nextAt = r.now + 1;
             r.frame(1);
             EXPECT_FALSE(r.santa.ride);
             EXPECT_EQ(r.santa.nextAt, r.now + 30);
             r.fullscreen.clear();
             // The displays are free again, yet nothing flies after 29.9 s. Unlike a request, a
             // postponed flight waits for its new time.
             r.frame(29.9);
             EXPECT_FALSE(r.santa.ride);
             r.frame(0.1);
             EXPECT_TRUE(r.santa.ride);
         }},
        {"a display without a finite frame, a size or an overlay is no candidate",
         [](SantaRig& r) {
             // Without its root display 2 is out for the whole case, leaving display 1 as the only
             // possible choice while its frame is spoilt in four ways.
             r.roots.erase(2);
             for (const QRectF bad : {QRectF(0, 0, 0, 900), QRectF(0, 0, 1440, 0), QRectF(nan, 0, 1440, 900),
                                      QRectF(0, 0, inf, 900)}) {
                 r.screens[0].quartz = bad;
                 r.santa.send();
                 EXPECT_FALSE(r.frame());
                 EXPECT_TRUE(r.santa.sent);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case keeps the clock, the flight count and the alternating direction
        // from carrying over to the next.
        SantaRig r;
        c.run(r);
    }
}

TEST(SantaSchedule, AFlightEndsWithoutPresentsWhenItsDisplayGoesOrChanges) {
    struct Case {
        const char* name;
        std::function<void(SantaRig&)> change;
    };
    // The move goes to x = 2560 + 1440 = 4000, the right edge of display 2, with the size
    // unchanged. So position, size and scale are each tested as a change on their own.
    const Case cases[] = {
        {"full screen", [](SantaRig& r) { r.fullscreen = {1}; }},
        {"disconnected", [](SantaRig& r) { r.screens.erase(r.screens.begin()); }},
        {"resized", [](SantaRig& r) { r.screens[0].quartz = QRectF(0, 0, 1920, 1080); }},
        {"moved", [](SantaRig& r) { r.screens[0].quartz.moveLeft(2560 + 1440); }},
        {"rescaled", [](SantaRig& r) { r.screens[0].scale = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SantaRig r;
        r.santa.send();
        r.frame();
        const double next = r.santa.nextAt;
        c.change(r);
        r.santa.send(); // would fly at once elsewhere; the display went under this flight only
        r.santa.sent = false;
        EXPECT_FALSE(r.frame());
        EXPECT_FALSE(r.santa.ride);
        EXPECT_FALSE(r.rigShown(1));
        // The next flight was planned when this one started, and ending early must neither bring
        // it forward nor push it back.
        EXPECT_EQ(r.santa.nextAt, next);
        EXPECT_EQ(r.santa.flights, 1);
        EXPECT_TRUE(r.gifts.empty());
    }
}

TEST(SantaSchedule, TheTargetFollowsTheSleighOnlyDuringAFlight) {
    SantaRig r;
    r.frame();
    EXPECT_FALSE(r.santa.target());
    r.santa.send();
    // 200 frames are 3.3 s, while the lead alone needs (110 + 1440) / 250 = 6.2 s to reach the far
    // edge, so the ride stays in the air for the whole loop.
    for (int i = 0; i < 200; ++i) {
        r.frame();
        ASSERT_TRUE(r.santa.target());
        const SantaRide::Node& s = r.santa.ride->nodes()[3];
        // Node 3 is the sleigh and y grows downward, so the box reaches 36 pt above the node and
        // 30 below it. A node at (700, 200) gives x from 654 to 746 and y from 164 to 230.
        EXPECT_EQ(*r.santa.target(), QRectF(s.x - 46, s.y - 36, 92, 66));
    }
    r.finish();
    EXPECT_FALSE(r.santa.target());
    EXPECT_TRUE(r.santa.wakes().empty());
}

// A ride on its own, on a root of its own.
struct Flight {
    Flight(const QRectF& frame, bool leftToRight = true, std::uint64_t seed = 7)
        : screen(display(3, frame)), root(Layer::make()) {
        root->setFrame(QRectF(QPointF(0, 0), frame.size()));
        ride = std::make_unique<SantaRide>(screen, leftToRight, root, seed);
        // The time is read from the ride while its step is running, so it is the moment of the
        // drop on the ride's own clock.
        ride->onGift = [this](QPointF at, QPointF v) { gifts.push_back({ride->t(), at, v}); };
    }
    struct Gift {
        double t;
        QPointF at, velocity;
    };
    ScreenInfo screen;
    LayerPtr root;
    std::unique_ptr<SantaRide> ride;
    std::vector<Gift> gifts;
    // This is the caller's clock, on which bubbleUntil is given. It is separate from the ride's
    // t(), on which the drop times are given.
    double now = 50;

    void step(double dt = 1.0 / 60) {
        now += dt;
        ride->step(now, dt);
    }
    // Progress is 0 at the entry edge and 1 at the exit edge in either direction, so one test can
    // serve both.
    double sleighProgress() const { return ride->progress(ride->nodes()[3].x); }
};

TEST(SantaRide, ScaleAndSpeedFollowTheDisplaysWidth) {
    struct Case {
        double width, scale, speed;
    };
    // The speeds fit the width crossed in 8.5 s, with 250 pt/s as the least: 2000 / 8.5 is only
    // 235, so 250 holds, while 3000 / 8.5 gives 353.
    for (const Case c : {Case{2560, 1.2, 2560 / 8.5}, Case{1440, 1.0, 250}, Case{2000, 1.0, 250}, Case{3000, 1.2, 3000 / 8.5}}) {
        SCOPED_TRACE(c.width);
        Flight f(QRectF(0, 0, c.width, 1000));
        EXPECT_EQ(f.ride->scale(), c.scale);
        EXPECT_NEAR(f.ride->speed(), c.speed, 1e-9);
        // The lead starts 110 × scale outside the entry edge and is driven at that speed.
        EXPECT_EQ(f.ride->nodes()[0].x, -110 * c.scale);
        // 0.05 s is the longest step a ride takes in one go. At 1440 pt the lead moves 250 × 0.05
        // = 12.5 pt, from -110 to -97.5.
        f.step(0.05);
        EXPECT_NEAR(f.ride->nodes()[0].x, -110 * c.scale + c.speed * 0.05, 1e-9);
    }
    EXPECT_NEAR(Flight(QRectF(0, 0, 2560, 1440)).ride->speed(), 301.18, 0.005);
}

TEST(SantaRide, PresentsFallWhileTheLeadIsBetweenAFifthAndFourFifthsOfTheWay) {
    for (const bool ltr : {true, false}) {
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(seed);
            // The display's origin is off zero, so progress and the drops must allow for it.
            Flight f(QRectF(200, 50, 1440, 900), ltr, seed);
            const std::size_t planned = f.ride->drops().size();
            EXPECT_TRUE(planned == 2 || planned == 3);
            std::vector<double> leadAtDrop;
            while (!f.ride->done()) {
                const std::size_t before = f.gifts.size();
                f.step();
                // The lead is read after the step in which the present fell, up to a frame late.
                // At 60 frames a second that is 4.2 pt of 1440, or 0.003, well within the 0.01
                // allowed below.
                if (f.gifts.size() > before) leadAtDrop.push_back(f.ride->progress(f.ride->nodes()[0].x));
            }
            EXPECT_EQ(f.gifts.size(), planned);
            for (double u : leadAtDrop) {
                EXPECT_GE(u, 0.22 - 0.01);
                EXPECT_LE(u, 0.80 + 0.01);
            }
            for (const Flight::Gift& g : f.gifts) {
                EXPECT_EQ(g.velocity.y(), 30);
                EXPECT_GT(g.velocity.x() * (ltr ? 1 : -1), 0) << "a present keeps some of the sleigh's way";
            }
        }
    }
}

TEST(SantaRide, APresentOutsideTheDisplayLessItsSideMarginsIsLost) {
    // On a narrow display the sleigh is still outside, or within 30 pt of the edge, when some
    // presents are due.
    int lost = 0, kept = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        // The display spans x from 500 to 860, and 30 pt off each side leaves the 530 to 830
        // checked below. Even seeds fly left to right, odd ones right to left.
        Flight f(QRectF(500, 0, 360, 800), seed % 2 == 0, seed);
        const std::size_t planned = f.ride->drops().size();
        while (!f.ride->done()) f.step();
        for (const Flight::Gift& g : f.gifts) {
            EXPECT_GE(g.at.x(), 530);
            EXPECT_LE(g.at.x(), 830);
        }
        lost += int(planned - f.gifts.size());
        kept += int(f.gifts.size());
    }
    // Both sums must be above zero: with nothing lost the margin would go untested, and with
    // nothing kept the bounds on the presents would never be checked.
    EXPECT_GT(lost, 0);
    EXPECT_GT(kept, 0);
}

TEST(SantaRide, TheGreetingShowsOnceAtAThirdOfTheWayAndFades) {
    Flight f(QRectF(0, 0, 1440, 900));
    std::vector<Layer*> bubbles;
    double shownAt = 0;
    double lastOpacity = 0;
    while (!f.ride->done()) {
        // Progress on both sides of the step pins the greeting to the single frame in which the
        // sleigh, not the lead, passes 0.3.
        const double before = f.sleighProgress();
        f.step();
        const LayerPtr& b = f.ride->bubble();
        if (b && (bubbles.empty() || bubbles.back() != b.get())) {
            bubbles.push_back(b.get());
            shownAt = f.now;
            EXPECT_LE(before, 0.3);
            EXPECT_GT(f.sleighProgress(), 0.3);
            EXPECT_EQ(f.ride->bubbleUntil(), f.now + 1.9);
            EXPECT_EQ(b->superlayer(), f.ride->rig().get());
            ASSERT_EQ(b->sublayers().size(), 1u);
        }
        if (!b) continue;
        // The opacity rises as 8 × age, reaching 1 at 0.125 s, holds, then falls as 4 × (1.9 -
        // age) from 1.65 s on. At 1.775 s it is back to 0.5.
        const double age = f.now - shownAt;
        if (age <= 1.0 / 8 - 1e-9) EXPECT_NEAR(b->opacity(), 8 * age, 1e-9);
        else if (age < 1.9 - 0.25) EXPECT_EQ(b->opacity(), 1);
        else {
            EXPECT_NEAR(b->opacity(), 4 * (1.9 - age), 1e-9);
            EXPECT_LT(b->opacity(), lastOpacity);
        }
        lastOpacity = b->opacity();
        if (age < 1.9 - 1e-9) { EXPECT_TRUE(b); }
    }
    EXPECT_EQ(bubbles.size(), 1u);
    EXPECT_TRUE(f.ride->greeted());
    EXPECT_FALSE(f.ride->bubble()) << "the bubble goes after 1.9 s";
    EXPECT_GE(f.now - shownAt, 1.9);
}

TEST(SantaRide, AHitCallsOutHopsAndDropsOneMorePresent) {
    Flight f(QRectF(0, 0, 1440, 900), true, 3);
    while (f.sleighProgress() < 0.5) f.step();
    // Holding a pointer of our own keeps the old bubble alive, so that it can be seen detached
    // after the hit. It should still be up: from 0.3 to 0.5 of the way is 288 pt, or 1.15 s of its
    // 1.9.
    const LayerPtr greeting = f.ride->bubble();
    const std::size_t planned = f.ride->drops().size();
    const std::size_t fallen = f.gifts.size();
    const double rise = f.ride->nodes()[3].py - f.ride->nodes()[3].y;
    f.ride->cheer(f.now);
    // The hit widens the gap between py and y by 5 pt, and the next step must turn that into
    // movement upward, which is a smaller y.
    EXPECT_NEAR(f.ride->nodes()[3].py - f.ride->nodes()[3].y, rise + 5, 1e-9);
    ASSERT_TRUE(f.ride->bubble());
    EXPECT_NE(f.ride->bubble(), greeting);
    if (greeting) { EXPECT_EQ(greeting->superlayer(), nullptr); }
    EXPECT_EQ(f.ride->drops().size(), planned + 1);
    // The extra time has to go in at its place, as it may well come before a planned one.
    EXPECT_TRUE(std::is_sorted(f.ride->drops().begin(), f.ride->drops().end()));
    const double hitAt = f.ride->t();
    const double y = f.ride->nodes()[3].y;
    f.step();
    EXPECT_LT(f.ride->nodes()[3].y, y) << "the sleigh hops up";
    // The times are taken on the ride's clock, half a second past the hit, which covers the extra
    // present at 0.15 s. Each one counted here must have fallen by the end of the loop below.
    const auto due = std::count_if(f.ride->drops().begin(), f.ride->drops().end(),
                                   [&](double d) { return d <= hitAt + 0.5; });
    while (f.ride->t() < hitAt + 0.5) f.step();
    // The one more falls at the first frame 0.15 s on, besides any planned one due by then.
    ASSERT_EQ(f.gifts.size(), fallen + std::size_t(due));
    // 0.15 s is nine frames of 1/60, so the drop can land right on the start of the window, and
    // the 1e-9 absorbs rounding there. Skipping the first `fallen` entries leaves out presents
    // from before the hit.
    EXPECT_EQ(std::count_if(f.gifts.begin() + fallen, f.gifts.end(),
                            [&](const Flight::Gift& g) { return g.t >= hitAt + 0.15 - 1e-9 && g.t < hitAt + 0.15 + 1.0 / 60; }),
              1);
    // The line is one of the three.
    QStringList lines;
    // The expected lines go through localized() as well, so the comparison holds in whatever
    // language the test runs.
    for (const char* l : {"Ho ho ho!", "Good shot!", "Merry Christmas!"}) lines << localized(QString::fromUtf8(l));
    std::set<int> said;
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        Flight g(QRectF(0, 0, 1440, 900), true, seed);
        g.step();
        g.ride->cheer(g.now);
        ASSERT_TRUE(g.ride->bubble());
        const auto* text = dynamic_cast<const TextLayer*>(g.ride->bubble()->sublayers().front().get());
        ASSERT_TRUE(text);
        // indexOf answers -1 for a text that is not in the list. That would enter the set and fail
        // the comparison below, which also demands that each of the three lines turns up within 30
        // seeds.
        said.insert(int(lines.indexOf(text->string())));
    }
    EXPECT_EQ(said, (std::set<int>{0, 1, 2}));
}

TEST(SantaRide, TheFlightEndsWhenTheSleighIsPastTheExitEdge) {
    for (const bool ltr : {true, false}) {
        for (const double width : {1440.0, 2560.0}) {
            SCOPED_TRACE(width);
            Flight f(QRectF(100, 0, width, 900), ltr);
            // For 1440 pt at scale 1 this is 1 + 260 / 1440 = 1.181, and for 2560 pt at scale 1.2
            // it is 1 + 312 / 2560 = 1.122.
            const double end = 1 + 260 * f.ride->scale() / width;
            double last = 0;
            while (!f.ride->done()) {
                last = f.sleighProgress();
                // A ride not yet done must not be past the end, and after the loop it must be, so
                // done() has to turn true in the very frame that crosses.
                EXPECT_LE(last, end);
                f.step();
            }
            EXPECT_GT(f.sleighProgress(), end);
            // Every reindeer and the sleigh are past the exit edge.
            for (const SantaRide::Node& n : f.ride->nodes()) EXPECT_GT(f.ride->progress(n.x), 1 + 40.0 / width);
        }
    }
}

TEST(SantaRide, ABadFrameTimeIsClampedAndEverythingStaysFinite) {
    for (const double dt : {nan, inf, -inf, -1.0, 0.0, 1e9}) {
        SCOPED_TRACE(dt);
        Flight f(QRectF(0, 0, 1440, 900));
        const double x0 = f.ride->nodes()[0].x;
        // Flight::step adds dt to its clock unclamped, so with a NaN or infinite dt the ride is
        // handed a NaN or infinite `now` as well.
        f.step(dt);
        const double moved = f.ride->nodes()[0].x - x0;
        // The bounds are those of a step held between 1/240 s and 0.05 s, which moves the lead
        // 1.04 to 12.5 pt. Even a zero, negative or NaN time must move it forward.
        EXPECT_GE(moved, 250.0 / 240 - 1e-9);
        EXPECT_LE(moved, 250 * 0.05 + 1e-9);
        EXPECT_LE(f.ride->sparks().size(), 3u);
        // At 0.05 s a step this is 20 s, long after the lead has crossed, so a ride must also bear
        // being stepped past its end.
        for (int i = 0; i < 400; ++i) f.step(dt);
        EXPECT_LE(f.ride->sparks().size(), SantaRide::maxSparks);
        EXPECT_EQ(f.ride->sparks().size(), f.ride->sparkLayers().size());
        // One sum tests all the fields at once: a NaN or infinite term makes the whole sum NaN or
        // infinite.
        for (const SantaRide::Node& n : f.ride->nodes())
            EXPECT_TRUE(std::isfinite(n.x + n.y + n.px + n.py + n.pitch + n.turn));
        for (const AirWake& w : f.ride->wakes())
            EXPECT_TRUE(std::isfinite(w.at.x() + w.at.y() + w.velocity.x() + w.velocity.y()));
    }
}

TEST(SantaRide, SparksLiveTheirLifeAndTheirLayersAreReused) {
    Flight f(QRectF(0, 0, 1440, 900));
    std::set<const Layer*> layers;
    std::size_t most = 0;
    for (int i = 0; i < 60 * 6; ++i) {
        f.step();
        // The two lists run in parallel: spark k is drawn by layer k, so both must grow and shrink
        // together.
        ASSERT_EQ(f.ride->sparks().size(), f.ride->sparkLayers().size());
        for (std::size_t k = 0; k < f.ride->sparks().size(); ++k) {
            const SantaRide::Spark& s = f.ride->sparks()[k];
            // A spark that reaches its life must be gone by the end of that same step.
            EXPECT_LT(s.age, s.life);
            EXPECT_EQ(f.ride->sparkLayers()[k]->superlayer(), f.ride->rig().get());
            layers.insert(f.ride->sparkLayers()[k].get());
        }
        most = std::max(most, f.ride->sparks().size());
    }
    // About 44 a second living 0.7 to 1.5 s: some sixty at a time, from few more layers.
    EXPECT_GT(most, 30u);
    EXPECT_LT(most, 100u);
    // Six seconds at 44 sparks a second make some 264 sparks. Without reuse the set would grow
    // toward that number, not stay near the most alive at one time.
    EXPECT_LE(layers.size(), most + 3);
    // Every layer in the rig is the ride's: five reindeer, the sleigh, two lines, the sparks and
    // any bubble.
    EXPECT_EQ(f.ride->rig()->sublayers().size(), 8 + f.ride->sparks().size() + (f.ride->bubble() ? 1 : 0));
}

TEST(SantaRide, TheSameSeedAndFramesReplayTheSameFlight) {
    // Uneven frame times show that the replay depends on the seed and the sequence of steps, not
    // on a steady rate.
    const std::vector<double> dts{1.0 / 60, 1.0 / 30, 0.02, 1.0 / 144, 0.05};
    auto fly = [&](std::uint64_t seed) {
        Flight f(QRectF(0, 0, 1920, 1080), false, seed);
        std::vector<double> trail;
        for (int i = 0; !f.ride->done(); ++i) {
            f.step(dts[i % dts.size()]);
            for (const SantaRide::Node& n : f.ride->nodes()) trail.insert(trail.end(), {n.x, n.y, n.pitch});
            // Size and life are recorded along with position, so the comparison of exact doubles
            // covers more of each spark than its path.
            for (const SantaRide::Spark& s : f.ride->sparks()) trail.insert(trail.end(), {s.x, s.y, s.size, s.life});
        }
        for (const Flight::Gift& g : f.gifts) trail.insert(trail.end(), {g.t, g.at.x(), g.at.y()});
        return trail;
    };
    EXPECT_EQ(fly(11), fly(11));
    EXPECT_NE(fly(11), fly(12));
}

TEST(SantaRide, TheRigDrawsTheFlightInTheDisplaysUpwardPoints) {
    Flight f(QRectF(300, 200, 1440, 900), false);
    while (f.sleighProgress() < 0.5) f.step();
    const SantaRide::Node& s = f.ride->nodes()[3];
    const LayerPtr& rig = f.ride->rig();
    EXPECT_EQ(rig->superlayer(), f.root.get());
    EXPECT_EQ(rig->zPosition(), 4700);
    // The sleigh's layer sits at its node, turned into the rig's y-up points; the flight runs
    // right to left, so the images are mirrored.
    const Layer* sleigh = nullptr;
    // The z position of 2 is how the sleigh's layer is told apart from the others in the rig.
    for (const LayerPtr& l : rig->sublayers())
        if (l->zPosition() == 2) sleigh = l.get();
    ASSERT_TRUE(sleigh);
    EXPECT_NEAR(sleigh->position().x(), s.x - 300, 1e-9);
    // The origin comes off first, then y is flipped within the height of 900: a node at y = 400 is
    // 200 below the top edge and lands at 700.
    EXPECT_NEAR(sleigh->position().y(), 900 - (s.y - 200), 1e-9);
    EXPECT_LT(sleigh->transform().m11(), 0);
    // The flight keeps to the upper part of the display.
    EXPECT_LT(s.y, 200 + 900 * 0.45);
    EXPECT_GT(s.y, 200);
}

// Over a night sky, to look at: a flight right to left at three moments. The sleigh's red shows
// in its target box, and nowhere far from the rig.
TEST(SantaRide, Pictures) {
    Flight f(QRectF(0, 0, 1440, 900), false, 5);
    int shot = 0;
    // One flight serves all three pictures, so the moments must be in rising order.
    for (const double at : {0.25, 0.5, 0.75}) {
        while (f.sleighProgress() < at) f.step();
        QImage sky(1440, 900, QImage::Format_ARGB32_Premultiplied);
        sky.fill(QColor(44, 62, 96));
        QPainter p(&sky);
        p.drawImage(0, 0, renderImage(*f.root, 1, f.now));
        p.end();
        EXPECT_TRUE(sky.save(test::outputPath(QString("santa-ride-%1.png").arg(++shot))));
        // The display starts at the origin and is drawn at scale 1, so the target's points are
        // also pixels of the picture.
        const QRect box = f.ride->target().toAlignedRect();
        int inside = 0, below = 0;
        for (int y = 0; y < sky.height(); ++y) {
            for (int x = 0; x < sky.width(); ++x) {
                const QColor c = sky.pixelColor(x, y);
                // The limits are loose enough for blended edges of the red, and the blue sky is
                // far outside them.
                if (!(c.red() > 150 && c.green() < 80 && c.blue() < 80)) continue;
                if (box.contains(x, y)) ++inside;
                else if (y > box.bottom() + 150) ++below;
            }
        }
        EXPECT_GT(inside, 300) << at;
        // The flight keeps to the upper part, so a rig drawn upside down would show its red far
        // below the box.
        EXPECT_EQ(below, 0) << at;
    }
}

} // namespace
} // namespace tw
