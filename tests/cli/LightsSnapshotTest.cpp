#include "Golden.h"
#include "RunBinary.h"
#include "support/TestPlatform.h"

#include "cli/LightsSnapshot.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace tw;
using Snapshot::LightsStage;

namespace {

constexpr double ppp = 2; // pixels per point of the picture

bool opaqueEverywhere(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) != 255) return false;
    }
    return true;
}

// Glowing glass: a bright, clearly coloured pixel. The light window is near white and grey, the
// unlit glass a dark shade of its colour, so neither counts.
bool glowing(QRgb p) {
    const QColor c = QColor::fromRgb(p).toHsv();
    return c.valueF() > 0.8 && c.hsvSaturationF() > 0.35;
}

// The number of glowing pixels inside a rectangle of top-left points.
int glowingIn(const QImage& picture, const QRectF& points) {
    const QRect px = QRectF(points.topLeft() * ppp, points.size() * ppp).toRect();
    int n = 0;
    for (int y = px.top(); y <= px.bottom(); ++y)
        for (int x = px.left(); x <= px.right(); ++x) n += glowing(picture.pixel(x, y));
    return n;
}

// The Dock's ten tiles, sampled low in each tile where no bulb, wire or glow reaches.
std::vector<QRgb> tileColours(const QImage& picture) {
    std::vector<QRgb> out;
    for (int i = 0; i < 10; ++i) {
        const QPointF at(LightsStage::dock.left() + 14 + 58 * i + 25, LightsStage::dock.bottom() - 11);
        out.push_back(picture.pixel((at * ppp).toPoint()));
    }
    return out;
}

} // namespace

TEST(LightsSnapshot, WritesTheSamePictureEveryTimeAndMatchesTheGoldenCopy) {
    QTemporaryDir dir;
    const QString first = dir.filePath("snap.png"), second = dir.filePath("again.png");
    const auto ran = test::runTindlewick({"--snapshot", first});
    ASSERT_EQ(ran.status, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out, "wrote " + first + "\n");
    ASSERT_EQ(test::runTindlewick({"--snapshot", second}).status, 0);
    QFile a(first), b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_TRUE(a.readAll() == b.readAll()) << "the same arguments give the same bytes";

    const QImage picture(first);
    ASSERT_EQ(picture.size(), QSize(2880, 1800));
    EXPECT_TRUE(opaqueEverywhere(picture));

    // Lights glow along the front window's top edge, in its first 60 points (right of its
    // title-bar buttons, which glow in their own way).
    const QRectF front = LightsStage::frontWindow;
    EXPECT_GT(glowingIn(picture, QRectF(front.left() + 80, front.top(), front.width() - 80, 60)), 1000);
    // And not in the front window's body below its chain.
    EXPECT_EQ(glowingIn(picture, QRectF(front.left() + 100, front.top() + 200, 400, 200)), 0);

    test::expectGolden(picture, QSize(360, 225), QStringLiteral("snapshot-default.png"));
}

TEST(LightsSnapshot, ReadsStyleDrapeAndPaletteByPosition) {
    QTemporaryDir dir;
    struct Case {
        QStringList values;
        BulbStyle style;
        Drape drape;
        Palette palette;
    };
    const Case cases[] = {
        {{"globe"}, BulbStyle::globe, Drape::drape, Palette::classic},
        {{"fairy", "frame", "candy"}, BulbStyle::fairy, Drape::frame, Palette::candy},
        // Values that name nothing fall back one by one, an option-looking one included.
        {{"--dark", "Swags", "gold"}, BulbStyle::classic, Drape::drape, Palette::gold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values.join(' ').toStdString());
        const QString out = dir.filePath("snap.png");
        const QImage written = test::renderWith(QStringList{"--snapshot", out} + c.values, out).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(written.isNull());
        LightsStage stage(c.style, c.drape, c.palette);
        const QImage expected = stage.picture().convertToFormat(QImage::Format_ARGB32);
        EXPECT_TRUE(written == expected);
        EXPECT_TRUE(opaqueEverywhere(written));
    }
}

