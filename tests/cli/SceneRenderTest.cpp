// The winter desktop of "--scene".
#include "cli/SceneRender.h"

#include "app/Prefs.h"
#include "app/RawEnum.h"
#include "cli/LightsSnapshot.h"
#include "cli/Output.h"
#include "Golden.h"
#include "RunBinary.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace tw;

namespace {

// Checks the "--scene" picture from two sides. Most tests build a Snapshot::Scene in this process
// and read its stage, its chains, its snow census and its picture; the last runs the built program
// and compares the file it wrote with a Scene given the same values. The back chain's mask has its
// y axis the other way up from the stage's rectangles, so `flipped` mirrors those in the 900 point
// high display before the two are compared. The palette test writes to the shared Prefs, which it
// has to put back.
QRectF flipped(const QRectF& r) { return QRectF(r.x(), 900 - r.bottom(), r.width(), r.height()); }

// Overlapping rectangles count twice here, so the sum equals the covered area only when they are
// disjoint. The mask test relies on that: an overlap makes the sum too large.
double area(const std::vector<QRectF>& rects) {
    double sum = 0;
    for (const QRectF& r : rects) sum += r.width() * r.height();
    return sum;
}

} // namespace

TEST(SceneRender, TheStageAndItsChains) {
    Snapshot::Scene plain(SnowAmount::snowy, 0.9, true);
    EXPECT_EQ(plain.stage.screen.quartz, QRectF(0, 0, 1440, 900));
    EXPECT_EQ(plain.stage.front, QRectF(170, 230, 620, 440));
    EXPECT_EQ(plain.stage.back, QRectF(760, 150, 560, 420));
    EXPECT_EQ(plain.stage.dock, QRectF(420, 822, 600, 66));
    EXPECT_EQ(plain.front.seed, 7u);
    EXPECT_EQ(plain.back.seed, 3u);
    EXPECT_EQ(plain.dockChain.seed, 3340u);
    EXPECT_EQ(plain.front.origin, plain.stage.front.topLeft());
    EXPECT_EQ(plain.back.origin, plain.stage.back.topLeft());
    EXPECT_EQ(plain.root->bounds(), QRectF(0, 0, 1440, 900));
    for (const Lumvine* chain : {&plain.front, &plain.back, &plain.dockChain}) {
        ASSERT_FALSE(chain->bulbs.empty());
        // Keeps the brightest bulb of the chain, so a single bulb above 0.5 is enough and dark
        // ones between do no harm.
        double lit = 0;
        for (const Bulb& b : chain->bulbs) lit = std::max(lit, double(b.bright));
        EXPECT_GT(lit, 0.5) << "the chain of seed " << chain->seed << " is lit";
    }

    // The back chain shows around its window, within the display, never over the front window.
    const QRectF display(0, 0, 1440, 900), front = flipped(plain.stage.front);
    // An empty mask would let the loop below pass without checking anything.
    ASSERT_FALSE(plain.backMask.empty());
    for (const QRectF& r : plain.backMask) {
        EXPECT_TRUE(display.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        EXPECT_FALSE(r.intersects(front)) << r.x() << "," << r.y();
    }
    // The mask may reach 340 points to either side of the chain and 120 above and below, cut off
    // at the display. For a chain 560 by 420 at (760, 150) that is x from 420 to 1660, cut to
    // 1440, so 1020 wide and 660 high.
    const QRectF reach = flipped(QRectF(plain.back.origin, plain.back.size).adjusted(-340, -120, 340, 120)).intersected(display);
    // What is left once the front window's share is taken out. With no rectangle touching the
    // front window, a gap would make the sum too small and an overlap too large.
    EXPECT_DOUBLE_EQ(area(plain.backMask), reach.width() * reach.height() - reach.intersected(front).width() * reach.intersected(front).height());
    // The lights snapshot's back chain follows the same rule on its own stage.
    EXPECT_TRUE(Snapshot::backChainMask(QRectF(2000, 0, 100, 100), plain.stage.front, plain.stage.screen).empty());
}

TEST(SceneRender, APlainSceneHasSnowAndLightsOnly) {
    Snapshot::Scene plain(SnowAmount::snowy, 0.9, true);
    const Snow::Census c = plain.stage.snow.census();
    EXPECT_EQ(c.snowmen, 0);
    EXPECT_FALSE(c.ploughing);
    EXPECT_EQ(c.gifts, 0);
    EXPECT_EQ(plain.gifts, 0);
    EXPECT_FALSE(plain.ride);
    EXPECT_EQ(plain.flown, 0);
    EXPECT_GT(plain.stage.allSnow(), 0) << "snow lies on the windows and the Dock";
    EXPECT_GT(c.flakes, 0) << "and falls";
}

TEST(SceneRender, TheChainsAreClassicWhateverPaletteWasSaved) {
    auto& prefs = Prefs::shared();
    // The preference is shared by the whole process, so the old value is kept here and set again
    // on the last line. Only EXPECT checks stand between, since a failing ASSERT would return
    // before that.
    const Palette saved = prefs.palette();
    prefs.palette = Palette::classic;
    const QImage classic = Snapshot::Scene(SnowAmount::snowy, 0.9, true).picture(0);
    for (Palette other : {Palette::candy, Palette::gold}) {
        prefs.palette = other;
        Snapshot::Scene scene(SnowAmount::snowy, 0.9, true);
        // A bulb's colour is its running number modulo the count of classic colours: with five
        // colours, number 12 would get colour 2.
        EXPECT_EQ(scene.front.bulbs.back().color, int(scene.front.bulbs.back().seq % colors(Palette::classic).size()));
        EXPECT_EQ(scene.picture(0), classic) << rawValue(other).toStdString();
    }
    prefs.palette = saved;
}

TEST(SceneRender, TheFullSceneReplaysExactly) {
    // Both scenes get the same arguments, so a difference between them can only come from
    // something outside, such as a clock or an unseeded random number.
    Snapshot::Scene a(SnowAmount::snowy, 0.9, false), b(SnowAmount::snowy, 0.9, false);
    // Santa flies until something is in the air while the plough works, after frame 181, or
    // for 540 frames at most.
    ASSERT_TRUE(a.ride);
    EXPECT_GT(a.flown, Snapshot::Scene::watchFrom);
    EXPECT_LE(a.flown, Snapshot::Scene::flightFrames);
    const Snow::Census ca = a.stage.snow.census(), cb = b.stage.snow.census();
    // A flight shorter than the limit must have ended because both conditions held. One that used
    // up all its frames says nothing about them, so it is not checked.
    if (a.flown < Snapshot::Scene::flightFrames) {
        EXPECT_GT(ca.flying, 0);
        EXPECT_TRUE(ca.ploughing);
    }
    EXPECT_EQ(ca.snowmen, 2) << "two little snowmen stand";
    EXPECT_GT(a.gifts, 0) << "Santa dropped a present";

    EXPECT_EQ(a.flown, b.flown);
    EXPECT_EQ(a.gifts, b.gifts);
    EXPECT_EQ(ca.flakes, cb.flakes);
    EXPECT_EQ(ca.flying, cb.flying);
    EXPECT_EQ(ca.resting, cb.resting);
    EXPECT_EQ(ca.piles, cb.piles);
    EXPECT_EQ(ca.gifts, cb.gifts);
    // Must stop the test on a mismatch, as the loop indexes both lists by the length of the first.
    ASSERT_EQ(ca.lying.size(), cb.lying.size());
    for (std::size_t i = 0; i < ca.lying.size(); ++i) {
        // Compared exactly and not within a tolerance: a replay has to repeat each step bit for
        // bit.
        EXPECT_EQ(ca.lying[i].x, cb.lying[i].x);
        EXPECT_EQ(ca.lying[i].y, cb.lying[i].y);
    }
    const QImage pa = a.picture(2), pb = b.picture(2);
    ASSERT_EQ(pa.size(), QSize(1440, 900));
    EXPECT_EQ(pa, pb);
    test::expectGolden(pa, QSize(360, 225), QStringLiteral("scene-full.png"));
}

TEST(SceneRender, TheDepthHeapsThePilesWithinTheirCapacity) {
    struct Case {
        double depth;
        int order;   // 0: nothing heaped, 1: the default depth, 2: full
    };
    // Depths below 0 must act like 0 and those above 1 like 1, infinity included, so -3 shares an
    // order with 0, and 2 with 1.
    const Case cases[] = {{-3, 0}, {0, 0}, {0.9, 1}, {1, 2}, {2, 2}, {1e308, 2}, {std::numeric_limits<double>::infinity(), 2}};
    // The first case of an order records how much snow lies; later cases of that order are
    // compared with it.
    std::map<int, double> snow;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        Snapshot::Scene scene(SnowAmount::light, c.depth, true);
        for (const auto& [id, pile] : scene.stage.snow.piles)
            for (float h : pile.heights) ASSERT_TRUE(std::isfinite(h) && h >= 0) << "pile " << id;
        const double lying = scene.stage.allSnow();
        // The absolute 1e-9 keeps the tolerance above zero when the recorded amount is 0; for an
        // amount of 1000 the relative part allows 0.001.
        if (snow.count(c.order)) EXPECT_NEAR(lying, snow[c.order], 1e-6 * snow[c.order] + 1e-9);
        else snow[c.order] = lying;
    }
    EXPECT_LT(snow[0], snow[1]);
    EXPECT_LT(snow[1], snow[2]);
}

