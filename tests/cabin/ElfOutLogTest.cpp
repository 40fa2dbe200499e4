// The outdoor elf's log: the lines his events write, and a writer that only ever appends, never
// blocks and never truncates, whatever the path names.
#include "ElfOutLogFile.h"
#include "ElfOutRig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw {
namespace {

using test::ElfOutRig;
using namespace test::elfout;

using ElfOutLog = test::ElfOutLogFile;

// Each case gets its own rig with window 4711 and a new elf, runs one event and compares the first
// line in the log, its time stripped. Cases whose preparation may write lines of its own remove
// the file just before the step under test, so that step's line comes first.
TEST_F(ElfOutLog, EventsWriteTheirLines) {
    struct Case {
        const char* name;
        std::function<void(ElfOutRig&, ElfOut&)> event;
        QString line;
    } cases[] = {
        {"a landing",
         [](ElfOutRig& r, ElfOut& e) {
             r.standOn(Key::floor(0), 400);
             e.takeOff({0, -720.9}, r.now, QString());
             QFile::remove(ElfOut::checkLog().value());
             // x comes from his position and y from the ledge height handed to `land`: 400.7 and
             // 300.9 are logged as 400,300, and the 333 doesn't appear. The fall speed of -720.9
             // becomes impact 720.
             e.pos = {400.7, 333};
             e.land({Key::window(4711), 300.9}, r.now);
         },
         QStringLiteral("land on window(4711) at 400,300 impact 720 upright true aimed false")},
        {"standing",
         [](ElfOutRig&, ElfOut& e) {
             e.pos = {812.9, 50};
             e.settle(Key::dock());
         },
         QStringLiteral("stand on dock at 812")},
        {"a window closed under him",
         [](ElfOutRig& r, ElfOut&) {
             r.standOn(Key::window(4711), 600.4);
             r.frame();
             QFile::remove(ElfOut::checkLog().value());
             // The ledge has to vanish between two frames for the next one to find him without it.
             // The logged 613 is 580 above the 33 of the floor cases: a top edge at y 500, counted
             // up from the bottom of a 1080-point display.
             r.closeWindow(4711);
             r.frame();
         },
         QStringLiteral("take off at 600,613 v 0,0 from stand gone window(4711) ledgeV 0,0 vx 0")},
        {"a knock",
         [](ElfOutRig& r, ElfOut& e) {
             r.standOn(Key::floor(0), 300);
             QFile::remove(ElfOut::checkLog().value());
             // The velocity reaches the line unchanged. This take-off has no reason to report,
             // which leaves two spaces after "stand" in the expected text.
             e.bonk({-300, 280});
         },
         QStringLiteral("take off at 300,33 v -300,280 from stand  ledgeV 0,0 vx 0")},
        {"a release",
         [](ElfOutRig& r, ElfOut& e) {
             r.carryFrom({900, 500});
             // The frames let him come to rest under the pointer, so the release logs v 0,0; he
             // hangs about 31 points below the 500 he was carried from.
             r.frames(30);
             QFile::remove(ElfOut::checkLog().value());
             e.letGo();
         },
         QStringLiteral("take off at 900,469 v 0,0 from held  ledgeV 0,0 vx 0")},
        {"a plane",
         [](ElfOutRig& r, ElfOut&) {
             // Closed and added again after windows 1 and 2, 4711 ends up behind both, which
             // matches the 2 in the line. Neither overlaps it, so the number reflects stacking,
             // not covering.
             r.closeWindow(4711);
             r.addWindow(1, QRectF(1500, 100, 100, 100));
             r.addWindow(2, QRectF(1600, 100, 100, 100));
             r.addWindow(4711, QRectF(400, 500, 600, 400));
             r.standOn(Key::window(4711), 600);
             QFile::remove(ElfOut::checkLog().value());
             r.frame();
         },
         QStringLiteral("plane window(4711, 2)")},
        {"a side bumped",
         [](ElfOutRig& r, ElfOut& e) {
             r.addWindow(10, QRectF(1520, 480, 300, 600));
             r.standOn(Key::floor(0), 1500);
             e.takeOff({800, 0}, r.now, QString());
             // Height 300 puts him beside the window, which reaches 600 up. At 800 a second one
             // frame would take him about 13 points, to 1513, but he is stopped at 1505, 15 short
             // of the side at 1520.
             e.pos = {1500, 300};
             QFile::remove(ElfOut::checkLog().value());
             r.frame();
         },
         QStringLiteral("bumped a side at 1505,299 speed 793")},
        {"a full-screen display",
         [](ElfOutRig& r, ElfOut&) {
             r.standOn(Key::floor(0), 500);
             QFile::remove(ElfOut::checkLog().value());
             r.fullscreen = {1};
             r.frame();
         },
         QStringLiteral("full screen under him at 500,33: home")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // `SetUp` runs once for the whole test, not for each case, so the previous case's lines
        // must go here.
        QFile::remove(path);
        ElfOutRig rig;
        rig.addWindow(4711, QRectF(400, 500, 600, 400));
        ElfOut& elf = rig.make();
        c.event(rig, elf);
        const QStringList got = lines();
        // `first()` needs a non-empty list, so a case that logged nothing has to stop here.
        ASSERT_FALSE(got.isEmpty());
        EXPECT_EQ(got.first(), c.line);
    }
}

TEST_F(ElfOutLog, LinesAreAppendedAndBuiltOnlyWhenTheLogIsOn) {
    ElfOut::note([] { return QStringLiteral("one"); });
    EXPECT_EQ(lines(), QStringList{QStringLiteral("one")}) << "the first line creates the file";
    ElfOut::note([] { return QStringLiteral("two"); });
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));

