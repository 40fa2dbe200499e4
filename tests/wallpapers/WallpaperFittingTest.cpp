// Preparing a painting as a file: the sizes accepted, the grain, the formats, and the write that
// replaces a file in one step and leaves nothing behind when it fails.
#include "support/FileBytes.h"
#include "wallpapers/HeifFile.h"
#include "wallpapers/WallpaperFitting.h"
#include "wallpapers/Wallpapers.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tw;
namespace F = tw::WallpaperFitting;

namespace {

QStringList hiddenFiles(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QRegularExpression("^\\."));
}


QImage flat(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGBA64_Premultiplied);
    image.fill(colour);
    return image;
}

} // namespace

TEST(WallpaperFitting, SizesAreWholeNumbersWithinBounds) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        double w, h;
        bool ok;
    };
    const Case cases[] = {
        {1920, 1080, true},   {1, 1, true},          {16384, 4096, true},  {8192, 8192, true}, // 2^26 pixels exactly
        {0, 1080, false},     {-1920, 1080, false},  {1920.5, 1080, false}, {1920, 0.25, false},
        {nan, 1080, false},   {1920, inf, false},    {-inf, 1, false},     {1e20, 1e20, false},
        {16385, 100, false},  {100000, 100000, false}, {8192, 8193, false}, {16384, 16384, false},
    };
    for (const Case& c : cases) {
        const auto why = F::sizeProblem(QSizeF(c.w, c.h));
        EXPECT_EQ(!why.has_value(), c.ok) << c.w << " x " << c.h;
        if (why) {
            EXPECT_FALSE(why->isEmpty());
        }
    }
}

TEST(WallpaperFitting, GrainDithersWithinALevel) {
    for (int grey : {0, 1, 37, 128, 254, 255}) {
        const QImage out = F::addGrain(flat(QSize(256, 128), QColor(grey, grey, grey)), 42);
        ASSERT_EQ(out.size(), QSize(256, 128));
        EXPECT_EQ(out.format(), QImage::Format_RGBX8888) << "opaque pictures stay opaque";
        double sum = 0;
        int moved = 0;
        for (int y = 0; y < out.height(); ++y) {
            const uchar* px = out.constScanLine(y);
            for (int x = 0; x < out.width(); ++x, px += 4) {
                ASSERT_LE(std::abs(px[0] - grey), 1) << grey;
                ASSERT_EQ(px[0], px[1]) << "red, green and blue move together";
                ASSERT_EQ(px[0], px[2]);
                ASSERT_EQ(px[3], 255);
                sum += px[0];
                moved += px[0] != grey;
            }
        }
        const double n = 256.0 * 128.0;
        // The mean stays the input, except where the ends cut the grain off.
        if (grey > 0 && grey < 255) {
            EXPECT_NEAR(sum / n, grey, 0.05) << "the mean stays the input";
        }
        // About a third of the pixels cross half a level (0.765 levels at most, uniform).
        if (grey > 0 && grey < 255) {
            EXPECT_GT(moved, n * 0.2);
        }
    }
    // Alpha is untouched and colour stays within it.
    const QImage half = F::addGrain(flat(QSize(64, 64), QColor(200, 100, 50, 128)), 7);
    EXPECT_EQ(half.format(), QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uchar* px = half.constScanLine(y) + 4 * x;
            ASSERT_EQ(px[3], 128);
            ASSERT_LE(px[0], 128);
        }
    // A 16-bit level a quarter of the way between two 8-bit ones comes out as a mix leaning to
    // the nearer: grain added after rounding to 8 bits would leave the mean on the lower level.
    QImage between(QSize(256, 64), QImage::Format_RGBA64_Premultiplied);
    between.fill(QColor::fromRgba64(QRgba64::fromRgba64(100 * 257 + 64, 100 * 257 + 64, 100 * 257 + 64, 65535)));
    const QImage mixed = F::addGrain(between, 3);
    double mean = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) mean += mixed.constScanLine(y)[4 * x];
    EXPECT_GT(mean / (256 * 64), 100.2);
    EXPECT_LT(mean / (256 * 64), 100.45);
}

TEST(WallpaperFitting, GrainIsTheSameForTheSameSeedOnly) {
    const QImage grey = flat(QSize(128, 64), QColor(90, 90, 90));
    EXPECT_EQ(F::addGrain(grey, 1), F::addGrain(grey, 1));
    EXPECT_NE(F::addGrain(grey, 1), F::addGrain(grey, 2));
    EXPECT_EQ(F::grainSeed("cabin", QSize(1920, 1080)), F::grainSeed("cabin", QSize(1920, 1080)));
    EXPECT_NE(F::grainSeed("cabin", QSize(1920, 1080)), F::grainSeed("cabin", QSize(1080, 1920)));
    EXPECT_NE(F::grainSeed("cabin", QSize(1920, 1080)), F::grainSeed("candy", QSize(1920, 1080)));
    // A raised flag stops the pass.
    const std::atomic_bool stop{true};
    EXPECT_TRUE(F::addGrain(grey, 1, &stop).isNull());
}

