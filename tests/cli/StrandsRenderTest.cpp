#include "RunBinary.h"
#include "support/TestPlatform.h"

#include "cli/StrandsRender.h"
#include "cli/Output.h"
#include "cli/Painting.h"
#include "lights/StrandShape.h"
#include "lights/Strands.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tw;

namespace {

ScreenInfo firstDisplay() {
    ScreenInfo s;
    s.id = 5;
    s.quartz = s.cocoa = s.visible = QRectF(0, 0, 1920, 1080);
    s.key = "CAFE-F00D";
    return s;
}

bool colourful(QRgb p) {
    const QColor c = QColor::fromRgb(p).toHsv();
    return c.valueF() > 0.55 && (c.hsvSaturationF() > 0.3 || c.valueF() > 0.9);
}

int colourfulIn(const QImage& image, QPointF at, double r) {
    int n = 0;
    for (int y = int(at.y() - r); y <= int(at.y() + r); ++y)
        for (int x = int(at.x() - r); x <= int(at.x() + r); ++x)
            if (image.rect().contains(x, y)) n += colourful(image.pixel(x, y));
    return n;
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// While it lives, the shared platform's displays are one full-HD display keyed "CAFE-F00D" (the
// store and the editor read theirs from there); then they are put back.
struct PlatformDisplay {
    std::vector<DisplayRecord>& displays = test::sharedPlatform().screens.records;
    const std::vector<DisplayRecord> before = std::exchange(displays, {record()});
    ~PlatformDisplay() { displays = before; }
    static DisplayRecord record() {
        DisplayRecord r;
        r.number = 5;
        r.key = "CAFE-F00D";
        r.frame = r.visible = QRectF(0, 0, 1920, 1080);
        return r;
    }
};

} // namespace

TEST(StrandsRender, DrawsTheThreeSampleStrandsOnTheCabinPainting) {
    const std::vector<ScreenInfo> screens{firstDisplay()};
    const QImage picture = Snapshot::strandsPicture(screens);
    ASSERT_EQ(picture.size(), QSize(1440, 900));
    EXPECT_EQ(png(picture), png(Snapshot::strandsPicture(screens))) << "the same bytes every time";

    const std::vector<Strand> samples = Snapshot::sampleStrands("CAFE-F00D");
    ASSERT_EQ(samples.size(), 3u);
    for (const Strand& s : samples) EXPECT_EQ(s.display, "CAFE-F00D");
    // Bulbs hang just below their places on the cord.
    for (int which : {0, 2}) {
        for (const StrandShape::Bulb& b : StrandShape(samples[std::size_t(which)], QSizeF(1440, 900)).bulbs())
            EXPECT_GT(colourfulIn(picture, b.at + QPointF(0, 9), 6), 3) << which << " at " << b.at.x() << "," << b.at.y();
    }
    // The globes of the third strand alternate candy red and white.
    const auto globes = StrandShape(samples[2], QSizeF(1440, 900)).bulbs();
    const QColor red = QColor::fromRgb(picture.pixel((globes[0].at + QPointF(0, 16)).toPoint()));
    EXPECT_GT(red.red(), red.green() + 60);
    // The cabin painting elsewhere, drawn at the picture's size.
    const QImage cabin = Snapshot::painting("cabin", QSize(1440, 900))->convertToFormat(QImage::Format_RGB32);
    for (QPoint p : {QPoint(20, 880), QPoint(720, 700), QPoint(1420, 20)})
        EXPECT_EQ(picture.pixel(p), cabin.pixel(p)) << p.x() << "," << p.y();

    EXPECT_TRUE(Snapshot::strandsPicture({}).isNull());
}

TEST(StrandsRender, NeedsADisplayAndReportsAFailedWrite) {
    QTemporaryDir dir;
    // The offscreen platform has no display behind it.
    const auto run = test::runTindlewick({"--strands", dir.filePath("out.png")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "failed: no display\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("out.png")));

    testing::internal::CaptureStdout();
    const int status = Snapshot::writeRender(Snapshot::strandsPicture({firstDisplay()}), dir.filePath("missing/out.png"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.rfind("failed: couldn't write " + dir.filePath("missing/out.png").toStdString() + ": ", 0), 0u) << out;
}

TEST(StrandsRender, TheEditorsPictureDimsTheStrandsAndRingsTheChosenOnesHandles) {
    // The editor shows what the store hangs on its display: the platform's displays are this one.
    const PlatformDisplay display;
    const std::vector<ScreenInfo> screens = ScreenInfo::all();
    ASSERT_EQ(screens.size(), 1u);
    const QImage picture = Snapshot::strandsPicture(screens, true);
    ASSERT_EQ(picture.size(), QSize(1440, 900));
    EXPECT_EQ(png(picture), png(Snapshot::strandsPicture(screens, true))) << "the same bytes every time";

    // The cabin painting under black at 0.3.
    const QColor dimmed = QColor::fromRgb(picture.pixel(720, 700));
    const QColor painted = Snapshot::painting("cabin", QSize(1440, 900))->pixelColor(720, 700);
    EXPECT_NEAR(dimmed.red(), painted.red() * 0.7, 1.5);
    EXPECT_NEAR(dimmed.green(), painted.green() * 0.7, 1.5);
    EXPECT_NEAR(dimmed.blue(), painted.blue() * 0.7, 1.5);

    // Every tie point carries a white handle; the third strand's (the chosen one's) are 8 pt with a
    // brand-red ring 3 pt wide, the others 5 pt without.
    const std::vector<Strand> samples = Snapshot::sampleStrands("CAFE-F00D");
    for (std::size_t i = 0; i < samples.size(); ++i) {
        for (const QPointF& f : samples[i].points) {
            SCOPED_TRACE(testing::Message() << "strand " << i << " at " << f.x() << ", " << f.y());
            const QPointF at(f.x() * 1440, f.y() * 900);
            EXPECT_EQ(QColor::fromRgb(picture.pixel(at.toPoint())), QColor(Qt::white));
            const QColor rim = QColor::fromRgb(picture.pixel((at + QPointF(6.5, 0)).toPoint()));
            if (i == 2)
                EXPECT_TRUE(rim.red() > 170 && rim.green() < 70 && rim.blue() < 80) << rim.name().toStdString();
            else
                EXPECT_LT(rim.red(), 120) << "no handle 6.5 pt out: " << rim.name().toStdString();
        }
    }
}

TEST(StrandsRender, TheBarIs790PointsWideAtTheRendersScale) {
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const QImage bar = Snapshot::strandBarPicture(scale);
        EXPECT_EQ(bar.width(), int(790 * scale));
        EXPECT_GT(bar.height(), int(60 * scale));
        EXPECT_EQ(qAlpha(bar.pixel(0, 0)), 0) << "its rounded corner leaves the corner clear";
        EXPECT_GT(qAlpha(bar.pixel(bar.width() / 2, bar.height() / 2)), 200);
    }
}

TEST(StrandsRender, TheBarsPathDropsOnlyTheLastPartsExtension) {
    const struct {
        const char* path;
        const char* bar;
    } cases[] = {
        {"out.png", "out-bar.png"},
        {"out", "out-bar.png"},
        {"renders.v2/out", "renders.v2/out-bar.png"},
        {"renders.v2/out.png", "renders.v2/out-bar.png"},
        {"/tmp/a.b.png", "/tmp/a.b-bar.png"},
        {".hidden", ".hidden-bar.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(Snapshot::barPath(c.path), c.bar) << c.path;
}

// "--strands PATH editing" writes two pictures: either one not written ends the run with status 1
// and its own "failed:" line, whatever became of the other.
TEST(StrandsRender, EditingFailsWhenEitherPictureIsNotWritten) {
    const PlatformDisplay display;
    const bool scratch = Strands::scratch;

    QTemporaryDir dir;
    QDir(dir.path()).mkdir("taken-bar.png"); // a folder where only the bar would go
    const struct {
        QString path;
        std::vector<std::string> lines; // "wrote" or "failed", the bar first
    } cases[] = {
        {dir.filePath("missing/out.png"), {"failed", "failed"}},
        {dir.filePath("taken.png"), {"failed", "wrote"}},
        {dir.filePath("fine.png"), {"wrote", "wrote"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        testing::internal::CaptureStdout();
        const int status = Snapshot::renderStrands(c.path, true);
        const QStringList lines = QString::fromStdString(testing::internal::GetCapturedStdout()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].startsWith(QString::fromStdString(c.lines[0]))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(Snapshot::barPath(c.path))) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].startsWith(QString::fromStdString(c.lines[1]))) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].endsWith(c.path) || lines[1].contains(c.path + ":")) << lines[1].toStdString();
        const bool written = c.lines[0] == "wrote" && c.lines[1] == "wrote";
        EXPECT_EQ(status, written ? 0 : 1);
    }
    Strands::scratch = scratch;
}
