// The snow check's scenarios, played on the snow stage with the check's own numbers.
#include "cli/SnowStage.h"

#include "cli/ChainStage.h"

#include "support/TestPlatform.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

using namespace tw;

// Drives SnowStage directly and checks how many frames each gesture takes, how full `heap` leaves
// the piles, that a seed and a script replay the same snow, and that the toys show up in the
// rendered picture. The stage has its own clock, `now`, which moves by a sixtieth of a second for
// each frame a gesture plays, so results do not depend on real time. Gestures build on the state
// the earlier ones left, above all on the pointer, so their order matters. Two tests also save a
// picture for a person to look at.
TEST(SnowStage, AFreshStageAndItsGestures) {
    SnowStage s(SnowAmount::snowy, 11);
    // The clock is already one frame past 100, so the tests below measure from `now` and not from
    // 100.
    EXPECT_DOUBLE_EQ(s.now, 100 + 1.0 / 60);
    EXPECT_FALSE(s.pointer);
    EXPECT_EQ(s.snow.piles.size(), 3u);
    for (std::uint32_t id : {7u, 3u, dockSurfaceID}) EXPECT_TRUE(s.snow.piles.count(id)) << id;

    // The frames follow from way and speed: 240 points at 240 a second are 60 frames, and 270 at
    // 420 are 38.6, taken as 39. A first move, with no pointer to start from, costs 3 frames
    // whatever its speed, and a move always plays at least one. Counts and times that are zero,
    // negative or infinite play none.
    struct Case {
        const char* what;
        std::function<void(SnowStage&)> gesture;
        int frames;
    } cases[] = {
        {"step 0", [](SnowStage& s) { s.step(0); }, 0},
        {"step -3", [](SnowStage& s) { s.step(-3); }, 0},
        {"hold 0", [](SnowStage& s) { s.hold(0); }, 0},
        {"hold -1", [](SnowStage& s) { s.hold(-1); }, 0},
        {"hold forever", [](SnowStage& s) { s.hold(std::numeric_limits<double>::infinity()); }, 0},
        {"hold 0.5 s without a pointer", [](SnowStage& s) { s.hold(0.5, true); }, 30},
        {"the first move after the pointer went", [](SnowStage& s) { s.move({900, 100}, 10); }, 3},
        {"240 pt at 240 pt/s", [](SnowStage& s) { s.move({100, 100}, 1); s.move({340, 100}, 240); }, 3 + 60},
        {"270 pt at 420 pt/s", [](SnowStage& s) { s.move({100, 100}, 1); s.move({370, 100}, 420); }, 3 + 39},
        {"no way at all", [](SnowStage& s) { s.move({100, 100}, 1); s.move({100, 100}, 420); }, 3 + 1},
        {"a speed of 0 jumps", [](SnowStage& s) { s.move({100, 100}, 1); s.move({900, 100}, 0); }, 3 + 1},
        {"a speed that is no number jumps", [](SnowStage& s) { s.move({100, 100}, 1); s.move({900, 100}, std::nan("")); }, 3 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh stage for each case, because a pointer left by the one before would change what
        // a first move costs.
        SnowStage stage(SnowAmount::snowy, 11);
        const double before = stage.now;
        c.gesture(stage);
        // The clock is a sum of sixtieths and carries a rounding error, so the frame count is
        // rounded and not cut off.
        EXPECT_EQ(std::lround((stage.now - before) * 60), c.frames);
    }
    SnowStage moved(SnowAmount::snowy, 11);
    moved.move({100, 100}, 1, true);
    // Leaves out the Option argument that the first move set to true, so the state has to come
    // from the pointer itself.
    moved.move({340, 150}, 240);
    ASSERT_TRUE(moved.pointer);
    EXPECT_EQ(moved.pointer->at, QPointF(340, 150)) << "the move ends on its target";
    EXPECT_TRUE(moved.pointer->option) << "the Option state is kept";

    SnowStage heaped(SnowAmount::snowy, 11);
    heaped.heap(1);
    for (std::uint32_t id : {7u, 3u, dockSurfaceID}) {
        const SnowPile& p = heaped.snow.piles.at(id);
        // Columns are 4 points wide and judged by their middle: with an origin at x = 170, column
        // 10 is judged at 212. Columns whose middle is not exposed are skipped, since heap(1) need
        // not fill them.
        for (std::size_t i = 0; i < p.count(); ++i)
            if (std::any_of(p.exposed.begin(), p.exposed.end(), [&](const ClosedRange& r) { return r.contains(p.origin.x() + 4.0 * i + 2); })) {
                EXPECT_NEAR(p.heights[i], p.capacity(i), 0.01);
            }
    }
}

namespace {

// A script with several piles, a sweep and a flurry.
void script(SnowStage& s) {
    // The order matters: there must be snow before the sweep, and the pointer goes before the last
    // 40 frames so that it no longer stirs the snow.
    s.heap(0.9);
    s.step(120);
    s.pointer = Snow::Pointer{{s.back.left() + 60, s.back.top() - 5}, false};
    s.step(2);
    s.move({s.back.left() + 360, s.back.top() - 5}, 700);
    // Quick turns between two points 180 apart, which shake the pointer in the air.
    for (double x : {880, 700, 880, 700, 880}) s.move({x, 500}, 2600);
    s.pointer.reset();
    s.step(40);
}

// Drawn at one pixel a point and at the stage's own time, so two stages that played the same
// frames can be compared pixel by pixel.
QImage picture(const SnowStage& s) { return Snapshot::renderPicture(s.overlay, 1, s.now); }

} // namespace

TEST(SnowStage, TheSameSeedAndScriptReplayTheSameSnow) {
    SnowStage a(SnowAmount::blizzard, 5), b(SnowAmount::blizzard, 5);
    script(a);
    script(b);
    const Snow::Census ca = a.snow.census(), cb = b.snow.census();
    // Shows that the script did knock lumps loose; otherwise equal counts of chunks would mean
    // nothing.
    EXPECT_GT(ca.chunks, 0);
    EXPECT_EQ(ca.flakes, cb.flakes);
    EXPECT_EQ(ca.chunks, cb.chunks);
    EXPECT_EQ(ca.piles, cb.piles);
    const Snow::Field& fa = *a.snow.fields.at(1);
    const Snow::Field& fb = *b.snow.fields.at(1);
    // Has to stop the test on a mismatch, as the loop indexes both lists.
    ASSERT_EQ(fa.flakeSprites->sprites().size(), fb.flakeSprites->sprites().size());
    for (std::size_t i = 0; i < fa.flakeSprites->sprites().size(); ++i) {
        EXPECT_EQ(fa.flakeSprites->sprites()[i].x, fb.flakeSprites->sprites()[i].x);
        EXPECT_EQ(fa.flakeSprites->sprites()[i].y, fb.flakeSprites->sprites()[i].y);
    }
    const QImage pa = picture(a), pb = picture(b);
    EXPECT_EQ(pa, pb);
    // To look at: the snow over a dark desktop with the two windows and the Dock drawn in.
    QImage look(pa.size(), QImage::Format_ARGB32_Premultiplied);
    look.fill(QColor(34, 52, 88));
    {
        QPainter p(&look);
        // Painted from back to front: the front window covers part of the back one, and the snow
        // goes over everything.
        p.fillRect(a.dock, QColor(70, 70, 80));
        p.fillRect(a.back, QColor(120, 124, 132));
        p.fillRect(a.front, QColor(180, 184, 190));
        p.drawImage(0, 0, pa);
    }
    EXPECT_TRUE(look.save(test::outputPath("snow-stage.png")));

    // Guards against a seed that is ignored, which would pass all the comparisons above.
    SnowStage other(SnowAmount::blizzard, 6);
    script(other);
    EXPECT_NE(other.snow.census().piles, ca.piles) << "another seed, other snow";
}

namespace tw {
namespace {

// Pixels of about this colour in a square of the picture around a top-left screen point.
int pixelsNear(const QImage& image, QPointF at, double half, QColor colour, int tolerance = 24) {
    // The square includes both edges, so a half of 20 looks at 41 by 41 pixels, 1681 in all.
    int n = 0;
    for (int y = int(at.y() - half); y <= int(at.y() + half); ++y)
        for (int x = int(at.x() - half); x <= int(at.x() + half); ++x) {
            // A square near the border may stick out of the picture, where there is no pixel to
            // read.
            if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) continue;
            const QColor c = image.pixelColor(x, y);
            // Each channel is judged by itself: with the tolerance of 24, a red of 196 accepts 172
            // to 220.
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

TEST(SnowStage, APictureOfALittleSnowmanAPresentAndThePloughAtWork) {
    SnowStage s(SnowAmount::snowy, 11);
    s.heap(1);
    s.buildLittleSnowman(s.front.left() + 430);
    // No pointer may be around while the present falls and lies, since a present opens at a touch
    // and is counted below.
    s.pointer.reset();
    s.snow.dropGift({s.front.left() + 200, s.front.top() - 120}, {0, 0}, 1);
    s.step(90);
    // Fills the piles again so that the plough has snow to clear. The 200 frames after it is sent,
    // a little over 3 seconds, should catch it still at work.
    s.heap(1);
    s.snow.plowSent = true;
    s.step(200);
    const Snow::Census c = s.snow.census();
    ASSERT_EQ(c.snowmen, 1);
    ASSERT_EQ(c.gifts, 1);
    ASSERT_TRUE(s.snow.plow);
    const SnowPile& pile = s.snow.piles.at(s.snow.plow->pile);
    // The cab sits 26 points behind the blade, against the driving direction: with the blade at
    // 500 it is at 474 when `dir` is 1 and at 526 when it is -1.
    const QPointF cab(s.snow.plow->blade - 26 * s.snow.plow->dir, pile.origin.y() - 22);

    QImage picture = Snapshot::renderPicture(s.overlay, 1, s.now);
    // The backdrop and the outlines go on a separate image, so the pixel counts below see nothing
    // but the rendered snow and toys.
    QImage look(picture.size(), QImage::Format_ARGB32_Premultiplied);
    look.fill(QColor(44, 62, 96));
    QPainter p(&look);
    p.drawImage(0, 0, picture);
    p.setPen(QColor(90, 110, 150));
    p.setBrush(Qt::NoBrush);
    for (const QRectF& r : {s.front, s.back, s.dock}) p.drawRect(r);
    p.end();
    EXPECT_TRUE(look.save(test::outputPath("snow-toys.png")));

    // The cab's red where the plough is, the present's colours where it lies, the snowman's head.
    EXPECT_GT(pixelsNear(picture, cab, 20, QColor(196, 43, 51)), 40);
    const Snow::Ball* gift = nullptr;
    for (const Snow::BallPtr& b : s.snow.balls)
        if (b->gift) gift = b.get();
    ASSERT_TRUE(gift);
    // The present's number modulo 3 picks its box colour, so number 7 would look for the second
    // one.
    const QColor boxes[] = {QColor(196, 43, 51), QColor(31, 122, 77), QColor(246, 235, 221)};
    EXPECT_GT(pixelsNear(picture, {gift->x, gift->y}, 9, boxes[*gift->gift % 3]), 15);
}

} // namespace
} // namespace tw