TEST(WallpaperFitting, TheExtensionChoosesTheFormat) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray format;
    };
    const Case cases[] = {{"a.png", "png"}, {"b.PNG", "png"}, {"c", "png"},       {"d.tiff", "png"},
                          {"e.jpg", "jpeg"}, {"f.jpeg", "jpeg"}, {"g.heic", "heic"}, {"h.HEIC", "png"}};
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.name);
        ASSERT_FALSE(Wallpapers::fitting("cabin", QSizeF(320, 200), path)) << c.name;
        const QByteArray bytes = test::fileBytes(path);
        if (c.format == "heic") {
            EXPECT_EQ(bytes.mid(4, 8), QByteArray("ftypheic")) << c.name;
            // Decoded back, close to the PNG's pixels.
            const QImage back = HeifFile::read(bytes);
            ASSERT_EQ(back.size(), QSize(320, 200));
            const QImage png(dir.filePath("a.png"));
            double d = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x) {
                    const QRgb p = back.pixel(x, y), q = png.pixel(x, y);
                    d += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
                }
            EXPECT_LT(d / (320 * 200 * 3), 4.0);
        } else {
            QImageReader reader(path);
            EXPECT_EQ(reader.format(), c.format) << c.name;
            EXPECT_EQ(reader.size(), QSize(320, 200)) << c.name;
        }
    }
    EXPECT_TRUE(hiddenFiles(dir.path()).isEmpty());
    EXPECT_TRUE(HeifFile::read(QByteArray("not a picture")).isNull());
}

TEST(WallpaperFitting, AFailedWriteLeavesTheTargetAndNoTemporaryFile) {
    QTemporaryDir dir;
    QFile(dir.filePath("plain")).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir("folder.png");
    QDir(dir.path()).mkdir("locked");
    QFile::setPermissions(dir.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString cases[] = {
        dir.filePath("missing/out.png"), // a folder that does not exist
        dir.filePath("plain/out.png"),   // a folder on the path that is really a file
        dir.filePath("folder.png"),      // a target that is a folder
        dir.filePath("folder.png"),      // the same as HEIC and JPEG below
    };
    for (const QString& target : cases) {
        const auto why = Wallpapers::fitting("cabin", QSizeF(64, 40), target);
        ASSERT_TRUE(why) << target.toStdString();
        EXPECT_FALSE(why->isEmpty());
        EXPECT_FALSE(QFileInfo(target).isFile()) << target.toStdString();
    }
    QDir(dir.path()).mkdir("folder.heic");
    QDir(dir.path()).mkdir("folder.jpg");
    for (const char* name : {"folder.heic", "folder.jpg"}) EXPECT_TRUE(Wallpapers::fitting("cabin", QSizeF(64, 40), dir.filePath(name)));
    EXPECT_TRUE(QFileInfo(dir.filePath("folder.png")).isDir());
    EXPECT_TRUE(hiddenFiles(dir.path()).isEmpty()) << hiddenFiles(dir.path()).join(", ").toStdString();
    // A folder we may not write in (unless running as the superuser, who may).
    if (::geteuid() != 0) {
        EXPECT_TRUE(Wallpapers::fitting("cabin", QSizeF(64, 40), dir.filePath("locked/out.png")));
    }
    EXPECT_TRUE(hiddenFiles(dir.filePath("locked")).isEmpty());

    // A size or a painting that is none writes nothing at all.
    for (QSizeF bad : {QSizeF(0, 40), QSizeF(64.5, 40), QSizeF(100000, 100000)})
        EXPECT_TRUE(Wallpapers::fitting("cabin", bad, dir.filePath("x.png")));
    EXPECT_TRUE(Wallpapers::fitting("cabinet", QSizeF(64, 40), dir.filePath("x.png")));
    EXPECT_FALSE(QFile::exists(dir.filePath("x.png")));
}

TEST(WallpaperFitting, ReplacesInOneStep) {
    QTemporaryDir dir;
    const QString target = dir.filePath("cabin.png");
    ASSERT_FALSE(Wallpapers::fitting("cabin", QSizeF(160, 100), target));
    const QByteArray old = test::fileBytes(target);
    QFile reader(target);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    ASSERT_FALSE(Wallpapers::fitting("candy", QSizeF(200, 100), target));
    // The reader that opened the old file still reads all of it; new readers get the new one.
    EXPECT_EQ(reader.readAll(), old);
    EXPECT_EQ(QImageReader(target).size(), QSize(200, 100));
    EXPECT_TRUE(hiddenFiles(dir.path()).isEmpty());
    // A cancelled preparation is dropped and leaves the file there as it was.
    const std::atomic_bool stop{true};
    const QByteArray now = test::fileBytes(target);
    EXPECT_TRUE(Wallpapers::fitting("cabin", QSizeF(160, 100), target, &stop));
    EXPECT_EQ(test::fileBytes(target), now);
    EXPECT_TRUE(F::writeReplacing(QImage(QSize(8, 8), QImage::Format_RGB32), target, &stop));
    EXPECT_EQ(test::fileBytes(target), now);
    EXPECT_TRUE(hiddenFiles(dir.path()).isEmpty());
}

TEST(WallpaperFitting, TheSameBytesTwiceForEveryPainting) {
    QTemporaryDir dir;
    for (const auto& item : Wallpapers::all()) {
        ASSERT_FALSE(Wallpapers::fitting(item.id, QSizeF(1920, 1080), dir.filePath("one.png")));
        ASSERT_FALSE(Wallpapers::fitting(item.id, QSizeF(1920, 1080), dir.filePath("two.png")));
        const QByteArray one = test::fileBytes(dir.filePath("one.png"));
        EXPECT_EQ(one, test::fileBytes(dir.filePath("two.png"))) << item.id.toStdString();
        EXPECT_EQ(QImage::fromData(one).size(), QSize(1920, 1080));
    }
}
