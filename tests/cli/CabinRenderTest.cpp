#include "RunBinary.h"

#include "cli/CabinRender.h"
#include "support/TestPlatform.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tw;

namespace {

// A scene point of one cell of the sheet at one pixel a point.
QPoint cellPoint(int cell, double x, double y) {
    const int row = cell / 3, column = cell % 3;
    return QPoint(int(16 + column * 408 + x * 1.2), int(16 + row * 314.4 + y * 1.2));
}

bool whiteish(const QColor& c) { return c.red() > 235 && c.green() > 235 && c.blue() > 235; }

bool near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

int count(const QImage& image, int cell, const QRectF& scene, const std::function<bool(const QColor&)>& keep) {
    int n = 0;
    for (double y = scene.top(); y < scene.bottom(); y += 1)
        for (double x = scene.left(); x < scene.right(); x += 1) n += keep(image.pixelColor(cellPoint(cell, x, y)));
    return n;
}

} // namespace

TEST(CabinRender, NineStillsOfTheCabin) {
    QTemporaryDir dir;
    const QString out = dir.filePath("cabin.png"), again = dir.filePath("again.png");
    const test::Ran ran = test::runTindlewick({"--cabin", out});
    EXPECT_EQ(ran.status, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out, QStringLiteral("wrote %1\n").arg(out));
    ASSERT_EQ(test::runTindlewick({"--cabin", again}).status, 0);
    QFile a(out), b(again);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll()) << "the same bytes twice";

    const QImage sheet(out);
    ASSERT_EQ(sheet.size(), QSize(1256, 976));
    // Cell 1: the greeting's bubble over the waving elf.
    EXPECT_GT(count(sheet, 1, QRectF(100, 134, 40, 12), whiteish), 300);
    EXPECT_LT(count(sheet, 0, QRectF(100, 134, 40, 12), whiteish), 100);
    // Cell 2: the snowing world's thicker roof snow.
    EXPECT_TRUE(whiteish(sheet.pixelColor(cellPoint(2, 170, 46))));
    EXPECT_FALSE(whiteish(sheet.pixelColor(cellPoint(0, 170, 46))));
    // Cells 5 and 7: lit windows, and no elf before the door.
    const QColor glow(255, 217, 138);
    for (const int cell : {5, 7}) {
        EXPECT_TRUE(near(sheet.pixelColor(cellPoint(cell, 120, 189)), glow, 6)) << cell;
    }
    // No elf before the closed door at home or napping; the elf sipping cocoa on the step by
    // night (cell 3) stands there.
    for (const int cell : {5, 7}) EXPECT_TRUE(near(sheet.pixelColor(cellPoint(cell, 170, 205)), QColor(110, 69, 38), 8)) << cell;
    EXPECT_FALSE(near(sheet.pixelColor(cellPoint(3, 170, 205)), QColor(110, 69, 38), 8));
    EXPECT_TRUE(near(sheet.pixelColor(cellPoint(0, 120, 189)), QColor(47, 63, 107), 6)) << "dark glass by day";
    // Cell 6: Z's rise beside the dozing elf's head, over the plain wall of cell 0.
    int zs = 0;
    for (double y = 120; y < 160; ++y)
        for (double x = 158; x < 192; ++x)
            zs += !near(sheet.pixelColor(cellPoint(6, x, y)), sheet.pixelColor(cellPoint(0, x, y)), 30);
    EXPECT_GT(zs, 20);
    // Cell 8: the doorway beside the elf, the door swung open.
    EXPECT_TRUE(near(sheet.pixelColor(cellPoint(8, 186, 200)), QColor(90, 52, 24), 12));
    EXPECT_TRUE(near(sheet.pixelColor(cellPoint(5, 186, 200)), QColor(110, 69, 38), 12)) << "a closed door";

    // For looking at: the sheet at two pixels a point.
    const test::Ran twice = test::runTindlewick({"--cabin", test::outputPath("cabin-2x.png"), "--2x"});
    EXPECT_EQ(twice.status, 0);
    EXPECT_EQ(QImage(test::outputPath("cabin-2x.png")).size(), QSize(2512, 1951));
}

TEST(CabinRender, AFolderThatDoesNotExistFails) {
    QTemporaryDir dir;
    const QString out = dir.filePath("missing/cabin.png");
    const test::Ran ran = test::runTindlewick({"--cabin", out});
    EXPECT_EQ(ran.status, 1);
    EXPECT_TRUE(ran.out.startsWith("failed: ") || ran.err.startsWith("failed: ")) << ran.out.toStdString() << ran.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}
