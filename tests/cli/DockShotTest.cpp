// The "--dock" picture: its arguments, its strip, plate, icons and chain, and its file.
#include "RunBinary.h"
#include "support/TestPlatform.h"

#include "cli/DockShot.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace tw;
using DockShot::Stage;

namespace {

const QRgb lightSide = qRgb(220, 228, 236);
const QRgb darkSide = qRgb(35, 42, 56);

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

// The picture's pixel at a top-left point.
QRgb at(const QImage& picture, double scale, double x, double y) {
    return picture.pixel(int(std::floor(x * scale)), int(std::floor(y * scale)));
}

// The bough's needles: a clearly green pixel of middle or low brightness. Neither side of the
// strip, the plate over them, a gold or frost bulb nor a brown wire passes.
bool needleGreen(QRgb p) { return qGreen(p) > qRed(p) + 20 && qGreen(p) > qBlue(p) + 5 && qGreen(p) < 200; }

// How many pixels inside a rectangle of top-left points pass a test.
template <class Test> int countIn(const QImage& picture, double scale, const QRectF& points, Test test) {
    const QRect px = QRectF(points.topLeft() * scale, points.size() * scale).toRect();
    int n = 0;
    for (int y = px.top(); y <= px.bottom(); ++y)
        for (int x = px.left(); x <= px.right(); ++x) n += test(picture.pixel(x, y));
    return n;
}

// The strip's two halves, and the plate over them: white at 0.24 lets each half show through.
void expectStripAndPlate(const QImage& picture, double scale) {
    ASSERT_EQ(picture.size(), QSize(int(1100 * scale), int(170 * scale)));
    // High above the chain, both sides of the split at 550, and below the plate.
    for (double x : {5.0, 300.0, 548.0}) {
        EXPECT_EQ(at(picture, scale, x, 6), lightSide) << x;
        EXPECT_EQ(at(picture, scale, x, 168), lightSide) << x;
    }
    for (double x : {551.0, 800.0, 1095.0}) {
        EXPECT_EQ(at(picture, scale, x, 6), darkSide) << x;
        EXPECT_EQ(at(picture, scale, x, 168), darkSide) << x;
    }
    // On the plate, below the icons: each side seen through a quarter of white.
    auto through = [](QRgb side) {
        auto mix = [](int c) { return int(std::lround(c + 0.24 * (255 - c))); };
        return qRgb(mix(qRed(side)), mix(qGreen(side)), mix(qBlue(side)));
    };
    for (double x : {300.0, 470.0}) EXPECT_LE(channelDistance(at(picture, scale, x, 160), through(lightSide)), 2) << x;
    for (double x : {640.0, 800.0}) EXPECT_LE(channelDistance(at(picture, scale, x, 160), through(darkSide)), 2) << x;
}

} // namespace

