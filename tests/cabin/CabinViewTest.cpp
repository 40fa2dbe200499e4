// The living cabin scene: day and night, the snow level, what shows of the elf, the bubble, the
// kept back picture, the repainted region and the timer.
#include "cabin/CabinView.h"
#include "cabin/ElfOut.h"
#include "support/TestPlatform.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tw {
namespace {

using Doing = ElfLife::Doing;
constexpr double inf = std::numeric_limits<double>::infinity();

ElfLife::World at(int hour, bool snowing = false) {
    ElfLife::World w;
    w.hour = hour;
    w.snowing = snowing;
    return w;
}

// A life set by hand to one activity that never ends.
std::unique_ptr<ElfLife> lifeDoing(Doing d, double x = 196) {
    auto life = std::make_unique<ElfLife>(1);
    life->doing = d;
    life->x = x;
    life->until = inf;
    life->blinkAt = inf;
    return life;
}

QImage still(ElfLife& life, int hour, double time = 40.3, bool snowing = false) {
    CabinView view(life, ElfLook{}, true, false, CabinView::Frozen{time, at(hour, snowing)});
    return view.picture(QSizeF(340, 262), 2);
}

// Whether two pictures differ inside a scene rectangle (at two pixels a unit).
bool differIn(const QImage& a, const QImage& b, const QRectF& r) {
    for (int y = int(r.top() * 2); y < int(r.bottom() * 2); ++y)
        for (int x = int(r.left() * 2); x < int(r.right() * 2); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return true;
    return false;
}

class CabinViewTest : public ::testing::Test {
protected:
    static ManualQueue& queue() { return test::sharedPlatform().queue; }
    static ManualClock& clock() { return test::sharedPlatform().clock; }
    static ManualDisplayLinks& links() { return test::sharedPlatform().links; }
};

TEST_F(CabinViewTest, NightLightAndSnowLevel) {
    struct Case {
        int hour;
        bool night;
    } cases[] = {{7, true}, {8, false}, {16, false}, {17, true}, {0, true}, {23, true}};
    for (const Case& c : cases) {
        auto life = lifeDoing(Doing::idle);
        CabinView view(*life, ElfLook{}, true, false, CabinView::Frozen{40, at(c.hour)});
        view.tick(0);
        EXPECT_EQ(view.state().night, c.night) << c.hour;
        EXPECT_EQ(view.state().lit, c.night) << c.hour;
    }
    {
        // Indoors lights the windows by day.
        auto life = lifeDoing(Doing::peek);
        CabinView view(*life, ElfLook{}, true, false, CabinView::Frozen{40, at(12)});
        view.tick(0);
        EXPECT_TRUE(view.state().lit);
    }
    EXPECT_EQ(CabinView::snowLevel(0.12), 0);
    EXPECT_EQ(CabinView::snowLevel(0.13), 1);
    EXPECT_EQ(CabinView::snowLevel(1), 4);
    EXPECT_EQ(CabinView::snowLevel(std::nan("")), 0);
    auto life = lifeDoing(Doing::idle);
    CabinView snowing(*life, ElfLook{}, true, false, CabinView::Frozen{40, at(12, true)});
    snowing.tick(0);
    EXPECT_EQ(snowing.state().snow, 4);
}

TEST_F(CabinViewTest, WhatShowsOfTheElf) {
    const QRectF elfBox(196 - 27, 163, 55, 78);
    const QRectF window(203, 171, 24, 23);
    auto idle = lifeDoing(Doing::idle);
    auto away = lifeDoing(Doing::idle);
    away->away = true;
    const QImage standing = still(*idle, 12), empty = still(*away, 12);
    EXPECT_TRUE(differIn(standing, empty, elfBox)) << "the elf stands before the cabin";
    // Peeking: only his head, inside the window.
    auto peek = lifeDoing(Doing::peek), home = lifeDoing(Doing::home), nap = lifeDoing(Doing::nap);
    const QImage peeking = still(*peek, 12), inside = still(*home, 12), napping = still(*nap, 12);
    EXPECT_TRUE(differIn(peeking, inside, window));
    EXPECT_FALSE(differIn(peeking, inside, QRectF(0, 0, 340, 171)));
    EXPECT_FALSE(differIn(peeking, inside, QRectF(0, 194, 340, 68)));
    EXPECT_FALSE(differIn(peeking, inside, QRectF(0, 0, 203, 262)));
    EXPECT_FALSE(differIn(peeking, inside, QRectF(227, 0, 113, 262)));
    // At home and napping (by day, where only the nap sleeps) nothing of him is drawn before
    // the cabin; the napping elf's Z's rise by the right window.
    EXPECT_FALSE(differIn(inside, napping, QRectF(0, 0, 220, 262)));
    EXPECT_TRUE(differIn(inside, napping, QRectF(222, 110, 50, 60)));
    // A snoozing elf's Z's rise from beside his head.
    auto snooze = lifeDoing(Doing::snooze, 100);
    auto sitting = lifeDoing(Doing::cocoa, 100);
    const QImage dozing = still(*snooze, 12, 41), sipping = still(*sitting, 12, 41);
    EXPECT_TRUE(differIn(dozing, sipping, QRectF(112, 130, 40, 40)));
    EXPECT_FALSE(differIn(dozing, sipping, QRectF(0, 0, 60, 262)));
}

TEST_F(CabinViewTest, TheBubbleShowsTheWordsWholeOverTheInvitation) {
    auto life = lifeDoing(Doing::wave, 44);
    CabinView view(*life, ElfLook{}, true, true, CabinView::Frozen{40, at(12)});
    view.tick(0);
    EXPECT_EQ(view.bubbleText(), std::optional<QString>(QStringLiteral("Design your elf")));
    ASSERT_TRUE(view.bubbleRect());
    EXPECT_EQ(view.bubbleRect()->center(), QPointF(70, 168));
    life->words = QStringLiteral("Hi! I'm Pip.");
    view.tick(0);
    EXPECT_EQ(view.bubbleText(), std::optional<QString>(QStringLiteral("Hi! I'm Pip.")));
    EXPECT_EQ(view.bubbleRect()->center().y(), 140);
    EXPECT_EQ(view.bubbleRect()->center().x(), 70) << "a short line keeps the clamp to 70 … 270";

    // A long line near either edge stays whole, 6 units in; one wider than the scene wraps.
    for (const double x : {44.0, 262.0}) {
        for (const QString& text : {QStringLiteral("Mmh ? Je suis debout, je suis debout."),
                                    QStringLiteral("Hã? Tô acordado, tô acordado."),
                                    QString(80, QLatin1Char('m'))}) {
            life->x = x;
            life->words = text;
            view.tick(0);
            const QRectF r = *view.bubbleRect();
            EXPECT_GE(r.left(), 6 - 1e-9) << x;
            EXPECT_LE(r.right(), 334 + 1e-9) << x;
        }
    }
    EXPECT_EQ(CabinView::bubbleX(150, 100), 150) << "a line that fits is unchanged";
    EXPECT_EQ(CabinView::bubbleX(44, 128), 70);
    EXPECT_EQ(CabinView::bubbleX(44, 200), 106);
    EXPECT_EQ(CabinView::bubbleX(262, 200), 234);
}

TEST_F(CabinViewTest, TheBackIsDrawnAgainOnlyWhenItChanges) {
    auto life = lifeDoing(Doing::idle);
    CabinView view(*life, ElfLook{}, true, false, CabinView::Frozen{40, at(12)});
    view.picture(QSizeF(340, 262), 1);
    EXPECT_EQ(view.backDraws(), 1);
    for (int i = 0; i < 3; ++i) {
        life->x = 100 + 10 * i;
        view.tick(0);
        view.picture(QSizeF(340, 262), 1);
    }
    EXPECT_EQ(view.backDraws(), 1) << "the elf moving does not touch the back";
    ElfLook named;
    named.name = QStringLiteral("Jingle");
    view.setLook(named);
    view.picture(QSizeF(340, 262), 1);
    EXPECT_EQ(view.backDraws(), 2) << "a new name";
    life->doing = Doing::peek; // lit
    view.tick(0);
    view.picture(QSizeF(340, 262), 1);
    EXPECT_EQ(view.backDraws(), 3) << "lit";
}

TEST_F(CabinViewTest, ATickRepaintsOnlyWhatChangedAndTheTimerFollowsAwake) {
    auto life = lifeDoing(Doing::idle);
    CabinView view(*life, ElfLook{}, true, false, std::nullopt);
    view.setFixedSize(408, 315);
    view.tick(ElfLife::clock());
    EXPECT_EQ(view.lastDamage(), QRegion(view.rect())) << "the first tick paints it all";
    clock().advance(0.1);
    view.tick(ElfLife::clock());
    const QRegion damage = view.lastDamage();
    long long area = 0;
    for (const QRect& r : damage) area += (long long)r.width() * r.height();
    EXPECT_GT(area, 0);
    EXPECT_LT(area, 408 * 315 / 4) << "a still idle elf repaints a small part";
    EXPECT_TRUE(damage.intersects(QRect(int(196 * 1.2), int(200 * 1.2), 4, 4))) << "his box";
    EXPECT_TRUE(damage.intersects(QRect(int(215 * 1.2), int(40 * 1.2), 4, 4))) << "the smoke";
    EXPECT_FALSE(damage.intersects(QRect(int(40 * 1.2), int(190 * 1.2), 10, 10))) << "not the sign";

    // Awake, the timer runs at 10 a second while he stands, at 24 while he walks or a bubble
    // moves; hidden it stops; shown again it goes on without a leap.
    ASSERT_TRUE(view.ticking());
    EXPECT_EQ(view.pace(), 10);
    ManualDisplayLink* link = links().latest();
    ASSERT_NE(link, nullptr);
    view.setAwake(false);
    EXPECT_FALSE(view.ticking());
    EXPECT_FALSE(link->fire()) << "a hidden cabin's timer never calls again";
    clock().advance(60);
    queue().runPending();
    life->doing = Doing::walk;
    life->goal = 262;
    const double x = life->x;
    view.setAwake(true);
    ASSERT_TRUE(view.ticking());
    link = links().latest();
    ASSERT_NE(link, nullptr);
    clock().advance(0.2);
    ASSERT_TRUE(link->fire());
    EXPECT_GT(life->x, x);
    EXPECT_LE(life->x, x + 3.4 + 1e-9);
    queue().runPending(); // the life turns brisk
    clock().advance(0.05);
    ASSERT_TRUE(link->fire());
    EXPECT_EQ(view.pace(), 24);
    life->doing = Doing::home; // (the rig's clock is in the evening: outdoors he would walk in)
    life->until = inf;
    for (int i = 0; i < 3; ++i) {
        queue().runPending();
        clock().advance(0.1);
        link->fire();
    }
    EXPECT_EQ(view.pace(), 10) << "back to the slow pace once he is still";
    life->words = QStringLiteral("Hello!");
    EXPECT_EQ(view.pace(), 24) << "a bubble coming in moves at once";
    view.setAwake(false);
}

TEST_F(CabinViewTest, ATickRepaintsEveryPixelThatChangedAndNoStillElf) {
    // Each tick of an activity (the walk, the doze's sway, the broom drawn as it is, the head at
    // the window): every pixel that differs from the picture before lies in the marked region.
    struct Case {
        Doing doing;
        double x;
    } cases[] = {{Doing::idle, 196},  {Doing::walk, 120},  {Doing::snooze, 230}, {Doing::cocoa, 170},
                 {Doing::dance, 100}, {Doing::sweep, 180}, {Doing::peek, 170},   {Doing::taste, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.doing));
        auto life = lifeDoing(c.doing, c.x);
        life->goal = 262;
        life->woken = ElfLife::clock();
        CabinView view(*life, ElfLook{}, false, false, std::nullopt);
        view.setFixedSize(408, 315);
        view.tick(ElfLife::clock());
        for (int i = 0; i < 12; ++i) {
            const QImage before = view.picture(QSizeF(408, 315), 1);
            clock().advance(0.1);
            view.tick(ElfLife::clock());
            const QImage after = view.picture(QSizeF(408, 315), 1);
            const QRegion marked = view.lastDamage();
            int missed = 0;
            for (int y = 0; y < after.height(); ++y)
                for (int x = 0; x < after.width(); ++x)
                    if (before.pixel(x, y) != after.pixel(x, y) && !marked.contains(QPoint(x, y))) ++missed;
            ASSERT_EQ(missed, 0) << "changed pixels outside the repaint at tick " << i;
        }
    }

    // Sitting still with his cocoa (between sips, not blinking) he is not repainted: only the
    // smoke is, far above him.
    // (Woken just now: in the small hours the night rule would send him in.)
    auto life = lifeDoing(Doing::cocoa, 170);
    life->began = life->woken = ElfLife::clock();
    CabinView view(*life, ElfLook{}, false, false, std::nullopt);
    view.setFixedSize(408, 315);
    view.tick(ElfLife::clock());
    for (int i = 0; i < 5; ++i) {
        clock().advance(0.1);
        view.tick(ElfLife::clock());
        EXPECT_FALSE(view.lastDamage().intersects(QRect(int(150 * 1.2), int(170 * 1.2), int(40 * 1.2), int(60 * 1.2))))
            << "his body at tick " << i;
    }
    // An idle elf breathes: his pictures move by eighths of a pixel now and then, and the ticks
    // between leave him alone. What is repainted of him is his figure, not a box with room for a
    // broom and raised arms.
    auto idle = lifeDoing(Doing::idle, 196);
    idle->woken = ElfLife::clock();
    CabinView idleView(*idle, ElfLook{}, false, false, std::nullopt);
    idleView.setFixedSize(408, 315);
    idleView.tick(ElfLife::clock());
    int still = 0;
    for (int i = 0; i < 30; ++i) {
        clock().advance(0.1);
        idleView.tick(ElfLife::clock());
        const QRegion him = idleView.lastDamage() & QRect(int(150 * 1.2), int(150 * 1.2), int(92 * 1.2), int(100 * 1.2));
        long long area = 0;
        for (const QRect& r : him) area += (long long)r.width() * r.height();
        if (area == 0) ++still;
        EXPECT_LT(area, 80LL * 112) << "tick " << i;
    }
    EXPECT_GE(still, 3) << "ticks that left the breathing elf alone";
}

TEST_F(CabinViewTest, ADozeSwaysThroughKeptPictures) {
    // Half a minute of dozing at ten ticks a second after two swings: his head's slow sway comes
    // back to the pictures of the swings before instead of asking for new ones.
    auto life = lifeDoing(Doing::snooze, 150);
    life->woken = ElfLife::clock() + 1e6;
    CabinView view(*life, ElfLook{}, false, false, std::nullopt);
    view.setFixedSize(408, 315);
    QImage target(QSize(408, 315), QImage::Format_ARGB32_Premultiplied);
    const auto frame = [&] {
        clock().advance(0.1);
        view.tick(ElfLife::clock());
        QPainter p(&target);
        p.scale(view.scale(), view.scale());
        view.paintScene(p, view.scale());
    };
    for (int i = 0; i < 100; ++i) frame(); // two swings
    const std::size_t made = view.piecesMade();
    for (int i = 0; i < 300; ++i) frame();
    EXPECT_LT(view.piecesMade() - made, 6u) << "pictures made in 300 ticks of a doze";
}

TEST_F(CabinViewTest, AStripOfTheActivitiesByDayAndByNight) {
    // For looking at: every activity at 2x, by day and by night.
    const Doing doings[] = {Doing::idle,  Doing::walk,  Doing::wave,  Doing::sweep, Doing::cocoa, Doing::dance,
                            Doing::cheer, Doing::taste, Doing::peek,  Doing::dazed, Doing::snooze, Doing::home};
    const int columns = 6, rows = 4;
    QImage strip(QSize(columns * 340 * 2, rows * 262 * 2), QImage::Format_ARGB32_Premultiplied);
    strip.fill(QColor(39, 64, 122));
    QPainter p(&strip);
    int i = 0;
    for (const int hour : {12, 21})
        for (const Doing d : doings) {
            auto life = lifeDoing(d, d == Doing::sweep ? 180 : 120);
            if (d == Doing::wave) life->words = QStringLiteral("Merry Christmas!");
            ElfLife::World w = at(hour, d == Doing::taste || d == Doing::sweep);
            w.santa = d == Doing::cheer;
            CabinView view(*life, ElfLook{}, true, false, CabinView::Frozen{41.2, w});
            p.drawImage(QPointF((i % columns) * 680, (i / columns) * 524), view.picture(QSizeF(340, 262), 2));
            ++i;
        }
    p.end();
    ASSERT_TRUE(strip.save(test::outputPath(QStringLiteral("cabin-strip.png"))));
    // And the invitation by the sign.
    auto life = lifeDoing(Doing::idle, 230);
    CabinView invited(*life, ElfLook{}, true, true, CabinView::Frozen{41.2, at(12)});
    ASSERT_TRUE(invited.picture(QSizeF(340, 262), 2).save(test::outputPath(QStringLiteral("cabin-invitation.png"))));
    life->words = QStringLiteral("Design your elf");
    CabinView said(*life, ElfLook{}, true, false, CabinView::Frozen{41.2, at(12)});
    ASSERT_TRUE(said.picture(QSizeF(340, 262), 2).save(test::outputPath(QStringLiteral("cabin-said.png"))));
}

} // namespace
} // namespace tw
