#include "cli/Golden.h"
#include "cli/RunBinary.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tw {
namespace {

// Points of the "--widget" picture: the card's top left is at (70, 70).
const QPoint card(70, 70);
const QPoint playMiddle = card + QPoint(346, 181);
// On the label 22 points below the spindle: between its thin ring and its edge, clear of its
// texts whichever way the record has turned.
const QPoint label = card + QPoint(16 + 100, 16 + 89 + 22);
const QPoint progressStart = card + QPoint(282 + 10, 144);

bool reddish(const QColor& c) { return c.red() > 170 && c.green() < 80 && c.blue() < 80; }

TEST(RecordPlayerRender, TheCardPlayingIdleAndWithACover) {
    QTemporaryDir home;
    const QStringList env{"HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.path() + "/config", "LC_ALL=C.UTF-8", "LANGUAGE="};
    QImage blue(300, 300, QImage::Format_RGB32);
    blue.fill(QColor(0x20, 0x60, 0xD0));
    const QString cover = home.filePath("cover.png");
    ASSERT_TRUE(blue.save(cover));
    const QString notImage = home.filePath("cover.txt");
    {
        QFile f(notImage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    struct Case {
        const char* name;
        QStringList args; // after the output path
        int scale;
        bool playing, cover;
        const char* golden;
    };
    const Case cases[] = {
        {"playing", {}, 1, true, false, "widget-playing.png"},
        {"playing at two pixels a point", {"--2x"}, 2, true, false, nullptr},
        {"idle", {"--idle"}, 1, false, false, "widget-idle.png"},
        {"with a cover", {cover}, 1, true, true, "widget-cover.png"},
        {"a cover file that is no picture", {notImage}, 1, true, false, nullptr},
        {"a cover and idle: the model has no track, so no cover", {cover, "--idle"}, 1, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = home.filePath(QString::fromLatin1(c.name).replace(' ', '-') + ".png");
        const QImage image = test::renderWith(QStringList{"--widget", out} + c.args, out, env);
        ASSERT_FALSE(image.isNull());
        ASSERT_EQ(image.size(), QSize(570, 360) * c.scale);
        auto at = [&](QPoint p) { return image.pixelColor(p * c.scale); };
        // Playing: the pause symbol leaves the red disc showing in the button's middle, and the
        // progress bar is red from its start; idle: the play symbol's white, and no bar.
        EXPECT_EQ(reddish(at(playMiddle)), c.playing);
        EXPECT_EQ(reddish(at(progressStart)), c.playing);
        const QColor l = at(label);
        const bool blueLabel = l.blue() > 180 && l.red() < 60;
        EXPECT_EQ(blueLabel, c.cover) << l.name().toStdString();
        EXPECT_EQ(reddish(l), !c.cover) << l.name().toStdString();
        if (c.golden) {
            test::expectGolden(image, QSize(285, 180), QString::fromLatin1(c.golden));
        }
        // The same bytes every run.
        const QString again = out + ".again.png";
        ASSERT_EQ(test::runTindlewick(QStringList{"--widget", again} + c.args, QString(), {}, env).status, 0);
        QFile a(out), b(again);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll());
    }
}

} // namespace
} // namespace tw