TEST(DockShot, ReadsStylePaletteAndLookAfterThePathAndDoublesWithTwoX) {
    struct Case {
        QStringList args;
        BulbStyle style;
        Palette palette;
        DockLook look;
        double scale;
    };
    const Case cases[] = {
        {{"tw", "--dock", "d.png"}, BulbStyle::classic, Palette::classic, DockLook::lumvine, 1},
        {{"tw", "--dock", "d.png", "fairy", "gold", "strand", "--2x"}, BulbStyle::fairy, Palette::gold, DockLook::strand, 2},
        // "--2x" stands in the style's place, so the style is classic, and "globe" in the
        // palette's place names no palette.
        {{"tw", "--dock", "d.png", "--2x", "globe"}, BulbStyle::classic, Palette::classic, DockLook::lumvine, 2},
        // A look that is neither word is the bough; names are matched exactly.
        {{"tw", "--dock", "d.png", "globe", "frost", "plain"}, BulbStyle::globe, Palette::frost, DockLook::lumvine, 1},
        {{"tw", "--dock", "d.png", "Globe", "GOLD", "Strand"}, BulbStyle::classic, Palette::classic, DockLook::lumvine, 1},
        // Each place on its own: an option in the palette's place leaves the look after it.
        {{"tw", "--2x", "--lang", "de", "--dock", "d.png", "classic", "--light", "strand"},
         BulbStyle::classic, Palette::classic, DockLook::strand, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const DockShot::Choices got = DockShot::choices(c.args);
        EXPECT_EQ(got.style, c.style);
        EXPECT_EQ(got.palette, c.palette);
        EXPECT_EQ(got.look, c.look);
        EXPECT_EQ(got.scale, c.scale);
    }
}

TEST(DockShot, WritesTheSameBytesEveryRunAtOneOrTwoPixelsAPoint) {
    QTemporaryDir dir;
    struct Case {
        QStringList values;
        QSize size;
    };
    for (const Case& c : {Case{{}, QSize(1100, 170)}, Case{{"fairy", "gold", "strand", "--2x"}, QSize(2200, 340)}}) {
        SCOPED_TRACE(c.values.join(' ').toStdString());
        const QString first = dir.filePath("dock.png"), second = dir.filePath("again.png");
        const auto ran = test::runTindlewick(QStringList{"--dock", first} + c.values);
        ASSERT_EQ(ran.status, 0) << ran.err.toStdString();
        EXPECT_EQ(ran.out, "wrote " + first + "\n");
        ASSERT_EQ(test::runTindlewick(QStringList{"--dock", second} + c.values).status, 0);
        EXPECT_TRUE(bytesOf(first) == bytesOf(second)) << "the same arguments give the same bytes";
        EXPECT_EQ(QImage(first).size(), c.size);
    }

    // "--2x" in the style's place and "globe" in the palette's: the default picture, doubled.
    const QString odd = dir.filePath("odd.png"), doubled = dir.filePath("doubled.png");
    ASSERT_EQ(test::runTindlewick({"--dock", odd, "--2x", "globe"}).status, 0);
    ASSERT_EQ(test::runTindlewick({"--dock", doubled, "--2x"}).status, 0);
    EXPECT_TRUE(bytesOf(odd) == bytesOf(doubled));

    // The Dock render comes before the window diagnostic, wherever the options stand.
    const QString first = dir.filePath("first.png");
    const auto both = test::runTindlewick({"--windows", "--dock", first});
    EXPECT_EQ(both.status, 0);
    EXPECT_EQ(both.out, "wrote " + first + "\n");
}

TEST(DockShot, AnUnwritablePathIsAFailureNotASuccess) {
    const auto ran = test::runTindlewick({"--dock", "/nonexistent-folder/dock.png", "globe"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_TRUE(ran.out.startsWith("failed: couldn't write /nonexistent-folder/dock.png")) << ran.out.toStdString();
    EXPECT_FALSE(ran.out.contains("wrote"));
    // Without a path the mode does not run, and the option is reported as unknown.
    const auto bare = test::runTindlewick({"--dock"});
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.err, "Tindlewick: unknown option --dock\n");
}

TEST(DockShot, TheBoughRestsOnThePlatesTopInTheLumvineLookOnly) {
    struct Case {
        BulbStyle style;
        Palette palette;
        DockLook look;
        double scale;
    };
    const Case cases[] = {
        {BulbStyle::classic, Palette::gold, DockLook::lumvine, 1},
        {BulbStyle::globe, Palette::frost, DockLook::lumvine, 2},
        {BulbStyle::fairy, Palette::gold, DockLook::strand, 2},
        {BulbStyle::classic, Palette::gold, DockLook::strand, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.style).toStdString() + " " + rawValue(c.palette).toStdString() + " " +
                     rawValue(c.look).toStdString());
        Stage stage(c.style, c.palette, c.look, c.scale);
        const QImage picture = stage.picture();
        expectStripAndPlate(picture, c.scale);

        // Just above the plate's top edge (at 90), between its corners, and down its two ends;
        // and the plate's own rows above its icons, from 3 pt below its edge, left clear.
        const QRectF top(60, 77, 980, 10);
        const QRectF plateTop(60, 93, 980, 6);
        const QRectF ends[] = {QRectF(18, 100, 12, 40), QRectF(1070, 100, 12, 40)};
        const int along = countIn(picture, c.scale, top, needleGreen);
        const double area = top.width() * top.height() * c.scale * c.scale;
        const double plateArea = plateTop.width() * plateTop.height() * c.scale * c.scale;
        EXPECT_LT(countIn(picture, c.scale, plateTop, needleGreen), 0.01 * plateArea) << "needles over the plate";
        if (c.look == DockLook::lumvine) {
            EXPECT_GT(along, 0.25 * area) << "the band of needles along the top";
            for (const QRectF& e : ends) EXPECT_GT(countIn(picture, c.scale, e, needleGreen), 20 * c.scale * c.scale);
        } else {
            EXPECT_EQ(along, 0) << "no bough on a plain chain";
            for (const QRectF& e : ends) EXPECT_EQ(countIn(picture, c.scale, e, needleGreen), 0);
        }
    }
}

TEST(DockShot, TheBulbsAlongTheDockAreLit) {
    for (DockLook look : allCases<DockLook>()) {
        SCOPED_TRACE(rawValue(look).toStdString());
        Stage stage(BulbStyle::classic, Palette::classic, look, 1);
        const QImage lit = stage.picture();
        for (Bulb& b : stage.chain.bulbs) b.bright = 0;
        stage.layer->render(stage.chain, Stage::display(1), Palette::classic, 1, 5);
        const QImage dark = stage.picture();
        // Light added by the lighting alone, in every quarter of the Dock, over the light half
        // and the dark half alike: the glass and the glow round it.
        auto value = [](QRgb p) { return std::max({qRed(p), qGreen(p), qBlue(p)}); };
        for (int q = 0; q < 4; ++q) {
            SCOPED_TRACE(q);
            int brighter = 0;
            for (int y = 40; y < 150; ++y)
                for (int x = int(25.5 + q * 262); x < int(25.5 + (q + 1) * 262); ++x) {
                    brighter += value(lit.pixel(x, y)) - value(dark.pixel(x, y)) > 40;
                }
            EXPECT_GT(brighter, 150) << brighter;
        }
    }
}

TEST(DockShot, EveryApplicationHasAThemeIconAndTheOthersGetADrawnTile) {
    AppIcons::chooseIconTheme();
    EXPECT_FALSE(QIcon::themeName().isEmpty());
    const auto apps = DockShot::apps();
    ASSERT_EQ(apps.size(), 17u);
    EXPECT_STREQ(apps.front().name, "Finder");
    EXPECT_STREQ(apps.back().name, "Trash");
    for (const DockShot::App& app : apps) {
        SCOPED_TRACE(app.name);
        // The icon theme that the program's dependencies install has a picture for each.
        EXPECT_TRUE(std::ranges::any_of(app.themeNames, [](const char* n) { return QIcon::hasThemeIcon(QString::fromLatin1(n)); }))
            << "theme " << QIcon::themeName().toStdString();
        const QImage themed = DockShot::icon(app, 114);
        ASSERT_EQ(themed.size(), QSize(114, 114));
        const DockShot::App bare{app.name, {}, app.tile};
        EXPECT_FALSE(themed == DockShot::icon(bare, 114)) << "the theme's picture, not the drawn tile";
    }

    // Without a theme name: a rounded tile in the app's colour with its initial in white.
    const DockShot::App red{"Zebra", {}, RGB::bytes(230, 70, 60)}, blue{"Zebra", {}, RGB::bytes(20, 140, 250)};
    const char* const missing[] = {"no-such-icon-anywhere"};
    const DockShot::App unknown{"Zebra", missing, RGB::bytes(230, 70, 60)};
    for (int pixels : {57, 114}) {
        SCOPED_TRACE(pixels);
        const QImage tile = DockShot::icon(red, pixels);
        ASSERT_EQ(tile.size(), QSize(pixels, pixels));
        const double k = pixels / 57.0;
        EXPECT_EQ(qAlpha(tile.pixel(int(1 * k), int(1 * k))), 0) << "the corners are round";
        EXPECT_LE(channelDistance(tile.pixel(int(28 * k), int(51 * k)), qRgb(230, 70, 60)), 12);
        EXPECT_GT(channelDistance(tile.pixel(int(28 * k), int(51 * k)), DockShot::icon(blue, pixels).pixel(int(28 * k), int(51 * k))), 100);
        const int white = countIn(tile, 1, QRectF(10 * k, 10 * k, 37 * k, 37 * k), [](QRgb p) {
            return qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240;
        });
        EXPECT_GT(white, 20 * k * k) << "the initial";
        EXPECT_TRUE(DockShot::icon(unknown, pixels) == tile) << "a name the theme lacks gives the tile too";
        if (pixels == 114) tile.save(test::outputPath("dock-tile.png"));
    }
}
