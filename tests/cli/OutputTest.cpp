#include "support/FileBytes.h"
#include "RunBinary.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace tw;

TEST(RenderOutput, ARenderCutOffHalfwayLeavesThePictureThatWasThere) {
    // The render is cut off by a limit on the size of the files it may write: killed by the
    // signal, or told the file is too large when it ignores that signal.
    struct Case {
        const char* what;
        bool ignoreSignal;
    };
    for (const Case c : {Case{"killed", false}, Case{"refused", true}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("icon.png");
        QImage earlier(200, 200, QImage::Format_RGB32);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) earlier.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
        ASSERT_TRUE(earlier.save(path));
        const QByteArray before = test::fileBytes(path);
        ASSERT_GT(before.size(), 4096);

        const bool ignore = c.ignoreSignal;
        const auto ran = test::runTindlewick({"--menuicon", path, "--2x"}, QString(), [ignore] {
            const rlimit limit{2048, 2048};
            setrlimit(RLIMIT_FSIZE, &limit);
            signal(SIGXFSZ, ignore ? SIG_IGN : SIG_DFL);
        });
        EXPECT_NE(ran.status, 0);
        EXPECT_EQ(test::fileBytes(path), before) << "the earlier picture is kept whole";
        if (c.ignoreSignal) {
            EXPECT_EQ(ran.status, 1);
            EXPECT_TRUE(ran.out.startsWith("failed: couldn't write " + path + ": ")) << ran.out.toStdString();
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"icon.png"}) << "nothing is left beside it";
        }
    }
    // Without the limit the same render replaces the picture whole.
    QTemporaryDir dir;
    const QString path = dir.filePath("icon.png");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
    old.close();
    const auto ran = test::runTindlewick({"--menuicon", path, "--2x"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(QImage(path).size(), QSize(352, 352));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"icon.png"});
}
