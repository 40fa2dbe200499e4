/*
 * Checks the clock's arithmetic and texts without a widget: the digits with their AM or PM, the
 * locale they follow, the colon's blinking, the second hand's angle and the shift to local time.
 * Most tests run a table of independent cases. Two keep state from row to row: the locale test
 * changes the process's environment, and the second hand test moves a single hand through all its
 * steps.
 */
#include "desk/ClockTime.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(ClockTime, HoursFollowTheDeviceAndSymbolsTheLanguage) {
    struct Case {
        const char* name;
        // The pattern decides between 12 and 24 hours and whether the hour is padded; the language
        // decides only how AM and PM are written.
        QString pattern;
        int hour, minute;
        Language language;
        QString shownHour, shownMinute;
        // Empty when the pattern has no symbol, which differs from an empty text.
        std::optional<QString> ampm;
    };
    const QString japaneseAm = locale(Language::japanese).amText();
    // On a twelve-hour pattern hour 0 shows as 12 and 13 as 1. A doubled letter pads the hour, 7
    // to 07, while a single one leaves 9 as it is. Minutes have two digits either way.
    const Case cases[] = {
        {"en_US just after midnight", ClockTime::hourPattern("en_US"), 0, 5, Language::english, "12", "05", QString("AM")},
        {"en_US at noon", ClockTime::hourPattern("en_US"), 12, 0, Language::english, "12", "00", QString("PM")},
        {"en_US after noon", ClockTime::hourPattern("en_US"), 13, 5, Language::english, "1", "05", QString("PM")},
        {"en_US at the last minute", ClockTime::hourPattern("en_US"), 23, 59, Language::english, "11", "59", QString("PM")},
        {"de_DE in the morning", ClockTime::hourPattern("de_DE"), 9, 5, Language::english, "09", "05", std::nullopt},
        {"de_DE at midnight", ClockTime::hourPattern("de_DE"), 0, 0, Language::german, "00", "00", std::nullopt},
        {"a single H", ClockTime::hourPattern("fi_FI"), 9, 5, Language::english, "9", "05", std::nullopt},
        {"en_US device, Japanese program", ClockTime::hourPattern("en_US"), 0, 5, Language::japanese, "12", "05", japaneseAm},
        {"twelve hours with the symbol first", ClockTime::hourPattern("zh_TW"), 15, 30, Language::english, "3", "30", QString("PM")},
        {"a padded twelve-hour pattern", "hh a", 7, 1, Language::english, "07", "01", QString("AM")},
        {"an a inside quotes is no symbol", "HH 'a'", 15, 1, Language::english, "15", "01", std::nullopt},
        {"an unknown locale falls back to a pattern", ClockTime::hourPattern("xx_YY"), 7, 1, Language::english, "07", "01",
         std::nullopt},
    };
    // Were the Japanese text also "AM", the case using it couldn't tell the program's language
    // from the device's.
    ASSERT_NE(japaneseAm, "AM");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClockTime t = ClockTime::make(c.hour, c.minute, c.pattern, locale(c.language));
        EXPECT_EQ(t.hour, c.shownHour);
        EXPECT_EQ(t.minute, c.shownMinute);
        EXPECT_EQ(t.ampm, c.ampm);
    }
}

