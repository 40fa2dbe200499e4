/*
 * Draws the same look and pose twice, once straight through ElfArt and once composed by ElfSprites
 * out of pictures it keeps, and measures how far the two images differ. Further tests follow the
 * counters of one ElfSprites across successive draws, to see when a picture is made again, when
 * old ones go and that the byte budget holds. The last one checks that drawing hands the painter
 * back with its transform, clip and opacity unchanged.
 */
#include "app/SplitMix.h"
#include "elf/ElfArt.h"
#include "elf/ElfSprites.h"
#include "gfx/Canvas.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace tw;

namespace {

struct Difference {
    double mean = 0;     // per channel, over the whole picture
    double strays = 0;   // share of the figure's pixels off by more than a sixth in some channel
};

// Walks a's width and height and reads b at the same places, so b must be at least as large, and
// both need 32-bit pixels for the QRgb cast.
Difference compare(const QImage& a, const QImage& b) {
    Difference d;
    long long total = 0, figure = 0, strays = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int diffs[] = {std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                                 std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))};
            int worst = 0;
            for (int v : diffs) total += v, worst = std::max(worst, v);
            // A pixel counts as figure when either image covers it, so a part missing from one
            // image is measured too.
            figure += qAlpha(pa[x]) > 0 || qAlpha(pb[x]) > 0;
            strays += worst > 42;
        }
    }
    d.mean = double(total) / (4.0 * a.width() * a.height());
    // Two blank images give 0 rather than a division by zero.
    d.strays = figure ? double(strays) / double(figure) : 0;
    return d;
}

// The figure drawn into a picture `size` points at `scale`, by `paint`.
template <class Paint>
QImage picture(QSizeF size, double scale, Paint paint) {
    Canvas c(size, scale, Canvas::Origin::topLeft);
    paint(c.painter());
    return c.image();
}

} // namespace

TEST(ElfSprites, ComposedFiguresAgreeWithThePainter) {
    SplitMix rng(2026);
    std::vector<ElfLook> looks{ElfLook{}};
    for (int i = 0; i < 5; ++i) looks.push_back(ElfLook::random(rng));
    // looks[0] is the plain default, so these three lines set fields on random looks; the fixed
    // seed gives the same ones each run.
    looks[2].holding = 2;
    looks[3].scarf = 4;
    looks[4].hair = 5;

    struct Case {
        const char* what;
        ElfPose pose;
        QRectF rect;
        double scale;
        ElfArt::Part part = ElfArt::Part::whole;
    };
    std::vector<Case> cases;
    // The default rect starts off the pixel grid: 3.3 and 2.7 points at scale 2 fall at 6.6 and
    // 5.4 pixels.
    auto add = [&](const char* what, auto set, QRectF rect = QRectF(3.3, 2.7, 150, 212), double scale = 2,
                   ElfArt::Part part = ElfArt::Part::whole) {
        ElfPose p;
        set(p);
        cases.push_back({what, p, rect, scale, part});
    };
    add("standing", [](ElfPose&) {});
    add("breathing and glancing", [](ElfPose& p) { p.bob = 0.55, p.gaze = {0.7, -0.3}, p.blink = true; });
    add("walking and leaning", [](ElfPose& p) { p.stride = 1.2, p.walking = 1, p.lean = 0.05; });
    add("waving", [](ElfPose& p) { p.armRight = 2.5, p.mouth = 1; });
    add("sitting with cocoa", [](ElfPose& p) { p.armRight = 0.9, p.sitting = true, p.holding = 4; });
    add("sweeping", [](ElfPose& p) { p.armLeft = 0.2, p.armRight = 0.5, p.holding = 100; });
    add("hopping", [](ElfPose& p) { p.hop = 14, p.armLeft = 2.6, p.armRight = 2.6, p.gaze = {0, -1}; });
    add("dancing", [](ElfPose& p) { p.armLeft = 1.4, p.bob = 3, p.tilt = -0.1; });
    add("carried and dizzy", [](ElfPose& p) { p.held = true, p.dangle = 0.4, p.dizzy = true, p.stars = 1.3, p.tilt = 0.3; });
    add("small", [](ElfPose&) {}, QRectF(0.4, 0.6, 52, 74), 1);
    add("fractional scale", [](ElfPose& p) { p.bob = 0.3; }, QRectF(1, 1, 110, 156), 1.25);
    add("head part", [](ElfPose& p) { p.gaze = {-0.7, 0.2}; }, QRectF(0, 0, 120, 120), 2, ElfArt::Part::head);
    add("feet part", [](ElfPose& p) { p.stride = 2, p.walking = 0.6; }, QRectF(0, 0, 120, 90), 2, ElfArt::Part::feet);

    for (const ElfLook& look : looks) {
        // One instance serves every case of a look, so later poses can be composed from pictures
        // kept by earlier ones, and a picture reused wrongly would show up as a difference.
        ElfSprites sprites;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << look.name.toStdString() << ": " << c.what);
            const QSizeF size(c.rect.right() + 2, c.rect.bottom() + 2);
            const QImage reference =
                picture(size, c.scale, [&](QPainter& p) { ElfArt::draw(p, look, c.pose, c.rect, c.part); });
            const QImage composed =
                picture(size, c.scale, [&](QPainter& p) { sprites.draw(p, look, c.pose, c.rect, c.part); });
            const Difference d = compare(reference, composed);
            EXPECT_LT(d.mean, 0.6);
            EXPECT_LT(d.strays, 0.004);
        }
    }
}

