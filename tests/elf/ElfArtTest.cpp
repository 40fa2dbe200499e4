/*
 * Renders elf figures into images and checks them by single pixels, by comparing whole pictures,
 * and by the numbers that place the parts. Geometry runs in steps: a look and a pose give the
 * anchors, the anchors give a part's box, and fitting that box into a rectangle gives the
 * transform. The pixel tests share a design grid of 120 by 170 units drawn at scale 2, so a probe
 * is written at a design point. Comparing two pictures proves that two inputs mean the same
 * without spelling out what is painted.
 */
#include "elf/ElfArt.h"
#include "elf/ElfChoices.h"
#include "support/TestPlatform.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tw;

namespace {

// The whole figure at two pixels a design unit: design point (x, y) is pixel (2x, 2y).
QImage whole(const ElfLook& look, const ElfPose& pose = {}) {
    return ElfArt::image(look, pose, ElfArt::Part::whole, QSizeF(120, 170), 2);
}

// The conversion cuts fractions off: a probe at (52, 148.3) reads pixel (104, 296), not 297.
QColor pixel(const QImage& image, double x, double y) { return image.pixelColor(int(2 * x), int(2 * y)); }

// The pixel must be fully opaque, so a half-covered edge over the transparent ground fails even
// when its hue is right. The tolerance holds for each channel by itself and takes up rounding.
bool near(const QColor& c, const RGB& want, int tolerance = 2) {
    const QColor w = want.color();
    return c.alpha() == 255 && std::abs(c.red() - w.red()) <= tolerance && std::abs(c.green() - w.green()) <= tolerance &&
           std::abs(c.blue() - w.blue()) <= tolerance;
}

bool blank(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) return false;
    return true;
}

} // namespace

TEST(ElfArt, AnchorsFollowTheBuildAndThePose) {
    struct Case {
        qint64 build;
        bool sitting;
        double bob;
        double hip, shoulder, head;
    };
    // Builds beyond 0 to 2 take the nearest one, down to the smallest qint64. The head stays 21
    // above the shoulders in each row. Sitting lowers all three anchors by 12.1 (130 becomes
    // 142.1), while a bob lifts shoulders and head but leaves the hip: with 0.9, 92 becomes 91.1
    // and the hip stays at 130.
    const Case cases[] = {
        {1, false, 0, 130, 92, 71},       {0, false, 0, 135, 101, 80},      {2, false, 0, 124, 81, 60},
        {7, false, 0, 124, 81, 60},       {-3, false, 0, 135, 101, 80},     {1, true, 0, 142.1, 104.1, 83.1},
        {1, false, 0.9, 130, 91.1, 70.1}, {std::numeric_limits<qint64>::min(), false, 0, 135, 101, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.build << (c.sitting ? " sitting" : "") << " bob " << c.bob);
        ElfLook look;
        look.build = c.build;
        ElfPose pose;
        pose.sitting = c.sitting;
        pose.bob = c.bob;
        const auto a = ElfArt::anchors(look, pose);
        EXPECT_NEAR(a.hipY, c.hip, 1e-9);
        EXPECT_NEAR(a.shoulderY, c.shoulder, 1e-9);
        EXPECT_NEAR(a.headY, c.head, 1e-9);
    }
    // The clothes box grows with the breath.
    ElfPose breathing;
    breathing.bob = 0.9;
    const auto still = ElfArt::box(ElfArt::Part::clothes, ElfArt::anchors({}, {}));
    const auto risen = ElfArt::box(ElfArt::Part::clothes, ElfArt::anchors({}, breathing));
    // Height and top change by the same 0.9, so the lower edge stays put: the box follows the
    // shoulders at its top and does not slide as a whole.
    EXPECT_NEAR(risen.height() - still.height(), 0.9, 1e-9);
    EXPECT_NEAR(still.top() - risen.top(), 0.9, 1e-9);
}

