// The way out of the cabin and whole outings: from the door over the made-up desktop and home.
#include "ElfOutOutingRig.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace tw {
namespace {

using test::ElfOuting;
using test::ElfOutRig;
using namespace test::elfout;

// Every row starts from an elf who is due, and its setter then changes what the row names, so a
// wrong answer points at that one condition. The rows expecting true show which changes must not
// hold him back.
TEST(ElfOutWayOut, AnOutingIsWantedOnlyWhenDue) {
    struct Case {
        const char* name;
        std::function<void(ElfOutRig&, ElfOut&)> set;
        bool wanted;
    } cases[] = {
        {"due", [](ElfOutRig&, ElfOut&) {}, true},
        {"out already", [](ElfOutRig&, ElfOut& e) { e.mode = Mode::stand; }, false},
        {"before nextOuting", [](ElfOutRig& r, ElfOut& e) { e.nextOuting = r.now + 0.01; }, false},
        {"the master switch off", [](ElfOutRig& r, ElfOut&) { r.enabled = false; }, false},
        {"the cabin hidden", [](ElfOutRig& r, ElfOut&) { r.cabin.reset(); }, false},
        {"the door on a full-screen display", [](ElfOutRig& r, ElfOut&) { r.fullscreen = {1}; }, false},
        {"another display full screen",
         [](ElfOutRig& r, ElfOut&) {
             // The second display begins at x 1920, right of the first. The cabin stays on the
             // first, so a full-screen window over there leaves the door usable.
             r.screens.push_back(ElfOutRig::display(2, QRectF(1920, 0, 1920, 1080), 0, 0));
             r.fullscreen = {2};
         },
         true},
        {"the door on the full-screen second display",
         [](ElfOutRig& r, ElfOut&) {
             r.screens.push_back(ElfOutRig::display(2, QRectF(1920, 0, 1920, 1080), 0, 0));
             r.fullscreen = {2};
             // With its left edge at 2500 the cabin lies within the second display's 1920 to 3840,
             // so the same full-screen display now holds the door.
             r.cabin = QRectF(2500, 1080 - 8 - 315, 408, 315);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElfOutRig rig;
        ElfOut& elf = rig.makeQuiet();
        // Due at this very moment: the first row expects true with nextOuting equal to now, so the
        // comparison includes equality. The setter runs afterwards, which lets a row push the time
        // on by 0.01.
        elf.nextOuting = rig.now;
        c.set(rig, elf);
        EXPECT_EQ(elf.wantsOuting(), c.wanted);
    }
    {
        SCOPED_TRACE("never sooner than 75 s after he is made, nor 210 s after he is home");
        ElfOutRig rig;
        ElfOut& elf = rig.makeQuiet();
        rig.now += 74.9;
        EXPECT_FALSE(elf.wantsOuting());
        rig.now += 0.1;
        EXPECT_TRUE(elf.wantsOuting());
        elf.venture(170);
        EXPECT_FALSE(elf.wantsOuting());
        // While he is out the next time is infinite, so no passing of time can make him due again
        // until goHome sets a real one.
        EXPECT_EQ(elf.nextOuting, std::numeric_limits<double>::infinity());
        elf.goHome(0, std::nullopt, false);
        rig.now += 209.9;
        EXPECT_FALSE(elf.wantsOuting());
        // That makes 209.9 + 240.2 = 450.1 s since he came home. The two checks bracket the wait
        // between 210 and 450 s without needing to know what was drawn for it.
        rig.now += 240.2;
        EXPECT_TRUE(elf.wantsOuting());
    }
}

TEST(ElfOutWayOut, VentureStandsHimOnTheCabinFloorLookingAbout) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        ElfOutRig rig;
        ElfOut& elf = rig.makeQuiet(seed);
        // What an earlier outing left pending does not follow him out.
        elf.pendingHop = ElfOut::PendingHop{Key::window(1), 5};
        elf.pendingDrop = 1;
        elf.fails = 2;
        elf.boxed = 3;
        elf.visits = 2;
        elf.plan = {ElfOut::Step::enter()};
        elf.intent = ElfOut::Intent::home;
        // A copy of the generator, taken before the call, yields the numbers venture will draw
        // without using them up. The order matters: the first draw sets the visits, the second the
        // outing's length.
        SplitMix draws = elf.rng;
        const double u1 = draws.unit(), u2 = draws.unit();
        elf.venture(100);
        EXPECT_EQ(rig.aways, 1);
        EXPECT_EQ(elf.mode, Mode::stand);
        EXPECT_EQ(elf.ledge, Key::cabin());
        // The argument 100 is a place in the cabin's scene. Scene x 44 lies 52.8 right of the
        // panel's edge and each scene unit is 1.2 points, so he stands at 752.8 + (100 - 44) * 1.2
        // = 820.
        EXPECT_NEAR(elf.pos.x, 700 + 52.8 + 56 * 1.2, 1e-9);
        // The panel's top is 757 down the 1080 high screen, so 323 up; 283.2 below that is the
        // cabin floor at 39.8, and his position lies `sole` above it.
        EXPECT_NEAR(elf.pos.y, 1080 - 757 - 283.2 + ElfOut::sole, 1e-9);
        EXPECT_EQ(elf.act, ElfOut::Act::look);
        EXPECT_DOUBLE_EQ(elf.until, rig.now + 1.3);
        EXPECT_EQ(elf.intent, ElfOut::Intent::explore);
        EXPECT_TRUE(elf.plan.empty());
        // These were set to 2, 3 and 2 above, so a count left over from the earlier outing would
        // show in the sum.
        EXPECT_EQ(elf.fails + elf.boxed + elf.visits, 0);
        EXPECT_FALSE(elf.pendingHop || elf.pendingDrop || elf.pendingClimb);
        // One to three visits: a draw of 0.3 gives 0.66, cut to 0, so one; 0.5 gives 1.1, so two;
        // three needs a draw of about 0.91 or more.
        EXPECT_EQ(elf.wantVisits, std::int64_t(std::trunc(2.2 * u1)) + 1);
        // The outing is planned to last 55 to 120 s; a draw of 0.5 gives 87.5 s.
        EXPECT_DOUBLE_EQ(elf.outingEnds, rig.now + 55 + 65 * u2);
        EXPECT_EQ(elf.outingStarted, rig.now);
        ASSERT_EQ(rig.links.size(), 1u) << "his frames run";
        EXPECT_EQ(elf.last, rig.now) << "one frame at once";
    }
    struct Ignored {
        const char* name;
        std::function<void(ElfOutRig&, ElfOut&)> set;
    } ignored[] = {
        {"out already", [](ElfOutRig&, ElfOut& e) { e.mode = Mode::air; }},
        {"the cabin hidden", [](ElfOutRig& r, ElfOut&) { r.cabin.reset(); }},
    };
    for (const Ignored& c : ignored) {
        SCOPED_TRACE(c.name);
        ElfOutRig rig;
        ElfOut& elf = rig.makeQuiet();
        c.set(rig, elf);
        // Read after the setter, so that the row already out is compared with air and not with the
        // mode he was made in.
        const Mode before = elf.mode;
        elf.venture(100);
        EXPECT_EQ(elf.mode, before);
        EXPECT_EQ(rig.aways, 0);
    }
}

// One outing on the made-up desktop with his log written to `log`, drawn to `picture` if given.
ElfOuting outing(std::uint64_t seed, const QString& log, const std::function<void(ElfOutRig&)>& desktop = ElfOuting::desktop,
                 const QString& picture = {}) {
    // The rig lives just as long as this call, so the picture has to be drawn before returning;
    // the outing record is handed back by value.
    ElfOutRig rig;
    desktop(rig);
    rig.makeQuiet(seed);
    // The log path is shared by the whole program. It is set before the run and reset after it, or
    // later tests would write into this file.
    ElfOut::checkLog() = log;
    // A log left by an earlier run must not reach the line-for-line comparisons.
    QFile::remove(log);
    ElfOuting o;
    o.run(rig);
    ElfOut::checkLog().reset();
    if (!picture.isEmpty()) ElfOuting::draw(rig, o, picture);
    return o;
}

// A file that cannot be opened gives an empty array and records no failure of its own.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ElfOutOuting, HeGoesWhereHePlansAndComesHome) {
    // Totals over all seeds, since a single outing need not contain a hop, a climb or a drop; the
    // checks on them come after the loop.
    int hops = 0, climbs = 0, drops = 0, reached = 0, replans = 0, anyway = 0;
    double worst = 0;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const QString log = test::outputPath(QStringLiteral("elf-outing-%1.log").arg(seed));
        const ElfOuting o = outing(seed, log, ElfOuting::desktop,
                                   seed <= 4 ? test::outputPath(QStringLiteral("elf-outing-%1.png").arg(seed)) : QString());

