#pragma once

#include "app/L10n.h"

#include <QDate>
#include <QString>
#include <array>

namespace tw {

// One page of the advent calendar card: the month `turned` months away from today's, laid out
// in week rows that begin on the system's first weekday. Worked out afresh for every drawing;
// calendar arithmetic on plain dates only, so no time of day or daylight saving can shift a day.
struct AdventPage {
    // Weekdays as the calendar numbers them: 1 = Sunday ... 7 = Saturday.
    static int weekday(QDate date) { return date.dayOfWeek() % 7 + 1; }

    // `firstWeekday` in the same numbering (1 = Sunday, 2 = Monday).
    AdventPage(QDate today, int turned, int firstWeekday, Language language);

    QDate today;
    QDate shown; // the 1st of the month shown
    int days = 0;
    int leading = 0; // empty slots before the 1st
    int rows = 0;
    bool christmasDay = false; // today is 25 December: the month name and countdown turn green

    // The content's height: 296 less 30 for each row short of six (236, 266 or 296).
    double height() const;
    static constexpr double width = 262;

    // The wide month name for a month-only format, capitalised, and the year without grouping.
    QString monthName;
    QString year;
    // The very short stand-alone weekday symbols, beginning with the first weekday.
    std::array<QString, 7> weekdays;

    struct Cell {
        int day = 0; // 0: an empty slot
        bool today = false;
        bool christmasEve = false;
        bool christmasDay = false;
        bool opened = false; // a December day before today's, up to the 24th, this year
        bool operator==(const Cell&) const = default;
    };
    // Slot `column` of week row `row`.
    Cell cell(int row, int column) const;
};

} // namespace tw
