#pragma once

#include "app/L10n.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace tw {

// The texts of one moment on the clock card: the hour as the device shows hours (12 or 24,
// padded or not, from the device's own locale), two-digit minutes, and the AM/PM symbol in the
// program's language when the device counts twelve hours.
struct ClockTime {
    QString hour;
    QString minute;
    std::optional<QString> ampm;

    // For a local time, the device's hour pattern and the program's language.
    ClockTime(const QTime& local, Language language);
    // The same with the hour pattern and the locale of the symbols given.
    static ClockTime make(int hour, int minute, const QString& pattern, const QLocale& symbols);

    // The pattern the locale `name` ("en_US") uses for an hour alone, the one ICU's pattern
    // generator builds from the skeleton "j"; "HH" when it builds none. Cached per locale.
    static QString hourPattern(const QString& name);
    // The device's locale for times: LC_ALL, else LC_TIME, else LANG, without encoding or
    // modifier; the system locale's name when none is set.
    static QString deviceLocale();

    // The day line: wide weekday, day and wide month in the language's own order (the skeleton
    // "EEEEMMMMd"), in the system's time zone, upper-cased by the language's rules.
    static QString dayLine(double wallSeconds, Language language);

    bool operator==(const ClockTime&) const = default;

private:
    ClockTime() = default;
};

// Seconds between the Unix epoch and 1 January 2001, 00:00 UTC, the clock's reference date.
constexpr double referenceDate = 978307200;

// The colon of the numbers face: opaque on even whole seconds since the reference date, faint
// on odd ones.
double colonOpacity(double wallSeconds);

// The second hand of the dial: 6° for every whole local second, never folded back to a turn,
// so it always moves forward. Only a step of exactly one second forward is animated (a tick);
// any other change (the first show, local time going back at the end of daylight saving or a
// clock change, a jump ahead after a suspend) sets the angle at once, so the hand never
// spins through every second in between.
class SecondHand {
public:
    // Moves the hand to `localSeconds`; answers whether the move is a tick to animate.
    bool moveTo(double localSeconds);
    double degrees() const { return 6.0 * static_cast<double>(shown_.value_or(0)); }

private:
    std::optional<long long> shown_;
};

// Seconds since the reference date plus the zone's offset from UTC at that moment.
double localSeconds(double wallSeconds, const QTimeZone& zone);

} // namespace tw
