// The workshop's stage: the idle timeline, the backdrop, the bounce after a change of the look,
// and which clock and queue drive them.
#include "elf/ElfStore.h"
#include "elf/ElfStudioParts.h"
#include "platform/memory/Memory.h"
#include "support/TestPlatform.h"

#include <QApplication>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace tw;

namespace {

QImage paint(ElfStudioStage& stage, double ratio) {
    QImage image(QSize(int(262 * ratio), int(392 * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    stage.render(&image);
    image.setDevicePixelRatio(1);
    return image;
}

bool near(QColor c, QColor want, int tolerance = 3) {
    return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
           std::abs(c.blue() - want.blue()) <= tolerance;
}

// A point of the stage at least `clear` points from every dot of the backdrop.
bool awayFromDots(QPointF p, double clear = 4) {
    for (const auto& d : ElfStudioStage::dots(QSizeF(262, 392)))
        if (std::hypot(d.centre.x() - p.x(), d.centre.y() - p.y()) < d.radius + clear) return false;
    return true;
}

} // namespace

TEST(ElfStudioStage, TheIdlePoseBlinksGlancesAndBreathes) {
    const double pi = std::numbers::pi;
    struct Case {
        double t;
        bool blink;
        std::optional<double> gaze;
    };
    // t = k·4.3 + 0.1 shuts the eyes; + 0.2 opens them. sin(t/2) is 1 at t = π and −1 at 3π.
    const Case cases[] = {
        {4.3 * 100 + 0.1, true, {}}, {4.3 * 100 + 0.2, false, {}}, {0.1, true, 0},   {0.13, true, 0},
        {0.15, false, 0},            {pi, false, 0.7},             {3 * pi, false, -0.7},
        {2 * std::asin(0.69), false, 0}, {2 * std::asin(0.71), false, 0.7}, {4 * pi, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const ElfPose pose = ElfStudioView::idle(c.t);
        EXPECT_EQ(pose.blink, c.blink);
        if (c.gaze) {
            EXPECT_DOUBLE_EQ(pose.gaze.width, *c.gaze);
        }
        EXPECT_EQ(pose.gaze.height, 0);
        // Only these three fields move.
        ElfPose still = pose;
        still.blink = false, still.gaze = {}, still.bob = 0;
        EXPECT_EQ(still, ElfPose{});
    }
    double low = 1, high = 0;
    for (double t = 0; t < 10; t += 0.01) {
        const double bob = ElfStudioView::idle(t).bob;
        low = std::min(low, bob), high = std::max(high, bob);
    }
    EXPECT_NEAR(low, 0, 1e-3);
    EXPECT_NEAR(high, 0.9, 1e-3);
    // A time that is no number still gives a pose the painter draws.
    const ElfPose odd = ElfStudioView::idle(std::nan(""));
    EXPECT_TRUE(std::isfinite(odd.bob));
}

TEST(ElfStudioStage, TheBounceSpringsBackPastItsSize) {
    EXPECT_DOUBLE_EQ(ElfStudioView::bounceScale(0), 0.94);
    EXPECT_NEAR(ElfStudioView::bounceScale(0.165), 1.014, 0.0005);
    double peak = 0;
    for (double t = 0; t < 0.4; t += 0.001) peak = std::max(peak, ElfStudioView::bounceScale(t));
    EXPECT_NEAR(peak, 1.014, 0.0005);
    for (double t = 0.41; t < 3; t += 0.005) ASSERT_NEAR(ElfStudioView::bounceScale(t), 1, 0.001) << t;
    EXPECT_NEAR(ElfStudioView::bounceScale(ElfStudioStage::bounceSeconds), 1, 2e-4);
}

TEST(ElfStudioStage, TheBackdropIsTheSameDotsAndBankDrawnOncePerSizeAndRatio) {
    const auto dots = ElfStudioStage::dots(QSizeF(262, 392));
    EXPECT_EQ(ElfStudioStage::dots(QSizeF(262, 392))[25].centre, dots[25].centre);
    for (const auto& d : dots) {
        EXPECT_TRUE(QRectF(0, 0, 262, 392 * 0.8).contains(d.centre));
        EXPECT_GE(d.radius, 1);
        EXPECT_LT(d.radius, 2.6);
        EXPECT_GE(d.opacity, 0.5);
        EXPECT_LT(d.opacity, 0.9);
    }

    ElfStudioStage stage;
    const QImage a = paint(stage, 2);
    const QImage b = paint(stage, 2);
    EXPECT_EQ(stage.backdropsMade(), 1);
    ElfStudioStage other;
    EXPECT_EQ(paint(other, 2), a);
    paint(stage, 1.5);
    EXPECT_EQ(stage.backdropsMade(), 2);

    // The dots are white on the navy plate; elsewhere above the bank the plate shows.
    const QColor navy(39, 64, 122);
    int lit = 0;
    for (const auto& d : dots) {
        const QColor c = a.pixelColor(int(d.centre.x() * 2), int(d.centre.y() * 2));
        lit += c.red() > navy.red() + 40;
    }
    EXPECT_GE(lit, 20); // a few may lie behind the elf
    for (QPointF p : {QPointF(8, 150), QPointF(250, 40), QPointF(20, 300)}) {
        if (!awayFromDots(p)) continue;
        EXPECT_TRUE(near(a.pixelColor(int(p.x() * 2), int(p.y() * 2)), navy)) << p.x() << "," << p.y();
    }
    // The bank: white at the bottom corners' insides, curving up to h − 60 in the middle.
    EXPECT_EQ(a.pixelColor(2 * 30, 2 * 380), QColor(Qt::white));
    EXPECT_TRUE(near(a.pixelColor(2 * 3, 2 * (392 - 40)), QColor(Qt::white)));
    // The corners are cut round, smoothly.
    EXPECT_EQ(a.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(qAlpha(a.pixel(2 * 131, 1)), 255);
}

TEST(ElfStudioStage, TheTimelineStepsWhileTheStageShows) {
    auto& p = test::sharedPlatform();
    p.queue.runPending();
    ElfStudioStage stage;
    stage.show();
    EXPECT_TRUE(stage.ticking());
    // A wall time just before a blink.
    const double since2001 = 978307200.0;
    double t = std::ceil((p.clock.wall() - since2001) / 4.3) * 4.3 + 4.3 * 3 - 0.1;
    p.clock.setWall(t + since2001);
    p.clock.advance(0.12);
    p.queue.runPending();
    EXPECT_TRUE(stage.pose().blink) << "t mod 4.3 = 0.02";
    EXPECT_EQ(stage.pose(), ElfStudioView::idle(t + 0.12));
    p.clock.advance(0.12);
    p.queue.runPending();
    EXPECT_TRUE(stage.pose().blink) << "t mod 4.3 = 0.14 - a hair";
    p.clock.advance(0.12);
    p.queue.runPending();
    EXPECT_FALSE(stage.pose().blink);

    // Hidden, it stops; shown again, it starts once.
    stage.hide();
    const ElfPose before = stage.pose();
    p.clock.advance(4.3 * 5 + 1.7);
    p.queue.runPending();
    EXPECT_EQ(stage.pose(), before);
    EXPECT_FALSE(stage.ticking());
    const std::size_t waiting = p.queue.waiting();
    stage.show();
    stage.show();
    EXPECT_EQ(p.queue.waiting(), waiting + 1);
}

TEST(ElfStudioStage, AChangedLookBouncesWhoeverMadeIt) {
    auto& p = test::sharedPlatform();
    MemoryDefaults defaults, langDefaults;
    ElfStore store(defaults);
    Lang lang(langDefaults, [] { return QStringList{QStringLiteral("en")}; });
    ElfStudioView view(ElfStudioView::Page::face, [] {}, store, lang);
    view.show();
    ElfStudioStage& stage = view.stage();
    EXPECT_FALSE(stage.bouncing());
    EXPECT_EQ(stage.scale(), 1);

    // Another writer assigns the look directly.
    ElfLook changed;
    changed.hat = 2;
    const int linksBefore = p.links.made;
    store.look = changed;
    EXPECT_TRUE(stage.bouncing());
    EXPECT_EQ(stage.look(), changed);
    EXPECT_DOUBLE_EQ(stage.scale(), 0.94);
    ASSERT_EQ(p.links.made, linksBefore + 1);
    ManualDisplayLink* link = p.links.latest();
    p.clock.advance(0.165);
    EXPECT_NEAR(stage.scale(), 1.014, 0.0005);
    EXPECT_TRUE(link->fire());
    // The link paints at the display's rate only until the spring is at rest.
    p.clock.advance(ElfStudioStage::bounceSeconds);
    EXPECT_TRUE(link->fire());
    EXPECT_FALSE(stage.bouncing());
    EXPECT_EQ(stage.scale(), 1);
    EXPECT_FALSE(link->fire());

    // An equal look is no change.
    store.look = changed;
    EXPECT_FALSE(stage.bouncing());
    EXPECT_EQ(p.links.made, linksBefore + 1);

    // A closed workshop does not bounce, nor update its rows, until it shows again.
    view.hide();
    changed.eyes = 1;
    store.look = changed;
    EXPECT_FALSE(stage.bouncing());
    EXPECT_EQ(p.links.made, linksBefore + 1);
    EXPECT_EQ(stage.look(), changed);
    EXPECT_FALSE(view.shownRows().contains("Eye color"));
    view.show();
    EXPECT_TRUE(view.shownRows().contains("Eye color"));
}

TEST(ElfStudioStage, TheElfStandsInHisFrameAtEveryPixelRatio) {
    // The stage rendered into a picture of another ratio than its screen's (as "--studio --2x"
    // does) shows the elf where the painter puts him at that ratio.
    for (double ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        ElfStudioStage stage;
        ElfLook look;
        look.hat = 2;
        stage.setLook(look, false);
        const QImage shown = paint(stage, ratio);
        QImage alone(shown.size(), QImage::Format_ARGB32_Premultiplied);
        alone.fill(Qt::transparent);
        {
            QPainter p(&alone);
            p.scale(ratio, ratio);
            ElfArt::draw(p, look, stage.pose(), ElfStudioStage::figureFrame());
        }
        // Wherever the lone figure is opaque, the stage shows the same colour.
        long compared = 0, off = 0;
        for (int y = 0; y < alone.height(); y += 3)
            for (int x = 0; x < alone.width(); x += 3) {
                if (qAlpha(alone.pixel(x, y)) < 255) continue;
                ++compared;
                off += !near(shown.pixelColor(x, y), alone.pixelColor(x, y), 24);
            }
        EXPECT_GT(compared, 1000);
        EXPECT_LT(double(off) / double(compared), 0.02);
    }
}
