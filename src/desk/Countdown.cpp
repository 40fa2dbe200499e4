/*
 * Picks the holiday line for a calendar day; the overloads taking seconds first turn the moment
 * into a local date, then hand it on.
 */
#include "desk/Countdown.h"

#include <QDateTime>
#include <cmath>

namespace tw::Countdown {

QString line(QDate day, Language language) {
    if (!day.isValid()) return QString();
    if (day.month() == 1 && day.day() == 1) return localized(QStringLiteral("Happy New Year!"), language);
    if (day.month() == 12 && day.day() == 25) return localized(QStringLiteral("Merry Christmas!"), language);
    if (day.month() == 12 && day.day() > 25) return localized(QStringLiteral("Happy holidays"), language);
    // The greetings above have taken the 25th and later, so this is at least 1: 20 December gives
    // 5.
    const qint64 days = day.daysTo(QDate(day.year(), 12, 25));
    if (days == 1) return localized(QStringLiteral("Christmas is tomorrow"), language);
    return fill(localized(QStringLiteral("%d days to Christmas"), language), {}, {days}, language);
}

QString line(double seconds, const QTimeZone& zone, Language language) {
    // Beyond this QDateTime has no date to give (and a double no whole second).
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e15) return QString();
    // Rounding down, not toward zero, keeps a moment just before the epoch on its own day: -0.5
    // becomes -1.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(seconds)) * 1000, zone);
    return line(at.date(), language);
}

QString line(double seconds) { return line(seconds, QTimeZone::systemTimeZone(), Lang::shared().current()); }

} // namespace tw::Countdown
