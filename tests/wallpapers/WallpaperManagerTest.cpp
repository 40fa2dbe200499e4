// The wallpaper manager on the in-memory platform: choosing a painting, saving and putting back
// the user's own pictures, keeping the files right when displays change, and never waiting.
#include "platform/linux/DesktopStores.h"
#include "platform/linux/GSettingsPicture.h"
#include "platform/memory/Memory.h"
#include "platform/memory/MemoryDesktopPicture.h"
#include "support/TestPlatform.h"
#include "wallpapers/WallpaperWorker.h"
#include "wallpapers/Wallpapers.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace tw;

namespace {

DisplayRecord display(std::uint32_t number, QString key, double w = 64, double h = 40) {
    DisplayRecord d;
    d.number = number;
    d.key = std::move(key);
    d.frame = QRectF(0, 0, w, h);
    d.scale = 1;
    return d;
}

class Manager : public testing::Test {
protected:
    void SetUp() override {
        Defaults::install(&defaults);
        Screens::install(&screens);
        DesktopPicture::install(&store);
        Log::install(&log);
        test::sharedPlatform().queue.runPending();
        screens.records = {display(1, "EDID-1"), display(2, "EDID-2", 32, 20)};
        // The user's own pictures, as the store keeps them.
        QFile(home.filePath("mine.jpg")).open(QIODevice::WriteOnly);
        QFile(home.filePath("other.png")).open(QIODevice::WriteOnly);
        store.pictures[1] = {QUrl::fromLocalFile(home.filePath("mine.jpg")).toString(), QJsonValue("centered"), "memory"};
        store.pictures[2] = {home.filePath("other.png"), QJsonValue(), "memory"};
    }
    void TearDown() override { test::installSharedPlatform(); }

    QString folder() const { return dir.filePath("Wallpapers"); }
    QString inFolder(const QString& name) const { return folder() + "/" + name; }
    QString uri(const QString& name) const { return QUrl::fromLocalFile(inFolder(name)).toString(QUrl::FullyEncoded); }

    // Waits until the worker has done everything asked of it so far, then runs the answers.
    void settle(Wallpapers& m) {
        auto done = std::make_shared<std::promise<void>>();
        auto future = done->get_future();
        m.worker().run([done] { done->set_value(); });
        ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        test::sharedPlatform().queue.runPending();
    }
    // Holds the worker until the returned promise is kept.
    std::shared_ptr<std::promise<void>> hold(Wallpapers& m) {
        auto latch = std::make_shared<std::promise<void>>();
        auto waited = latch->get_future().share();
        m.worker().run([waited] { waited.wait(); });
        return latch;
    }