TEST(LightsSnapshot, AnUnwritablePathIsAFailureNotASuccess) {
    const auto ran = test::runTindlewick({"--snapshot", "/nonexistent-folder/snap.png", "globe"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_TRUE(ran.out.startsWith("failed: couldn't write /nonexistent-folder/snap.png")) << ran.out.toStdString();
    EXPECT_FALSE(ran.out.contains("wrote"));
    // Without a path the mode does not run, and the option is reported as unknown.
    const auto bare = test::runTindlewick({"--snapshot"});
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.err, "Tindlewick: unknown option --snapshot\n");
}

// The back window's lights pass behind the front window: drawn alone, they leave the front
// window's rectangle exactly as the bare desktop has it, and nothing shows beyond their reach.
TEST(LightsSnapshot, BackWindowLightsNeverShowThroughTheFrontWindow) {
    for (Drape drape : allCases<Drape>()) {
        SCOPED_TRACE(rawValue(drape).toStdString());
        LightsStage stage(BulbStyle::globe, drape, Palette::classic);
        stage.frontLayer->container->setHidden(true);
        stage.dockLayer->container->setHidden(true);
        const QImage backOnly = stage.picture();
        stage.backLayer->container->setHidden(true);
        const QImage bare = stage.picture();

        const QRectF reach = QRectF(stage.back.origin, stage.back.size).adjusted(-340, -120, 340, 120);
        int inFront = 0, beyond = 0, shown = 0;
        for (int y = 0; y < bare.height(); ++y)
            for (int x = 0; x < bare.width(); ++x) {
                const QPointF pt((x + 0.5) / ppp, (y + 0.5) / ppp);
                const bool differs = backOnly.pixel(x, y) != bare.pixel(x, y);
                if (LightsStage::frontWindow.contains(pt)) inFront += differs;
                else if (!reach.contains(pt)) beyond += differs;
                else shown += differs;
            }
        EXPECT_EQ(inFront, 0);
        EXPECT_EQ(beyond, 0);
        EXPECT_GT(shown, 5000) << "the back window has its lights";
    }
}

TEST(LightsSnapshot, DockTilesKeepTheirColoursWhateverThePalette) {
    const std::vector<QRgb> classic = tileColours(LightsStage(BulbStyle::classic, Drape::drape, Palette::classic).picture());
    // Five colours in turn: tile i and tile i + 5 share one, neighbours do not.
    for (int i = 0; i < 5; ++i) {
        EXPECT_LT(test::channelDistance(classic[i], classic[i + 5]), 40) << "tile " << i;
        EXPECT_GT(test::channelDistance(classic[i], classic[(i + 1) % 5]), 30) << "tile " << i;
    }
    struct Case {
        Palette palette;
        BulbStyle style;
    };
    for (const Case& c : {Case{Palette::warm, BulbStyle::classic}, Case{Palette::candy, BulbStyle::classic},
                          Case{Palette::frost, BulbStyle::globe}, Case{Palette::gold, BulbStyle::fairy}}) {
        SCOPED_TRACE(rawValue(c.palette).toStdString() + " " + rawValue(c.style).toStdString());
        EXPECT_EQ(tileColours(LightsStage(c.style, Drape::drape, c.palette).picture()), classic);
    }
}

// The front window's chain was carried into place and is still swinging; the others were built
// where they hang and are at rest.
TEST(LightsSnapshot, OnlyTheCarriedChainSwings) {
    LightsStage stage(BulbStyle::classic, Drape::drape, Palette::classic);
    auto fastest = [](const Lumvine& chain) {
        double w = 0;
        for (const Bulb& b : chain.bulbs) w = std::max(w, std::abs(b.omega));
        return w;
    };
    EXPECT_EQ(stage.front.origin, LightsStage::frontWindow.topLeft());
    EXPECT_GT(fastest(stage.front), 10 * std::max(fastest(stage.back), fastest(stage.dockChain)));
}
