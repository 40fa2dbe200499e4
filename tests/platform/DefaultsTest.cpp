#include "app/Prefs.h"
#include "platform/linux/JsonFileDefaults.h"
#include "platform/memory/Memory.h"
#include "support/TestPlatform.h"
#include "ui/Slider.h"
#include "StoreFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>

using namespace tw;
using test::readAll;
using test::writeFile;

namespace {

QStringList asideFiles(const QString& dir) {
    return QDir(dir).entryList({"settings.json.unreadable-*"}, QDir::AllEntries | QDir::System | QDir::Hidden);
}

QStringList temporaries(const QString& dir) {
    return QDir(dir).entryList({"settings.json.saving-*"}, QDir::AllEntries | QDir::System | QDir::Hidden);
}

// A settings file's keys as the file says, or nothing when it is no JSON object.
std::optional<QJsonObject> onDisk(const QString& path) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(readAll(path), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

// A queue and a clock of the test's own, so that nothing is written until the test says so.
struct ManualTime {
    ManualClock clock;
    ManualQueue queue{clock};
    void pass(double seconds) {
        clock.advance(seconds);
        queue.runPending();
    }
};

} // namespace

TEST(JsonFileDefaults, ValuesKeepTheirTypesAcrossARestart) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/Tindlewick/settings.json";
    {
        JsonFileDefaults d(path);
        EXPECT_TRUE(d.all().isEmpty());
        d.set("snow", true);
        d.set("swing", 0.25);
        d.set("style", "fairy");
        d.set("prefsVersion", 2);
        d.set("strands", QJsonArray{QJsonObject{{"id", "a"}}});
        d.set("gone", 1);
        d.remove("gone");
    }
    JsonFileDefaults d(path);
    EXPECT_EQ(d.boolean("snow"), true);
    EXPECT_EQ(d.number("swing"), 0.25);
    EXPECT_EQ(d.string("style"), "fairy");
    EXPECT_EQ(d.integerValue("prefsVersion"), 2);
    EXPECT_TRUE(d.stored("strands").isArray());
    EXPECT_FALSE(d.has("gone"));
    // A value of another type than asked for reads as absent, then as the registered default.
    EXPECT_FALSE(d.boolean("swing"));
    EXPECT_FALSE(d.number("style"));
    EXPECT_FALSE(d.string("snow"));
    d.registerDefaults({{"style", "classic"}, {"swing", "not a number"}, {"enabled", true}});
    EXPECT_EQ(d.number("style"), std::nullopt);
    EXPECT_EQ(d.string("style"), "fairy");
    EXPECT_EQ(d.boolean("enabled"), true);
    EXPECT_FALSE(d.has("enabled")) << "registered values are never stored";
    EXPECT_FALSE(readAll(path).contains("enabled"));
}

TEST(JsonFileDefaults, ADamagedFileIsMovedAsideNeverOverwritten) {
    const QByteArray damaged[] = {
        R"({"snow": true, "style": "fai)",                          // truncated
        QByteArrayLiteral("\x89PNG\r\n\x1a\n\x00\x00\xff\xfe garbage"), // binary garbage, NULs included
        R"(["snow", true])",                                        // not an object
        "",                                                         // empty file
    };
    for (const QByteArray& bytes : damaged) {
        QTemporaryDir dir;
        const QString path = dir.path() + "/settings.json";
        writeFile(path, bytes);
        auto& log = test::sharedPlatform().log;
        log.lines.clear();

        JsonFileDefaults d(path);
        EXPECT_TRUE(d.all().isEmpty());
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].startsWith("Tindlewick: settings file unreadable")) << log.lines[0].toStdString();
        const QStringList aside = asideFiles(dir.path());
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readAll(dir.path() + "/" + aside[0]), bytes) << "the damaged file is kept byte for byte";
        EXPECT_TRUE(log.lines[0].contains(aside[0]));

        // New settings go to a fresh file; the old one is still there.
        d.set("snow", false);
        d.flush();
        EXPECT_EQ(JsonFileDefaults(path).boolean("snow"), false);
        EXPECT_EQ(asideFiles(dir.path()).size(), 1);
    }
}

