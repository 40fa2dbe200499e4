// Santa's four flights of "--santa".
#include "cli/FigureRenders.h"

#include "cli/Output.h"
#include "Golden.h"
#include "RunBinary.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace tw;

TEST(SantaRender, FourSleighsStandAlongOneFlight) {
    Snapshot::SantaFlights flights;
    const QImage picture = Snapshot::layersPicture(*flights.root, flights.last);
    ASSERT_EQ(picture.size(), QSize(1440, 620));
    ASSERT_TRUE(flights.backdrop) << "the cabin painting is behind the flights";
    // The same root without the flights: the painting alone.
    const LayerPtr bare = Layer::make();
    bare->setFrame(flights.root->frame());
    bare->setBackgroundColor(QColor(27, 42, 94));
    bare->addSublayer(flights.backdrop);
    const QImage background = Snapshot::layersPicture(*bare, flights.last);

    double previous = -1e9;
    for (const QRectF& box : flights.sleighs) {
        SCOPED_TRACE(testing::Message() << "sleigh at " << box.x() << "," << box.y());
        // Left to right, each flight stopped later than the one before.
        EXPECT_GT(box.center().x(), previous + 100);
        previous = box.center().x();
        const QRect inside = box.toAlignedRect().intersected(picture.rect());
        ASSERT_FALSE(inside.isEmpty()) << "the sleigh is on the picture";
        int drawn = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) drawn += test::channelDistance(picture.pixel(x, y), background.pixel(x, y)) > 40;
        EXPECT_GT(drawn, inside.width() * inside.height() / 4) << "the sleigh is drawn where it stands";
    }
    EXPECT_GT(flights.presents, 0);
    test::expectGolden(picture, QSize(360, 155), QStringLiteral("santa.png"));
}

TEST(SantaRender, TheSameFlightsEveryRun) {
    Snapshot::SantaFlights a, b;
    EXPECT_EQ(a.presents, b.presents);
    EXPECT_EQ(a.sleighs, b.sleighs);
    EXPECT_EQ(Snapshot::pngBytes(Snapshot::layersPicture(*a.root, a.last)), Snapshot::pngBytes(Snapshot::layersPicture(*b.root, b.last)));
}

TEST(SantaRender, ThePresentsAreCountedBeforeThePictureIsWritten) {
    const int presents = Snapshot::SantaFlights().presents;
    QTemporaryDir dir;
    const auto ran = test::runTindlewick({"--santa", "out.png"}, dir.path());
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out, QStringLiteral("presents dropped along the way: %1\nwrote out.png\n").arg(presents));
    EXPECT_EQ(QImage(dir.filePath("out.png")).size(), QSize(1440, 620));

    // The count is said even when the picture cannot be written.
    const auto failed = test::runTindlewick({"--santa", "missing/out.png"}, dir.path());
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.out.startsWith(QStringLiteral("presents dropped along the way: %1\nfailed: couldn't write missing/out.png: ").arg(presents)))
        << failed.out.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.png"});
}
