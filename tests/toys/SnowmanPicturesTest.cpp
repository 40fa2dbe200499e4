// The snowman's pictures: what each stage shows, the hats with their snow, the eyes following the
// pointer and blinking, the knock, the speech bubble that fits the panel, and the same bytes on
// every run.
#include "SnowmanRig.h"
#include "toys/SnowmanArt.h"
#include "toys/SnowmanView.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

namespace tw {
namespace {

using test::SnowmanRig;
constexpr double scale = 4;

// A model of its own, dressed, drawn by a fresh view at four pixels a point.
struct Drawn {
    SnowmanRig rig;
    Snowman& s = *rig.snowman;
    std::unique_ptr<SnowmanView> view;
    QImage image;

    Drawn(int stage, int hat = 0, int scarf = 0, double snow = 0, std::optional<QString> greeting = std::nullopt) {
        s.stage = stage;
        s.hat = hat;
        s.scarf = scarf;
        s.snow = snow;
        s.greeting = greeting;
        view = std::make_unique<SnowmanView>(s);
        image = view->picture(scale);
    }
    void redraw() { image = view->picture(scale); }
    // The colour at a point of the figure's space (22 points above the view's).
    QColor at(QPointF figure) const { return image.pixelColor((figure + QPointF(0, 22)).toPoint() * scale); }
    QColor atView(QPointF v) const { return image.pixelColor((v * scale).toPoint()); }
};

bool near(const QColor& a, const QColor& b, int tolerance = 12) {
    return a.alpha() > 240 && std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}
bool white(const QColor& c) { return near(c, Qt::white, 6); }
// Transparent but for the figure's faint shadow.
bool bare(const QColor& c) { return c.alpha() < 90; }

TEST(SnowmanPictures, WhatEachStageShows) {
    const QColor coal = SnowmanArt::coal();
    struct Probe {
        const char* what;
        QPointF figure;
        std::function<bool(const QColor&)> check;
    };
    struct Case {
        int stage;
        std::vector<Probe> probes;
    };
    const auto isCoal = [&](const QColor& c) { return near(c, coal); };
    const auto notCoal = [&](const QColor& c) { return !near(c, coal, 40); };
    const auto twigged = [](const QColor& c) { return near(c, SnowmanArt::twig(), 20); };
    const Case cases[] = {
        {0,
         {{"the mound", {110, 247}, white},
          {"no bottom ball", {110, 170}, bare},
          {"no head", {110, 84}, bare}}},
        {3,
         {{"the bottom ball", {96, 196}, white},
          {"the middle ball", {100, 130}, white},
          {"the head", {104, 80}, white},
          {"no eye", {101, 79}, notCoal},
          {"no mouth", {110 + 12.5 * std::cos(38 * M_PI / 180), 86 + 12.5 * std::sin(38 * M_PI / 180)}, notCoal},
          {"no scarf", {100, 108}, white}}},
        {7,
         {{"a button", {110, 138}, isCoal},
          {"the smile's middle dot", {110, 98.5}, isCoal},
          {"an eye", {101, 79}, isCoal},
          {"the nose", {125, 89}, [](const QColor& c) { return near(c, SnowmanArt::carrot(), 30); }},
          {"no left arm", {50, 111}, [&](const QColor& c) { return !twigged(c); }}}},
        {8, {{"the left arm", {38 + 0.3 * 44, 104 + 0.3 * 26}, twigged}}},
        {10,
         {{"the top hat's crown", {108, 44}, [](const QColor& c) { return near(c, SnowmanArt::hatBlack()); }},
          {"the red scarf", {100, 108}, [](const QColor& c) { return near(c, QColor(196, 43, 51)); }},
          {"no snow cap", {105, 27.5}, [](const QColor& c) { return !white(c); }}}},
    };
    for (const Case& c : cases) {
        Drawn d(c.stage);
        for (const Probe& p : c.probes) {
            const QColor k = d.at(p.figure);
            EXPECT_TRUE(p.check(k)) << "stage " << c.stage << ": " << p.what << " at " << p.figure.x() << ","
                                    << p.figure.y() << " is " << k.name(QColor::HexArgb).toStdString();
        }
    }
}

TEST(SnowmanPictures, TheBubbles) {
    // The hint under a snowman not begun, nothing above him.
    Drawn none(0);
    // (Probed in the capsule's padding under its text.)
    EXPECT_TRUE(white(none.atView({110, 228})));
    EXPECT_TRUE(bare(none.atView({110, 14})));
    // A complete snowman's greeting stands above his hat; an unfinished one's lower down.
    Drawn complete(10, 0, 0, 0, QStringLiteral("Ta-da!"));
    EXPECT_TRUE(white(complete.atView({110, 25})));
    Drawn halfway(5, 0, 0, 0, QStringLiteral("Ta-da!"));
    EXPECT_TRUE(white(halfway.atView({110, 73})));
    EXPECT_TRUE(bare(halfway.atView({110, 14})));
}

// Without a compositor his panel is cut to his outline: the points he draws more than half
// opaque. The hint and his words are in it whole while they show, the hat wherever a knock throws
// it; what he does not draw (the room above a snowman not built, his soft shadow, the hat's
// flight once it has landed) is not, as it would show black.
TEST(SnowmanPictures, TheOutlineHoldsWhatHeDrawsAndNothingElse) {
    // Whether the outline holds the whole capsule of a bubble, less its soft edge.
    const auto holds = [](const QRegion& outline, const QString& text, QPointF centre) {
        const QRectF r = SnowmanArt::bubbleRect(text, centre, SnowmanArt::bubbleRoom()).adjusted(1.5, 1.5, -1.5, -1.5);
        QPainterPath capsule;
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        const QRegion inner(capsule.toFillPolygon().toPolygon());
        return !inner.isEmpty() && (inner - outline).isEmpty();
    };
    {
        SCOPED_TRACE("not begun");
        Drawn d(0);
        const QRegion outline = d.view->outline(d.rig.clock.media());
        EXPECT_TRUE(holds(outline, localized(QStringLiteral("Click to build a snowman")), {110, 218}));
        EXPECT_TRUE(outline.contains(QPoint(40, 262))) << "the mound's left hump";
        EXPECT_FALSE(outline.contains(QPoint(110, 120))) << "the room above the mound";
    }
    {
        SCOPED_TRACE("the bottom ball");
        Drawn d(1);
        const QRegion outline = d.view->outline(d.rig.clock.media());
        EXPECT_TRUE(outline.contains(QPoint(110, 202 + 22)));
        EXPECT_FALSE(outline.contains(QPoint(110, 202 + 22 - 49))) << "the shadow above the ball";
        EXPECT_FALSE(outline.contains(QPoint(36, 218))) << "no hint once a piece is built";
    }
    {
        SCOPED_TRACE("Ta-da! above the hat");
        Drawn d(10, 0, 0, 1, QStringLiteral("Ta-da!"));
        EXPECT_TRUE(holds(d.view->outline(d.rig.clock.media()), QStringLiteral("Ta-da!"), {110, 14}));
        Drawn quiet(10);
        EXPECT_FALSE(quiet.view->outline(quiet.rig.clock.media()).contains(QPoint(110, 8)));
    }
    {
        SCOPED_TRACE("a greeting on a snowman half built");
        Drawn d(5, 0, 0, 0, QStringLiteral("Merry Christmas!"));
        EXPECT_TRUE(holds(d.view->outline(d.rig.clock.media()), QStringLiteral("Merry Christmas!"), {110, 62}));
    }
    // Knocked, each hat flies up and to the right: the top hat's crown to about (128, 48) in the
    // view, the bobble to (131, 42), the Santa hat's pompom to (159, 81); back on his head,
    // those points are bare again.
    for (int hat : {0, 1, 2}) {
        SCOPED_TRACE(hat);
        Drawn d(10, hat, 0, 1);
        const double knock = d.rig.clock.media();
        const QPoint thrown = hat == 0 ? QPoint(128, 48) : hat == 1 ? QPoint(131, 41) : QPoint(163, 79);
        EXPECT_FALSE(d.view->outline(knock).contains(thrown));
        d.s.knocks = 1;
        const QRegion flying = d.view->outline(knock + 0.75);
        EXPECT_TRUE(flying.contains(thrown));
        // The whole hat, wherever it is: every point it covers is in the outline.
        QImage image(220, 292, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.translate(0, Snowman::figureTop);
            SnowmanArt::Figure f = SnowmanArt::Figure::at(10, hat, 0, 1);
            f.hatOff = d.view->hatOff(knock + 0.75);
            f.tilt = d.view->tilt(knock + 0.75);
            SnowmanArt::drawFigure(p, f);
        }
        int out = 0;
        for (int y = 0; y < 292; ++y)
            for (int x = 0; x < 220; ++x) out += qAlpha(image.pixel(x, y)) > 200 && !flying.contains(QPoint(x, y));
        EXPECT_EQ(out, 0);
        EXPECT_FALSE(d.view->outline(knock + 3).contains(thrown));
    }
}

TEST(SnowmanPictures, TheHatsAndTheirSnow) {
    EXPECT_FALSE(SnowmanArt::snowCap(0.04));
    EXPECT_EQ(SnowmanArt::snowCap(0.05), QRectF(110 - 17, 29.4 - 1.7, 34, 3.4));
    EXPECT_EQ(SnowmanArt::snowCap(1), QRectF(110 - 17, 27.5 - 5.5, 34, 11));
    EXPECT_DOUBLE_EQ(SnowmanArt::bobble(1), 19);
    EXPECT_DOUBLE_EQ(SnowmanArt::pompom(0), 14);
    // The cap shows on the top hat in snow (its middle, turned with the hat's lean).
    Drawn snowy(10, 0, 0, 1);
    EXPECT_TRUE(white(snowy.at({105.2, 27.3})));
    // Style 5 draws the top hat, pixel for pixel.
    auto hat = [](int style) {
        QImage image(440, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(2, 2);
        SnowmanArt::drawHat(p, style, 0.3);
        return image;
    };
    EXPECT_EQ(hat(5), hat(0));
    EXPECT_NE(hat(1), hat(0));
    EXPECT_NE(hat(2), hat(1));
    // The bobble hat's bobble and the Santa hat's pompom, where they stand.
    Drawn bobble(10, 1, 1, 1);
    EXPECT_TRUE(white(bobble.at({110, 38 - 9})));
    Drawn santa(10, 2, 2, 0);
    EXPECT_TRUE(white(santa.at({151, 64})));
    EXPECT_TRUE(near(santa.at({100, 108}), SnowmanArt::navy()));
    EXPECT_TRUE(near(bobble.at({100, 108}), SnowmanArt::green()));
}

TEST(SnowmanPictures, TheEyesLookAndBlink) {
    const QColor coal = SnowmanArt::coal();
    EXPECT_EQ(SnowmanArt::eye(-9, {1.5, -1}, 1).center(), QPointF(102.5, 78));
    EXPECT_EQ(SnowmanArt::eye(9, {1.5, -1}, 1).center(), QPointF(120.5, 78));
    EXPECT_DOUBLE_EQ(SnowmanArt::eye(9, {0, 0}, 0.12).height(), 6 * 0.12);

    Drawn d(10);
    // Looking ahead, the right side of the left eye ends before 104.
    EXPECT_FALSE(near(d.at({105.1, 78}), coal, 30));
    d.s.look = QSizeF(1.5, -1);
    d.redraw();
    for (const QPointF eye : {QPointF(102.5, 78), QPointF(120.5, 78)}) {
        EXPECT_TRUE(near(d.at(eye + QPointF(2.2, 0)), coal)) << eye.x();
        EXPECT_TRUE(near(d.at(eye + QPointF(0, 2.2)), coal)) << eye.x();
    }
    // Shut, the eyes are a thin line: their lower edge shows the head's white.
    d.s.motion.reset();
    d.s.blink = true;
    d.redraw();
    for (const QPointF eye : {QPointF(102.5, 78), QPointF(120.5, 78)}) {
        EXPECT_TRUE(white(d.at(eye + QPointF(0, 2.5)))) << eye.x();
        EXPECT_TRUE(near(d.at(eye), coal, 60)) << eye.x();
    }
}

TEST(SnowmanPictures, AKnockTipsTheFigureAndThrowsTheHatUp) {
    Drawn d(10);
    const QPointF rightOfHead(140, 70);
    EXPECT_TRUE(bare(d.at(rightOfHead)));
    const double knock = d.rig.clock.media();
    d.s.knocks = 1;
    EXPECT_DOUBLE_EQ(d.view->tilt(knock), 9);
    d.redraw();
    // Turned 9° about the base, the head's centre moves about 25 points to the right, to
    // (135.3, 86).
    EXPECT_TRUE(white(d.at(rightOfHead)));
    EXPECT_TRUE(d.view->framing());
    // It springs back upright; the hat is up at 0.16 s and back down after 0.8 s.
    EXPECT_DOUBLE_EQ(d.view->hatOff(knock + 0.3), 1);
    EXPECT_DOUBLE_EQ(d.view->tilt(knock + 3), 0);
    EXPECT_DOUBLE_EQ(d.view->hatOff(knock + 3), 0);
    EXPECT_FALSE(d.view->animating(knock + 3));
}

TEST(SnowmanPictures, AWaveRaisesTheRightArmFiveHalfSwingsThenLowersIt) {
    Drawn d(10);
    const double start = d.rig.clock.media();
    d.s.waves = 1;
    const double swing = 0.19;
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(d.view->wave(start + swing * (i + 1) - 1e-9), i % 2 == 0 ? 1 : 0, 1e-6) << i;
    EXPECT_DOUBLE_EQ(d.view->wave(start + 0.98), 1);
    EXPECT_DOUBLE_EQ(d.view->wave(start + 1.31), 0);
    // Without arms nothing of it shows.
    Drawn armless(7);
    armless.s.waves = 1;
    EXPECT_EQ(armless.view->figure(start + 0.19).wave, 0);
}

TEST(SnowmanPictures, TheFigureIsDrawnAgainOnlyWhenItChanges) {
    Drawn d(10);
    const int first = d.view->figureDraws();
    d.redraw();
    d.s.look = QSizeF(0, 0);
    d.redraw();
    EXPECT_EQ(d.view->figureDraws(), first);
    d.s.look = QSizeF(0.5, 0);
    d.redraw();
    EXPECT_EQ(d.view->figureDraws(), first + 1);
    // Nothing moves: no frames.
    EXPECT_FALSE(d.view->animating(d.rig.clock.media()));
}

TEST(SnowmanPictures, AHintTooWideForThePanelWrapsInsideIt) {
    const QString hint = QStringLiteral("Click to build a snowman");
    const double line = SnowmanArt::bubbleRect(hint, {110, 218}, SnowmanArt::bubbleRoom()).height();
    for (Language l : {Language::spanish, Language::portuguese, Language::french, Language::german, Language::italian}) {
        const QString text = localized(hint, l);
        SCOPED_TRACE(text.toStdString());
        const QRectF r = SnowmanArt::bubbleRect(text, {110, 218}, SnowmanArt::bubbleRoom());
        EXPECT_GE(r.left(), 0);
        EXPECT_LE(r.right(), 220);
        EXPECT_GT(r.height(), line * 1.5);
    }
    // A line that fits keeps its ideal width on one line.
    const QRectF english = SnowmanArt::bubbleRect(hint, {110, 218}, SnowmanArt::bubbleRoom());
    EXPECT_DOUBLE_EQ(english.width(), std::ceil(QFontMetricsF(SnowmanArt::bubbleFont()).horizontalAdvance(hint)) + 22);
}

TEST(SnowmanPictures, TheSameBytesEveryTime) {
    Drawn a(10, 2, 1, 0.6, QStringLiteral("Brrr!"));
    Drawn b(10, 2, 1, 0.6, QStringLiteral("Brrr!"));
    EXPECT_EQ(a.image, b.image);
}

} // namespace
} // namespace tw