TEST(JsonFileDefaults, WhatIsNoFileIsLeftWithoutWaitingAndATooLargeFileIsMovedAsideWithoutSwelling) {
    // What a stuck pipe would hand over in the end, were it read: settings that must not load.
    const QByteArray rescue = R"({"snow": true})";
    QByteArray oversized = R"({"snow": true, "notes": ")";
    oversized += QByteArray(StoreFile::defaultCap, 'x') + "\"}";
    struct Case {
        const char* what;
        std::function<void(const QString& path, std::optional<test::StuckPipe>& pipe)> make;
        mode_t kind;  // of what stands at the path
        bool aside;   // moved aside; else left where it is and never written over
    };
    const Case cases[] = {
        {"a link to an endless device",
         [](const QString& path, auto&) { ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(path)), 0); }, S_IFLNK,
         false},
        {"a pipe nobody writes to", [&](const QString& path, auto& pipe) { pipe.emplace(path, false, rescue); },
         S_IFIFO, false},
        {"a pipe held open by a stuck writer", [&](const QString& path, auto& pipe) { pipe.emplace(path, true, rescue); },
         S_IFIFO, false},
        {"a folder", [](const QString& path, auto&) { ASSERT_TRUE(QDir().mkpath(path + "/inside")); }, S_IFDIR, false},
        {"a file over the size cap", [&](const QString& path, auto&) { writeFile(path, oversized); }, S_IFREG, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.path() + "/settings.json";
        std::optional<test::StuckPipe> pipe;
        c.make(path, pipe);
        auto& log = test::sharedPlatform().log;
        log.lines.clear();

        ManualTime time;
        JsonFileDefaults d(path, time.queue);
        pipe.reset();
        EXPECT_TRUE(d.all().isEmpty());
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].startsWith("Tindlewick: settings file unreadable (")) << log.lines[0].toStdString();
        EXPECT_EQ(log.lines[0].contains("left as it is"), !c.aside) << log.lines[0].toStdString();
        const QStringList aside = asideFiles(dir.path());
        ASSERT_EQ(aside.size(), c.aside ? 1 : 0);
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(c.aside ? dir.path() + "/" + aside[0] : path), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.kind) << "what was there is kept as it is";

        d.set("snow", false);
        d.flush();
        EXPECT_EQ(d.boolean("snow"), false) << "the value is still kept in memory";
        ASSERT_EQ(::lstat(QFile::encodeName(path), &st), 0);
        if (c.aside) {
            // The settings go on in a plain file of their own.
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(JsonFileDefaults(path, time.queue).boolean("snow"), false);
            EXPECT_EQ(asideFiles(dir.path()).size(), 1);
        } else {
            // Nothing is written over it this run, and no second line is logged.
            EXPECT_EQ(st.st_mode & S_IFMT, c.kind);
            EXPECT_FALSE(d.writable());
            EXPECT_TRUE(temporaries(dir.path()).isEmpty());
            EXPECT_EQ(log.lines.size(), 1);
        }
    }
}

TEST(JsonFileDefaults, ANumberOutOfRangeSpoilsOnlyItsOwnKey) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/settings.json";
    // Legal JSON throughout; the look-alikes inside strings are text and stay as they are.
    writeFile(path, R"({"brightness": 1e400, "swing": -1E-400, "snow": true, "style": "fairy",
                        "note": "1e400 \"1e400\" \\\" 1e400", "edge": 1.7976931348623157e308,
                        "list": [1, -2e999, 3]})");
    auto& log = test::sharedPlatform().log;
    log.lines.clear();
    ManualTime time;
    {
        JsonFileDefaults d(path, time.queue);
        EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
        EXPECT_TRUE(asideFiles(dir.path()).isEmpty());
        EXPECT_EQ(d.number("brightness"), std::nullopt);
        EXPECT_EQ(d.number("swing"), std::nullopt);
        d.registerDefaults({{"brightness", 1.0}});
        EXPECT_EQ(d.doubleValue("brightness"), 1.0) << "the spoilt key reads as its default";
        EXPECT_EQ(d.boolean("snow"), true);
        EXPECT_EQ(d.string("style"), "fairy");
        EXPECT_EQ(d.string("note"), R"(1e400 "1e400" \" 1e400)");
        EXPECT_EQ(d.number("edge"), 1.7976931348623157e308);
        EXPECT_EQ(d.stored("list").toArray(), (QJsonArray{1, QJsonValue::Null, 3}));
        d.set("snow", false);
    }
    // Written back, the spoilt values are nothing rather than some number nobody chose.
    const auto saved = onDisk(path);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->value("brightness").isNull());
    EXPECT_TRUE(saved->value("swing").isNull());
    EXPECT_EQ(saved->value("snow"), false);
    EXPECT_EQ(saved->value("note"), R"(1e400 "1e400" \" 1e400)");
}

