/*
 * Runs the strand check in two ways: inside the test process, on the shared in-memory platform
 * with displays chosen by the test, and as the built program, which finds no display and so must
 * fail. The in-process runs go through strandTestOn, which changes state shared with other tests
 * and therefore saves it first and restores it after. The remaining tests pin what surrounds the
 * check: the user's settings file stays byte for byte the same, the settings copy keeps its
 * changes to itself, and the seconds of the live run stay within bounds.
 */
#include "RunBinary.h"
#include "support/TestPlatform.h"

#include "cli/SettingsCopy.h"
#include "cli/StrandCheck.h"
#include "cli/StrandLive.h"
#include "lights/StrandEditor.h"
#include "lights/Strands.h"
#include "platform/Defaults.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

using namespace tw;

namespace {

// The visible area equals the whole frame, so nothing such as a panel takes room from the display.
DisplayRecord display(std::uint32_t number, const QString& key, QRectF frame) {
    DisplayRecord d;
    d.number = number;
    d.key = key;
    d.frame = d.visible = frame;
    return d;
}

struct CheckRun {
    int status = -1;
    QStringList lines;
};

// The check on the shared in-memory platform with these displays; the platform's displays, the
// store's scratch switch and its list are put back afterwards.
CheckRun strandTestOn(std::vector<DisplayRecord> displays) {
    // A reference, not a copy: the exchange below swaps the displays in the shared platform itself
    // and hands back the old ones.
    std::vector<DisplayRecord>& records = test::sharedPlatform().screens.records;
    const std::vector<DisplayRecord> before = std::exchange(records, std::move(displays));
    const bool scratch = Strands::scratch;
    const std::vector<Strand> list = Strands::shared().all();
    QString text;
    QTextStream out(&text);
    CheckRun run;
    run.status = Snapshot::strandTest(out);
    // The list goes back before the scratch switch, so this assignment still runs under the switch
    // as the check left it. The editor's selection is cleared rather than restored, so no caller
    // can count on a selection lasting across this function.
    Strands::shared().all = list;
    StrandEditor::shared().selected = std::nullopt;
    Strands::scratch = scratch;
    records = before;
    // Skipping empty parts drops the piece after the final newline, so the number of lines is the
    // number of reports.
    run.lines = text.split(u'\n', Qt::SkipEmptyParts);
    return run;
}

} // namespace

TEST(StrandCheck, EveryCheckPassesOnOneDisplayOrTwo) {
    const DisplayRecord first = display(5, "CAFE-F00D-0000", QRectF(0, 0, 1920, 1080));
    // Starts at x = 1920, the right edge of the first display, so the two stand side by side
    // without overlapping.
    const DisplayRecord second = display(6, "BEEF-0000-0000", QRectF(1920, 0, 1280, 1024));
    // The second display adds exactly one check, "and not on the others", which makes 34 out of
    // 33.
    const struct {
        std::vector<DisplayRecord> displays;
        int checks;
    } cases[] = {{{first}, 33}, {{first, second}, 34}};
    for (const auto& c : cases) {
        const CheckRun run = strandTestOn(c.displays);
        SCOPED_TRACE(run.lines.join('\n').toStdString());
        EXPECT_EQ(run.status, 0);
        // One line for each check plus the closing verdict, so 34 lines for one display and 35 for
        // two. It asserts because the lines are indexed below.
        ASSERT_EQ(run.lines.size(), c.checks + 1);
        for (int i = 0; i < c.checks; ++i) EXPECT_TRUE(run.lines[i].startsWith("ok   ")) << i + 1;
        EXPECT_EQ(run.lines.back(), "every strand check passed");
        // What the geometry measures, as the strand shape draws it.
        EXPECT_TRUE(run.lines[0].endsWith("(60)"));
        // 422 / 35 is a little over 12, hence 12 bulbs.
        EXPECT_EQ(run.lines[3], "ok   a bulb every 35 points: 12 on 422 points of cord");
        EXPECT_EQ(run.lines[5], "ok   and evenly (34…34 points apart)");
        // Only the first eight characters of the key are printed, then an ellipsis.
        EXPECT_EQ(run.lines[7], "ok   a display keeps its name (CAFE-F00…)");
        EXPECT_EQ(run.lines.filter("and not on the others").size(), c.checks == 34 ? 1 : 0);
    }
}

