// "--welcome" and "--welcome-live": the steps and seconds they read, the pictures they write,
// and what they leave alone.
#include "Golden.h"
#include "RunBinary.h"

#include "cli/WelcomeRender.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tw;
using Step = Welcome::Step;

TEST(WelcomeRender, ReadsAStepFromItsIntegerTextAndTheFirstFromAnythingElse) {
    struct Case {
        std::optional<QString> word;
        Step step;
    };
    const Case cases[] = {
        {std::nullopt, Step::language}, {"0", Step::language}, {"3", Step::desk},        {"6", Step::record},
        {"nine", Step::language},       {"9", Step::language}, {"-1", Step::language},   {"7", Step::language},
        {"99999999999999999999", Step::language},              {"2.5", Step::language}, {"", Step::language},
        // A sign and digits, nothing else: no blank on either side, no point, no other digits.
        {"+3", Step::desk}, {"-0", Step::language}, {"05", Step::wallpaper}, {" 3", Step::language},
        {"3 ", Step::language}, {"+ 3", Step::language}, {"3.0", Step::language}, {"3e0", Step::language},
        {"+", Step::language}, {"-", Step::language}, {"+-3", Step::language}, {"0x3", Step::language},
        {QString::fromUtf8("\u0663"), Step::language}, {QString::fromUtf8("\uff13"), Step::language},
        // Past the 64-bit range there is no number, not one wrapped round to a step (2^64 + 3).
        {"18446744073709551619", Step::language},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word.value_or("(none)").toStdString());
        EXPECT_EQ(Snapshot::welcomeStep(c.word), c.step);
    }
}

TEST(WelcomeRender, BoundsTheLiveSeconds) {
    struct Case {
        std::optional<QString> word;
        double seconds;
    };
    const Case cases[] = {
        {std::nullopt, 6}, {"nan", 6}, {"NaN", 6}, {"inf", 6},  {"-inf", 6},     {"soon", 6},
        {"1", 1},          {"0.5", 0.5}, {"-3", 0}, {"600", 600}, {"601", 600}, {"1e300", 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word.value_or("(none)").toStdString());
        EXPECT_EQ(Snapshot::welcomeSeconds(c.word), c.seconds);
    }
}

TEST(WelcomeRender, WritesTheStepTheSameEachTimeAndLeavesTheSettingsAlone) {
    QTemporaryDir dir, config;
    QDir().mkpath(config.path() + "/Tindlewick");
    const QString settings = config.path() + "/Tindlewick/settings.json";
    {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"enabled": false, "welcomed": false, "rhythm": "music"})");
    }
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes(settings);
    const QStringList env{"XDG_CONFIG_HOME=" + config.path()};
    const QString out = dir.path() + "/welcome.png";
    struct Case {
        QStringList args;
        int side;
        bool dark;
    };
    const Case cases[] = {
        {{"--welcome", out}, 640, false},
        {{"--welcome", out, "3", "--dark"}, 640, true},
        {{"--welcome", out, "--2x", "2"}, 1280, false},
        {{"--welcome", out, "nine"}, 640, false},
    };
    QByteArray first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const QImage written = test::renderWith(c.args, out, env);
        ASSERT_FALSE(written.isNull());
        EXPECT_EQ(written.size(), QSize(c.side, c.side));
        // The footer's corner is the window colour of the look.
        EXPECT_EQ(qGray(written.pixel(2, c.side - 2)) < 128, c.dark);
        if (first.isEmpty()) first = bytes(out);
    }
    // Step 0 again: the same bytes, and "nine" gave step 0.
    EXPECT_EQ(bytes(out), first);
    EXPECT_EQ(bytes(settings), before);
}

TEST(WelcomeRender, TheLiveWindowNeedsADisplay) {
    const auto ran = test::runTindlewick({"--welcome-live", "2", "1"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "failed: no display\n");
}

// Every step, and the snowing and desk steps dark at two pixels a point. The desk steps show the
// cabin, the elf beside it, the snowman, the record player and the cards.
TEST(WelcomeRender, StepsAsTheyLook) {
    for (Step step : {Step::language, Step::lights, Step::snow, Step::desk, Step::sound, Step::wallpaper, Step::record}) {
        SCOPED_TRACE(int(step));
        const QImage picture = Snapshot::welcome(step, false, 1);
        ASSERT_EQ(picture.size(), QSize(640, 640));
        test::expectGolden(picture, QSize(160, 160), QStringLiteral("welcome-%1.png").arg(int(step)));
    }
    for (Step step : {Step::snow, Step::desk}) {
        SCOPED_TRACE(int(step));
        const QImage twice = Snapshot::welcome(step, true, 2);
        ASSERT_EQ(twice.size(), QSize(1280, 1280));
        test::expectGolden(twice, QSize(160, 160), QStringLiteral("welcome-%1-dark-2x.png").arg(int(step)));
    }
}
