// "--fit out painting width height": one painting prepared as a file, from a terminal.
#include "support/FileBytes.h"
#include "RunBinary.h"
#include "cli/Snapshot.h"
#include "wallpapers/HeifFile.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tw;

// Each run gets the temporary folder as its second argument, and the relative "out.png" is then
// found there, so output names resolve against that folder and nothing lands in the source tree.
TEST(FitMode, WritesOnePaintingAtTheSizeAsked) {
    QTemporaryDir dir;
    const auto ran = test::runTindlewick({"--fit", "out.png", "cabin", "1920", "1080"}, dir.path());
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out, "wrote out.png\n");
    QImageReader reader(dir.filePath("out.png"));
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size(), QSize(1920, 1080));
    // Held in memory because the second run writes to the same name. That run must therefore
    // replace an existing picture without failing, and anything that varies between runs, such as
    // a random seed or a time stored in the file, would break the comparison.
    const QByteArray first = test::fileBytes(dir.filePath("out.png"));
    EXPECT_EQ(test::runTindlewick({"--fit", "out.png", "cabin", "1920", "1080"}, dir.path()).status, 0);
    EXPECT_EQ(test::fileBytes(dir.filePath("out.png")), first) << "the same bytes every time";

    // Other formats by extension; numbers as the decimal reader takes them.
    EXPECT_EQ(test::runTindlewick({"--fit", "out.jpg", "snowday", "8e2", "600.0"}, dir.path()).status, 0);
    EXPECT_EQ(QImageReader(dir.filePath("out.jpg")).format(), "jpeg");
    // "8e2" is 8 × 100 = 800 and "600.0" is 600: an exponent or a zero fraction still makes a
    // whole size, unlike the 64.5 refused in the next test.
    EXPECT_EQ(QImageReader(dir.filePath("out.jpg")).size(), QSize(800, 600));
    const auto heic = test::runTindlewick({"--fit", "out.heic", "aurora", "640", "400"}, dir.path());
    EXPECT_EQ(heic.status, 0);
    EXPECT_EQ(HeifFile::read(test::fileBytes(dir.filePath("out.heic"))).size(), QSize(640, 400));
    // The three are out.png, written twice but counted once, out.jpg and out.heic. Hidden files
    // are listed too, so a leftover with a dot name would raise the count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).size(), 3) << "no temporary file stays";
}