TEST(StrandCheck, WithoutADisplayOnlyTheGeometryThenAFailure) {
    // The built program on the offscreen platform, which has no display behind it.
    const auto run = test::runTindlewick({"--strandtest"});
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(run.status, 1);
    // Seven passing lines, then the failure in the place where a full run reports on a display's
    // name.
    ASSERT_EQ(lines.size(), 8) << run.out.toStdString();
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(lines[i].startsWith("ok   ")) << lines[i].toStdString();
    EXPECT_EQ(lines[7], "FAIL no display to try it on");
}

// The check works on a copy of the user's settings: a first run leaves no settings file behind,
// settings from before the settings' version are not upgraded in place, and an unreadable file
// stays where it is, as it is.
TEST(StrandCheck, LeavesTheUsersSettingsAsTheyWere) {
    // No value means that no file is written at all, which differs from a file with unreadable
    // content.
    const struct {
        const char* name;
        std::optional<QByteArray> settings;
    } cases[] = {
        {"none yet", std::nullopt},
        {"from before the version", R"({"swing": 0.7, "drape": "drape", "strandNextSag": 0.8})"},
        {"unreadable", "{\"swing\": "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir config;
        const QString folder = config.filePath("Tindlewick"), path = folder + "/settings.json";
        QDir().mkpath(folder);
        if (c.settings) {
            // The file closes at the end of this block, so its bytes are on disk before the
            // program starts.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*c.settings);
        }
        const auto run = test::runTindlewick({"--strandtest"}, {}, {}, {"XDG_CONFIG_HOME=" + config.path()});
        EXPECT_EQ(run.status, 1) << "no display";
        // Hidden files are listed too, so a leftover dot file beside the settings would also fail
        // the test.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), c.settings ? QStringList{"settings.json"} : QStringList{});
        // Comparing bytes, not values, also catches a rewrite that changes only the spacing or the
        // order of keys.
        if (c.settings) { EXPECT_EQ(test::fileBytes(path), *c.settings); }
    }
}

TEST(StrandCheck, TheSettingsCopyHoldsTheFilesValuesAndKeepsItsOwnChanges) {
    QTemporaryDir config;
    const QString path = config.filePath("settings.json");
    const QByteArray bytes = R"({"rhythm": "steady", "strandNextSag": 0.8, "language": "es"})";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // f stays in scope to the end of the test, so it is closed by hand; otherwise the copy could
    // read the file before the buffered bytes reach it.
    f.close();
    const std::unique_ptr<Defaults> copy = Snapshot::settingsCopy(path);
    EXPECT_EQ(copy->all(), (QJsonObject{{"rhythm", "steady"}, {"strandNextSag", 0.8}, {"language", "es"}}));
    // One key added and one removed: both must show in the copy alone, while the file keeps its
    // old bytes.
    copy->set("prefsVersion", 2);
    copy->remove("rhythm");
    EXPECT_EQ(copy->stored("prefsVersion"), QJsonValue(2));
    EXPECT_EQ(test::fileBytes(path), bytes);
    // A missing file gives an empty copy, not a null pointer.
    EXPECT_EQ(Snapshot::settingsCopy(config.filePath("none.json"))->all(), QJsonObject{});
}

TEST(StrandLive, SecondsAreBoundedWhereTheyAreRead) {
    // Numbers are held between 0 and 10, infinities included. NaN cannot be ordered against a
    // bound, so it falls back to 1.5, as do a missing word and one that is no number.
    const struct {
        std::optional<QString> word;
        double seconds;
    } cases[] = {
        {std::nullopt, 1.5}, {"abc", 1.5}, {"nan", 1.5},  {"NaN", 1.5}, {"-5", 0},   {"-inf", 0},
        {"inf", 10},         {"1e9", 10},  {"30", 10},    {"10", 10},   {"2.5", 2.5}, {"0", 0},
    };
    for (const auto& c : cases) {
        const double got = Snapshot::liveSeconds(c.word);
        EXPECT_TRUE(std::isfinite(got)) << c.word.value_or("(none)").toStdString();
        EXPECT_EQ(got, c.seconds) << c.word.value_or("(none)").toStdString();
    }
}

TEST(StrandLive, WithoutADisplaySaysSoAndFails) {
    // A length of 0 seconds does not get round the need for a display.
    for (const QStringList& args : {QStringList{"--strandlive"}, QStringList{"--strandlive", "0"}}) {
        const auto run = test::runTindlewick(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "failed: no display\n");
    }
}
