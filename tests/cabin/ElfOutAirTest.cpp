// The outdoor elf in the air: gravity and drag, sides and undersides, righting himself, the
// stretch with speed, and every rule of the landing.
#include "ElfOutRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tw {
namespace {

using test::ElfOutRig;
using namespace test::elfout;

// An elf flying from `p` with velocity `v` over the rig's world.
ElfOut& airborne(ElfOutRig& rig, Vec p, Vec v, bool aimed = false) {
    ElfOut& elf = rig.elf ? *rig.elf : rig.make();
    // He takes off from a real ledge first. Position and `aimed` are written after takeOff, so
    // that they replace whatever it set.
    rig.standOn(Key::floor(0), p.x);
    elf.takeOff(v, rig.now, QString());
    elf.pos = p;
    elf.aimed = aimed;
    return elf;
}

TEST(ElfOutAir, GravityDragAndTheStretch) {
    struct Case {
        const char* name;
        Vec v;
        bool aimed;
        // y points up and gravity is 2400 a second squared, so one frame takes off 40. Drag at 600
        // is 0.22 + 0.192 = 0.412 a second, which leaves about 595.9 after the frame.
        Vec want; // after one frame of 1/60 s
    } cases[] = {
        {"still: gravity only", {0, 0}, false, {0, -40}},
        {"drag when thrown", {600, 0}, false, {600 * (1 - (0.22 + 0.00032 * 600) / 60), -40}},
        {"no drag on an aimed hop", {600, 0}, true, {600, -40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElfOutRig rig;
        ElfOut& elf = airborne(rig, {500, 800}, c.v, c.aimed);
        ElfPose pose;
        double target = 1;
        elf.fly(1.0 / 60, rig.now, pose, target);
        EXPECT_NEAR(elf.vel.x, c.want.x, 1e-9);
        EXPECT_NEAR(elf.vel.y, c.want.y, 1e-9);
        // The position moves with the speed after drag, not the one the frame began with.
        EXPECT_NEAR(elf.pos.x, 500 + c.want.x / 60, 1e-9);
        EXPECT_NEAR(target, 1 + std::min(elf.vel.length() / 14000, 0.06), 1e-12);
        EXPECT_EQ(pose.mouth.has_value(), !c.aimed) << "a thrown elf flails";
    }
    ElfOutRig rig;
    // This speed is about 1432, and 1432 / 14000 would stretch him by 0.10. The limit of 0.06 is
    // reached at a speed of 840.
    ElfOut& elf = airborne(rig, {500, 800}, {1400, 300});
    ElfPose pose;
    double target = 1;
    elf.fly(1.0 / 60, rig.now, pose, target);
    EXPECT_EQ(target, 1.06) << "1.06 at most";
}

TEST(ElfOutAir, SidesAndUndersidesStopHim) {
    // Window 10: its left side at x 520, from the floor up to 600 (bottom-left).
    ElfOutRig rig;
    rig.addWindow(10, QRectF(520, 480, 300, 600));
    struct Case {
        const char* name;
        bool aimed;
        bool oof;
    } cases[] = {{"thrown", false, true}, {"an aimed hop", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new elf for each case, so the words and spin from the first hit do not carry over to
        // the second.
        rig.elf.reset();
        ElfOut& elf = airborne(rig, {500, 300}, {800, 0}, c.aimed);
        rig.frame();
        // Drag acts before the hit, so a thrown elf meets the side at about 793.7 and an aimed one
        // at the full 800. One frame at that speed covers some 13 units, more than the 5.5 between
        // his edge and the window.
        const double hit = c.aimed ? 800 : 800 * (1 - (0.22 + 0.00032 * 800) / 60);
        EXPECT_NEAR(elf.pos.x, 520 - 14.5, 1e-9);
        EXPECT_NEAR(elf.vel.x, -0.3 * hit, 0.5) << "back at 0.3 of his speed";
        EXPECT_EQ(elf.words() == QStringLiteral("Oof!"), c.oof);
        EXPECT_FALSE(elf.aimed) << "any side hit ends the aiming";
        EXPECT_LT(elf.spin, 0);
    }

    // Window 11 above him: its underside at c.
    ElfOutRig up;
    // His head is 80 above his sole, and the underside is put 5 above that. At 600 less gravity's
    // 40 he rises about 9 units in the frame, enough to reach it.
    const double c = 300 - ElfOut::sole + 80 + 5;
    up.addWindow(11, QRectF(400, 1080 - c - 100, 300, 100));
    ElfOut& elf = airborne(up, {500, 300}, {0, 600});
    up.frame();
    EXPECT_NEAR(elf.pos.y - ElfOut::sole + 80, c - 0.5, 1e-9) << "the head 0.5 below it";
    EXPECT_LT(elf.vel.y, 0);
}

TEST(ElfOutAir, HeRightsHimselfBelowASpinOf2Point2) {
    for (double spin : {1.0, 3.0}) {
        SCOPED_TRACE(spin);
        ElfOutRig rig;
        ElfOut& elf = airborne(rig, {500, 900}, {0, 0});
        elf.turn = 0.5;
        elf.spin = spin;
        ElfPose pose;
        double target = 1;
        elf.fly(1.0 / 60, rig.now, pose, target);
        // The spin is applied first, and the righting then takes 3.5 a second off the new angle. A
        // spin of 1 gives 0.5167 and settles to about 0.4865, while a spin of 3 stays at 0.55.
        const double turned = 0.5 + spin / 60;
        if (spin < 2.2)
            EXPECT_NEAR(elf.turn, turned - turned * 3.5 / 60, 1e-9);
        else
            EXPECT_NEAR(elf.turn, turned, 1e-9);
    }
}

TEST(ElfOutAir, LandingRules) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double impact, turn, spin;
        bool aimed;
        std::int64_t bounces;
        Mode mode;
        Act act;
        // Equal bounds mean a fixed time, and 0.5 to 1 a drawn one. A crouch adds the impact above
        // 720 over 2200, so 1300 gives about 0.48. A daze is impact / 850 plus 1.3, or plus 2 when
        // not upright: 300 tumbling gives about 2.35. The bounce rows leave it open, as their loop
        // ends before the check.
        double lo, hi; // how long the act or the daze lasts
    } cases[] = {
        {"upright 300 idles", 300, 0, 0, false, 0, Mode::stand, Act::idle, 0.5, 1},
        {"after an aimed hop, 0.18", 300, 0, 0, true, 0, Mode::stand, Act::idle, 0.18, 0.18},
        {"720 idles", 720, 0, 0, false, 0, Mode::stand, Act::idle, 0.5, 1},
        {"721 crouches", 721, 0, 0, false, 0, Mode::stand, Act::crouch, 0.22 + 1 / 2200.0, 0.22 + 1 / 2200.0},
        {"1300 crouches", 1300, 0, 0, false, 0, Mode::stand, Act::crouch, 0.22 + 580 / 2200.0, 0.22 + 580 / 2200.0},
        {"1301 upright is dazed", 1301, 0, 0, false, 0, Mode::dazed, Act::idle, 1301 / 850.0 + 1.3, 1301 / 850.0 + 1.3},
        {"not upright adds 0.7", 300, 1, 0, false, 0, Mode::dazed, Act::idle, 300 / 850.0 + 2, 300 / 850.0 + 2},
        {"380 never bounces", 380, 2, 0, false, 0, Mode::dazed, Act::idle, 380 / 850.0 + 2, 380 / 850.0 + 2},
        {"a fast spin is not upright", 300, 0, 6, false, 0, Mode::dazed, Act::idle, 300 / 850.0 + 2, 300 / 850.0 + 2},
        {"a full turn counts as upright", 300, 2 * std::numbers::pi + 0.1, 0, false, 0, Mode::stand, Act::idle, 0.5, 1},
        {"tumbling: the first bounce", 900, 2, 0, false, 0, Mode::air, Act::idle, -inf, inf},
        {"tumbling: the second bounce", 900, 2, 0, false, 1, Mode::air, Act::idle, -inf, inf},
        {"tumbling: then dazed", 900, 2, 0, false, 2, Mode::dazed, Act::idle, 900 / 850.0 + 2, 900 / 850.0 + 2},
        {"the daze stays within 5.5", 6000, 0, 0, false, 0, Mode::dazed, Act::idle, 5.5, 5.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElfOutRig rig;
        ElfOut& elf = airborne(rig, {500, 300}, {200, -c.impact}, c.aimed);
        elf.turn = c.turn;
        elf.spin = c.spin;
        elf.bounces = c.bounces;
        // A starting count of 2 shows which landings clear it: an aimed hop that ends standing
        // does, and a thrown landing leaves it alone.
        elf.fails = 2;
        elf.land({Key::floor(0), 0}, rig.now);
        EXPECT_EQ(elf.mode, c.mode);
        if (c.mode == Mode::air) {
            EXPECT_EQ(elf.bounces, c.bounces + 1);
            // A bounce keeps 0.65 of the sideways speed and sends him up at 0.3 of the impact, so
            // here 130 across and 270 up. He bounces only while tumbling, above 380, and twice at
            // most.
            EXPECT_NEAR(elf.vel.x, 0.65 * 200, 1e-9);
            EXPECT_NEAR(elf.vel.y, 0.3 * c.impact, 1e-9);
            continue;
        }
        EXPECT_EQ(elf.ledge, Key::floor(0));
        EXPECT_NEAR(elf.pos.y, ElfOut::sole, 1e-9);
        EXPECT_EQ(elf.vel, Vec{});
        EXPECT_FALSE(elf.aimed);
        EXPECT_GE(elf.until - rig.now, c.lo - 1e-9);
        EXPECT_LE(elf.until - rig.now, c.hi + 1e-9);
        // A full turn is upright too, but that row ends standing and is covered by the first half.
        // The rest is for the hard upright landings that daze him.
        const bool upright = c.mode == Mode::stand || (c.turn == 0 && c.spin == 0);
        // On the ground the flight speed is cleared and the skid is kept in `vx`: 150 when
        // upright, 90 when tumbling.
        EXPECT_NEAR(elf.vx, (upright ? 0.75 : 0.45) * 200, 1e-9) << "he skids on";
        if (c.mode == Mode::stand) {
            EXPECT_EQ(elf.act, c.act);
            EXPECT_EQ(elf.fails, c.aimed ? 0 : 2);
        } else {
            EXPECT_TRUE(elf.words().has_value());
            EXPECT_EQ(elf.spin, 0);
        }
    }
}

TEST(ElfOutAir, LandingOnTheCabinTakesHimHome) {
    struct Case {
        const char* name;
        double impact, turn;
        // Upright up to 1300 he is not dazed at all. Otherwise it is impact / 900 + 1.6, held to
        // 5: 600 tumbling gives about 2.27, and 4000 would give 6.04 and is cut.
        double dazed;
        bool shown;
    } cases[] = {
        {"upright", 300, 0, 0, true},
        {"upright up to 1300", 1300, 0, 0, true},
        {"1301", 1301, 0, std::min(1301 / 900.0 + 1.6, 5.0), true},
        {"tumbling", 600, 2, 600 / 900.0 + 1.6, true},
        {"at most 5", 4000, 0, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElfOutRig rig;
        ElfOut& elf = airborne(rig, {820, 300}, {0, -c.impact});
        elf.turn = c.turn;
        elf.land({Key::cabin(), 0}, rig.now);
        EXPECT_EQ(elf.mode, Mode::home);
        ASSERT_EQ(rig.arrivals.size(), 1u);
        EXPECT_NEAR(rig.arrivals[0].dazedFor, c.dazed, 1e-9);
        ASSERT_TRUE(rig.arrivals[0].at.has_value());
        // This turns the desktop x back into the cabin's own scale, the reverse of going out: (820
        // - 700) / 1.2 = 100.
        EXPECT_NEAR(*rig.arrivals[0].at, (820 - 700) / 1.2, 1e-9);
        EXPECT_FALSE(rig.arrivals[0].inside);
    }
    // Thrown onto it from above, he lands on its floor and is home at that x.
    ElfOutRig rig;
    ElfOut& elf = airborne(rig, {900, 400}, {0, -100});
    // Nothing calls land here, so the frames themselves have to find the cabin's floor beneath
    // him. He falls straight down, which keeps x at 900.
    ASSERT_TRUE(rig.until([&] { return elf.mode == Mode::home; }, 3));
    ASSERT_EQ(rig.arrivals.size(), 1u);
    EXPECT_NEAR(*rig.arrivals[0].at, (900 - 700) / 1.2, 1e-6);
}

} // namespace
} // namespace tw