TEST(ElfSprites, APictureIsMadeOnceAndOnlyWhatChangedIsRedrawn) {
    ElfSprites sprites(64u << 20);
    ElfLook look;
    look.holding = 3;
    auto frame = [&](const ElfPose& pose) {
        // 1.25 points a design unit: a hop of 2 moves by whole pixels.
        picture(QSizeF(160, 220), 2, [&](QPainter& p) { sprites.draw(p, look, pose, QRectF(4, 4, 150, 212.5)); });
    };
    ElfPose pose;
    frame(pose);
    // The shadow, two legs, the torso, the arm (one picture turned each way), the present, the
    // collar, the head.
    EXPECT_EQ(sprites.made(), 9u);
    frame(pose);
    EXPECT_EQ(sprites.made(), 9u);

    pose.blink = true; // the head alone
    frame(pose);
    EXPECT_EQ(sprites.made(), 10u);
    // made() counts the pictures drawn so far, not those kept, so its staying at 10 shows that the
    // open-eyed head was still there.
    pose.blink = false; // back to a picture it has
    frame(pose);
    EXPECT_EQ(sprites.made(), 10u);

    // At 1.25 points a unit and scale 2 the hop is 2 × 1.25 × 2 = 5 pixels, so the kept body
    // pictures still fit the grid.
    pose.hop = 2; // the body moves by whole pixels; only the shadow narrows
    frame(pose);
    EXPECT_EQ(sprites.made(), 11u);

    look.hatColor = 5; // another look starts afresh
    frame(pose);
    // 11 so far and 9 for the new look make 20, while pictures() counts those kept now: the
    // earlier look's 11 are gone.
    EXPECT_EQ(sprites.made(), 20u);
    EXPECT_EQ(sprites.pictures(), 9u);
}

TEST(ElfSprites, KeepsToItsBudget) {
    const std::size_t budget = 600u << 10;
    ElfSprites sprites(budget);
    ElfPose pose;
    for (int i = 0; i < 200; ++i) {
        pose.gaze = {std::sin(i * 0.37), std::cos(i * 0.21)};
        pose.bob = 0.9 * (0.5 + 0.5 * std::sin(i * 0.5));
        picture(QSizeF(160, 220), 2, [&](QPainter& p) { sprites.draw(p, ElfLook{}, pose, QRectF(4, 4, 150, 212)); });
        EXPECT_LE(sprites.bytes(), budget);
    }
    // With few redraws the budget checks above would pass without being put to the test.
    EXPECT_GT(sprites.made(), 100u);

    // A figure far too large for the budget is drawn all the same, and nothing is kept of it.
    ElfSprites tiny(64u << 10);
    // 600 × 850 pixels at four bytes each are about 2 MB, against a budget of 65,536 bytes.
    const QImage big =
        picture(QSizeF(600, 850), 1, [&](QPainter& p) { tiny.draw(p, ElfLook{}, {}, QRectF(0, 0, 600, 850)); });
    const QImage reference =
        picture(QSizeF(600, 850), 1, [&](QPainter& p) { ElfArt::draw(p, ElfLook{}, {}, QRectF(0, 0, 600, 850)); });
    EXPECT_LT(compare(reference, big).mean, 0.6);
    EXPECT_LE(tiny.bytes(), 64u << 10);
}

TEST(ElfSprites, LeavesTheCallersPainterAsItWas) {
    QImage image(200, 240, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.translate(10, 5);
    p.scale(0.8, 0.8);
    // The clip is set after the translate and scale, so its bottom edge lies at 5 + 150 × 0.8 =
    // 125 pixels, while the figure's rect runs on to about 174. The row tested at the end, 127, is
    // just below the edge and inside that rect, where a lost clip could show.
    p.setClipRect(QRectF(0, 0, 150, 150));
    p.setOpacity(0.5);
    const QTransform world = p.worldTransform();
    const QRegion clip = p.clipRegion();
    ElfSprites sprites;
    ElfPose pose;
    pose.stars = 0.5;
    pose.holding = 100;
    sprites.draw(p, ElfLook{}, pose, QRectF(0, 0, 150, 212));
    EXPECT_EQ(p.worldTransform(), world);
    EXPECT_EQ(p.clipRegion(), clip);
    EXPECT_DOUBLE_EQ(p.opacity(), 0.5);
    p.end();
    // The clip held: nothing below it.
    for (int x = 0; x < image.width(); ++x) EXPECT_EQ(qAlpha(image.pixel(x, 5 + 150 * 0.8 + 2)), 0);
}