        for (const ElfOuting::Visit& v : o.visits) {
            EXPECT_TRUE(v.reached) << "the place at x " << v.x;
            // The next line dereferences the ledge, so a visit without one has to end the test
            // here.
            ASSERT_TRUE(v.on.has_value());
            EXPECT_TRUE(v.on->is(Key::Case::window) || v.on->is(Key::Case::card) || v.on->is(Key::Case::dock)) << v.on->text().toStdString();
            EXPECT_FALSE(v.low);
            reached += v.reached;
        }
        EXPECT_EQ(o.sideBumps, 0) << "an aimed hop clears every side";
        // The differences below mean nothing when either time is negative, so both checks stop the
        // test.
        ASSERT_GE(o.ended, 0) << "home";
        ASSERT_GE(o.turnedHome, 0);
        // An act under way (a nap of up to 26 s) ends before he thinks again.
        EXPECT_LE(o.turnedHome - o.started, 240 + 27);
        EXPECT_LE(o.ended - o.turnedHome, 120) << "his way home";
        ASSERT_TRUE(o.arrival.has_value());
        const bool dropped = std::any_of(o.marks.begin(), o.marks.end(), [](const ElfOuting::Mark& m) { return m.kind == ElfOuting::Mark::Kind::drop; });
        const QByteArray text = contents(log);
        // A plan of nothing but enter is what he gets after sitting walled in four times. The
        // usual way in is logged as a walk followed by enter, which this text does not match.
        const bool boxedIn = text.contains(": [enter]");
        if (o.arrival->inside && !boxedIn) {
            ASSERT_TRUE(o.arrival->at.has_value());
            // The door is at x 904 on the desktop, which in scene units is (904 - 752.8) / 1.2 +
            // 44 = 170. The margin allows for where his walk stops.
            EXPECT_NEAR(*o.arrival->at, 170, 1.5) << "in at the door";
        } else if (!o.arrival->inside) {
            EXPECT_TRUE(dropped) << "only a drop toward the door lands him on the cabin from outside";
        }
        // Adds at most one for each outing, even if he both dropped and was boxed in.
        anyway += dropped || boxedIn;
        for (const ElfOuting::Mark& m : o.marks) {
            hops += m.kind == ElfOuting::Mark::Kind::hop;
            climbs += m.kind == ElfOuting::Mark::Kind::climb;
            drops += m.kind == ElfOuting::Mark::Kind::drop;
        }
        replans += o.replans;
        worst = std::max(worst, o.worstFrame);
        if (seed <= 2) {
            SCOPED_TRACE("the same seed, the same outing line for line; another seed, another");
            const QString again = test::outputPath(QStringLiteral("elf-outing-%1-again.log").arg(seed));
            outing(seed, again);
            EXPECT_EQ(contents(again), text);
            const QString other = test::outputPath(QStringLiteral("elf-outing-%1-other.log").arg(seed));
            // Adding 100 gives a seed outside the loop's 1 to 8, so this log belongs to an outing
            // not run otherwise.
            outing(seed + 100, other);
            EXPECT_NE(contents(other), text);
        }
    }
    EXPECT_GT(reached, 4);
    EXPECT_GT(hops, 0);
    EXPECT_GT(climbs, 0);
    std::printf("8 outings: %d places reached, %d hops, %d climbs, %d drops, %d replans, %d home by homeAnyway; slowest "
                "model step %.2f ms\n",
                reached, hops, climbs, drops, replans, anyway, worst * 1000);
}