TEST(SceneRender, TheWaitIsBounded) {
    struct Case {
        std::optional<QString> text;
        double seconds;
    };
    // Text that is absent, empty or not a finite number gives the default of 30, while real
    // numbers are held between 0 and 600. A number too long for a double, here 10240 sevens, still
    // counts as large and gives 600, unlike the word "inf".
    const Case cases[] = {
        {std::nullopt, 30}, {"2", 2}, {"abc", 30}, {"", 30}, {"nan", 30}, {"inf", 30},
        {"-5", 0}, {"1e308", 600}, {QString(10240, u'7'), 600}, {"0.25", 0.25},
    };
    for (const Case& c : cases) EXPECT_EQ(Snapshot::sceneSeconds(c.text), c.seconds) << (c.text ? c.text->left(20).toStdString() : "absent");
}

TEST(SceneRender, TheCommandDrawsThePlainSceneAsTheLibraryDoes) {
    // SCENE_PLAIN counts when it is there at all, even empty; the wait is the presented time.
    QTemporaryDir dir;
    // The output path is relative, so it lands in the child's working directory, the temporary
    // folder.
    const auto ran = test::runTindlewick({"--scene", "out.png", "blizzard", "0.5"}, dir.path(), {}, {"SCENE_PLAIN=", "SCENE_SECONDS=2"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out, "wrote out.png\n");
    Snapshot::Scene plain(SnowAmount::blizzard, 0.5, true);
    const QImage expected = plain.picture(2);
    // QImage's comparison also looks at the pixel format, and a PNG may load in another one than
    // the scene was drawn in.
    const QImage written = QImage(dir.filePath("out.png")).convertToFormat(expected.format());
    ASSERT_EQ(written.size(), QSize(1440, 900));
    EXPECT_EQ(written, expected);
    test::expectGolden(expected, QSize(360, 225), QStringLiteral("scene-plain.png"));

    // The folder "gone" does not exist, so the picture cannot be written; the wait of 0 is valid
    // and plays no part in the failure.
    const auto failed = test::runTindlewick({"--scene", "gone/out.png"}, dir.path(), {}, {"SCENE_PLAIN=1", "SCENE_SECONDS=0"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.out.startsWith("failed: couldn't write gone/out.png: ")) << failed.out.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.png"});
}
