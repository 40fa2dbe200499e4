// The art contact sheet of "--art": its rows, its sizes in pixels and the art it shows.
#include "cli/ArtSheet.h"

#include "cli/Output.h"
#include "snow/SantaArt.h"
#include "Golden.h"
#include "RunBinary.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace tw;

namespace {

const QRgb night = qRgb(27, 42, 94), pale = qRgb(238, 242, 247);

} // namespace

TEST(ArtSheet, SizesFollowTheGroupsChosen) {
    struct Case {
        std::optional<QString> group;
        QSize size;
    };
    const Case cases[] = {
        {std::nullopt, {3900, 1172}},
        {"reindeer", {2 * (8 * 242 + 14), 256}},
        {"team", {2 * (4 * 242 + 14), 256}},
        {"sleigh", {728, 292}},
        {"gifts", {2 * (5 * 80 + 14), 94}},
        {"snow", {2 * (5 * 158 + 14), 172}},
        {"plough", {2 * (2 * 200 + 14), 172}},
        // Names are matched exactly and only ever choose among the groups.
        {"Snow", {200, 14}},
        {"snowman", {200, 14}},
        {"", {200, 14}},
        {"../x", {200, 14}},
        {"sleigh\nsnow", {200, 14}},
        {QString(100000, u'x'), {200, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group ? c.group->left(40).toStdString() : "no group");
        const QImage sheet = Snapshot::artSheet(c.group);
        EXPECT_EQ(sheet.size(), c.size);
    }
    // The empty sheet is the two backgrounds alone.
    const QImage empty = Snapshot::artSheet(QStringLiteral("Snow"));
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 200; ++x) ASSERT_EQ(empty.pixel(x, y), x < 100 ? night : pale) << x << "," << y;
}

TEST(ArtSheet, TheReindeerRowShowsTheLeadReindeerAndTheTeamRowThePlainOne) {
    // The pixel where the lead reindeer's first frame is most redder than the plain one's: his
    // nose.
    const QImage lead = SantaArt::rudolph()[0].convertToFormat(QImage::Format_ARGB32);
    const QImage plain = SantaArt::reindeer()[0].convertToFormat(QImage::Format_ARGB32);
    QPoint nose;
    int most = 0;
    for (int y = 0; y < lead.height(); ++y)
        for (int x = 0; x < lead.width(); ++x) {
            const int d = (qRed(lead.pixel(x, y)) - qGreen(lead.pixel(x, y))) - (qRed(plain.pixel(x, y)) - qGreen(plain.pixel(x, y)));
            if (d > most) most = d, nose = QPoint(x, y);
        }
    ASSERT_GT(most, 100) << "the lead reindeer has a red nose";
    // Both rows' first cells start 14 pixels in; the 152-pixel frame fills the 228-pixel cell.
    const QPoint onSheet(14 + int(nose.x() * 1.5 + 0.75), 14 + int(nose.y() * 1.5 + 0.75));
    auto redness = [&](const char* group) {
        const QRgb p = Snapshot::artSheet(QString::fromLatin1(group)).pixel(onSheet);
        return qRed(p) - qGreen(p);
    };
    EXPECT_GT(redness("reindeer"), 100);
    EXPECT_LT(redness("team"), redness("reindeer") - 60);
    // The whole sheet has them in the same places: reindeer first, the team next.
    const QImage all = Snapshot::artSheet(std::nullopt);
    EXPECT_EQ(all.pixel(onSheet), Snapshot::artSheet(QStringLiteral("reindeer")).pixel(onSheet));
    const QPoint second = onSheet + QPoint(0, 228 + 14);
    EXPECT_LT(qRed(all.pixel(second)) - qGreen(all.pixel(second)), redness("reindeer") - 60);
}

TEST(ArtSheet, EverySnowImageFitsItsCell) {
    // One row of five 144-pixel cells 14 apart; the gaps between them stay the background, on
    // both panels, and every cell shows something.
    const QImage sheet = Snapshot::artSheet(QStringLiteral("snow"));
    const int panel = sheet.width() / 2;
    for (int side = 0; side < 2; ++side) {
        const QRgb background = side == 0 ? night : pale;
        for (int cell = 0; cell < 5; ++cell) {
            const int left = side * panel + 14 + cell * 158;
            int shown = 0;
            for (int y = 0; y < sheet.height(); ++y) {
                for (int x = left - 14; x < left; ++x) ASSERT_EQ(sheet.pixel(x, y), background) << "gap at " << x << "," << y;
                for (int x = left; x < left + 144; ++x) {
                    const bool inCell = y >= 14 && y < 158;
                    if (!inCell) {
                        ASSERT_EQ(sheet.pixel(x, y), background) << "margin at " << x << "," << y;
                    }
                    shown += sheet.pixel(x, y) != background;
                }
            }
            EXPECT_GT(shown, 40) << "cell " << cell << " on side " << side;
        }
    }
}

TEST(ArtSheet, TheSameSheetEveryTime) {
    const auto first = Snapshot::pngBytes(Snapshot::artSheet(std::nullopt));
    ASSERT_TRUE(first);
    EXPECT_EQ(Snapshot::pngBytes(Snapshot::artSheet(std::nullopt)), first);
    test::expectGolden(Snapshot::artSheet(std::nullopt), QSize(975, 293), QStringLiteral("art.png"));
}

TEST(ArtSheet, TheCommandWritesTheSheetOrSaysWhyNot) {
    QTemporaryDir dir;
    const auto ran = test::runTindlewick({"--art", "out.png", "sleigh"}, dir.path());
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out, "wrote out.png\n");
    EXPECT_EQ(QImage(dir.filePath("out.png")).size(), QSize(728, 292));

    // A group that looks like a path names nothing but a group.
    const auto odd = test::runTindlewick({"--art", "odd.png", "../x"}, dir.path());
    EXPECT_EQ(odd.status, 0);
    EXPECT_EQ(QImage(dir.filePath("odd.png")).size(), QSize(200, 14));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), (QStringList{"odd.png", "out.png"}));
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).absoluteFilePath("../x")));

    const auto missing = test::runTindlewick({"--art", "no/such/folder/out.png"}, dir.path());
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.out.startsWith("failed: couldn't write no/such/folder/out.png: ")) << missing.out.toStdString();
    EXPECT_FALSE(missing.out.contains("wrote"));

    // Onto a folder: not even the superuser can replace that with a picture.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    const auto onto = test::runTindlewick({"--art", "taken"}, dir.path());
    EXPECT_EQ(onto.status, 1);
    EXPECT_TRUE(onto.out.startsWith("failed: couldn't write taken: ")) << onto.out.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath("taken")).isDir());
    EXPECT_EQ(QDir(dir.filePath("taken")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"odd.png", "out.png"})) << "nothing left beside it";
}
