// What the elf says: the bubble's line and its 2.6 s, and the lines he picks from.
#include "app/L10n.h"
#include "app/Prefs.h"
#include "cabin/ElfLife.h"
#include "support/TestPlatform.h"

#include <QDateTime>
#include <QSet>
#include <gtest/gtest.h>

namespace tw {
namespace {

// The queue and the clock belong to the one platform shared by the whole test process, so
// callbacks and time left over from one test are still there in the next. The fixture below deals
// with both.
ManualQueue& queue() { return test::sharedPlatform().queue; }
ManualClock& clock() { return test::sharedPlatform().clock; }

// Puts the wall clock at `hour`:30 local time on a December day.
void setLocalHour(int hour) {
    // The date and time are local, so the hour asked for is the local hour in whatever zone the
    // machine runs.
    clock().setWall(double(QDateTime(QDate(2026, 12, 17), QTime(hour, 30)).toSecsSinceEpoch()));
}

class ElfSpeech : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs what earlier tests left due, so that it does not fire in the middle of this one.
        queue().runPending();
        wall_ = clock().wall();
        // Snow adds a line to choose from, so each test starts without it; one test turns it on
        // and does not turn it off.
        Prefs::shared().snow = false;
    }
    void TearDown() override {
        Lang::shared().trial = std::nullopt;
        clock().setWall(wall_);
    }
    double wall_ = 0;
};

TEST_F(ElfSpeech, ALineShowsFor2Point6SecondsAfterTheLastSay) {
    ElfLife life(1);
    life.say(QStringLiteral("Cocoa?"));
    EXPECT_EQ(life.words(), std::optional<QString>(QStringLiteral("Cocoa?")));
    clock().advance(2);
    queue().runPending();
    life.say(QStringLiteral("Nice lights."));
    EXPECT_EQ(life.words(), std::optional<QString>(QStringLiteral("Nice lights.")));
    // 4.59 s after the first say and 2.59 s after the second: the first line's hush would have
    // come at 2.6 s, the second's is due at 4.6 s.
    clock().advance(2.59);
    queue().runPending();
    EXPECT_EQ(life.words(), std::optional<QString>(QStringLiteral("Nice lights."))) << "the first hush was cancelled";
    clock().advance(0.02);
    queue().runPending();
    EXPECT_FALSE(life.words().has_value()) << "gone 4.6 s after the first";

    // While away nothing is said.
    life.away = true;
    life.say(QStringLiteral("Oh, a little snowman!"));
    EXPECT_FALSE(life.words().has_value());

    // A life let go before its line is cleared is not touched.
    auto gone = std::make_unique<ElfLife>(2);
    gone->say(QStringLiteral("Cocoa?"));
    gone.reset();
    // Past the 2.6 s, so a hush still queued for the destroyed life would come due here.
    clock().advance(3);
    EXPECT_NO_FATAL_FAILURE(queue().runPending());
}

TEST_F(ElfSpeech, TheLinesDependOnTheHourTheMusicAndTheSnow) {
    struct Case {
        int hour;
        bool music, snow;
        int count;
    } cases[] = {{11, false, false, 9}, {21, false, false, 9}, {0, false, false, 11}, {4, false, false, 11},
                 {10, false, false, 10}, {22, false, false, 10}, {14, true, false, 10}, {14, false, true, 10},
                 {3, true, true, 13}};
    // Nine lines are there at any hour; night, morning, music and snow add one each. Hours 0 to 4
    // count as both night and morning, so 3:00 with music and snow gives 9 + 2 + 1 + 1 = 13.
    for (const Case& c : cases) EXPECT_EQ(ElfLife::lineCount(c.hour, c.music, c.snow), c.count) << c.hour;

    // What the lives pick: by 15:00 without snow the nine always-lines; at 03:00 with snow the
    // night's, the morning's and the snow's too.
    const auto picked = [](int hour) {
        setLocalHour(hour);
        QSet<QString> lines;
        // One life shows one pick, so many seeds are needed for every line to turn up at least
        // once.
        for (std::uint64_t seed = 0; seed < 400; ++seed) {
            ElfLife life(seed);
            lines.insert(life.line(QStringLiteral("Pip")));
        }
        return lines;
    };
    const QSet<QString> day = picked(15);
    EXPECT_EQ(day.size(), 9);
    EXPECT_TRUE(day.contains(QStringLiteral("Hi! I'm Pip.")));
    Prefs::shared().enabled = true;
    Prefs::shared().snow = true;
    const QSet<QString> night = picked(3);
    // One fewer than the 13 above, as no music is playing.
    EXPECT_EQ(night.size(), 12);
    for (const char* l : {"Good morning!", "Up late, aren't we?", "Look at it come down!"})
        EXPECT_TRUE(night.contains(QString::fromUtf8(l))) << l;
}

TEST_F(ElfSpeech, InSpanishTheGreetingIsFilledAndTheOthersTranslatedWhenSaid) {
    Lang::shared().trial = Language::spanish;
    setLocalHour(15);
    // Built with the same lookup and fill, so the test holds no Spanish wording. The assertion
    // after it makes sure a translation exists; without one, the English greeting would match.
    const QString greeting = fill(localized(QStringLiteral("Hi! I'm %@."), Language::spanish), {QStringLiteral("Pip")}, {},
                                  Language::spanish);
    ASSERT_NE(greeting, QStringLiteral("Hi! I'm Pip."));
    bool sawGreeting = false;
    for (std::uint64_t seed = 0; seed < 200 && !sawGreeting; ++seed) {
        ElfLife life(seed);
        sawGreeting = life.line(QStringLiteral("Pip")) == greeting;
    }
    EXPECT_TRUE(sawGreeting);
    ElfLife life(1);
    // The line goes in as English and is read back in Spanish.
    life.say(QStringLiteral("Merry Christmas!"));
    ASSERT_TRUE(life.words());
    EXPECT_EQ(*life.words(), localized(QStringLiteral("Merry Christmas!"), Language::spanish));
    EXPECT_NE(*life.words(), QStringLiteral("Merry Christmas!"));
}

} // namespace
} // namespace tw