// The device's locale for times comes from the environment in the system's own order.
TEST(ClockTime, DeviceLocaleFromTheEnvironment) {
    // The fields stand in order of precedence: the first variable that isn't empty wins.
    struct Case {
        const char* all;
        const char* time;
        const char* lang;
        QString name;
        QString hour; // of 09:05
    };
    // The encoding and the modifier are cut off, so fi_FI.UTF-8@euro gives fi_FI. A "C" in LC_TIME
    // counts as a choice of its own and isn't passed over for LANG.
    const Case cases[] = {
        {"", "de_DE.UTF-8", "en_US.UTF-8", "de_DE", "09"},
        {"en_US.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "en_US", "9"},
        {"", "", "fi_FI.UTF-8@euro", "fi_FI", "9"},
        {"", "C", "en_US.UTF-8", "en_US_POSIX", "9"},
    };
    // The environment belongs to the whole process, so the values are kept to be written back
    // after the loop. The checks inside are EXPECT, not ASSERT, since an early return would skip
    // that.
    const QByteArray saved[] = {qgetenv("LC_ALL"), qgetenv("LC_TIME"), qgetenv("LANG")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        qputenv("LC_ALL", c.all);
        qputenv("LC_TIME", c.time);
        qputenv("LANG", c.lang);
        EXPECT_EQ(ClockTime::deviceLocale(), c.name);
        // The language stays English throughout, so a change from 09 to 9 can come only from the
        // environment, which has to be read anew at each call.
        EXPECT_EQ(ClockTime(QTime(9, 5), Language::english).hour, c.hour);
    }
    qputenv("LC_ALL", saved[0]);
    qputenv("LC_TIME", saved[1]);
    qputenv("LANG", saved[2]);
}

TEST(ClockTime, ColonBlinksOnWholeSeconds) {
    struct Case {
        double seconds;
        double opacity;
    };
    // Whole seconds are counted from referenceDate: even ones show the colon fully, odd ones at
    // 0.35. Half a second before it belongs to second -1, which is odd, so the count must round
    // down and not toward zero.
    const Case cases[] = {
        {referenceDate, 1},        {referenceDate + 0.99, 1},   {referenceDate + 1, 0.35},
        {referenceDate - 0.5, 0.35}, {referenceDate + 3600, 1}, {1'796'000'001.5, 0.35},
    };
    // std::fixed writes out the seconds in a failure message; the default format would shorten the
    // large ones to an exponent.
    for (const Case& c : cases) EXPECT_EQ(colonOpacity(c.seconds), c.opacity) << std::fixed << c.seconds;
}

TEST(ClockTime, TheSecondHandTicksOnlyOneSecondForward) {
    struct Step {
        double seconds;
        bool tick;
        double degrees;
    };
    // The angle is the whole second times 6, not wrapped at 360: 100.2 gives 600 and 101.0 gives
    // 606. A tick is reported only when the whole second is exactly one more than the last, as
    // from 101.0 to 102.5.
    const Step steps[] = {
        {100.2, false, 600},  // first show: set at once
        {100.9, false, 600},  // the same second
        {101.0, true, 606},   // one second on: a tick
        {102.5, true, 612},
        {159.0, false, 954},  // a jump ahead (a suspend): set at once
        {160.0, true, 960},   // the full minute: forward, never back to 0
        {-3440.0, false, -20640}, // local time an hour back: set at once, no spin back
        {-3439.0, true, -20634},
        {NAN, false, -20634},  // not a time: the hand stays
    };
    // One hand goes through all the rows, so each result depends on the row before it and their
    // order matters.
    SecondHand hand;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.seconds);
        // Must come before degrees(), since this call is what moves the hand.
        EXPECT_EQ(hand.moveTo(s.seconds), s.tick);
        EXPECT_EQ(hand.degrees(), s.degrees);
    }
}

TEST(ClockTime, LocalSecondsAddTheZonesOffsetAtThatMoment) {
    // 2026-07-01 12:00 UTC, summer in Berlin (UTC+2), and 2026-01-01 12:00 UTC (UTC+1).
    const double summer = 1782907200, winter = 1767268800;
    // One zone gives 7200 in July and 3600 in January, so an offset taken once, or from the
    // present moment, would fail one of the two.
    EXPECT_EQ(localSeconds(summer, QTimeZone("Europe/Berlin")), summer - referenceDate + 7200);
    EXPECT_EQ(localSeconds(winter, QTimeZone("Europe/Berlin")), winter - referenceDate + 3600);
    EXPECT_EQ(localSeconds(winter, QTimeZone("UTC")), winter - referenceDate);
}

} // namespace
} // namespace tw