TEST(JsonFileDefaults, AValueOfTheWrongTypeSpoilsOnlyItself) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/settings.json";
    writeFile(path, R"({"style": 7, "snow": true})");
    test::sharedPlatform().log.lines.clear();
    JsonFileDefaults d(path);
    EXPECT_EQ(d.string("style"), std::nullopt);
    EXPECT_EQ(d.boolean("snow"), true);
    EXPECT_TRUE(asideFiles(dir.path()).isEmpty());
    EXPECT_TRUE(test::sharedPlatform().log.lines.isEmpty());
}

TEST(JsonFileDefaults, WritesAreAtomicAndLeaveNoTemporaryFiles) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/settings.json";
    ManualTime time;
    JsonFileDefaults d(path, time.queue);
    for (int i = 0; i < 50; ++i) {
        d.set("swing", i / 100.0);
        time.pass(StoreFile::saveDelay);
        ASSERT_EQ(onDisk(path).value_or(QJsonObject()).value("swing"), i / 100.0);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"});
    EXPECT_EQ(JsonFileDefaults(path, time.queue).number("swing"), 0.49);
}

TEST(JsonFileDefaults, ABurstOfAssignmentsPublishesEachAtOnceAndIsWrittenOnce) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/settings.json";
    ManualTime time;
    JsonFileDefaults d(path, time.queue);
    MemoryLoginItem login;
    Prefs prefs(d, login);
    EXPECT_FALSE(QFile::exists(path)) << "even the first launch's version waits its 100 ms";
    time.pass(StoreFile::saveDelay);
    ASSERT_EQ(onDisk(path), (QJsonObject{{"prefsVersion", 2}}));

    // Thirty-one cue links in a row, 3 ms apart: every one publishes and is stored at once; the
    // file does not change until 100 ms after the first, and then holds the last.
    std::vector<bool> published;
    Bag bag;
    bag.push_back(prefs.snow.subscribe([&](const bool& on) { published.push_back(on); }));
    const QByteArray before = readAll(path);
    for (int i = 0; i < 31; ++i) {
        prefs.snow = i % 2 == 0;
        ASSERT_EQ(d.stored("snow"), i % 2 == 0);
        ASSERT_EQ(readAll(path), before) << "written during the burst, at assignment " << i;
        time.pass(0.003);
    }
    EXPECT_EQ(published.size(), 32u) << "the first is the value at subscription";
    time.pass(0.005); // 98 ms after the first
    EXPECT_EQ(readAll(path), before);
    time.pass(0.004);
    EXPECT_EQ(onDisk(path), (QJsonObject{{"prefsVersion", 2}, {"snow", true}}));

    // The next change has its own 100 ms again.
    prefs.clockHands = true;
    time.pass(0.098);
    EXPECT_FALSE(onDisk(path)->contains("clockHands"));
    time.pass(0.004);
    EXPECT_EQ(onDisk(path)->value("clockHands"), true);
}

TEST(JsonFileDefaults, QuittingWritesWhatIsWaiting) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/settings.json";
    ManualTime time;
    JsonFileDefaults d(path, time.queue);
    d.set("snow", true);
    ASSERT_FALSE(QFile::exists(path));
    // What QCoreApplication::quit() announces before the event loop ends.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(onDisk(path), (QJsonObject{{"snow", true}}));
}

TEST(JsonFileDefaults, AFolderThatCannotBeWrittenIsReportedOnce) {
    QTemporaryDir dir;
    // A plain file where the folder should be: no write can succeed.
    writeFile(dir.path() + "/blocked", "x");
    auto& log = test::sharedPlatform().log;
    log.lines.clear();
    JsonFileDefaults d(dir.path() + "/blocked/settings.json");
    d.set("snow", true);
    d.flush();
    d.set("snow", false);
    d.flush();
    EXPECT_EQ(d.boolean("snow"), false) << "the value is still kept in memory";
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith("Tindlewick: couldn't save the settings: "));
}

