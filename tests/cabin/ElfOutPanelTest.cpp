// The outdoor elf's window: the plane of the stack it stands in, the frame rate he asks for,
// and how seldom the window is moved and restacked.
#include "ElfOutRig.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tw {
namespace {

using test::ElfOutRig;
using namespace test::elfout;

// Counts the recorded window calls that begin with the prefix, so "move" takes in each move
// whatever its coordinates.
int panelCount(const QStringList& calls, const QString& prefix) {
    int n = 0;
    for (const QString& c : calls) n += c.startsWith(prefix);
    return n;
}

TEST(ElfOutPanel, PlanesFollowWhereHeIs) {
    struct Case {
        const char* name;
        std::function<void(ElfOutRig&, ElfOut&)> set;
        Plane want;
        QString order; // the window's last stacking call
    } cases[] = {
        {"carried", [](ElfOutRig& r, ElfOut&) { r.carryFrom({800, 600}); }, Plane::top(), "top"},
        {"near a top panel's strip", [](ElfOutRig& r, ElfOut&) { r.standOn(Key::window(3), 1500); }, Plane::top(), "top"},
        {"on window 4711 with z 2", [](ElfOutRig& r, ElfOut&) { r.standOn(Key::window(4711), 600); },
         Plane::window(4711, 2), "above 4711"},
        {"on the Dock", [](ElfOutRig& r, ElfOut&) { r.standOn(Key::dock(), 1000); }, Plane::front(), "top"},
        {"on a card", [](ElfOutRig& r, ElfOut&) { r.standOn(Key::card(0xFFFFFF10), 1600); }, Plane::desk(), "desk"},
        {"on a floor", [](ElfOutRig& r, ElfOut&) { r.standOn(Key::floor(0), 1700); }, Plane::desk(), "desk"},
        {"on the cabin", [](ElfOutRig& r, ElfOut&) { r.standOn(Key::cabin(), 900); }, Plane::desk(), "desk"},
        {"on a floor behind a window", [](ElfOutRig& r, ElfOut&) { r.standOn(Key::floor(0), 150); }, Plane::front(), "top"},
        {"dazed on a window", [](ElfOutRig& r, ElfOut& e) {
             r.standOn(Key::window(4711), 600);
             e.mode = Mode::dazed;
         },
         Plane::window(4711, 2), "above 4711"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each row, with the whole desktop in place before the elf is made.
        // Windows are added front first, so 4711, the third, has z 2, the number its rows expect
        // in the plane.
        ElfOutRig rig;
        rig.addWindow(1, QRectF(0, 500, 300, 580));     // over the floor's left end
        rig.addWindow(3, QRectF(1400, 60, 300, 300));   // its top 40 under the strip
        rig.addWindow(4711, QRectF(400, 500, 600, 400));
        rig.cards = {{0xFFFFFF10, QRectF(1500, 700, 250, 150), 1}};
        rig.dock = DockLocator::Placement{QRectF(800, 1040, 400, 40), DockEdge::bottom, 1};
        ElfOut& elf = rig.make();
        c.set(rig, elf);
        // The setters just put him in place; it is the frame that works out the plane and passes
        // it to his window.
        rig.frame();
        ASSERT_TRUE(elf.plane.has_value());
        EXPECT_EQ(elf.plane->text(), c.want.text());
        // Moves are filtered out, and of the stacking calls the last one counts, since it decides
        // where his window ends up.
        EXPECT_EQ(rig.window()->calls.filter(QRegularExpression("^(top|desk|above|out)")).last(), c.order);
        EXPECT_TRUE(rig.window()->shown());
    }
}

TEST(ElfOutPanel, AWindowTheWorldNoLongerListsGivesZ0) {
    ElfOutRig rig;
    ElfOut& elf = rig.make();
    rig.standOn(Key::floor(0), 500);
    // Set by hand, because no window 999 exists to stand him on. The plane still names the window,
    // with 0 for the z that cannot be looked up.
    elf.ledge = Key::window(999);
    EXPECT_EQ(elf.wantedPlane(), Plane::window(999, 0));
    // The ledge is still window 999 here, so getting 998 shows that while he climbs the climbed
    // window decides the plane and not the ledge.
    elf.mode = Mode::climb;
    elf.climbKey = Key::window(998);
    EXPECT_EQ(elf.wantedPlane(), Plane::window(998, 0));
}

TEST(ElfOutPanel, KnockedOffBehindAWindowHeFallsBehindItUntilHeIsOut) {
    ElfOutRig rig;
    rig.addWindow(2, QRectF(500, 300, 200, 500)); // in front of 4711, over his place
    rig.addWindow(4711, QRectF(400, 500, 600, 400));
    ElfOut& elf = rig.make();
    // Window 2 hides the stretch of 4711 from 500 to 700, so he is first stood at 420, on the part
    // that shows.
    rig.standOn(Key::window(4711), 420);
    elf.pos.x = 560; // where window 2 hides him (he is set there by hand: that stretch is cut)
    rig.frame();
    ASSERT_EQ(elf.plane, Plane::window(4711, 1));
    // The knock comes from his left, x 300 against his 560, and sends him right, toward window 2's
    // right edge at 700.
    elf.bonk({300, 280});
    // The plane is remembered at the knock itself, before a frame runs. In the air he has no ledge
    // to take it from.
    EXPECT_EQ(elf.airPlane, Plane::window(4711, 1));
    rig.frame();
    EXPECT_EQ(elf.plane, Plane::window(4711, 1)) << "behind window 2 still";
    ASSERT_TRUE(rig.until([&] { return elf.pos.x >= 700; }, 2));
    rig.frame();
    EXPECT_EQ(elf.plane, Plane::front()) << "out from behind it, in front of everything";
    // The remembered plane is dropped once he is clear and not just overruled for a frame.
    EXPECT_FALSE(elf.airPlane.has_value());

    // Thrown from the hand he flies in front, whatever he flew behind before.
    ElfOutRig thrown;
    // This window fills the display, so wherever he flies there is a window he could be taken to
    // be behind.
    thrown.addWindow(2, QRectF(0, 0, 1920, 1080));
    ElfOut& e = thrown.make();
    thrown.carryFrom({500, 700});
    // The pointer stays where it was with no button down, which is the release that lets him go.
    thrown.pointAt({500, 700}, 0);
    thrown.frames(3);
    EXPECT_EQ(e.mode, Mode::air);
    EXPECT_EQ(e.plane, Plane::front());
}

TEST(ElfOutPanel, ThePaceAndHowSeldomTheWindowMoves) {
    struct Case {
        const char* name;
        std::function<void(ElfOutRig&, ElfOut&)> set;
        float rate;
    } cases[] = {
        {"carried", [](ElfOutRig& r, ElfOut&) { r.carryFrom({800, 600}); }, 60},
        {"flying", [](ElfOutRig& r, ElfOut& e) {
             r.standOn(Key::floor(0), 300);
             e.takeOff({0, 300}, r.now, QString());
         },
         60},
        {"walking", [](ElfOutRig& r, ElfOut& e) {
             r.standOn(Key::floor(0), 300);
             e.act = Act::walk;
             e.walkTo = 1200;
         },
         60},
        {"skidding", [](ElfOutRig& r, ElfOut& e) {
             r.standOn(Key::floor(0), 300);
             e.vx = 200;
         },
         60},
        {"a button down while on a ledge", [](ElfOutRig& r, ElfOut&) {
             r.standOn(Key::floor(0), 300);
             r.pointAt({1500, 800}, Pointer::left);
         },
         60},
        {"napping", [](ElfOutRig& r, ElfOut& e) {
             r.standOn(Key::floor(0), 300);
             e.act = Act::nap;
         },
         20},
        {"standing still", [](ElfOutRig& r, ElfOut&) { r.standOn(Key::floor(0), 300); }, 30},
        {"dazed", [](ElfOutRig& r, ElfOut& e) {
             r.standOn(Key::floor(0), 300);
             e.mode = Mode::dazed;
         },
         30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElfOutRig rig;
        ElfOut& elf = rig.make();
        c.set(rig, elf);
        rig.frame();
        EXPECT_EQ(elf.rate, c.rate);
        ManualDisplayLink* link = rig.links.back();
        // The range runs from half the rate up to the rate, which is also the preferred value: a
        // nap's 20 gives 10, 20, 20.
        EXPECT_EQ(link->preferredFrameRateRange(), (FrameRateRange{c.rate / 2.0, c.rate, c.rate}));
        const int changes = link->rangeChanges;
        // The rows at 30 are standing still and dazed, where nothing about him moves. The others
        // are moving, held or napping, so they are not asked to keep the window still.
        if (c.rate == 30) {
            // Every recorded call that is not a move counts as an order, so a needless restacking
            // of whichever kind shows up in the difference.
            const int moves = panelCount(rig.window()->calls, "move"), orders = rig.window()->calls.size() - moves;
            rig.frames(30);
            EXPECT_EQ(link->rangeChanges, changes) << "the range changes only with the rate";
            EXPECT_EQ(panelCount(rig.window()->calls, "move"), moves) << "a still elf's window stays";
            EXPECT_EQ(rig.window()->calls.size() - panelCount(rig.window()->calls, "move"), orders) << "and is not restacked";
        }
    }
    // A moving ledge.
    ElfOutRig rig;
    rig.addWindow(4711, QRectF(400, 500, 600, 400));
    ElfOut& elf = rig.make();
    rig.standOn(Key::window(4711), 600);
    // Two frames let him settle to the resting rate, so the 60 further down comes from the
    // window's motion alone.
    rig.frames(2);
    EXPECT_EQ(elf.rate, 30);
    const int moves = panelCount(rig.window()->calls, "move");
    for (int i = 1; i <= 5; ++i) {
        // Five steps of 0.2 carry the ledge 1 point in all, so his rounded place changes once. At
        // 60 frames a second, 0.2 a frame is the 12 points a second named below.
        rig.moveWindow(4711, QRectF(400 + 0.2 * i, 500, 600, 400));
        rig.frame();
    }
    EXPECT_EQ(elf.rate, 60) << "12 points a second";
    EXPECT_EQ(panelCount(rig.window()->calls, "move"), moves + 1) << "moved once its rounded place changed";
}

} // namespace
} // namespace tw