TEST(ElfArt, APartIsCentredAtOneScale) {
    const auto a = ElfArt::anchors({}, {});
    const QRectF head = ElfArt::box(ElfArt::Part::head, a);
    EXPECT_EQ(head, QRectF(6, 3, 108, 108));
    // The smaller of the two ratios wins: 200 / 108 would overflow the height, so 100 / 108 is
    // used both ways. The head then covers 100 by 100, from x 50 to 150, which puts its centre at
    // 100.
    const QTransform t = ElfArt::fit(head, QRectF(0, 0, 200, 100));
    EXPECT_NEAR(t.m11(), 100.0 / 108, 1e-12);
    EXPECT_NEAR(t.m22(), 100.0 / 108, 1e-12);
    const QRectF placed = t.mapRect(head);
    EXPECT_NEAR(placed.center().x(), 100, 1e-9);
    EXPECT_NEAR(placed.top(), 0, 1e-9);
    EXPECT_NEAR(placed.bottom(), 100, 1e-9);
    EXPECT_EQ(ElfArt::box(ElfArt::Part::feet, a), QRectF(26, 124, 68, 42));
    EXPECT_EQ(ElfArt::box(ElfArt::Part::clothes, a), QRectF(14, 82, 92, 72));
}

TEST(ElfArt, LeavesTheCallersPainterAsItWas) {
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Each setting differs from a new painter's default, so a draw that reset the state instead of
    // restoring it would be caught.
    p.translate(10, 20);
    p.rotate(5);
    p.setClipRect(QRectF(0, 0, 150, 150));
    p.setPen(QPen(Qt::blue, 3));
    p.setBrush(Qt::green);
    p.setOpacity(0.7);
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    const QTransform world = p.worldTransform();
    const QRegion clip = p.clipRegion();
    // Tilt, lean, stars, scarf and the rest bring the optional steps of drawing into play, as each
    // may change the painter on its way.
    ElfPose pose;
    pose.tilt = 0.3;
    pose.lean = -0.2;
    pose.held = true;
    pose.stars = 1.0;
    ElfLook look;
    look.holding = 1;
    look.scarf = 3;
    ElfArt::draw(p, look, pose, QRectF(0, 0, 120, 170), ElfArt::Part::head);
    EXPECT_EQ(p.worldTransform(), world);
    EXPECT_EQ(p.clipRegion(), clip);
    EXPECT_EQ(p.pen(), QPen(Qt::blue, 3));
    EXPECT_EQ(p.brush(), QBrush(Qt::green));
    EXPECT_DOUBLE_EQ(p.opacity(), 0.7);
    EXPECT_EQ(p.compositionMode(), QPainter::CompositionMode_Multiply);
}