namespace {

// Writes of this process beyond `bytes` fail with EFBIG instead of ending it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit low = old_;
        low.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &low);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// A 64 KiB file system mounted over `folder`, in a mount namespace of this thread's own, so
// nothing outside the test sees it. Needs the privilege to mount (the tests run as root in CI).
class TinyDisk {
public:
    explicit TinyDisk(const QString& folder) : folder_(QFile::encodeName(folder)) {
        home_ = ::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (home_ < 0 || ::unshare(CLONE_NEWNS) != 0) return;
        unshared_ = true;
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
        mounted_ = ::mount("tindlewick-test", folder_.constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~TinyDisk() {
        if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
        if (unshared_) ::setns(home_, CLONE_NEWNS);
        if (home_ >= 0) ::close(home_);
    }
    bool mounted() const { return mounted_; }

private:
    QByteArray folder_;
    int home_ = -1;
    bool unshared_ = false;
    bool mounted_ = false;
};

} // namespace

TEST(JsonFileDefaults, AFailedSaveSaysWhyAndKeepsTheLastGoodFile) {
    struct Case {
        const char* what;
        int error; // what the system answers, in its own words in the log
        std::function<void(const QString& folder, std::function<void()> save)> run;
    };
    const Case cases[] = {
        {"a write past the process's file size limit", EFBIG,
         [](const QString&, std::function<void()> save) {
             FileSizeLimit limit(4096);
             save();
         }},
        {"a full disk", ENOSPC,
         [](const QString& folder, std::function<void()> save) {
             TinyDisk disk(folder);
             if (!disk.mounted()) {
                 std::printf("not tried: no privilege to mount a small file system here\n");
                 return;
             }
             save();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString folder = dir.path() + "/Tindlewick";
        QDir().mkpath(folder);
        const QString path = folder + "/settings.json";
        auto& log = test::sharedPlatform().log;
        c.run(folder, [&] {
            ManualTime time;
            JsonFileDefaults d(path, time.queue);
            d.set("snow", true);
            d.flush();
            const QByteArray good = readAll(path);
            ASSERT_TRUE(good.contains("snow"));
            log.lines.clear();
            d.set("notes", QString(200 * 1024, u'x'));
            d.flush();
            ASSERT_EQ(log.lines.size(), 1);
            const QString expected = "Tindlewick: couldn't save the settings: " + qt_error_string(c.error);
            EXPECT_TRUE(log.lines[0].startsWith(expected)) << log.lines[0].toStdString();
            EXPECT_EQ(readAll(path), good) << "the file is still the last good one";
            EXPECT_TRUE(temporaries(folder).isEmpty()) << temporaries(folder).join(' ').toStdString();
            log.lines.clear();
        });
    }
    // The file's place taken by a folder: the rename is what fails.
    QTemporaryDir dir;
    const QString path = dir.path() + "/settings.json";
    ManualTime time;
    JsonFileDefaults d(path, time.queue);
    ASSERT_TRUE(QDir().mkpath(path + "/inside"));
    auto& log = test::sharedPlatform().log;
    log.lines.clear();
    d.set("snow", true);
    d.flush();
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith("Tindlewick: couldn't save the settings: " + qt_error_string(EISDIR)))
        << log.lines[0].toStdString();
    EXPECT_TRUE(temporaries(dir.path()).isEmpty());
}

TEST(JsonFileDefaults, SavesKilledHalfWayLeaveAWholeFileAndTheirTemporariesAreRemovedAtStart) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/settings.json";
    {
        ManualTime time;
        JsonFileDefaults d(path, time.queue);
        // A large document, so that a save takes long enough to be killed in the middle of it.
        d.set("notes", QString(256 * 1024, u'x'));
        d.flush();
        // A child process saves and saves until it is killed at a random moment, again and again.
        for (int round = 0; round < 40; ++round) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                for (int i = 0;; ++i) {
                    d.set("round", i);
                    d.flush();
                }
            }
            ::usleep(200 + QRandomGenerator::global()->bounded(3000));
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            ASSERT_TRUE(onDisk(path)) << "the settings file is not whole after kill " << round;
        }
    }
    const QStringList left = temporaries(dir.path());
    std::printf("kills left %lld temporaries behind\n", static_cast<long long>(left.size()));

    // Beside them, one more of ours for sure, and names that only look like ours.
    writeFile(dir.path() + "/settings.json.saving-Ab12Cd", "{");
    const QStringList decoys = {"settings.json.saving-Ab12C",  "settings.json.saving-Ab12Cde", "settings.json.saving-Ab_2Cd",
                                "settings.json.backup",       "settings.json.Ab12Cd",         "notes.json.saving-Ab12Cd",
                                "xsettings.json.saving-Ab12Cd", "settings.json.saving-Ab12Cd.old"};
    for (const QString& name : decoys) writeFile(dir.path() + "/" + name, "mine");
    // A link and a folder with our very pattern are not ours either: we only ever make files.
    writeFile(dir.path() + "/elsewhere", "mine");
    ASSERT_EQ(::symlink(QFile::encodeName(dir.path() + "/elsewhere"),
                        QFile::encodeName(dir.path() + "/settings.json.saving-Link00")), 0);
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/settings.json.saving-Fold00"));
    // One that a live writer holds (another Tindlewick saving right now) stays too.
    writeFile(dir.path() + "/settings.json.saving-Live00", "{");
    const int live = ::open(QFile::encodeName(dir.path() + "/settings.json.saving-Live00"), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX | LOCK_NB), 0);

    ManualTime time;
    JsonFileDefaults d(path, time.queue);
    EXPECT_EQ(d.stored("notes").toString().size(), 256 * 1024);
    QStringList kept = temporaries(dir.path());
    kept.sort();
    EXPECT_EQ(kept,
              (QStringList{"settings.json.saving-Ab12C", "settings.json.saving-Ab12Cd.old", "settings.json.saving-Ab12Cde",
                           "settings.json.saving-Ab_2Cd", "settings.json.saving-Fold00", "settings.json.saving-Link00",
                           "settings.json.saving-Live00"}));
    for (const QString& name : decoys) EXPECT_EQ(readAll(dir.path() + "/" + name), "mine") << name.toStdString();
    EXPECT_EQ(readAll(dir.path() + "/elsewhere"), "mine");
    ::close(live);
}

