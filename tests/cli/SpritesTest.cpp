// The sprite folder of "--sprites".
#include "cli/Sprites.h"

#include "cli/ElfSheet.h"
#include "snow/SantaArt.h"
#include "snow/SnowArt.h"
#include "snow/ToyArt.h"
#include "support/FileBytes.h"
#include "Golden.h"
#include "RunBinary.h"
#include "support/TestPlatform.h"

#include <QDir>
#include <QDirIterator>
#include <gtest/gtest.h>

#include <map>

using namespace tw;

namespace {

// Exports the sprite folder, through the program and through Snapshot::sprites, and checks it
// against `expectedPictures`, the one list here of file names and sizes. That list gives the
// expected folder contents, the pixel sizes at two pixels a point, and the number of failure lines
// when nothing can be written. Drawn art is compared with the functions that draw it, a few
// figures with golden pictures, and README.txt byte for byte. A new sprite, elf or pose has to be
// added to the list, or the folder comparison fails.
const char* const poseNames[] = {"stand",  "blink",   "wave-0",  "wave-1",  "walk-0", "walk-1", "walk-2",  "walk-3",
                                 "cocoa",  "sweep-0", "sweep-1", "cheer-0", "cheer-1", "asleep", "dance-0", "dance-1"};
const char* const cabinStills[] = {"cabin/cabin-day.png", "cabin/cabin-night.png"};

// Every picture of the export with its size in points.
std::map<QString, QSize> expectedPictures() {
    // Keyed by the path inside the export folder, with the size in points and not in pixels. It
    // comes to 140 pictures.
    std::map<QString, QSize> files;
    for (int i = 0; i < 8; ++i) {
        files[QStringLiteral("santa/reindeer-%1.png").arg(i)] = {76, 76};
        files[QStringLiteral("santa/rudolph-%1.png").arg(i)] = {76, 76};
    }
    files["santa/sleigh.png"] = {112, 88};
    for (int i = 0; i < 3; ++i) files[QStringLiteral("santa/gift-%1.png").arg(i)] = {22, 22};
    for (int i = 0; i < 2; ++i) files[QStringLiteral("santa/sparkle-%1.png").arg(i)] = {14, 14};
    files["snow/ball.png"] = {48, 48};
    files["snow/crystal.png"] = {32, 32};
    files["snow/flake.png"] = {16, 16};
    files["snow/little-face.png"] = {60, 60};
    files["snow/little-arms.png"] = {84, 48};
    files["snow/plough.png"] = {62, 48};
    files["snow/plough-lamp.png"] = {62, 48};
    // Six elves in sixteen poses each, 96 pictures, named like "elf/elf-3-walk-2.png".
    for (const char* elf : {"pip", "elf-1", "elf-2", "elf-3", "elf-4", "elf-5"})
        for (const char* pose : poseNames) files[QStringLiteral("elf/%1-%2.png").arg(elf, pose)] = {120, 170};
    for (const char* still : cabinStills) files[still] = {340, 262};
    for (int k = 0; k <= 10; ++k) files[QStringLiteral("snowman/stage-%1.png").arg(k)] = {220, 292};
    files["snowman/hat-1.png"] = {220, 292};
    files["snowman/hat-2.png"] = {220, 292};
    return files;
}

QStringList filesUnder(const QString& folder) {
    QStringList names;
    // Hidden files are listed too, so a leftover temporary file would show up as an extra name.
    // Empty folders are not reported.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) names << QDir(folder).relativeFilePath(it.next());
    // A directory iterator promises no order, and the caller compares the list with a sorted one.
    names.sort();
    return names;
}

// Brings both sides of a comparison to one format, since QImage's equality looks at the format and
// a PNG may load in another one than the art was drawn in.
QImage premultiplied(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// What a whole export says.
QString wroteLine(const QString& folder) { return QStringLiteral("wrote sprites to %1\n").arg(folder); }

} // namespace

TEST(Sprites, TheFolderHoldsTheArtAtTwoPixelsAPoint) {
    QTemporaryDir dir;
    // A relative folder whose parents do not exist yet, echoed as given.
    const auto ran = test::runTindlewick({"--sprites", "some/new/folder"}, dir.path());
    const QString folder = dir.filePath("some/new/folder");
    const std::map<QString, QSize> pictures = expectedPictures();
    QStringList expected{"README.txt"};
    for (const auto& [name, size] : pictures) expected << name;
    expected.sort();
    // Comparing the whole lists finds missing files as well as extra ones.
    EXPECT_EQ(filesUnder(folder), expected);
    EXPECT_EQ(ran.out, wroteLine("some/new/folder"));
    EXPECT_EQ(ran.status, 0);

    for (const auto& [name, points] : pictures) {
        const QImage image(QDir(folder).filePath(name));
        // The sleigh, for example, is 112 by 88 points and must come out as 224 by 176 pixels.
        EXPECT_EQ(image.size(), points * 2) << name.toStdString();
        EXPECT_TRUE(image.hasAlphaChannel()) << name.toStdString();
    }
    // The drawn art goes out pixel for pixel.
    auto same = [&](const QString& name, const QImage& art) {
        EXPECT_EQ(premultiplied(QImage(QDir(folder).filePath(name))), premultiplied(art)) << name.toStdString();
    };
    for (int i = 0; i < 8; ++i) {
        same(QStringLiteral("santa/reindeer-%1.png").arg(i), SantaArt::reindeer()[std::size_t(i)]);
        same(QStringLiteral("santa/rudolph-%1.png").arg(i), SantaArt::rudolph()[std::size_t(i)]);
    }
    same("santa/sleigh.png", SantaArt::sleigh());
    for (int i = 0; i < 3; ++i) same(QStringLiteral("santa/gift-%1.png").arg(i), SantaArt::gifts()[std::size_t(i)]);
    for (int i = 0; i < 2; ++i) same(QStringLiteral("santa/sparkle-%1.png").arg(i), SantaArt::sparkles()[std::size_t(i)]);
    same("snow/ball.png", SnowArt::ball());
    same("snow/crystal.png", SnowArt::crystal());
    same("snow/flake.png", SnowArt::dot());
    same("snow/little-face.png", SnowArt::face());
    same("snow/little-arms.png", SnowArt::arms());
    // The plough is drawn in the colours it is given, so the export matches only when it was made
    // with these two.
    same("snow/plough.png", ToyArt::plow(RGB::bytes(31, 122, 77), RGB::bytes(242, 201, 165)));
    same("snow/plough-lamp.png", ToyArt::plowLamp());

    // Compared as bytes, so a changed wording or line ending in the text needs the golden file
    // changed with it.
    EXPECT_EQ(test::fileBytes(QDir(folder).filePath("README.txt")),
              test::fileBytes(QStringLiteral(TW_SOURCE_DIR "/tests/cli/golden/sprites-README.txt")));
    // The corners of an elf picture are transparent; his middle is not.
    const QImage pip(QDir(folder).filePath("elf/pip-stand.png"));
    // The picture is 240 by 340 pixels, so (120, 170) is its middle and (0, 0) its corner.
    EXPECT_EQ(qAlpha(pip.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(pip.pixel(120, 170)), 255);

    // A few of the drawn figures, as they look.
    for (const char* name : {"elf/pip-wave-0.png", "elf/elf-3-walk-2.png", "snowman/hat-2.png"}) {
        const QImage sprite(QDir(folder).filePath(name));
        // Half the pixel size is the size in points. The golden's name drops the folder:
        // "elf/pip-wave-0.png" is compared with "sprite-pip-wave-0.png".
        test::expectGolden(sprite, sprite.size() / 2, QStringLiteral("sprite-") + QString::fromLatin1(name).section(u'/', 1));
    }

    // A second export into the same folder gives the same bytes and leaves a stranger alone.
    ASSERT_TRUE(test::writeBytes(QDir(folder).filePath("snow/mine.txt"), "keep me"));
    // These bytes come from the program's run, and the export below runs in this process, so the
    // comparison also shows that both ways write the same files.
    std::map<QString, QByteArray> before;
    for (const QString& name : expected) before[name] = test::fileBytes(QDir(folder).filePath(name));
    QString said;
    QTextStream out(&said);
    EXPECT_EQ(Snapshot::sprites(folder, out), 0);
    // This time the folder is an absolute path, and it is echoed as given too.
    EXPECT_EQ(said, wroteLine(folder));
    EXPECT_EQ(test::fileBytes(QDir(folder).filePath("snow/mine.txt")), "keep me");
    for (const QString& name : expected) EXPECT_EQ(test::fileBytes(QDir(folder).filePath(name)), before[name]) << name.toStdString();
}

TEST(Sprites, TheElvesAreTheSheetsFirstLooks) {
    const auto looks = Snapshot::spriteLooks();
    const auto sheet = Snapshot::sheetLooks();
    EXPECT_EQ(looks[0], ElfLook{}) << "the default look first";
    EXPECT_EQ(looks[0].name, "Pip");
    // Starts at 1 because the first look is held against the default one above. The index is also
    // the number in the file names, so sheet[3] is elf-3.
    for (std::size_t i = 1; i < looks.size(); ++i) EXPECT_EQ(looks[i], sheet[i]) << i;
    // The text has to pair each file prefix with the name of its look; a reordered sheet changes
    // both together.
    const QString readme = QString::fromUtf8(Snapshot::spritesReadme(looks));
    EXPECT_TRUE(readme.contains(QStringLiteral("pip (Pip), elf-1 (%1), elf-2 (%2), elf-3 (%3), elf-4 (%4), elf-5 (%5). ")
                                    .arg(sheet[1].name, sheet[2].name, sheet[3].name, sheet[4].name, sheet[5].name)));
    EXPECT_FALSE(readme.endsWith(u'\n'));
}

TEST(Sprites, AFolderThatCannotBeWrittenIsReportedFileByFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("plain-file");
    ASSERT_TRUE(test::writeBytes(file, "x"));
    struct Case {
        const char* what;
        QString folder;
    };
    // Two ways to fail: a folder cannot be made where a regular file stands, and a name of 4000
    // characters is longer than common file systems allow.
    const Case cases[] = {
        {"a regular file", file},
        {"a path of 4000 characters", dir.filePath(QString(4000, u'a'))},
    };
    // The 140 pictures and README.txt, 141 files.
    const int files = int(expectedPictures().size()) + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString said;
        QTextStream out(&said);
        EXPECT_EQ(Snapshot::sprites(c.folder, out), 1);
        const QStringList lines = said.split(u'\n', Qt::SkipEmptyParts);
        // One failure must not end the export: each file is tried and gets its own line, though
        // all of them fail for the same reason.
        EXPECT_EQ(lines.size(), files) << "one line for each file";
        // The message is cut to 200 characters because the second folder's name alone has 4000.
        for (const QString& line : lines) EXPECT_TRUE(line.startsWith("failed: couldn't write " + c.folder + "/")) << line.left(200).toStdString();
        EXPECT_FALSE(said.contains("wrote"));
    }
    // The file standing in the folder's place must come through unchanged, and the last check
    // lists folders as well, so a half-made one would be noticed.
    EXPECT_EQ(test::fileBytes(file), "x");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"plain-file"}) << "nothing beside it";
}

TEST(Sprites, WithoutAFolderTheOptionIsUnknown) {
    const auto ran = test::runTindlewick({"--sprites"});
    // A wrong command line ends with status 2 and speaks on standard error, unlike a failed
    // export, which returns 1 and reports in its normal output.
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.err, "Tindlewick: unknown option --sprites\n");
}
