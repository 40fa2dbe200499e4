#include "app/Look.h"
#include "cli/Golden.h"
#include "cli/RunBinary.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace tw {
namespace {

// "--director": the director panel's content as the command line writes it, light or dark, at
// one or two pixels a point; the settings it reads are left as they were.
TEST(DirectorRender, ThePanelLightOrDarkAtEitherScale) {
    QTemporaryDir home;
    const QString config = home.path() + "/config";
    const QStringList env{"HOME=" + home.path(), "XDG_CONFIG_HOME=" + config, "LANGUAGE=", "LC_ALL=C.UTF-8"};
    ASSERT_TRUE(QDir().mkpath(config + "/Tindlewick"));
    const QByteArray settings = R"({"prefsVersion": 2, "enabled": true, "snow": false, "notes": true, "rhythm": "music"})";
    {
        QFile f(config + "/Tindlewick/settings.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(settings);
    }
    struct Case {
        QStringList args;
        QSize size;
        bool dark;
    };
    const QString out = home.filePath("director.png");
    for (const Case& c : {Case{{"--director", out}, {392, 700}, false}, Case{{"--director", out, "--2x"}, {784, 1400}, false},
                          Case{{"--director", out, "--dark"}, {392, 700}, true}}) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const QImage image = test::renderWith(c.args, out, env);
        ASSERT_FALSE(image.isNull());
        ASSERT_EQ(image.size(), c.size);
        const double k = c.size.width() / 392.0;
        // The window's colour in the margin, the badge's red disc, a big button's solid red.
        const QColor margin = image.pixelColor(QPoint(4, 4) * k);
        EXPECT_EQ(margin.lightness() < 128, c.dark) << margin.name().toStdString();
        const QColor red = Brand::red();
        for (QPointF p : {QPointF(18, 30), QPointF(40, 200)}) {
            const QColor got = image.pixelColor((p * k).toPoint());
            EXPECT_LT(std::abs(got.red() - red.red()) + std::abs(got.green() - red.green()) + std::abs(got.blue() - red.blue()), 12)
                << got.name().toStdString() << " at " << p.x() << "," << p.y();
        }
        if (c.size.width() == 392 && !c.dark) test::expectGolden(image, QSize(196, 350), QStringLiteral("director.png"));
    }
    // The same bytes on every run, and the settings untouched.
    const QString again = home.filePath("again.png");
    ASSERT_EQ(test::runTindlewick({"--director", again, "--dark"}, QString(), {}, env).status, 0);
    QFile a(out), b(again), s(config + "/Tindlewick/settings.json");
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && s.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    EXPECT_EQ(s.readAll(), settings);

    const test::Ran failed = test::runTindlewick({"--director", "/nonexistent-folder/director.png"}, QString(), {}, env);
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.out.startsWith("failed: couldn't write /nonexistent-folder/director.png")) << failed.out.toStdString();
}

} // namespace
} // namespace tw