    ElfOut::checkLog() = std::nullopt;
    bool built = false;
    // The lambda's side effect shows whether `note` called it; comparing the file alone would miss
    // a message built and then dropped.
    ElfOut::note([&] {
        built = true;
        return QStringLiteral("three");
    });
    EXPECT_FALSE(built) << "without the log no message is made";
    // A whole outing without the log touches no file.
    QFile::remove(path);
    ElfOutRig rig;
    ElfOut& elf = rig.make();
    rig.carryFrom({300, 600});
    rig.pointAt({300, 600}, 0);
    rig.until([&] { return elf.mode == Mode::stand; }, 10);
    EXPECT_FALSE(QFile::exists(path));
    // Listing the whole folder also catches a file written under another name.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(ElfOutLog, TheWriterNeverBlocksNorTruncates) {
    const QByteArray line = "1.00 a line\n";
    {
        SCOPED_TRACE("a FIFO without a reader: no hang, the line lost");
        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // A plain open for writing waits until a FIFO has a reader, so a blocking writer would
        // hang the test here.
        ElfOut::append(fifo, line);
        SCOPED_TRACE("a FIFO with a reader: the line arrives");
        // `O_NONBLOCK` lets this open succeed before there is a writer, and makes the read below
        // return at once if no line came, so a failure shows as a wrong count and not as a hang.
        const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        ElfOut::append(fifo, line);
        char buf[64] = {};
        // Exactly 12 bytes also shows that the line sent before there was a reader was not kept
        // and delivered late; both would make 24.
        EXPECT_EQ(::read(reader, buf, sizeof buf), line.size());
        EXPECT_EQ(QByteArray(buf, int(line.size())), line);
        ::close(reader);
    }
    {
        SCOPED_TRACE("a folder, /dev/full, a path in no folder, the empty path: nothing, no trouble");
        const QString folder = dir.filePath(QStringLiteral("folder"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ElfOut::append(folder, line);
        EXPECT_TRUE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        // On Linux this device opens normally and fails each write with "no space left", so it
        // exercises the failing write, where the folder exercises the failing open.
        ElfOut::append(QStringLiteral("/dev/full"), line);
        ElfOut::append(dir.filePath(QStringLiteral("none/elf.log")), line);
        // The writer must not create missing parent folders.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none"))));
        ElfOut::append(QString(), line);
    }
    {
        SCOPED_TRACE("a large binary file: appended to, never read or truncated");
        const QString big = dir.filePath(QStringLiteral("big.bin"));
        QByteArray bytes(1 << 20, '\0');
        // 131 is odd, so the pattern runs through all 256 byte values, zero and newline among
        // them, and a change made by text handling would show.
        for (int i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 131) & 0xFF);
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing flushes `QFile`'s buffer; otherwise the appended line could land before the last
        // of these bytes.
        f.close();
        ElfOut::append(big, line);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes + line);
    }
}

// A double outside the 64-bit range can't be cast to an integer with a defined result, so such
// values stop at the nearest limit: 1e300 gives the largest one. Infinities and NaN keep their
// names, and -0.4 gives "0" without a sign.
TEST(ElfOutLogNumbers, WholeNumbersAreCutTowardZeroAndHeldTo64Bits) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {{720.9, "720"},  {-3.7, "-3"},      {-0.4, "0"},
                 {NAN, "nan"},    {INFINITY, "inf"}, {-INFINITY, "-inf"},
                 {1e300, "9223372036854775807"}, {-1e300, "-9223372036854775808"}};
    for (const Case& c : cases) EXPECT_EQ(ElfOut::whole(c.v), QLatin1String(c.text)) << c.v;
}

} // namespace
} // namespace tw
