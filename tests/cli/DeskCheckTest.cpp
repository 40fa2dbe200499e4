/*
 * Runs the desk check in two ways: inside the test process, where its text and its use of the
 * settings store can be examined directly, and as a child process with "--desktest", where the
 * settings file on disk is compared before and after. Both ways expect 26 passing lines and a
 * closing "all good". The in-process tests share the platform's settings, so whatever they swap or
 * store has to be put back.
 */
#include "cli/DeskCheck.h"

#include "cli/RunBinary.h"
#include "desk/DeskSpot.h"
#include "support/TestPlatform.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace tw {
namespace {

// The lines whose numbers come from the places themselves, as a user reads them.
TEST(DeskCheck, EveryCheckPassesAndSaysWhatItMeasured) {
    QString text;
    QTextStream out(&text);
    EXPECT_EQ(Snapshot::deskTest(out), 0);
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 27) << text.toStdString();
    for (int i = 0; i < 26; ++i) EXPECT_TRUE(lines[i].startsWith("ok   ")) << lines[i].toStdString();
    EXPECT_EQ(lines[26], "all good");
    const QString measured[] = {
        "ok   the card in the corner keeps its corner, just as far in (32 in, 25 down)",
        "ok   the card down the side stays on the side, as far up it as before (49% \u2192 49%)",
        "ok   the snowman is still bottom right, just as far in (30, 14)",
        "ok   the row of cards along the top right is still a row ([30, 310, 590] from the right)",
        "ok   away from the desk, it's back exactly where it was on the laptop (6,602)",
        "ok   on a screen smaller than the snowman, he stands in its corner (0,0)",
        "ok   a corner kept by an older build is where the card goes (1143,422)",
        "ok   a Dock a tile shorter than it says is as long as its tiles ((390.0, 1370.0, 1780.0, 70.0))",
    };
    // Compares whole lines, so a changed number fails, but their order in the report does not
    // matter.
    for (const QString& line : measured) EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << text.toStdString();
}

// The check's places live in memory: the settings of the process are the same afterwards.
TEST(DeskCheck, LeavesTheSettingsAlone) {
    MemoryDefaults defaults;
    // This empty store counts writes while the check runs. It is a local installed by address, so
    // the shared one must be back in place before the test returns.
    Defaults::install(&defaults);
    QString text;
    QTextStream out(&text);
    Snapshot::deskTest(out);
    Defaults::install(&test::sharedPlatform().defaults);
    EXPECT_EQ(defaults.writes, 0);
    // And the store and displays of places are the settings and the screens again.
    DeskSpot::store().set(QJsonValue(1), "probe");
    // The probe arrives here only if places are again stored in the settings; had the check left
    // its in-memory store in place, nothing would be found.
    EXPECT_EQ(test::sharedPlatform().defaults.stored("probe"), QJsonValue(1));
    // The shared settings outlive this test, so the probe is taken out again.
    test::sharedPlatform().defaults.remove("probe");
}

TEST(DeskCheck, RunsWithoutADisplayAndWritesNoSettings) {
    QTemporaryDir home;
    const QString config = home.path() + "/config";
    struct Case {
        const char* name;
        QByteArray settings; // empty: no file
    };
    const Case cases[] = {
        {"no settings file", {}},
        {"settings with places", R"({"cornerSpot":{"home":"X","places":{"X":[1,2,3,4,0,0]}},"notesCard":true})"},
        {"damaged settings", "{\"notesCard\": tr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one home, so the previous case's file has to go first. With no settings
        // to plant, not even the folder exists when the program starts.
        QDir(config).removeRecursively();
        const QString file = config + "/Tindlewick/settings.json";
        if (!c.settings.isEmpty()) {
            QDir().mkpath(config + "/Tindlewick");
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.settings);
        }
        // Config, data and cache all lie under the temporary home, which keeps the run away from
        // the real user's files.
        const test::Ran ran = test::runTindlewick({"--desktest"}, QString(), {},
                                                  {"HOME=" + home.path(), "XDG_CONFIG_HOME=" + config,
                                                   "XDG_DATA_HOME=" + home.path() + "/data", "XDG_CACHE_HOME=" + home.path() + "/cache"});
        EXPECT_EQ(ran.status, 0) << ran.err.toStdString();
        const QStringList lines = ran.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 27) << ran.out.toStdString();
        EXPECT_EQ(lines.filter(QRegularExpression("^ok   ")).size(), 26);
        EXPECT_EQ(lines.last(), "all good");
        // Nothing written, nothing moved aside.
        const QStringList left = QDir(config + "/Tindlewick").entryList(QDir::Files | QDir::Hidden);
        // A folder that does not exist also lists as empty, so this holds whether or not the run
        // created it.
        if (c.settings.isEmpty()) {
            EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
        } else {
            // Hidden files are listed too, so a leftover temporary or backup file with a leading
            // dot would show up here.
            EXPECT_EQ(left, QStringList{"settings.json"});
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.settings);
        }
    }
}

} // namespace
} // namespace tw