    QTemporaryDir dir, home;
    MemoryDefaults defaults;
    MemoryScreens screens;
    MemoryDesktopPicture store;
    MemoryLog log;
};

TEST_F(Manager, AChoiceSavesTheUsersPicturesOncePreparesAndSets) {
    Wallpapers m(folder());
    settle(m);
    m.apply("candy");
    EXPECT_EQ(m.current(), "candy");
    EXPECT_EQ(m.working(), "candy");
    EXPECT_TRUE(m.canRestore());
    const QJsonObject saved = defaults.stored("originalWallpapers").toObject();
    EXPECT_EQ(saved.keys(), (QStringList{"EDID-1", "EDID-2", "main"}));
    EXPECT_EQ(saved["main"], saved["EDID-1"]);
    EXPECT_EQ(saved["EDID-1"].toObject()["path"].toString(), QUrl::fromLocalFile(home.filePath("mine.jpg")).toString());
    EXPECT_EQ(saved["EDID-1"].toObject()["options"], QJsonValue("centered"));
    EXPECT_EQ(saved["EDID-1"].toObject()["desktop"], QJsonValue("memory"));
    EXPECT_FALSE(saved["EDID-2"].toObject().contains("options"));
    settle(m);
    EXPECT_EQ(m.working(), std::nullopt);
    EXPECT_EQ(m.current(), "candy");
    EXPECT_EQ(store.pictures[1].path, uri("candy-64x40.png"));
    EXPECT_EQ(store.pictures[2].path, uri("candy-32x20.png"));
    EXPECT_EQ(QImage(inFolder("candy-64x40.png")).size(), QSize(64, 40));
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join("\n").toStdString();

    // A second choice saves nothing more.
    m.apply("cabin");
    settle(m);
    EXPECT_EQ(defaults.stored("originalWallpapers").toObject(), saved);
    EXPECT_EQ(store.pictures[1].path, uri("cabin-64x40.png"));
    // Nor does a choice while every display shows a prepared file, records gone or not.
    defaults.remove("originalWallpapers");
    m.apply("nook");
    EXPECT_FALSE(defaults.has("originalWallpapers"));
    settle(m);
    EXPECT_FALSE(m.canRestore());
}

TEST_F(Manager, OnePreparationPerSizeAndNoneForAFileThatExists) {
    screens.records = {display(1, "A"), display(2, "B")};
    QDir().mkpath(folder());
    Wallpapers m(folder());
    m.apply("aurora");
    settle(m);
    EXPECT_EQ(store.sets, 2);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"aurora-64x40.png"});
    // An existing file is used as it is.
    QFile f(inFolder("candy-64x40.png"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not drawn here");
    f.close();
    m.apply("candy");
    settle(m);
    QFile again(inFolder("candy-64x40.png"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), "not drawn here");
    EXPECT_EQ(store.pictures[2].path, uri("candy-64x40.png"));
}

TEST_F(Manager, TheInterfaceNeverWaitsAndANewChoiceStopsTheOld) {
    Wallpapers m(folder());
    settle(m);
    auto latch = hold(m);
    m.apply("candy");
    // apply() has returned and the main loop runs its queued work while the worker is held.
    bool ran = false;
    test::sharedPlatform().queue.async([&] { ran = true; });
    test::sharedPlatform().queue.runPending();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(QFile::exists(inFolder("candy-64x40.png"))) << "nothing prepared on the main thread";
    EXPECT_EQ(m.working(), "candy");
    // A new choice while the first waits: the first sets nothing and prepares nothing more.
    m.apply("sleigh");
    EXPECT_EQ(m.working(), "sleigh");
    latch->set_value();
    settle(m);
    EXPECT_FALSE(QFile::exists(inFolder("candy-64x40.png")));
    EXPECT_TRUE(QFile::exists(inFolder("sleigh-64x40.png")));
    EXPECT_EQ(store.pictures[1].path, uri("sleigh-64x40.png"));
    EXPECT_EQ(store.sets, 2) << "the old job set nothing";
    EXPECT_EQ(m.working(), std::nullopt);
    EXPECT_EQ(m.current(), "sleigh");
}

TEST_F(Manager, FailuresAreLoggedAndTheRestGoesOn) {
    {
        // A display too large to prepare for: nothing set, no tidying, working cleared.
        screens.records = {display(1, "A", 20000, 100)};
        QDir().mkpath(folder());
        QFile(inFolder("old-1x1.png")).open(QIODevice::WriteOnly);
        defaults.set("wallpaperUse", QJsonObject{{"old-1x1.png", 0}});
        Wallpapers m(folder());
        m.apply("candy");
        settle(m);
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].startsWith("Tindlewick: couldn't prepare the wallpaper: ")) << log.lines[0].toStdString();
        EXPECT_EQ(store.sets, 0);
        EXPECT_TRUE(QFile::exists(inFolder("old-1x1.png"))) << "no tidying after a failure";
        EXPECT_EQ(m.working(), std::nullopt);
        EXPECT_EQ(m.current(), std::nullopt) << "refreshed: the display still shows the user's picture";
    }
    log.lines.clear();
    {
        // One display refuses: logged, the other is set.
        screens.records = {display(1, "A"), display(2, "B", 32, 20)};
        store.failSet = {2};
        Wallpapers m(folder());
        m.apply("cookies");
        settle(m);
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].startsWith("Tindlewick: couldn't set the wallpaper: "));
        EXPECT_EQ(store.pictures[1].path, uri("cookies-64x40.png"));
        EXPECT_EQ(store.pictures[2].path, home.filePath("other.png"));
    }
}

