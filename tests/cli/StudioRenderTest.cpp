/*
 * Draws the studio window inside the test process and through the built program's "--studio", and
 * checks that both give the same picture. The stage on the left moves with the clock, so whole
 * pictures are compared only within the process, where the clock is manual. A picture from the
 * program is compared by its right pane, with a single pixel of the stage's plate checked for
 * colour.
 */
#include "RunBinary.h"

#include "cli/StudioRender.h"
#include "elf/ElfStudioParts.h"
#include "support/TestPlatform.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tw;
using Page = ElfStudioView::Page;

namespace {

// The right pane (tabs, rows, buttons), which does not move with the clock as the stage does.
QImage pane(const QImage& picture) {
    // Multiplying before dividing keeps the integer result exact: 310 at width 880, 620 at 1760.
    // The conversion matters because QImage equality also compares formats, and a picture loaded
    // from a file may have another one than a picture just drawn.
    const int left = picture.width() * 310 / 880;
    return picture.copy(left, 0, picture.width() - left, picture.height()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A point inside the stage's plate, clear of its dots and above the bank and the elf.
QPoint plate(double scale) {
    // The search runs in points and scales only the result, so both scales test the same spot:
    // (40, 50) would become (80, 100) at scale 2.
    for (double y = 50; y < 120; y += 3)
        for (double x = 40; x < 260; x += 3) {
            bool clear = true;
            // The dots are placed relative to the stage; adding 24 and 34 moves them into the
            // window's coordinates. Four points are kept free around each dot.
            for (const auto& d : ElfStudioStage::dots(QSizeF(262, 392)))
                clear &= std::hypot(d.centre.x() + 24 - x, d.centre.y() + 34 - y) > d.radius + 4;
            // Skips the middle of the plate, x from 84 to 224.
            if (clear && (x < 24 + 60 || x > 24 + 200)) return QPoint(int(x * scale), int(y * scale));
        }
    // With no clear spot the result is (0, 0), the corner of the window.
    return {};
}

} // namespace

TEST(StudioRender, IsTheWorkshopAtItsSizeTheSameEachTimeForOneMoment) {
    const QImage face = Snapshot::studio(Page::face, false, 1);
    EXPECT_EQ(face.size(), QSize(880, 600));
    EXPECT_EQ(Snapshot::studio(Page::face, false, 1), face); // the manual clock stands still
    const QImage twice = Snapshot::studio(Page::face, false, 2);
    EXPECT_EQ(twice.size(), QSize(1760, 1200));
    // Compares panes, so the page has to change the controls and not just the stage.
    EXPECT_NE(pane(Snapshot::studio(Page::hat, false, 1)), pane(face));

    // The stage's navy plate; the window's background beside it, light or dark.
    const QColor navy(39, 64, 122);
    EXPECT_EQ(face.pixelColor(plate(1)), navy);
    EXPECT_EQ(twice.pixelColor(plate(2)), navy);
    // x = 5 lies left of the stage, which starts at 24.
    EXPECT_EQ(face.pixelColor(5, 300), QColor(236, 236, 236));
    const QImage dark = Snapshot::studio(Page::face, true, 1);
    EXPECT_EQ(dark.pixelColor(5, 300), QColor(50, 50, 50));
    EXPECT_EQ(dark.pixelColor(plate(1)), navy);

    // Saves each page in both looks at double size; nothing is compared here.
    for (Page page : allCases<Page>())
        for (bool night : {false, true})
            Snapshot::studio(page, night, 2)
                .save(test::outputPath(QString("studio-%1-%2.png").arg(rawValue(page), night ? "dark" : "light")));
}

TEST(StudioRender, TheCommandLinePicksThePageAndTheLook) {
    QTemporaryDir dir, config;
    // An empty settings folder keeps the user's own settings out of the pictures and lets the test
    // see whether the program wrote any.
    const QStringList env{"XDG_CONFIG_HOME=" + config.path()};
    const QString out = dir.path() + "/studio.png";
    struct Case {
        QStringList args;
        Page page;
        bool dark;
        int width;
    };
    // Page words must match exactly, capital included; any other word gives the face page.
    const Case cases[] = {
        {{"--studio", out}, Page::face, false, 880},
        {{"--studio", out, "--2x"}, Page::face, false, 1760},
        {{"--studio", out, "Hat"}, Page::hat, false, 880},
        {{"--studio", out, "hat"}, Page::face, false, 880}, // no page is spelled so
        {{"--studio", out, "Extras", "--dark"}, Page::extras, true, 880},
        {{"--studio", out, "--dark"}, Page::face, true, 880}, // "--dark" is no page
        {{"--windows", "--studio", out, "Clothes"}, Page::clothes, false, 880}, // before "--windows"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const QImage written = test::renderWith(c.args, out, env);
        ASSERT_FALSE(written.isNull());
        ASSERT_EQ(written.width(), c.width);
        // Taken from the expected width: 1760 / 880 = 2.
        const double scale = c.width / 880.0;
        EXPECT_EQ(pane(written), pane(Snapshot::studio(c.page, c.dark, scale)));
        EXPECT_EQ(written.pixelColor(plate(scale)), QColor(39, 64, 122));
    }
    // Reading the settings wrote none.
    EXPECT_TRUE(QDir(config.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));

    // The folder does not exist, so the write must fail. Only the start of the message is
    // compared, which leaves its ending free.
    const auto failed = test::runTindlewick({"--studio", "/nonexistent-folder/studio.png"}, {}, {}, env);
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.out.startsWith("failed: couldn't write /nonexistent-folder/studio.png")) << failed.out.toStdString();
}