TEST(JsonFileDefaults, ASliderDraggedForASecondIsWrittenAtMostOnceEvery100Ms) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/settings.json";
    ManualTime time;
    JsonFileDefaults d(path, time.queue);
    MemoryLoginItem login;
    Prefs prefs(d, login);
    time.pass(StoreFile::saveDelay);

    // The Glow slider as the Lights page wires it: each move assigns the setting.
    QWidget window;
    auto* slider = new ui::Slider(0.4, 1.3, &window);
    slider->setGeometry(0, 0, 220, 18);
    window.show();
    QObject::connect(slider, &ui::Slider::moved, [&](double v) { prefs.brightness = v; });
    std::vector<double> engineSaw;
    Bag bag;
    bag.push_back(prefs.brightness.subscribe([&](const double& v) { engineSaw.push_back(v); }));

    // 100 moves in one second, each file state counted as it changes.
    int writes = 0;
    QByteArray last = readAll(path);
    auto count = [&] {
        const QByteArray now = readAll(path);
        if (now != last) ++writes;
        last = now;
    };
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(10, 9));
    for (int i = 0; i < 100; ++i) {
        QTest::mouseMove(slider, QPoint(10 + 2 * i, 9));
        time.pass(0.01);
        count();
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(208, 9));
    EXPECT_GE(engineSaw.size(), 100u) << "every move is published at once";
    time.pass(StoreFile::saveDelay);
    count();
    EXPECT_LE(writes, 11);
    EXPECT_GE(writes, 9) << "a write every 100 ms while the value moves";
    EXPECT_EQ(onDisk(path)->value("brightness").toDouble(), prefs.brightness());

    // A last move just before Quit is in the file after it.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(60, 9));
    ASSERT_FALSE(qFuzzyCompare(onDisk(path)->value("brightness").toDouble(), prefs.brightness()));
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(onDisk(path)->value("brightness").toDouble(), prefs.brightness());
}