TEST_F(Manager, RefreshFreshenAndResolutionChanges) {
    Wallpapers m(folder());
    m.apply("village");
    settle(m);
    // Every display right: no job, the files stamped as seen.
    const int sets = store.sets;
    test::sharedPlatform().clock.setWall(1'900'000'000);
    m.freshen();
    EXPECT_EQ(m.working(), std::nullopt);
    settle(m);
    EXPECT_EQ(store.sets, sets);
    EXPECT_EQ(defaults.stored("wallpaperUse").toObject()["village-64x40.png"], QJsonValue(1'900'000'000.0));
    // A new resolution: prepared and set at the new size, working nil throughout.
    screens.records[0].frame = QRectF(0, 0, 80, 50);
    m.freshen();
    EXPECT_EQ(m.working(), std::nullopt);
    settle(m);
    EXPECT_EQ(store.pictures[1].path, uri("village-80x50.png"));
    EXPECT_TRUE(QFile::exists(inFolder("village-80x50.png")));
    // A display change while a choice is prepared waits for it.
    auto latch = hold(m);
    m.apply("fireside");
    screens.records[0].frame = QRectF(0, 0, 96, 60);
    m.freshen();
    // refresh() while working keeps current.
    store.pictures[1].path = home.filePath("mine.jpg");
    m.refresh();
    EXPECT_EQ(m.current(), "fireside");
    latch->set_value();
    settle(m);
    EXPECT_EQ(store.pictures[1].path, uri("fireside-80x50.png")) << "the size when it was chosen";
    // The change is caught up with at the next freshen().
    m.freshen();
    settle(m);
    EXPECT_EQ(store.pictures[1].path, uri("fireside-96x60.png"));
}

TEST_F(Manager, AnotherWorkspaceIsFreshenedThenRefreshed) {
    Wallpapers m(folder());
    m.watch();
    m.apply("village");
    settle(m);
    ASSERT_EQ(m.current(), "village");
    QDir().mkpath(folder());
    QFile(inFolder("cabin-10x10.png")).open(QIODevice::WriteOnly);
    const struct {
        const char* what;
        QString shows;        // what the first display shows on the workspace that comes
        std::optional<QString> current;
        QString afterwards;   // what it shows once the worker is done
    } cases[] = {
        {"the user's own picture", QUrl::fromLocalFile(home.filePath("mine.jpg")).toString(), std::nullopt,
         QUrl::fromLocalFile(home.filePath("mine.jpg")).toString()},
        {"a painting prepared for another size", uri("cabin-10x10.png"), "cabin", uri("cabin-64x40.png")},
        {"a painting that fits", uri("village-64x40.png"), "village", uri("village-64x40.png")},
    };
    for (const auto& c : cases) {
        store.pictures[1].path = c.shows;
        test::sharedPlatform().workspace.changeSpace();
        EXPECT_EQ(m.current(), c.current) << c.what;
        EXPECT_EQ(m.working(), std::nullopt) << c.what;
        settle(m);
        EXPECT_EQ(store.pictures[1].path, c.afterwards) << c.what;
    }
}

TEST_F(Manager, RestorePutsBackAndForgetsOnlyWhatWentBack) {
    {
        // Without records nothing happens, and a running job goes on.
        Wallpapers m(folder());
        auto latch = hold(m);
        m.apply("candy");
        defaults.remove("originalWallpapers");
        m.restore();
        EXPECT_EQ(m.working(), "candy");
        latch->set_value();
        settle(m);
        EXPECT_EQ(store.pictures[1].path, uri("candy-64x40.png"));
        // Records of the wrong form count as none.
        for (const QJsonValue& bad : {QJsonValue("x"), QJsonValue(QJsonObject{{"main", 3}})}) {
            defaults.set("originalWallpapers", bad);
            m.restore();
            EXPECT_EQ(store.putBacks, 0);
        }
        defaults.remove("originalWallpapers");
    }
    store.pictures[1] = {QUrl::fromLocalFile(home.filePath("mine.jpg")).toString(), QJsonValue("centered"), "memory"};
    store.pictures[2] = {home.filePath("other.png"), QJsonValue(), "memory"};
    Wallpapers m(folder());
    m.apply("candy");
    settle(m);
    // A display added later gets the first display's ("main"); one whose saved file is gone keeps
    // the painting.
    screens.records.push_back(display(3, "EDID-3"));
    store.pictures[3] = {uri("candy-64x40.png"), QJsonValue("zoom"), "memory"};
    QFile::remove(home.filePath("other.png"));
    m.restore();
    EXPECT_EQ(store.pictures[1].path, QUrl::fromLocalFile(home.filePath("mine.jpg")).toString());
    EXPECT_EQ(store.pictures[1].options, QJsonValue("centered"));
    EXPECT_EQ(store.pictures[3].path, QUrl::fromLocalFile(home.filePath("mine.jpg")).toString());
    EXPECT_EQ(store.pictures[2].path, uri("candy-32x20.png"));
    EXPECT_FALSE(defaults.has("originalWallpapers"));
    EXPECT_FALSE(m.canRestore());
    EXPECT_EQ(m.current(), std::nullopt);
}

TEST_F(Manager, AFailedPutBackKeepsWhatWasNotPutBack) {
    Wallpapers m(folder());
    m.apply("ornaments");
    settle(m);
    store.failPutBack = {1};
    m.restore();
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith("Tindlewick: couldn't put back your wallpaper: ")) << log.lines[0].toStdString();
    const QJsonObject kept = defaults.stored("originalWallpapers").toObject();
    EXPECT_EQ(kept.keys(), (QStringList{"EDID-1", "main"})) << "the second display's record went back";
    EXPECT_TRUE(m.canRestore());
    EXPECT_EQ(m.current(), "ornaments") << "the first display still shows it";
    store.failPutBack.clear();
    m.restore();
    EXPECT_FALSE(defaults.has("originalWallpapers"));
    EXPECT_EQ(store.pictures[1].path, QUrl::fromLocalFile(home.filePath("mine.jpg")).toString());
}

TEST_F(Manager, OnlyAChoiceKeepsTheUsersPicturesAndARestoreLetsThemAllGo) {
    Wallpapers m(folder());
    settle(m);
    // Asking what shows keeps nothing (a store whose pictures have no file would copy them).
    m.refresh();
    m.freshen();
    settle(m);
    EXPECT_EQ(store.keeps, 0);
    m.apply("cookies");
    settle(m);
    EXPECT_EQ(store.keeps, 2);
    m.apply("cabin");
    settle(m);
    EXPECT_EQ(store.keeps, 2) << "saved once";
    // The second display is gone when the pictures are put back: its kept picture is let go
    // with the records, as is every other.
    const QJsonObject saved = defaults.stored("originalWallpapers").toObject();
    screens.records.pop_back();
    m.restore();
    ASSERT_FALSE(defaults.has("originalWallpapers"));
    std::set<QString> forgotten;
    for (const StoredPicture& p : store.forgotten) forgotten.insert(p.path);
    EXPECT_EQ(forgotten, (std::set<QString>{saved["EDID-1"].toObject()["path"].toString(), saved["EDID-2"].toObject()["path"].toString()}));
    // A failed put-back lets nothing go.
    store.forgotten.clear();
    m.apply("cabin");
    settle(m);
    store.failPutBack = {1};
    m.restore();
    EXPECT_TRUE(store.forgotten.empty());
}

TEST(DesktopStores, XdgCurrentDesktopChoosesTheStore) {
    const std::pair<QString, const char*> cases[] = {
        {"GNOME", "gnome"},       {"ubuntu:GNOME", "gnome"}, {"Budgie:GNOME", "gnome"}, {"X-Cinnamon", "cinnamon"},
        {"MATE", "mate"},         {"KDE", "plasma"},         {"XFCE", "xfce"},          {"LXQt", "root"},
        {"gnome", "gnome"},       {"", "root"},              {":::", "root"},           {QString(10000, 'x'), "root"},
        {"Unity:Unity7", "gnome"}, {"Pantheon", "gnome"},    {"cinnamon", "cinnamon"},
    };
    for (const auto& [value, store] : cases) EXPECT_EQ(desktopStoreFor(value), store) << value.left(40).toStdString();
}

// GNOME's settings in process, on GIO's memory backend (set before GIO is first used).
TEST(DesktopStores, GnomeSettingsWrittenAndPutBack) {
    qputenv("GSETTINGS_BACKEND", "memory");
    auto gnome = GSettingsPicture::make("gnome");
    if (!gnome) GTEST_SKIP() << "GNOME's background schema is not installed";
    const DisplayRecord d = display(1, "A");
    const auto before = gnome->shown(d);
    const QString file = "/home/Zoë Brontë/my pictures/candy-64x40.png";
    std::optional<QString> answer = QString("not called");
    gnome->set(d, file, [&](std::optional<QString> why) { answer = why; });
    EXPECT_EQ(answer, std::nullopt);
    const auto now = gnome->shown(d);
    ASSERT_TRUE(now);
    EXPECT_EQ(QUrl(now->path).toLocalFile(), file);
    EXPECT_EQ(now->options, QJsonValue("zoom"));
    EXPECT_EQ(gnome->referenced(), std::set<QString>{file});
    // Put back: the path on any store, the options only from this one.
    gnome->putBack(d, {"file:///usr/share/backgrounds/x.jpg", QJsonValue("centered"), "gnome"}, [&](std::optional<QString> why) { answer = why; });
    EXPECT_EQ(answer, std::nullopt);
    EXPECT_EQ(gnome->shown(d)->options, QJsonValue("centered"));
    gnome->putBack(d, {"file:///usr/share/backgrounds/y.jpg", QJsonValue("spanned"), "mate"}, [&](std::optional<QString> why) { answer = why; });
    EXPECT_EQ(gnome->shown(d)->path, "file:///usr/share/backgrounds/y.jpg");
    EXPECT_EQ(gnome->shown(d)->options, QJsonValue("centered"));
    // An option the schema does not know is refused, not reported as done.
    gnome->putBack(d, {"file:///y.jpg", QJsonValue("sideways"), "gnome"}, [&](std::optional<QString> why) { answer = why; });
    EXPECT_TRUE(answer);
    EXPECT_FALSE(GSettingsPicture::make("plasma"));
    (void)before;
}

} // namespace
