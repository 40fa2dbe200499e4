/*
 * Runs the program's "--cardtest" as a child process against a temporary home and checks both its
 * report and what it leaves on disk. Each case plants a notes file, or none, then expects the same
 * seven lines of output and the same bytes in the file afterwards.
 */
#include "cli/RunBinary.h"

#include <QDir>
#include <gtest/gtest.h>

namespace tw {
namespace {

// The card check passes on its own notes, with or without a display, and leaves the user's notes
// file exactly as it was, never moved aside.
TEST(CardCheck, PassesAndLeavesTheUsersNotesAlone) {
    struct Case {
        const char* name;
        QByteArray notes; // empty: no file
        const char* display;
    };
    const Case cases[] = {
        {"no notes file, no display", {}, nullptr},
        {"a sound file, a display set", R"({"notes":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","text":"Mine","done":true}]})", ":99"},
        {"a damaged file", "{\"notes\": [{\"id\": 1", nullptr},
        {"ten notes of the user's", [] {
             // Ten valid notes with different ids: the fixed part ends in ten digits of the last
             // group, and 10 to 19 complete its twelve.
             QByteArray ten = R"({"notes":[)";
             for (int i = 0; i < 10; ++i)
                 ten += QByteArray(i ? "," : "") + R"({"id":"0F8FAD5B-D9CB-469F-A165-7086772895)" + QByteArray::number(10 + i) +
                        R"(","text":"x","done":false})";
             return ten + "]}";
         }(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString folder = home.path() + "/config/Tindlewick";
        QDir().mkpath(folder);
        if (!c.notes.isEmpty()) {
            QFile f(folder + "/notes.json");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.notes);
        }
        // Both variables point into the temporary home, so the run finds the planted file and not
        // the notes of whoever runs the tests.
        QStringList env{"HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.path() + "/config"};
        if (c.display) env << QString("DISPLAY=") + c.display;
        const test::Ran ran = test::runTindlewick({"--cardtest"}, QString(), {}, env);
        EXPECT_EQ(ran.status, 0) << ran.out.toStdString() << ran.err.toStdString();
        const QStringList lines = ran.out.split('\n', Qt::SkipEmptyParts);
        // Six checks and a summary. This must stop the test on failure, since the lines are
        // indexed up to 6 below.
        ASSERT_EQ(lines.size(), 7) << ran.out.toStdString();
        for (int i = 0; i < 6; ++i) EXPECT_TRUE(lines[i].startsWith("ok   ")) << lines[i].toStdString();
        EXPECT_EQ(lines[6], "All card checks passed.");
        // The count is 4 in every case, even with ten planted notes, which shows the check works
        // on its own list.
        EXPECT_TRUE(lines[4].endsWith("4 things on the list, the last is \"Feed the reindeer\")")) << lines[4].toStdString();
        // The wildcard also finds a copy renamed to something like notes.json.bak.
        const QStringList left = QDir(folder).entryList({"notes.json*"}, QDir::Files);
        if (c.notes.isEmpty()) {
            EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
        } else {
            EXPECT_EQ(left, QStringList{"notes.json"});
            QFile f(folder + "/notes.json");
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.notes);
        }
    }
}

} // namespace
} // namespace tw