TEST(ElfArt, NothingIsPaintedWithoutAreaOrWithANumberThatIsNoNumber) {
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    std::vector<std::pair<QRectF, ElfPose>> cases{{QRectF(0, 0, 0, 50), {}}, {QRectF(0, 0, 50, 0), {}},
                                                 {QRectF(0, 0, -50, 80), {}}, {QRectF(0, 0, nan, 80), {}}};
    // Each bad number goes into one field of its own pose, with a good rectangle, so one missing
    // check cannot hide behind another.
    for (double bad : {nan, inf, -inf}) {
        ElfPose p1, p2, p3, p4;
        p1.tilt = bad;
        p2.hop = bad;
        p3.bob = bad;
        p4.stars = bad;
        for (const ElfPose& p : {p1, p2, p3, p4}) cases.push_back({QRectF(0, 0, 120, 170), p});
    }
    for (const auto& [rect, pose] : cases) {
        QImage image(120, 170, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        ElfArt::draw(p, ElfLook{}, pose, rect);
        p.end();
        EXPECT_TRUE(blank(image)) << rect.width() << " " << pose.tilt << " " << pose.hop;
    }
    // The control: an ordinary figure does leave pixels, so the blank pictures above mean that
    // drawing was refused.
    EXPECT_FALSE(blank(whole({})));
}

TEST(ElfArt, IndexesBeyondTheTablesPaintAsTheNearestEntry) {
    using Change = std::function<void(ElfLook&, ElfPose&)>;
    struct Case {
        const char* what;
        Change a, b;
    };
    // Each row pairs an unusual input with the plain one it must paint like. Colours, skin, build
    // and ears stop at the end of their range, so shoe colour 20 paints as 13. Scarf stops at 14,
    // because 0 means none and the 14 cloths follow it. Styles such as hat, mouth and hair fall
    // back to 0 instead, and legs to 1, so hat 9 is hat 0 and not the last hat.
    const Case cases[] = {
        {"build 7 is tall", [](ElfLook& l, ElfPose&) { l.build = 7; }, [](ElfLook& l, ElfPose&) { l.build = 2; }},
        {"build -3 is short", [](ElfLook& l, ElfPose&) { l.build = -3; }, [](ElfLook& l, ElfPose&) { l.build = 0; }},
        {"skin -1 is the first", [](ElfLook& l, ElfPose&) { l.skin = -1; }, [](ElfLook& l, ElfPose&) { l.skin = 0; }},
        {"shoes 20 are the last cloth", [](ElfLook& l, ElfPose&) { l.shoeColor = 20; },
         [](ElfLook& l, ElfPose&) { l.shoeColor = 13; }},
        {"scarf 15 is the last cloth", [](ElfLook& l, ElfPose&) { l.scarf = 15; },
         [](ElfLook& l, ElfPose&) { l.scarf = 14; }},
        {"big eyes of colour 9", [](ElfLook& l, ElfPose&) { l.eyes = 1, l.eyeColor = 9; },
         [](ElfLook& l, ElfPose&) { l.eyes = 1, l.eyeColor = 5; }},
        {"ears 5 are very pointy", [](ElfLook& l, ElfPose&) { l.ears = 5; }, [](ElfLook& l, ElfPose&) { l.ears = 2; }},
        {"ears -2 are little", [](ElfLook& l, ElfPose&) { l.ears = -2; }, [](ElfLook& l, ElfPose&) { l.ears = 0; }},
        {"legs 5 are plain", [](ElfLook& l, ElfPose&) { l.legs = 5; }, [](ElfLook& l, ElfPose&) { l.legs = 1; }},
        {"hat 9 is the elf hat", [](ElfLook& l, ElfPose&) { l.hat = 9; }, [](ElfLook& l, ElfPose&) { l.hat = 0; }},
        {"tip 5 is a bell", [](ElfLook& l, ElfPose&) { l.hatTip = 5; }, [](ElfLook& l, ElfPose&) { l.hatTip = 0; }},
        {"mouth 6 smiles", [](ElfLook& l, ElfPose&) { l.mouth = 6; }, [](ElfLook& l, ElfPose&) { l.mouth = 0; }},
        {"eyes 7 are dots", [](ElfLook& l, ElfPose&) { l.eyes = 7; }, [](ElfLook& l, ElfPose&) { l.eyes = 0; }},
        {"hair 9 is tucked away", [](ElfLook& l, ElfPose&) { l.hair = 9; }, [](ElfLook& l, ElfPose&) { l.hair = 0; }},
        {"a pose's unknown thing is nothing", [](ElfLook& l, ElfPose& p) { l.holding = 2, p.holding = 7; },
         [](ElfLook&, ElfPose&) {}},
        {"a carried elf's hands are empty", [](ElfLook&, ElfPose& p) { p.held = true, p.holding = 3; },
         [](ElfLook&, ElfPose& p) { p.held = true; }},
        {"asleep wins over blink", [](ElfLook&, ElfPose& p) { p.asleep = true, p.blink = true; },
         [](ElfLook&, ElfPose& p) { p.asleep = true; }},
        {"dizzy wins over blink and the mouth", [](ElfLook&, ElfPose& p) { p.dizzy = true, p.blink = true, p.mouth = 1; },
         [](ElfLook&, ElfPose& p) { p.dizzy = true; }},
        {"a dizzy mouth is the wavy one", [](ElfLook&, ElfPose& p) { p.dizzy = true; },
         [](ElfLook&, ElfPose& p) { p.dizzy = true, p.mouth = 9; }},
        {"a hop of 100 narrows the shadow no more than 50", [](ElfLook&, ElfPose& p) { p.hop = 100; },
         [](ElfLook&, ElfPose& p) { p.hop = 50; }},
        {"an arm raised past the top stops there", [](ElfLook&, ElfPose& p) { p.armRight = M_PI; },
         [](ElfLook&, ElfPose& p) { p.armRight = 2.95; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElfLook la, lb;
        ElfPose pa, pb;
        c.a(la, pa);
        c.b(lb, pb);
        const QImage a = whole(la, pa), b = whole(lb, pb);
        // The row is picked by how its text begins, so rewording it would send it to the
        // whole-picture check, where it fails: the bodies hang at different heights. The strip
        // starts at design y 155.
        if (QString(c.what).startsWith("a hop")) {
            // Only the shadow, which stays on the ground, is compared.
            EXPECT_EQ(a.copy(0, 310, 240, 30), b.copy(0, 310, 240, 30));
        } else {
            EXPECT_EQ(a, b);
        }
    }
}

TEST(ElfArt, EveryFieldOfTheLookShowsInThePicture) {
    // From a look that shows every field (big eyes for the eye colour, a scarf), changing any one
    // field but the name changes the picture.
    ElfLook base;
    base.eyes = 1;
    base.scarf = 2;
    base.holding = 1;
    const QImage reference = whole(base);
    for (const auto& field : ElfLook::fields()) {
        if (std::string_view(field.key) == "name") continue;
        SCOPED_TRACE(field.key);
        ElfLook changed = base;
        // The visitor gets a pointer to the member and handles it by type; a string field would
        // pass through unchanged. Numbers become 1, or 2 if they were 1: both lie inside the
        // option tables, the shortest of which have three entries, so clamping cannot turn the
        // change back into the old picture.
        std::visit(
            [&](auto m) {
                using T = std::remove_reference_t<decltype(changed.*m)>;
                if constexpr (std::is_same_v<T, bool>)
                    changed.*m = !(changed.*m);
                else if constexpr (std::is_same_v<T, qint64>)
                    changed.*m = changed.*m == 1 ? 2 : 1;
            },
            field.member);
        EXPECT_NE(whole(changed), reference);
    }
    ElfLook renamed = base;
    renamed.name = "Holly";
    EXPECT_EQ(whole(renamed), reference);
}

TEST(ElfArt, PaintsWhatThePartsPlaceWhereTheyPlaceIt) {
    // Probes at design points of the default Medium elf (shoulders at 92, face centre at 71).
    const ElfLook pip;
    const QImage standing = whole(pip);
    EXPECT_TRUE(near(pixel(standing, 38, 73), ElfChoices::skins[1]));     // the cheek side of the face
    EXPECT_TRUE(near(pixel(standing, 60, 40), ElfChoices::cloth[1]));     // the green hat
    EXPECT_TRUE(near(pixel(standing, 60, 52), ElfChoices::cloth[0]));     // its red band
    EXPECT_TRUE(near(pixel(standing, 50, 110), ElfChoices::cloth[1]));    // the green tunic
    EXPECT_TRUE(near(pixel(standing, 45, 119), RGB::bytes(46, 27, 20)));  // the belt at 0.56 of the torso
    EXPECT_TRUE(near(pixel(standing, 52, 148.3), ElfChoices::cloth[4])) << pixel(standing, 52, 148.3).name().toStdString();    // the third stripe of the left leg
    EXPECT_TRUE(near(pixel(standing, 52, 145), ElfChoices::cloth[0]));    // the red leg above it
    // The ground shadow: ink at 0.16, 52 wide standing, 32 wide at a hop of 50.
    EXPECT_NEAR(pixel(standing, 37, 161).alphaF(), 0.16, 0.01);
    ElfPose hopping;
    hopping.hop = 50;
    // Centred on x 60, the shadow reaches from 34 to 86 when standing but only from 44 to 76 here.
    // So x 40 has become empty while x 46 is still covered.
    const QImage up = whole(pip, hopping);
    EXPECT_EQ(pixel(up, 40, 161).alpha(), 0);
    EXPECT_NEAR(pixel(up, 46, 161).alphaF(), 0.16, 0.01);
    EXPECT_TRUE(near(pixel(up, 60, 3), ElfChoices::cloth[0])); // everything else is 50 higher: the band

    // Big eyes show their colour; the gaze moves the pupil (1.9) further than the iris (1.7).
    ElfLook big = pip;
    big.eyes = 1;
    big.eyeColor = 2;
    ElfPose right;
    right.gaze = {1, 0};
    // Looking ahead, iris shows on both sides of the pupil, at 45.3 and 51.9. Looking aside, the
    // iris point moves by 1.7 to 47.0, and the pupil has slid over 51.9, which turns dark.
    const QImage ahead = whole(big), aside = whole(big, right);
    EXPECT_TRUE(near(pixel(ahead, 45.3, 74.6), ElfChoices::eyeColors[2]));
    EXPECT_TRUE(near(pixel(ahead, 51.9, 74.6), ElfChoices::eyeColors[2]));
    EXPECT_TRUE(near(pixel(aside, 47.0, 74.6), ElfChoices::eyeColors[2]));
    EXPECT_TRUE(near(pixel(aside, 51.9, 74.6), RGB::bytes(46, 27, 20)));

    // The head turns about the neck point (60, 92), the hat's bell with it; the body stays.
    const RGB gold = RGB::bytes(237, 185, 60);
    EXPECT_TRUE(near(pixel(standing, 89.5, 24.5), gold));
    ElfPose tilted;
    // Turning the bell's probe (89.5, 24.5) by -0.3 about (60, 92): the offset (29.5, -67.5)
    // becomes about (8.2, -73.2), which is the point (68.2, 18.8) probed below.
    tilted.tilt = -0.3;
    const QImage turned = whole(pip, tilted);
    EXPECT_TRUE(near(pixel(turned, 68.2, 18.8), gold));
    EXPECT_FALSE(near(pixel(turned, 89.5, 24.5), gold));
    EXPECT_TRUE(near(pixel(turned, 50, 110), ElfChoices::cloth[1]));
}

TEST(ElfPose, EqualityComparesEveryFieldAsItsKind) {
    ElfPose a, b;
    EXPECT_EQ(a, b);
    b.mouth = 0;
    EXPECT_NE(a, b); // absent against 0
    a.mouth = 0;
    EXPECT_EQ(a, b);
    a.stars = 0.0;
    EXPECT_NE(a, b);
    ElfPose n;
    n.bob = std::nan("");
    // A pose holding NaN differs even from itself, so equality may not take a shortcut for the
    // same object or compare bytes. The stars below ask the same of a value inside an optional.
    EXPECT_FALSE(n == n);
    ElfPose s;
    s.stars = std::nan("");
    EXPECT_FALSE(s == s);
    ElfPose g1, g2;
    g1.gaze = {0.5, -0.25};
    g2.gaze = {0.5, -0.25};
    EXPECT_EQ(g1, g2);
    // A difference of one ten-millionth counts: the gaze is compared exactly, with no tolerance.
    g2.gaze.height = -0.2500001;
    EXPECT_NE(g1, g2);
}

TEST(ElfArt, ImagesAreTheirSizeInPixels) {
    // The picture takes the size asked for, 52 by 74 times 1.5, and not the square shape of the
    // head's box.
    const QImage image = ElfArt::image({}, {}, ElfArt::Part::head, QSizeF(52, 74), 1.5);
    EXPECT_EQ(image.size(), QSize(78, 111));
    image.save(test::outputPath("elf-head.png"));
}
