/*
 * Runs the program's panel render as a separate process and checks the picture it writes: width,
 * corner colours, and agreement between the normal and double sizes. The runs share one temporary
 * configuration folder, handed over through the environment, whose settings file must come out
 * byte for byte as it went in. Two of the pictures are kept from the loop for a pixel comparison
 * after it.
 */
#include "RunBinary.h"

#include "cli/PanelRender.h"
#include "support/TestPlatform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tw;

namespace {

// A file that can't be opened gives an empty array, so settings deleted by a render would show up
// as a difference from the bytes taken before.
QByteArray settingsBytes(const QString& config) {
    QFile f(config + "/Tindlewick/settings.json");
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

} // namespace

TEST(PanelRender, IsThePanelAtItsFittingSizeOnTheGreyOfItsLook) {
    QTemporaryDir dir, config;
    // Some settings of the user's, which the render reads and leaves as they are.
    QDir().mkpath(config.path() + "/Tindlewick");
    {
        // The inner block closes the file, which flushes it before settingsBytes and the program
        // read it.
        QFile f(config.path() + "/Tindlewick/settings.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"enabled": false, "notesCard": false, "panelPage": "snow"})");
    }
    const QByteArray before = settingsBytes(config.path());
    const QStringList env{"XDG_CONFIG_HOME=" + config.path()};
    const QString out = dir.path() + "/panel.png";
    struct Case {
        QStringList args;
        int width;
        QColor corner;
    };
    const Case cases[] = {
        {{"--panel", out}, 344, QColor(41, 41, 41)},
        {{"--panel", out, "--light"}, 344, QColor(237, 237, 237)},
        {{"--panel", out, "--2x"}, 688, QColor(41, 41, 41)},
        {{"--windows", "--panel", out, "--light", "--2x"}, 688, QColor(237, 237, 237)}, // before "--windows"
    };
    QImage plain, twice;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const QImage written = test::renderWith(c.args, out, env);
        ASSERT_FALSE(written.isNull());
        ASSERT_EQ(written.width(), c.width);
        EXPECT_GT(written.height(), c.width);
        // Opposite corners are checked, so the grey has to reach right across the picture.
        EXPECT_EQ(written.pixelColor(0, 0), c.corner);
        EXPECT_EQ(written.pixelColor(written.width() - 1, written.height() - 1), c.corner);
        if (c.args.size() == 2) plain = written;
        // Both "--light" and "--2x" make three arguments; only the width of 688 tells them apart.
        if (c.args.size() == 3 && c.width == 688) twice = written;
        written.save(test::outputPath(QStringLiteral("panel-%1.png").arg(c.args.mid(2).join(""))));
    }
    EXPECT_EQ(settingsBytes(config.path()), before);

    // Twice the size, and the same picture when scaled down: nothing is drawn at a fixed pixel
    // size.
    ASSERT_EQ(twice.size(), plain.size() * 2);
    // Smooth scaling to half size blends neighbouring pixels, so edges differ slightly from the
    // plain render even when the drawing is the same.
    const QImage down = twice.scaled(plain.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
    const QImage one = plain.convertToFormat(QImage::Format_RGB32);
    double total = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            const QRgb a = one.pixel(x, y), b = down.pixel(x, y);
            total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    // The mean difference per colour channel, in levels of 0 to 255. If every pixel were off by 5
    // in red, green and blue, the total would be 15 per pixel and the result 5, which passes.
    EXPECT_LT(total / (3.0 * one.width() * one.height()), 6.0);

    const auto failed = test::runTindlewick({"--panel", "/nonexistent-folder/panel.png"}, {}, {}, env);
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.out.startsWith("failed: ")) << failed.out.toStdString();
}
