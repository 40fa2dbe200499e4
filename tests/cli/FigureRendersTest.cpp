// Santa's four flights of "--santa" and the held elf of "--carried".
#include "cli/FigureRenders.h"

#include "cabin/ElfOut.h"
#include "cabin/ElfOutFigure.h"
#include "cli/Output.h"
#include "gfx/Canvas.h"
#include "Golden.h"
#include "RunBinary.h"

#include <QDir>
#include <QTemporaryDir>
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

namespace {

// The mean difference of the channels of two pictures of one size.
double carriedMeanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

TEST(CarriedRender, FiveCellsOfTheHeldElfWithTheirPointers) {
    const QImage strip = Snapshot::carriedStrip(1);
    ASSERT_EQ(strip.size(), QSize(1920, 408));
    const QColor night(39, 64, 122);
    const double zoom = Snapshot::carriedZoom;
    // A cell alone: the figure of the table's look at its swing, or dazed, in the strip's place.
    auto cellAt = [&](const QImage& image, std::size_t i) {
        return image.copy(QRectF(double(i) * 160 * zoom, 0, 160 * zoom, 170 * zoom).toRect());
    };
    for (std::size_t i = 0; i < Snapshot::carriedCells.size(); ++i) {
        const auto& cell = Snapshot::carriedCells[i];
        SCOPED_TRACE(cell.value);
        const QImage c = cellAt(strip, i);
        // His body (80, 90) is drawn; the corners are the night blue.
        EXPECT_NE(c.pixelColor(int(80 * zoom), int(92 * zoom)), night);
        EXPECT_EQ(c.pixelColor(2, 2), night);
        // The pointer's arrow: its tip outlined in white, its body black, for a swing only.
        const QPointF tip = Snapshot::carriedTip(cell.dazed() ? 0 : cell.value);
        const QColor inside = c.pixelColor((tip + QPointF(3, 9)).toPoint() * zoom);
        if (cell.dazed())
            EXPECT_NE(inside, QColor(Qt::black));
        else
            EXPECT_EQ(inside, QColor(Qt::black));
    }
    // Only the fourth cell wears the render's random look: drawn with the default look it differs,
    // while the third differs from the fourth by the look and the swing alike.
    ASSERT_NE(Snapshot::carriedLook(), ElfLook{});
    ElfOutFigure defaultFourth = ElfOut::sample(0.5);
    Canvas alone(QSizeF(160, 170) * zoom, 1, Canvas::Origin::topLeft);
    alone.painter().fillRect(QRectF(0, 0, 160 * zoom, 170 * zoom), night);
    alone.painter().scale(zoom, zoom);
    defaultFourth.paint(alone.painter(), QPointF(80, 90 - ElfOutFigure::bodyDrop));
    const QImage fourth = cellAt(strip, 3).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_GT(carriedMeanDifference(fourth, alone.image().convertToFormat(QImage::Format_ARGB32_Premultiplied)), 0.5);
    test::expectGolden(strip, strip.size() / 4, QStringLiteral("carried.png"));
}

TEST(CarriedRender, WritesThroughTheRenderWriter) {
    QTemporaryDir dir;
    const QString out = dir.path() + "/held.png";
    const auto ran = test::runTindlewick({"--carried", out, "--2x"});
    ASSERT_EQ(ran.status, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out, "wrote " + out + "\n");
    EXPECT_EQ(QImage(out).size(), QSize(3840, 816));
    const auto failed = test::runTindlewick({"--carried", "/nonexistent-folder/held.png"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.out.startsWith("failed: ")) << failed.out.toStdString();
}
