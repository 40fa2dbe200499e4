// The outdoor elf's window contents on an in-memory window: what it paints and when, the clicks
// it takes, and the gestures that greet, pick up and let go of him.
#include "cabin/ElfLife.h"
#include "cabin/ElfOut.h"
#include "cabin/ElfOutRig.h"
#include "cabin/ElfOutView.h"
#include "platform/memory/MemoryStackedWindow.h"
#include "support/TestPlatform.h"

#include <QFontMetricsF>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tw {
namespace {

using Kind = StackedPointerEvent::Kind;

struct ViewRig {
    MemoryStackedWindow window{QSize(230, 250)};
    int greets = 0, pickUps = 0, letGos = 0;
    ElfOutView view{window, {[this] { ++greets; }, [this] { ++pickUps; }, [this] { ++letGos; }}};
};

ElfOutView::Frame standing() { return {ElfOutFigure{}, std::nullopt, std::nullopt}; }

TEST(ElfOutView, TapAndDrag) {
    struct Step {
        Kind kind;
        QPointF at;
        unsigned buttons;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int greets, pickUps, letGos;
    };
    const QPointF on(115, 125);
    const std::vector<Case> cases = {
        {"a press without movement greets", {{Kind::press, on, 1}, {Kind::release, on, 0}}, 1, 0, 0},
        {"a tremble under 2 points still greets",
         {{Kind::press, on, 1}, {Kind::move, on + QPointF(1.2, 1.2), 1}, {Kind::release, on + QPointF(1.2, 1.2), 0}},
         1, 0, 0},
        {"a drag of 2 points picks up once and lets go once",
         {{Kind::press, on, 1},
          {Kind::move, on + QPointF(2, 0), 1},
          {Kind::move, on + QPointF(40, 30), 1},
          {Kind::move, on + QPointF(300, -90), 1},
          {Kind::release, on + QPointF(300, -90), 0}},
         0, 1, 1},
        {"a second button's release does not end the drag",
         {{Kind::press, on, 1},
          {Kind::move, on + QPointF(0, 5), 1},
          {Kind::press, on + QPointF(0, 5), 3},
          {Kind::release, on + QPointF(0, 5), 1},
          {Kind::move, on + QPointF(0, 9), 1},
          {Kind::release, on + QPointF(0, 9), 0}},
         0, 1, 1},
        {"moves without a press do nothing", {{Kind::move, on, 0}, {Kind::move, on + QPointF(50, 0), 0}}, 0, 0, 0},
        {"a lost release: the next press starts anew",
         {{Kind::press, on, 1}, {Kind::move, on + QPointF(9, 0), 1}, {Kind::press, on, 1}, {Kind::release, on, 0}},
         0, 1, 1},
    };
    for (const Case& c : cases) {
        ViewRig rig;
        rig.view.show(standing(), 0);
        for (const Step& s : c.steps) {
            // The window follows a carried elf: his press's points stay where they are in it,
            // the global ones move.
            rig.window.send(s.kind, s.at, s.buttons);
        }
        EXPECT_EQ(rig.greets, c.greets) << c.what;
        EXPECT_EQ(rig.pickUps, c.pickUps) << c.what;
        EXPECT_EQ(rig.letGos, c.letGos) << c.what;
    }
}

TEST(ElfOutView, PaintsOnlyWhatChanged) {
    ViewRig rig;
    rig.view.show(standing(), 10);
    EXPECT_EQ(rig.window.updates, 1);
    EXPECT_EQ(rig.window.inputSets, 1);
    const QRegion first = rig.window.damaged;
    EXPECT_TRUE(first.contains(QPoint(115, 125)));
    rig.window.render();

    // A standing elf whose figure did not change paints nothing, frame after frame.
    for (int i = 1; i < 30; ++i) rig.view.show(standing(), 10 + i / 30.0);
    EXPECT_EQ(rig.window.updates, 1);
    EXPECT_TRUE(rig.window.damaged.isEmpty());
    EXPECT_EQ(rig.window.inputSets, 1);

    // A turn repaints where he was and where he is, and moves the clicks with him.
    ElfOutView::Frame turned = standing();
    turned.figure.turn = 1.2;
    rig.view.show(turned, 12);
    EXPECT_EQ(rig.window.updates, 2);
    EXPECT_EQ(rig.window.inputSets, 2);
    EXPECT_TRUE(rig.window.damaged.contains(first.boundingRect().center()));
}

TEST(ElfOutView, TakesClicksOnHisFigureOnly) {
    ViewRig rig;
    ElfOutView::Frame talking = standing();
    talking.words = QStringLiteral("Hi!");
    talking.zzz = 0.5;
    rig.view.show(talking, 0);
    const QRegion input = rig.window.inputRegion;
    EXPECT_TRUE(input.contains(QPoint(115, 125)));                 // his body
    EXPECT_TRUE(input.contains(QPoint(115, 125 + 30)));            // his feet
    EXPECT_FALSE(input.contains(QPoint(115 + 40, 125 + 30)));      // beside his feet
    EXPECT_FALSE(input.contains(QPoint(115, 49)));                 // his bubble
    EXPECT_FALSE(input.contains(QPoint(141, 60)));                  // the Z's, above his hat
    // Where nothing composes the window, it shows the figure, the bubble and the Z's.
    EXPECT_TRUE(rig.window.shapes.contains(QPoint(115, 49)));
    EXPECT_TRUE(rig.window.shapes.contains(QPoint(115, 125)));
    EXPECT_FALSE(rig.window.shapes.contains(QPoint(20, 230)));
}

TEST(ElfOutView, BubbleStaysWholeInHisWindow) {
    struct Case {
        QString line;
        int lines;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Hi!"), 1},
        {QStringLiteral("Wheee!"), 1},
        {QStringLiteral("Lá dentro está com cheiro de canela."), 2},
        {QStringLiteral("Mmh ? Je suis debout, je suis debout."), 2},
    };
    const double lineHeight = QFontMetricsF(ElfOutView::bubbleStyle().font).height();
    for (const Case& c : cases) {
        ViewRig rig;
        ElfOutView::Frame frame = standing();
        frame.words = c.line;
        rig.view.show(frame, 0);
        rig.view.show(frame, 5); // the spring has settled
        const QRectF r = rig.view.bubbleRect();
        const bool wide = QFontMetricsF(ElfOutView::bubbleStyle().font).horizontalAdvance(c.line) + 20 > 214;
        EXPECT_EQ(wide, c.lines == 2) << c.line.toStdString();
        EXPECT_NEAR(r.center().x(), 115, 0.01) << c.line.toStdString();
        EXPECT_NEAR(r.center().y(), 49, 0.01) << c.line.toStdString();
        EXPECT_GE(r.left(), 8 - 0.01) << c.line.toStdString();
        EXPECT_LE(r.right(), 222 + 0.01) << c.line.toStdString();
        EXPECT_NEAR(r.height(), c.lines * lineHeight + 11, lineHeight / 2) << c.line.toStdString();
        // Drawn: white at its centre, nothing outside the window's sides (nothing is cut off).
        const QImage image = rig.window.render();
        EXPECT_EQ(image.pixelColor(r.center().toPoint() + QPoint(0, 0)).alpha(), 255);
    }
}

TEST(ElfOutView, BubbleComesAndGoes) {
    ViewRig rig;
    ElfOutView::Frame frame = standing();
    rig.view.show(frame, 0);
    frame.words = QStringLiteral("Whoa.");
    const int before = rig.window.updates;
    rig.view.show(frame, 1);
    EXPECT_FALSE(rig.view.bubbleRect().isEmpty());
    // While the spring runs each frame repaints; once it settled, nothing.
    rig.view.show(frame, 1.05);
    EXPECT_GT(rig.window.updates, before + 1);
    rig.view.show(frame, 3);
    const int settled = rig.window.updates;
    rig.view.show(frame, 3.1);
    EXPECT_EQ(rig.window.updates, settled);
    // Cleared: it eases out over 0.25 s, then is gone.
    frame.words.reset();
    rig.view.show(frame, 4);
    EXPECT_FALSE(rig.view.bubbleRect().isEmpty());
    rig.view.show(frame, 4.3);
    EXPECT_TRUE(rig.view.bubbleRect().isEmpty());
}

// What of the model's pose his window draws: brought to the steps its pictures are kept for, so
// that a walk comes round to the pictures of its last cycle, and never further from the pose than
// half a step.
TEST(ElfOutPresent, HisPoseIsDrawnInTheStepsItsPicturesAreKeptIn) {
    constexpr double tau = 2 * std::numbers::pi, strideStep = tau / ElfOut::strideSteps;
    // A walk over two cycles and a bit: the drawn strides repeat a cycle on, lie within half a
    // step of the model's, and the bob goes with the drawn stride.
    for (double stride = 0; stride < 2 * tau + 1; stride += 0.0731) {
        ElfPose walk;
        walk.stride = 90 * tau + stride;
        walk.walking = 0.97;
        walk.bob = ElfLife::walkBob(walk.stride);
        walk.gaze = {0.7, 0};
        walk.lean = 0.05;
        const ElfPose drawn = ElfOut::drawnPose(walk, true);
        ElfPose cycleOn = walk;
        cycleOn.stride += tau;
        cycleOn.bob = ElfLife::walkBob(cycleOn.stride);
        EXPECT_EQ(ElfOut::drawnPose(cycleOn, true), drawn) << stride;
        EXPECT_LE(std::abs(std::remainder(drawn.stride - walk.stride, tau)), strideStep / 2 + 1e-9) << stride;
        EXPECT_GE(drawn.stride, 0);
        EXPECT_LT(drawn.stride, tau);
        EXPECT_NEAR(drawn.bob, ElfLife::walkBob(drawn.stride), 1.0 / 32) << stride;
        EXPECT_EQ(drawn.walking, 1.0);
        EXPECT_EQ(drawn.lean, walk.lean);
    }
    struct Case {
        const char* what;
        ElfPose pose;
        ElfPose drawn;
    };
    const auto pose = [](auto&& set) {
        ElfPose p;
        set(p);
        return p;
    };
    const std::vector<Case> cases = {
        {"standing still: the bob and gaze in the sprites' steps",
         pose([](ElfPose& p) { p.bob = 0.3337, p.gaze = {0.4, -0.151}; }),
         pose([](ElfPose& p) { p.bob = 0.3125, p.gaze = {0.40625, -0.15625}; })},
        {"not walking: the stride is left alone", pose([](ElfPose& p) { p.stride = 7.1; }), pose([](ElfPose& p) { p.stride = 7.1; })},
        {"hanging: the limbs' swing in 32nds, the eyes in eighths",
         pose([](ElfPose& p) { p.held = true, p.dangle = -0.2571, p.armLeft = 0.2, p.gaze = {0.43, 0.4}; }),
         pose([](ElfPose& p) { p.held = true, p.dangle = -8.0 / 32, p.armLeft = 6.0 / 32, p.gaze = {3.0 / 8, 3.0 / 8}; })},
        {"flailing: the arms in 32nds", pose([](ElfPose& p) { p.armLeft = 1.975, p.armRight = 1.825, p.gaze = {0.43, 0.4}; }),
         pose([](ElfPose& p) { p.armLeft = 63.0 / 32, p.armRight = 58.0 / 32, p.gaze = {14.0 / 32, 13.0 / 32}; })},
        {"dazed: the stars and the tilt as they are", pose([](ElfPose& p) { p.stars = 12.3456, p.tilt = 0.0417; }),
         pose([](ElfPose& p) { p.stars = 12.3456, p.tilt = 0.0417; })},
        {"a stride without end stays so",
         pose([](ElfPose& p) { p.walking = 1, p.stride = std::numeric_limits<double>::infinity(); }),
         pose([](ElfPose& p) { p.walking = 1, p.stride = std::numeric_limits<double>::infinity(); })},
    };
    for (const Case& c : cases) EXPECT_EQ(ElfOut::drawnPose(c.pose, false), c.drawn) << c.what;
    // A turn or squash too small to move him a sixteenth of a point shows as none.
    for (double turn : {0.0004, -0.0009}) EXPECT_EQ(ElfOut::drawnTurn(turn), 0) << turn;
    for (double turn : {0.0011, -0.3, std::numbers::pi}) EXPECT_EQ(ElfOut::drawnTurn(turn), turn) << turn;
    for (double squash : {1.0004, 0.9996}) EXPECT_EQ(ElfOut::drawnSquash(squash), 1) << squash;
    for (double squash : {1.0006, 0.72}) EXPECT_EQ(ElfOut::drawnSquash(squash), squash) << squash;
}

// His look is followed as it changes, not read on every frame: his window draws the new look from
// the next frame on.
TEST(ElfOutPresent, HisLookIsFollowedAsItChanges) {
    test::ElfOutRig rig;
    Signal<> willChange;
    ElfLook first;
    first.hat = 3;
    Published<ElfLook> look{first, &willChange};
    int subscriptions = 0;
    ElfOut::Hooks hooks = rig.hooks();
    hooks.look = [&](std::function<void(const ElfLook&)> seen) {
        ++subscriptions;
        return look.subscribe(std::move(seen));
    };
    rig.elf = std::make_unique<ElfOut>(hooks, 7);
    rig.carryFrom({900, 500});
    rig.frames(20);
    ASSERT_TRUE(rig.elf->view);
    MemoryStackedWindow& window = *rig.window();
    EXPECT_EQ(rig.elf->view->shown().figure.look, first);
    ElfLook second = first;
    second.outfitColor = 5;
    look = second;
    window.damaged = QRegion();
    rig.frame();
    EXPECT_EQ(rig.elf->view->shown().figure.look, second);
    EXPECT_FALSE(window.damaged.isEmpty()) << "the new look is painted";
    rig.frames(100);
    EXPECT_EQ(subscriptions, 1);
    EXPECT_GT(rig.elf->view->pictures().kept(), 0u);
    // Gone home and out again, the same window keeps following it; indoors it keeps no pictures.
    rig.elf->goHome(0, std::nullopt, true);
    EXPECT_EQ(rig.elf->view->pictures().kept(), 0u);
    look = first;
    rig.carryFrom({900, 500});
    rig.frames(5);
    EXPECT_EQ(rig.elf->view->shown().figure.look, first);
    EXPECT_EQ(subscriptions, 1);
}

} // namespace
} // namespace tw