// Refusals come in two kinds. Arguments that don't fit the mode end with status 2 and a line on
// the error stream; once the mode has taken them, failure is status 1, the error stream stays
// empty and any reason goes to standard output.
TEST(FitMode, BadWordsAreRefused) {
    struct Case {
        QStringList args;
        int status;
        QString out; // printed, as far as it goes; the rest is a reason
        QString err;
    };
    // The size rows fail for different reasons. 1e20 is beyond even a 64-bit integer. 16385 by 2
    // is only 32,770 pixels, far fewer than the 2,073,600 of the 1920 by 1080 that works above, so
    // its area can't be what rules it out.
    const Case cases[] = {
        // Too few values, or a size that is no number: the mode does not run.
        {{"--fit", "o.png", "cabin", "1920"}, 2, "", "Tindlewick: unknown option --fit\n"},
        {{"--fit", "o.png", "cabin", "wide", "1080"}, 2, "", "Tindlewick: unknown option --fit\n"},
        {{"--fit", "o.png", "cabin", "1920", "1080px"}, 2, "", "Tindlewick: unknown option --fit\n"},
        {{"--fit", "o.png", "cabin", "", "1080"}, 2, "", "Tindlewick: unknown option --fit\n"},
        // No such painting: status 1 and nothing said.
        {{"--fit", "o.png", "cabinet", "64", "40"}, 1, "", ""},
        {{"--fit", "o.png", "Cabin", "64", "40"}, 1, "", ""},
        {{"--fit", "o.png", "../cabin", "64", "40"}, 1, "", ""},
        {{"--fit", "o.png", "cabin.heic", "64", "40"}, 1, "", ""},
        {{"--fit", "o.png", "", "64", "40"}, 1, "", ""},
        // Numbers that make no size.
        {{"--fit", "o.png", "cabin", "0", "40"}, 1, "failed: ", ""},
        {{"--fit", "o.png", "cabin", "-64", "40"}, 1, "failed: ", ""},
        {{"--fit", "o.png", "cabin", "64.5", "40"}, 1, "failed: ", ""},
        {{"--fit", "o.png", "cabin", "1e20", "1e20"}, 1, "failed: ", ""},
        {{"--fit", "o.png", "cabin", "100000", "100000"}, 1, "failed: ", ""},
        {{"--fit", "o.png", "cabin", "16385", "2"}, 1, "failed: ", ""},
        {{"--fit", "o.png", "cabin", "16384", "16384"}, 1, "failed: ", ""},
        {{"--fit", "o.png", "cabin", "nan", "40"}, 1, "failed: ", ""},
        {{"--fit", "o.png", "cabin", "64", "inf"}, 1, "failed: ", ""},
        // Somewhere that cannot be written.
        {{"--fit", "missing/o.png", "cabin", "64", "40"}, 1, "failed: ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // A new folder for each row, so a file left by one case can't be blamed on the next.
        QTemporaryDir dir;
        const auto ran = test::runTindlewick(c.args, dir.path());
        // "nan" and "inf" may not be numbers to the reader at all; then the mode does not run.
        if (ran.status == 2 && (c.args.contains("nan") || c.args.contains("inf"))) {
            EXPECT_EQ(ran.err, "Tindlewick: unknown option --fit\n");
        } else {
            EXPECT_EQ(ran.status, c.status);
            EXPECT_EQ(ran.err, c.err);
            // Every string starts with the empty string, so a prefix check would pass whatever was
            // printed; silence needs its own check.
            if (c.out.isEmpty()) {
                EXPECT_TRUE(ran.out.isEmpty()) << ran.out.toStdString();
            } else {
                EXPECT_TRUE(ran.out.startsWith(c.out)) << ran.out.toStdString();
                // "failed: " has 8 characters, so the output must be longer than 13, which a bare
                // prefix with a newline is not.
                EXPECT_GT(ran.out.size(), c.out.size() + 5) << "with the reason";
            }
        }
        // This also covers "missing/o.png": the folder on the way must not be created.
        EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "nothing written";
    }
}

// A folder on the way that is a file is named as no folder; a folder that is missing as missing.
TEST(FitMode, SaysWhyTheFolderCannotTakeThePicture) {
    QTemporaryDir dir;
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(dir.filePath("plain")).open(QIODevice::WriteOnly);
    struct Case {
        const char* out;
        QString said;
    };
    // The two messages pick different parts of the path. For "plain/deeper/o.png" the file that
    // blocks the way is named, not "plain/deeper"; for "missing/deeper/o.png" it is the whole
    // folder, not its first missing part.
    const Case cases[] = {
        {"plain/o.png", dir.filePath("plain") + " is not a folder"},
        {"plain/deeper/o.png", dir.filePath("plain") + " is not a folder"},
        {"missing/o.png", "the folder " + dir.filePath("missing") + " does not exist"},
        {"missing/deeper/o.png", "the folder " + dir.filePath("missing/deeper") + " does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const auto ran = test::runTindlewick({"--fit", c.out, "cabin", "64", "40"}, dir.path());
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.out, "failed: " + c.said + "\n");
        EXPECT_EQ(ran.err, "");
    }
    // One folder serves all the rows, so a single look at the end shows that none of them created
    // a folder or left a file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"plain"});
}

TEST(FitMode, ComesBetweenWindowsAndTheSnowman) {
    const QStringList order = [] {
        QStringList out;
        for (const auto& m : Snapshot::modes()) out << QString::fromLatin1(m.option);
        return out;
    }();
    const auto fit = order.indexOf("--fit");
    // indexOf gives -1 for an absent option. Stopping here keeps fit - 1 a valid index for the
    // lines below.
    ASSERT_GE(fit, 1);
    EXPECT_EQ(order[fit - 1], "--windows");
    EXPECT_EQ(order[fit + 1], "--snowman");
    EXPECT_EQ(order[fit + 2], "--scene");
    const auto r = Snapshot::readArguments({"tindlewick", "--fit", "a.png", "cabin", "64", "40"});
    // Must stop the test when no mode was found, since the next line reads through r.mode.
    ASSERT_TRUE(r.mode);
    EXPECT_EQ(QString::fromLatin1(r.mode->option), "--fit");
    EXPECT_EQ(r.job.output, "a.png");
}
