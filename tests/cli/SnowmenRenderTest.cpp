#include "cli/Golden.h"
#include "cli/RunBinary.h"

#include <QImage>
#include <gtest/gtest.h>

namespace tw {
namespace {

// "--snowman": the eight figures in two rows of four, as the command line writes them.
TEST(SnowmenRender, TheStagesAndDressesInTwoRows) {
    QTemporaryDir home;
    const QStringList env{"HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.path() + "/config", "LANGUAGE=", "LC_ALL=C.UTF-8"};
    const QString out = home.filePath("snowmen.png");
    const QImage image = test::renderWith({"--snowman", out}, out, env);
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(928, 632));

    // A point of the figure (its own coordinates) in the figure at `place` (0 to 7, row by row).
    auto at = [&](int place, QPointF figure) {
        const QPointF p = QPointF(24 + 220 * (place % 4), 24 + 292 * (place / 4) + 22) + figure;
        return image.pixelColor(p.toPoint());
    };
    auto near = [](const QColor& c, const QColor& want) {
        return std::abs(c.red() - want.red()) < 14 && std::abs(c.green() - want.green()) < 14 &&
               std::abs(c.blue() - want.blue()) < 14;
    };
    const QColor red(196, 43, 51), green(31, 122, 77), navy(39, 64, 122), black(38, 33, 31), white(255, 255, 255);
    struct Probe {
        const char* what;
        int place;
        QPointF figure;
        QColor colour;
    };
    const Probe probes[] = {
        {"the red scarf", 5, {100, 108}, red},
        {"the green scarf", 6, {100, 108}, green},
        {"the navy scarf", 7, {100, 108}, navy},
        {"the top hat", 5, {108, 44}, black},
        {"the bobble hat's dome", 6, {100, 55}, red},
        {"the Santa hat's cone", 7, {110, 45}, red},
        {"the Santa hat's pompom", 7, {151, 64}, white},
        {"the bottom ball of the first piece", 1, {96, 196}, white},
        {"the head of three pieces", 2, {104, 80}, white},
        {"the eye of six pieces", 3, {101, 79}, QColor(42, 37, 35)},
        {"the buttons of eight pieces", 4, {110, 138}, QColor(42, 37, 35)},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(near(at(p.place, p.figure), p.colour))
            << p.what << " is " << at(p.place, p.figure).name().toStdString();
    // Nothing built in the first place, and no hat before the tenth piece.
    EXPECT_FALSE(near(at(0, {96, 196}), white));
    EXPECT_FALSE(near(at(4, {108, 44}), black));

    test::expectGolden(image, QSize(464, 316), QStringLiteral("snowmen.png"));
    // The same bytes every run.
    const QString again = home.filePath("again.png");
    ASSERT_EQ(test::runTindlewick({"--snowman", again}, QString(), {}, env).status, 0);
    QFile a(out), b(again);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

} // namespace
} // namespace tw
