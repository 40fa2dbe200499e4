// Where prepared paintings live, what their names say, the displays' keys and the folder's
// tidying.
#include "wallpapers/WallpaperFiles.h"

#include "platform/memory/Memory.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tw;
namespace W = tw::WallpaperFiles;

namespace {

// The frame starts at the origin and is given before scaling, so a 1512 x 982 display at scale 2
// stands for 3024 x 1964 pixels. Tests that don't care about identity can leave out the key and
// number.
DisplayRecord display(double w, double h, double scale, QString key = {}, std::uint32_t number = 1) {
    DisplayRecord d;
    d.frame = QRectF(0, 0, w, h);
    d.scale = scale;
    d.key = std::move(key);
    d.number = number;
    return d;
}

} // namespace

TEST(WallpaperFiles, EachDisplaysFileByItsPixelSize) {
    struct Case {
        QString id;
        DisplayRecord d;
        QString file;
    };
    // Scaling comes before rounding: 100.25 x 50.75 at scale 2 is 200.5 x 101.5, which becomes 201
    // x 102. The pixel count then picks the extension: up to and including 9,000,000 gives png,
    // and 3000 x 3001 = 9,003,000 already gives jpg.
    const Case cases[] = {
        {"cabin", display(1512, 982, 2), "cabin-3024x1964.png"},
        {"aurora", display(2560, 1440, 2), "aurora-5120x2880.jpg"},
        {"candy", display(3000, 3000, 1), "candy-3000x3000.png"},   // exactly 9,000,000 pixels
        {"candy", display(3000, 3001, 1), "candy-3000x3001.jpg"},
        {"nook", display(100.25, 50.75, 2), "nook-201x102.png"},     // halves away from zero
        {"nook", display(683, 384, 1.5), "nook-1025x576.png"},       // 1024.5 → 1025
        {"sleigh", display(1920, 1080, 1), "sleigh-1920x1080.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(W::fileName(c.id, W::pixelSize(c.d)), c.file);
    EXPECT_TRUE(W::folder().endsWith("/Tindlewick/Wallpapers"));
    // The expected start is read from the running process's environment, so the check holds
    // wherever the tests keep their data.
    EXPECT_TRUE(W::folder().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
}

TEST(WallpaperFiles, WhichPaintingAStoredPictureShows) {
    const QString ours = "/home/ann/.local/share/Tindlewick/Wallpapers";
    const QString spaced = "/home/Zoë Brontë/my data/Tindlewick/Wallpapers";
    struct Case {
        QString stored, folder;
        std::optional<QString> painting;
    };
    // A picture counts only when it lies directly in the folder, after any ".." is resolved, and
    // the first non-empty piece of its name is exactly a known id, case included. The size and
    // extension after that piece are not compared with any display. A null character, raw or as
    // %00, rejects the whole value even when the name before it would match.
    const Case cases[] = {
        {ours + "/cabin-3024x1964.png", ours, "cabin"},
        {"file://" + ours + "/aurora-5120x2880.jpg", ours, "aurora"},
        {ours + "/../Wallpapers/cabin-1x1.png", ours, "cabin"},
        {ours + "/cabinet-3024x1964.png", ours, std::nullopt},
        {"/home/ann/Pictures/cabin-3024x1964.png", ours, std::nullopt},
        {ours + "/sub/cabin-1x1.png", ours, std::nullopt},
        {ours + "/.5F1E-AB.png", ours, std::nullopt},     // a hidden temporary file
        {ours + "/.cabin-1x1.png", ours, std::nullopt},
        {ours + "/zebra-1x1.png", ours, std::nullopt},    // no known id
        {ours + "/--candy--2x2.png", ours, "candy"},     // the first piece that is not empty
        {ours + "/snowday", ours, "snowday"},             // a name without "-" is taken whole
        {ours + "/Cabin-1x1.png", ours, std::nullopt},
        {QUrl::fromLocalFile(spaced + "/village-10x10.png").toString(QUrl::FullyEncoded), spaced, "village"},
        {"file:///home/Zo%C3%AB%20Bront%C3%AB/my%20data/Tindlewick/Wallpapers/nook-1x1.png", spaced, "nook"},
        // Outside data that is no local path.
        {"https://example.com/Tindlewick/Wallpapers/cabin-1x1.png", ours, std::nullopt},
        {"Tindlewick/Wallpapers/cabin-1x1.png", ours, std::nullopt},
        {"file:cabin-1x1.png", ours, std::nullopt},
        {"", ours, std::nullopt},
        {QString(100000, 'a'), ours, std::nullopt},
        {"file://" + ours + "/" + QString(5000, 'c') + ".png", ours, std::nullopt},
        {ours + "/cabin-1x1.png" + QChar(0) + "x", ours, std::nullopt},
        {"file://" + ours + "/cabin-1x1.png%00.jpg", ours, std::nullopt},
    };
    for (const Case& c : cases) {
        // One stored value is 100,000 characters long, so the trace is cut to keep a failure
        // message readable.
        SCOPED_TRACE(c.stored.left(120).toStdString());
        const auto path = W::localPath(c.stored);
        // Either step may say no: localPath() turns down what is no local path, and painting()
        // turns down a local path that is not one of ours. Both end as nullopt.
        EXPECT_EQ(path ? W::painting(*path, c.folder) : std::nullopt, c.painting);
    }
    // Paths with spaces and accents go to a URI and back unchanged.
    const QString file = spaced + "/cabin-1x1.png";
    EXPECT_EQ(W::localPath(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)), file);
    EXPECT_EQ(W::localPath(file), file);
}

TEST(WallpaperFiles, KeysAreUniqueAndNeverMain) {
    const std::vector<DisplayRecord> displays{display(1, 1, 1, "EDID-A", 3), display(1, 1, 1, "EDID-A", 4), display(1, 1, 1, "", 7),
                                              display(1, 1, 1, "main", 8),   display(1, 1, 1, "EDID-A#2", 9), display(1, 1, 1, "", 7)};
    // Keys are given in list order, with the number standing in for an empty key and "#2" added
    // when a name is taken. The fifth display's own key was already handed to the second, so it
    // becomes "EDID-A#2#2". "main" counts as taken from the start, because the saved pictures use
    // that name for the first display's record.
    const std::vector<QString> expected{"EDID-A", "EDID-A#2", "7", "main#2", "EDID-A#2#2", "7#2"};
    EXPECT_EQ(W::keys(displays), expected);
    EXPECT_TRUE(W::keys({}).empty());
}

TEST(WallpaperFiles, TidyingKeepsWhatIsInUseAndTheEightNewest) {
    const double now = 2'000'000'000, day = 86400;
    using K = W::Entry::Kind;
    // File i was last modified i + 1 steps before now, so f0 is the newest and higher numbers are
    // older.
    auto files = [&](int n, double step) {
        std::vector<W::Entry> out;
        for (int i = 0; i < n; ++i) out.push_back({QStringLiteral("f%1.png").arg(i), K::file, now - step * (i + 1)});
        return out;
    };
    // Sorted so that the comparisons don't depend on the order in which tidy() lists its removals.
    auto removed = [](const W::Tidy& t) {
        std::vector<QString> r = t.remove;
        std::sort(r.begin(), r.end());
        return r;
    };
    {
        // Ten files, none in use, all seen within 30 days: the eight newest stay.
        const auto t = W::tidy(files(10, day), {}, {}, now);
        EXPECT_EQ(removed(t), (std::vector<QString>{"f8.png", "f9.png"}));
    }
    {
        // Seen dates from "wallpaperUse" come before modification dates; the kept ones stay in it.
        QJsonObject use{{"f9.png", now - 10}, {"f0.png", now - 40 * day}, {"gone.png", now}};
        const auto t = W::tidy(files(10, day), {}, use, now);
        // f0 goes by its stored date, 40 days back, although its modification date is only a day
        // old. Nine files are left, and f9, seen ten seconds ago, now leads them, so f8 becomes
        // the ninth and goes.
        EXPECT_EQ(removed(t), (std::vector<QString>{"f0.png", "f8.png"}));
        // Entries for removed files and for names not in the listing are dropped. Files kept on
        // their modification date alone gain no entry.
        EXPECT_EQ(t.use, (QJsonObject{{"f9.png", now - 10}}));
    }
    {
        // Thirty days to the second is too old, even among the eight, unless in use (on another
        // workspace, say).
        std::vector<W::Entry> e{{"old.png", K::file, now - 30 * day}, {"older.png", K::file, now - 31 * day}, {"new.png", K::file, now}};
        const auto t = W::tidy(e, {"older.png"}, {}, now);
        EXPECT_EQ(removed(t), (std::vector<QString>{"old.png"}));
        // The files in use are 55 and 60 days old and stay all the same. Only f0 to f4 are young
        // enough by themselves, so the limit of eight plays no part here.
        const auto inUse = W::tidy(files(12, 5 * day), {"f11.png", "f10.png"}, {}, now);
        // (five days apart: f5 is thirty days old to the second)
        EXPECT_EQ(removed(inUse), (std::vector<QString>{"f5.png", "f6.png", "f7.png", "f8.png", "f9.png"}));
    }
    {
        // Hidden leftovers: 601 s old goes, 600 s stays; without a date, it goes.
        std::vector<W::Entry> e{{".A.png", K::file, now - 601}, {".B.png", K::file, now - 600}, {".C.png", K::file, std::nullopt}};
        // Three files are far below the limit of eight and minutes old at most, so only the
        // separate ten-minute rule for hidden files can remove any of them.
        EXPECT_EQ(removed(W::tidy(e, {}, {}, now)), (std::vector<QString>{".A.png", ".C.png"}));
    }
    {
        // Folders and other things stay whatever their age; links go as links.
        std::vector<W::Entry> e{{"dir", K::folder, 0}, {".hiddendir", K::folder, 0}, {"fifo", K::other, 0}, {"link.png", K::link, 0},
                                {"odd name ✓.png", K::file, 0}};
        // A date of 0 makes every entry far older than any limit, so only its kind can save it. A
        // hidden folder is spared too: the rule for hidden leftovers is for files.
        EXPECT_EQ(removed(W::tidy(e, {}, {}, now)), (std::vector<QString>{"link.png", "odd name ✓.png"}));
    }
}

TEST(WallpaperFiles, StoredUseOfTheWrongFormCountsAsEmpty) {
    EXPECT_TRUE(W::readUse(QJsonValue()).isEmpty());
    EXPECT_TRUE(W::readUse(QJsonArray{1, 2}).isEmpty());
    EXPECT_TRUE(W::readUse(QJsonValue("f.png")).isEmpty());
    // Inside an object each entry is judged alone: those whose value is not a number are dropped
    // and the others survive.
    EXPECT_EQ(W::readUse(QJsonObject{{"a.png", 5}, {"b.png", "yesterday"}, {"c.png", QJsonObject{}}}), (QJsonObject{{"a.png", 5}}));
}

TEST(WallpaperFiles, ListingJudgesLinksAsThemselves) {
    QTemporaryDir dir, outside;
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(outside.filePath("target.png")).open(QIODevice::WriteOnly);
    QDir(outside.path()).mkdir("inner");
    QFile(outside.filePath("inner/keep.png")).open(QIODevice::WriteOnly);
    QFile(dir.filePath("plain.png")).open(QIODevice::WriteOnly);
    QFile(dir.filePath(".hidden.png")).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir("folder");
    QFile::link(outside.filePath("target.png"), dir.filePath("to-file.png"));
    QFile::link(outside.filePath("inner"), dir.filePath("to-folder"));
    QFile::link(outside.filePath("nothing"), dir.filePath("dangling.png"));
    std::map<QString, W::Entry::Kind> kinds;
    for (const W::Entry& e : W::list(dir.path())) {
        kinds[e.name] = e.kind;
        // The dangling link has a date as well, so the date must be the link's own and not its
        // target's.
        EXPECT_TRUE(e.modified);
    }
    using K = W::Entry::Kind;
    EXPECT_EQ(kinds, (std::map<QString, K>{{".hidden.png", K::file}, {"dangling.png", K::link}, {"folder", K::folder},
                                           {"plain.png", K::file}, {"to-file.png", K::link}, {"to-folder", K::link}}));
    EXPECT_TRUE(W::list(dir.filePath("missing")).empty());
}

TEST(WallpaperFiles, SweepingRemovesFilesAndLinksOnlyAndNotesUse) {
    QTemporaryDir dir, outside;
    // The real clock is needed because the files made below get real modification dates, and ages
    // are counted from this value.
    const double now = double(QDateTime::currentSecsSinceEpoch());
    QFile(outside.filePath("target.png")).open(QIODevice::WriteOnly);
    QDir(outside.path()).mkdir("inner");
    QFile(outside.filePath("inner/keep.png")).open(QIODevice::WriteOnly);
    for (const char* name : {"shown.png", "other.png", ".fresh.png"}) QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir("folder");
    QFile(dir.filePath("folder/inside.png")).open(QIODevice::WriteOnly);
    QFile::link(outside.filePath("target.png"), dir.filePath("to-file.png"));
    QFile::link(outside.filePath("inner"), dir.filePath("to-folder"));
    MemoryDefaults defaults;
    // "other.png" was last seen 40 days ago; the links have no date but their own (now) and stay
    // among the eight newest, so make them old through the stored dates too.
    defaults.set("wallpaperUse", QJsonObject{{"other.png", now - 40 * 86400}, {"to-file.png", now - 40 * 86400},
                                             {"to-folder", now - 40 * 86400}, {"gone.png", now}});
    // Only "shown.png" is in use. The hidden file is seconds old, well within its ten minutes.
    W::sweep(dir.path(), {"shown.png"}, defaults, now);
    EXPECT_TRUE(QFile::exists(dir.filePath("shown.png")));
    EXPECT_FALSE(QFile::exists(dir.filePath("other.png")));
    EXPECT_TRUE(QFile::exists(dir.filePath(".fresh.png")));
    EXPECT_TRUE(QFile::exists(dir.filePath("folder/inside.png")));
    // exists() follows a link and would answer for the target, while isSymLink() asks about the
    // entry itself.
    EXPECT_FALSE(QFileInfo(dir.filePath("to-file.png")).isSymLink());
    EXPECT_FALSE(QFileInfo(dir.filePath("to-folder")).isSymLink());
    EXPECT_TRUE(QFile::exists(outside.filePath("target.png"))) << "a link goes, never what it points at";
    // Removing the link to a folder must not empty the folder behind it.
    EXPECT_TRUE(QFile::exists(outside.filePath("inner/keep.png")));
    // The file in use is stamped with now. The removed names and "gone.png" lose their entries,
    // and ".fresh.png" stays on disk without getting one.
    EXPECT_EQ(defaults.stored("wallpaperUse"), QJsonValue(QJsonObject{{"shown.png", now}}));
}
