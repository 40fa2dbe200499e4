#include "Golden.h"
#include "RunBinary.h"

#include "app/Look.h"
#include "cabin/ElfOut.h"
#include "cabin/ElfOutFigure.h"
#include "cli/ElfSheet.h"
#include "elf/ElfArt.h"
#include "gfx/Canvas.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tw;

namespace {

// What the sheet should show in a cell: the figure drawn alone over the cell's background.
QImage alone(const ElfLook& look, const ElfPose& pose, QRectF cell, const QColor& background) {
    Canvas c(cell.size(), 1, Canvas::Origin::topLeft);
    c.painter().fillRect(QRectF(QPointF(), cell.size()), background);
    ElfArt::draw(c.painter(), look, pose, QRectF(QPointF(), cell.size()));
    return c.image();
}

QImage cut(const QImage& sheet, QRectF cell) { return sheet.copy(cell.toRect()).convertToFormat(QImage::Format_ARGB32_Premultiplied); }

} // namespace

TEST(ElfSheet, ShowsTheTwelveLooksThePosesAndTheStripsInTheirPlaces) {
    const QImage sheet = Snapshot::elfSheet(1);
    const auto looks = Snapshot::sheetLooks();
    EXPECT_EQ(looks[0], ElfLook{});
    EXPECT_EQ(looks[1].name, "Jingle");
    EXPECT_EQ(looks[11].name, "Holly");
    EXPECT_EQ(sheet.width(), 18 + 920 + 18);

    const QColor cream = Brand::cream();
    // The first row of looks, cells 150 by 212 with 4 between them, under 18 of padding.
    EXPECT_EQ(cut(sheet, QRectF(18, 18, 150, 212)), alone(looks[0], {}, QRectF(0, 0, 150, 212), cream));
    EXPECT_EQ(cut(sheet, QRectF(18 + 5 * 154, 18, 150, 212)), alone(looks[5], {}, QRectF(0, 0, 150, 212), cream));

    // The strips along the bottom: looks 0 to 7 over night blue, then 4 to 11 over white.
    int stripTop = 0;
    while (stripTop < sheet.height() && sheet.pixelColor(19, stripTop) != QColor(27, 42, 94)) ++stripTop;
    EXPECT_EQ(stripTop, sheet.height() - 18 - 90);
    EXPECT_EQ(sheet.pixelColor(18 + 446 + 2, int(stripTop) + 2), QColor(Qt::white));
    EXPECT_EQ(cut(sheet, QRectF(18 + 8 + 3 * 54, stripTop + 8, 52, 74)),
              alone(looks[3], {}, QRectF(0, 0, 52, 74), QColor(27, 42, 94)));
    EXPECT_EQ(cut(sheet, QRectF(18 + 446 + 8 + 2 * 54, stripTop + 8, 52, 74)),
              alone(looks[6], {}, QRectF(0, 0, 52, 74), Qt::white));
    EXPECT_EQ(sheet.pixelColor(4, 4), cream);
    test::expectGolden(sheet, sheet.size() / 2, QStringLiteral("elf-sheet.png"));
}

TEST(ElfSheet, WritesThroughTheRenderWriter) {
    QTemporaryDir dir;
    const QString out = dir.path() + "/elves.png";
    // "--elf" comes before "--windows" in the table of modes.
    const auto ran = test::runTindlewick({"--windows", "--elf", out, "--2x"});
    ASSERT_EQ(ran.status, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out, "wrote " + out + "\n");
    EXPECT_EQ(QImage(out).width(), 2 * (18 + 920 + 18));

    const auto failed = test::runTindlewick({"--elf", "/nonexistent-folder/elves.png"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.out.startsWith("failed: ")) << failed.out.toStdString();
}

TEST(ElfSheet, TheOutingRowShowsTheOutdoorElfCarriedAndDazed) {
    const QImage sheet = Snapshot::elfSheet(2);
    const auto looks = Snapshot::sheetLooks();
    const QColor cream = Brand::cream();
    // The row lies above the strips: the strips' top less 10 and the row's 142.
    int stripTop = 0;
    while (stripTop < sheet.height() && sheet.pixelColor(19 * 2, stripTop) != QColor(27, 42, 94)) ++stripTop;
    const double rowTop = stripTop / 2.0 - 10 - 142;
    const auto& figures = Snapshot::outingFigures();
    ASSERT_EQ(figures.size(), 6u);
    for (std::size_t i = 0; i < figures.size(); ++i) {
        SCOPED_TRACE(i);
        // Each figure alone, centred in its 120 by 130 cell over cream, as the sheet draws it.
        ElfOutFigure f = ElfOut::sample(figures[i].swing);
        f.look = looks[figures[i].look];
        Canvas c(QSizeF(120, 142), 2, Canvas::Origin::topLeft);
        c.painter().fillRect(QRectF(0, 0, 120, 142), cream);
        f.paint(c.painter(), QPointF(60, 6 + 65));
        const QImage got = cut(sheet, QRectF((18 + double(i) * 150) * 2, rowTop * 2, 240, 284)), want = c.image();
        // The same drawing but for a level here and there (the sheet's painter is another).
        int worst = 0;
        long long sum = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x) {
                const int d = test::channelDistance(got.pixel(x, y), want.pixel(x, y));
                worst = std::max(worst, d), sum += d;
            }
        EXPECT_LT(double(sum) / (want.width() * want.height()), 0.5);
        EXPECT_LT(worst, 40);
    }
    // Carried at −0.7, 0 and 0.7 and dazed in look 0, then look 3 carried at 0.3 and dazed.
    const std::vector<std::pair<std::size_t, std::optional<double>>> expected = {
        {0, -0.7}, {0, 0.0}, {0, 0.7}, {0, std::nullopt}, {3, 0.3}, {3, std::nullopt}};
    for (std::size_t i = 0; i < figures.size(); ++i) {
        EXPECT_EQ(figures[i].look, expected[i].first);
        EXPECT_EQ(figures[i].swing, expected[i].second);
    }
}
