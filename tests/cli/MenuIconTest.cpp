#include "RunBinary.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tw;

namespace {
bool dark(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 100; }
} // namespace

TEST(MenuIconRender, WritesTheCaneOnWhiteWithoutADisplay) {
    QTemporaryDir dir;
    struct Case {
        QStringList extra;
        int pixels;
    };
    for (const Case& c : {Case{{}, 176}, Case{{"--2x"}, 352}}) {
        const QString out = dir.path() + QStringLiteral("/icon%1.png").arg(c.pixels);
        const QImage img = test::renderWith(QStringList{"--menuicon", out} + c.extra, out);
        ASSERT_FALSE(img.isNull());
        ASSERT_EQ(img.size(), QSize(c.pixels, c.pixels));
        const double s = c.pixels / 176.0;
        // Points of the 18-point drawing map to 16 + 8 p in the picture.
        auto at = [&](double px, double py, auto check) { return check(img, int((16 + 8 * px) * s), int((16 + 8 * py) * s)); };
        EXPECT_FALSE(at(1, 1, dark)) << "white around the cane";
        EXPECT_FALSE(at(17, 17, dark));
        EXPECT_FALSE(at(10.3, 10, dark)) << "inside the hook, below its top, is empty";
        EXPECT_FALSE(at(14.2, 15, dark)) << "the hook ends high on the right";
        // The shank's outline on the left, at mid height, and the hook's top.
        EXPECT_TRUE(at(6.4 - 1.9, 12, dark));
        EXPECT_TRUE(at(10.3, 2.8 - 1.9, dark));
        // Stripes cross the shank: walking up its centre line meets dark and light by turns.
        int changes = 0;
        bool last = at(6.4, 15.8, dark);
        for (double y = 15.8; y > 7; y -= 0.1) {
            const bool d = at(6.4, y, dark);
            changes += d != last;
            last = d;
        }
        EXPECT_GE(changes, 4);
    }
}

TEST(MenuIconRender, AnUnwritablePathIsAFailureNotASuccess) {
    const auto ran = test::runTindlewick({"--menuicon", "/nonexistent-folder/icon.png"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_TRUE(ran.out.startsWith("failed: couldn't write /nonexistent-folder/icon.png")) << ran.out.toStdString();
    EXPECT_FALSE(ran.out.contains("wrote"));
}