// 24 windows in a staircase a few points apart: every hop he takes clears the sides.
TEST(ElfOutOuting, ACrowdedStaircaseIsHoppedOverNotThrough) {
    const auto crowded = [](ElfOutRig& rig) {
        // The usual desktop is laid first for its displays and the rest, then its windows are
        // replaced. The covers go with them because the two lists describe the same windows.
        ElfOuting::desktop(rig);
        rig.windows.clear();
        rig.covers.clear();
        for (std::uint32_t i = 0; i < 24; ++i) {
            // Each window is 75 further right and 28 higher than the last, and 80 to 86 wide, so
            // neighbours overlap by 5 to 11 points. A rise of 28 is too much for a walk across and
            // just enough for a hop, which needs 25.
            const double top = 200 + 28.0 * i, x = 60 + 75.0 * i;
            rig.addWindow(401 + i, QRectF(x, 1080 - top, 80 + 3.0 * (i % 3), top - 20 - 3.0 * (i % 4)), x < 1920 ? 1 : 2);
        }
    };
    int places = 0;
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const ElfOuting o = outing(seed, test::outputPath(QStringLiteral("elf-crowded-%1.log").arg(seed)), crowded,
                                   seed <= 2 ? test::outputPath(QStringLiteral("elf-crowded-%1.png").arg(seed)) : QString());
        EXPECT_EQ(o.sideBumps, 0);
        EXPECT_GE(o.ended, 0) << "home";
        // Places reached are merely counted here, as a crowded desktop may cost him some; over the
        // five outings there must be at least one.
        for (const ElfOuting::Visit& v : o.visits) places += v.reached;
        std::printf("crowded seed %d: slowest model step %.2f ms\n", int(seed), o.worstFrame * 1000);
    }
    EXPECT_GT(places, 0);
}

} // namespace
} // namespace tw
