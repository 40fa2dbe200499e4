// The cabin's painter, probed pixel by pixel at four pixels a scene unit.
#include "cabin/CabinArt.h"
#include "../cli/Golden.h"
#include "support/TestPlatform.h"

#include <QPaintEngine>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tw {
namespace {

constexpr double S = 4;

QImage draw(const std::function<void(QPainter&)>& paint, double scale = S) {
    QImage image(QSize(int(340 * scale), int(262 * scale)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(scale, scale);
    paint(p);
    p.end();
    return image;
}

QColor at(const QImage& image, double x, double y) { return image.pixelColor(int(x * S), int(y * S)); }

int alphaAt(const QImage& image, double x, double y) { return qAlpha(image.pixel(int(x * S), int(y * S))); }

bool near(const QColor& a, const QColor& b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// The first row from the top (in scene units, to a quarter) where column x is opaque.
double topAt(const QImage& image, double x) {
    for (int y = 0; y < image.height(); ++y)
        if (qAlpha(image.pixel(int(x * S), y)) > 128) return y / S;
    return -1;
}

TEST(CabinArt, TheDoorOpensOnItsLeftHinge) {
    const QImage shut = draw([](QPainter& p) { CabinArt::front(p, 0, false, true, Palette::classic, false, 0.01); });
    EXPECT_EQ(alphaAt(shut, 170, 200), 0) << "no doorway: the closed door of the back shows";
    EXPECT_EQ(alphaAt(shut, 155, 200), 0);

    const QImage open = draw([](QPainter& p) { CabinArt::front(p, 0, false, true, Palette::classic, false, 1); });
    EXPECT_TRUE(near(at(open, 175, 200), QColor(90, 52, 24))) << "the doorway by day";
    // The leaf: a quarter of the door's width (36 × 0.2487 = 8.95), from the hinge at 152.
    EXPECT_TRUE(near(at(open, 153.5, 190), CabinArt::wood())) << at(open, 153.5, 190).name().toStdString();
    EXPECT_FALSE(near(at(open, 162.5, 190), CabinArt::wood()));
    // The knob at 0.4 of its width: 1.68 wide, from 152 + 30 × 0.2487 − 0.84.
    EXPECT_TRUE(near(at(open, 159.5, 200), CabinArt::gold(), 40)) << at(open, 159.5, 200).name().toStdString();
    const QImage night = draw([](QPainter& p) { CabinArt::front(p, 0, true, true, Palette::classic, false, 1); });
    EXPECT_TRUE(near(at(night, 175, 200), QColor(233, 164, 74))) << "the doorway at night";
    EXPECT_TRUE(near(at(night, 175, 214), QColor(201, 130, 50))) << "its floor";
}

TEST(CabinArt, TheRoofLightsFollowThePaletteAndShowDimWhenOff) {
    const auto colours = colors(Palette::candy);
    ASSERT_EQ(colours.size(), 2u);
    const QImage off = draw([](QPainter& p) { CabinArt::front(p, 0, false, false, Palette::candy, false, 0); });
    // Dim: brightness 0.12 darkens each channel by 0.396 and lightens it by 0.036 of the rest.
    const auto dim = [](double c) {
        const double c1 = c * (1 - 0.88 * 0.45);
        return int(std::lround((c1 + (1 - c1) * 0.036) * 255));
    };
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        const QPointF b = CabinArt::bulb(k);
        const RGB c = colours[std::size_t(k % 2)];
        // Below the wire, at the bulb's middle.
        const QColor got = at(off, b.x(), b.y() + 3);
        EXPECT_TRUE(near(got, QColor(dim(c.r), dim(c.g), dim(c.b)), 4)) << got.name().toStdString();
    }
    // The runs climb the slopes from the eaves to near the ridge.
    EXPECT_NEAR(CabinArt::bulb(0).x(), 82.58, 0.01);
    EXPECT_NEAR(CabinArt::bulb(7).x(), 160.22, 0.01);
    EXPECT_NEAR(CabinArt::bulb(8).x(), 257.42, 0.01);
    EXPECT_NEAR(CabinArt::bulb(15).x(), 179.78, 0.01);
}

TEST(CabinArt, SnowThickensWithItsLevel) {
    for (int level = 0; level <= 4; ++level) {
        SCOPED_TRACE(level);
        const QImage back = draw([level](QPainter& p) { CabinArt::back(p, false, false, level * 0.25, QStringLiteral("Pip")); });
        // The roof's snow rises from 50 (a 9-unit layer) by 1.75 a level; the chimney's cap from
        // 60 (10 units) by 0.5.
        EXPECT_NEAR(topAt(back, 170), 50 - 1.75 * level, 0.3);
        EXPECT_NEAR(topAt(back, 215), 60 - 0.5 * level, 0.3);
    }
}

TEST(CabinArt, TheCandleBurnsOnlyAtNight) {
    for (const bool night : {false, true}) {
        const QImage front = draw([night](QPainter& p) { CabinArt::front(p, 1, night, true, Palette::classic, false, 0); });
        EXPECT_EQ(near(at(front, 130.5, 190), CabinArt::cream()), night);
    }
}

TEST(CabinArt, TheSignShowsTheFirstTwelveCharactersUpperCased) {
    struct Case {
        QString name, label;
        double size;
    } cases[] = {
        {QStringLiteral("Pip"), QStringLiteral("PIP"), 9},
        {QStringLiteral("Jingle"), QStringLiteral("JINGLE"), 7.6},
        {QStringLiteral("Snowdrop"), QStringLiteral("SNOWDROP"), 7.6},
        {QStringLiteral("Peppermint"), QStringLiteral("PEPPERMINT"), 6.2},
        {QStringLiteral("Bartholomewxy"), QStringLiteral("BARTHOLOMEWX"), 6.2},
        {QString(), QString(), 9},
        // An emoji with its skin tone at the cut stays whole; one past the cut goes whole.
        {QStringLiteral("abcdefghijk\U0001F44D\U0001F3FD"), QStringLiteral("ABCDEFGHIJK\U0001F44D\U0001F3FD"), 6.2},
        {QStringLiteral("abcdefghijkl\U0001F44D\U0001F3FD"), QStringLiteral("ABCDEFGHIJKL"), 6.2},
        // A letter with a combining accent at the cut: kept with its accent.
        {QStringLiteral("abcdefghijke\u0301z"), QStringLiteral("ABCDEFGHIJKE\u0301"), 6.2},
        {QString(10000, QLatin1Char('x')), QString(12, QLatin1Char('X')), 6.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        EXPECT_EQ(CabinArt::signLabel(c.name), c.label);
        EXPECT_EQ(CabinArt::signSize(CabinArt::signLabel(c.name)), c.size);
    }
    // An empty name leaves the board bare; a name puts cream letters on it.
    const auto creamOnBoard = [](const QString& name) {
        const QImage back = draw([&](QPainter& p) { CabinArt::back(p, false, false, 0, name); });
        int n = 0;
        for (double y = 194; y < 203; y += 0.25)
            for (double x = 36; x < 68; x += 0.25) n += near(at(back, x, y), CabinArt::cream(), 20);
        return n;
    };
    EXPECT_EQ(creamOnBoard(QString()), 0);
    EXPECT_GT(creamOnBoard(QStringLiteral("Pip")), 20);
}

TEST(CabinArt, TheZsFadeInAsTheyRise) {
    ASSERT_TRUE(CabinArt::zGlyph().has_value()) << "the glyph renders";
    EXPECT_GT(CabinArt::zGlyph()->size.width(), 5);
    const QPointF from(170, 150);
    // At p = 0 the first Z is invisible; the others stand higher up.
    const QImage start = draw([&](QPainter& p) { CabinArt::zs(p, 0, from); });
    int below = 0, all = 0;
    for (int y = 0; y < start.height(); ++y)
        for (int x = 0; x < start.width(); ++x) {
            const int a = qAlpha(start.pixel(x, y));
            all += a > 0;
            below += a > 0 && y > (from.y() - 1) * S;
        }
    EXPECT_EQ(below, 0);
    EXPECT_GT(all, 0);
    // A little later the first has faded in near where it started.
    const QImage later = draw([&](QPainter& p) { CabinArt::zs(p, 0.2 / 0.3, from); });
    int near = 0;
    for (int y = int((from.y() - 14) * S); y < int((from.y() + 4) * S); ++y)
        for (int x = int((from.x() - 8) * S); x < int((from.x() + 20) * S); ++x) near += qAlpha(later.pixel(x, y)) > 200;
    EXPECT_GT(near, 10);
}

// A picture drawn scaled in bands lands on the very pixels of one scaled draw: through a clip of
// several pieces a row, at the panel's scales, on and off whole units; and a picture enlarged
// (drawn whole: a band's edge would blend differently).
TEST(CabinArt, AScaledPictureDrawnInBandsIsTheWholeDraw) {
    QImage picture(QSize(150, 150), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter q(&picture);
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(Qt::NoPen);
        QRadialGradient fill(QPointF(75, 75), 75);
        fill.setColorAt(0, QColor(255, 255, 255, 230));
        fill.setColorAt(1, QColor(120, 140, 200, 0));
        q.setBrush(fill);
        q.drawEllipse(QRectF(1, 1, 148, 148));
    }
    const struct {
        double scale;
        QRectF target;
    } cases[] = {
        {2.4, {200.3, 10.7, 27.5, 27.5}}, {2.4, {190, 4, 60, 60}},      {1.2, {210.45, 30.1, 40.2, 40.2}},
        {2.4, {215.1, -3.3, 21, 21}},     {4.8, {196.2, 2.9, 25.3, 25.3}}, {2.4, {205.7, 20.2, 12.1, 50}},
        {4.8, {196.2, 2.9, 40, 40}},      {4.8, {196.2, 2.9, 60, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.target.x() << " " << c.target.y());
        const auto paint = [&](bool banded) {
            QImage out(QSize(int(340 * c.scale), int(80 * c.scale)), QImage::Format_ARGB32_Premultiplied);
            out.fill(QColor(40, 60, 90));
            // A repaint's region as a paint event clips to it: pieces side by side in the puff's rows.
            QRegion clip;
            for (const QRect r : {QRect(0, 0, int(230 * c.scale), int(40 * c.scale)), QRect(int(232 * c.scale), 0, 50, 400),
                                  QRect(int(200 * c.scale), int(45 * c.scale), 90, 60)})
                clip += r;
            out.paintEngine()->setSystemClip(clip);
            QPainter p(&out);
            p.scale(c.scale, c.scale);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setOpacity(0.55);
            if (banded)
                CabinArt::drawScaled(p, c.target, picture);
            else
                p.drawImage(c.target, picture);
            p.end();
            return out;
        };
        const QImage whole = paint(false), banded = paint(true);
        int differing = 0, drawn = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) {
                differing += whole.pixel(x, y) != banded.pixel(x, y);
                drawn += whole.pixel(x, y) != qRgb(40, 60, 90);
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(drawn, 100);
    }
}

TEST(CabinArt, DrawingsRepeatAndMatchTheGoldenPictures) {
    const auto both = [](bool night) {
        return draw(
            [night](QPainter& p) {
                CabinArt::back(p, night, night, 0.5, QStringLiteral("Pip"));
                CabinArt::front(p, 12.5, night, false, Palette::classic, false, 0.7);
            },
            2);
    };
    const QImage day = both(false), night = both(true);
    EXPECT_EQ(day, both(false));
    EXPECT_NE(day, night);
    test::expectGolden(day, QSize(340, 262), QStringLiteral("cabin-art-day.png"));
    test::expectGolden(night, QSize(340, 262), QStringLiteral("cabin-art-night.png"));
    day.save(test::outputPath(QStringLiteral("cabin-art-day.png")));
    night.save(test::outputPath(QStringLiteral("cabin-art-night.png")));
}

} // namespace
} // namespace tw
