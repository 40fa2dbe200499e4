#include "cli/Golden.h"
#include "cli/RunBinary.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace tw {
namespace {

// The row of the three cards on 24 December 2025 at 10:10:36, as the command line writes it.
TEST(WidgetsRender, TheCardsOnAFixedDay) {
    QTemporaryDir home;
    // A fixed locale, so the first weekday and the clock's hours do not follow the machine's.
    const QStringList env{"HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.path() + "/config", "LC_ALL=C.UTF-8", "LANGUAGE="};
    struct Case {
        QStringList args;
        QSize size;
        int scale;
    };
    const Case cases[] = {
        {{"--widgets", home.filePath("one.png"), "2025-12-24"}, {958, 378}, 1},
        {{"--widgets", home.filePath("two.png"), "2025-12-24", "--2x"}, {1916, 756}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const test::Ran ran = test::runTindlewick(c.args, QString(), {}, env);
        ASSERT_EQ(ran.status, 0) << ran.err.toStdString();
        EXPECT_EQ(ran.out.trimmed(), "wrote " + c.args[1]);
        const QImage image(c.args[1]);
        ASSERT_EQ(image.size(), c.size);
        const int s = c.scale;
        // The 24th's red disc: the advent card's content starts at (360, 56); with either first
        // weekday the 24th is in the fourth row, Wednesday (Sunday first: fourth column) or
        // third column (Monday first).
        auto red = [&](QPoint p) {
            const QColor k = image.pixelColor(p * s);
            return k.red() > 170 && k.green() < 80 && k.blue() < 80;
        };
        const int rowY = 56 + 18 + 28 + 1 + 14 + 10 + 16 + 30 * 3 + 15;
        EXPECT_TRUE(red(QPoint(360 + 22 + 31 * 3 + 15 - 9, rowY)) || red(QPoint(360 + 22 + 31 * 2 + 15 - 9, rowY)));
        // The clock's "10:10": dark ink in the digits' band, the colon red between them.
        int ink = 0;
        for (int x = 640 + 18; x < 640 + 244; ++x)
            for (int y = 56 + 30; y < 56 + 80; ++y) {
                const QColor k = image.pixelColor(QPoint(x, y) * s);
                ink += k.red() < 90 && k.green() < 70;
            }
        EXPECT_GT(ink, 2000);
        // The whole row as it was looked at, kept at half the size of the picture at scale 1.
        if (s == 1) test::expectGolden(image, QSize(479, 189), QStringLiteral("widgets-2025-12-24.png"));
        // The same bytes every run.
        const QString again = c.args[1] + ".again.png";
        QStringList args = c.args;
        args[1] = again;
        ASSERT_EQ(test::runTindlewick(args, QString(), {}, env).status, 0);
        QFile a(c.args[1]), b(again);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll());
    }
}

} // namespace
} // namespace tw
