/*
 * Checks the month page of the Advent calendar as plain data, without a widget. A page is built
 * from today's date, the number of months turned away from it, the first weekday and a language,
 * and is then only read. The tests go from the grid's size, through the marks on single days, to
 * the texts. No state passes from one case to the next, so rows can be added to the tables in any
 * order.
 */
#include "desk/AdventPage.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

// Counted from Sunday = 1, unlike QLocale's day numbers, where Monday is 1 and Sunday 7. The two
// must not be mixed up in the label checks below.
constexpr int sunday = 1, monday = 2;

TEST(AdventPage, RowsAndHeightOfAMonth) {
    struct Case {
        const char* name;
        QDate today;
        // Months away from today's month, negative for earlier ones, and the weekday of the
        // leftmost column.
        int turned, first;
        // leading counts the empty slots before the 1st; rows is leading plus the month's days,
        // divided by 7 and rounded up. August 2025 with Sunday first: 5 + 31 = 36, so 6 rows.
        int year, month, leading, rows;
        // Each row adds 30 to a fixed 116: four rows give 236, five 266 and six 296.
        double height;
    };
    // Turning counts from the month, not the day: two months on from 31 December is February,
    // which has no 31st. The case of 1200 months lands exactly 100 years later.
    const Case cases[] = {
        {"February 2026, Sunday first", {2026, 2, 10}, 0, sunday, 2026, 2, 0, 4, 236},
        {"February 2026, Monday first", {2026, 2, 10}, 0, monday, 2026, 2, 6, 5, 266},
        {"August 2025, Sunday first", {2025, 8, 3}, 0, sunday, 2025, 8, 5, 6, 296},
        {"turned to September", {2025, 8, 3}, 1, sunday, 2025, 9, 1, 5, 266},
        {"December 2025, Monday first", {2025, 12, 24}, 0, monday, 2025, 12, 0, 5, 266},
        {"turned back over a year", {2026, 1, 31}, -2, sunday, 2025, 11, 6, 6, 296},
        {"turned ahead over a year from the 31st", {2025, 12, 31}, 2, sunday, 2026, 2, 0, 4, 236},
        {"turned far", {2025, 12, 1}, 12 * 100, sunday, 2125, 12, 6, 6, 296},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AdventPage p(c.today, c.turned, c.first, Language::english);
        EXPECT_EQ(p.shown, QDate(c.year, c.month, 1));
        EXPECT_EQ(p.leading, c.leading);
        EXPECT_EQ(p.rows, c.rows);
        EXPECT_EQ(p.height(), c.height);
        // Every day of the month is in exactly one slot, in order.
        int next = 1;
        for (int r = 0; r < p.rows; ++r) {
            for (int col = 0; col < 7; ++col) {
                // Day 0 marks an empty slot and is skipped, so next moves on only at real days.
                if (const int d = p.cell(r, col).day) {
                    EXPECT_EQ(d, next++);
                }
            }
        }
        // Catches days missing at the end, which the loop alone would let pass, for example when
        // the last row is cut off.
        EXPECT_EQ(next - 1, p.days);
    }
}

TEST(AdventPage, DayCells) {
    using Cell = AdventPage::Cell;
    // Searches by day so that the cases needn't know the slot. A day found nowhere gives a blank
    // Cell, which then fails the comparison.
    auto find = [](const AdventPage& p, int day) {
        for (int r = 0; r < p.rows; ++r)
            for (int c = 0; c < 7; ++c)
                if (p.cell(r, c).day == day) return p.cell(r, c);
        return Cell{};
    };
    struct Case {
        const char* name;
        QDate today;
        int turned;
        int day;
        // In order: the day, whether it is today, the 24th's ring, the 25th's star, and the dot of
        // an opened door.
        Cell cell;
    };
    // A dot needs three things: today's own December, a day before today, and a day no later than
    // the 24th. Ring and star need only a December, so they stay when the page is turned by 12
    // months either way.
    const Case cases[] = {
        {"10 Dec: an earlier day is opened", {2025, 12, 10}, 0, 1, {1, false, false, false, true}},
        {"10 Dec: the day before", {2025, 12, 10}, 0, 9, {9, false, false, false, true}},
        {"10 Dec: today", {2025, 12, 10}, 0, 10, {10, true, false, false, false}},
        {"10 Dec: a later day", {2025, 12, 10}, 0, 11, {11, false, false, false, false}},
        {"10 Dec: the 24th", {2025, 12, 10}, 0, 24, {24, false, true, false, false}},
        {"10 Dec: the 25th", {2025, 12, 10}, 0, 25, {25, false, false, true, false}},
        {"24 Dec: the 24th is today", {2025, 12, 24}, 0, 24, {24, true, true, false, false}},
        {"24 Dec: the 23rd", {2025, 12, 24}, 0, 23, {23, false, false, false, true}},
        {"25 Dec: the 24th is opened", {2025, 12, 25}, 0, 24, {24, false, true, false, true}},
        {"25 Dec: the 25th is today", {2025, 12, 25}, 0, 25, {25, true, false, true, false}},
        {"31 Dec: the 26th is no door", {2025, 12, 31}, 0, 26, {26, false, false, false, false}},
        {"December of another year: no dots", {2025, 12, 10}, 12, 5, {5, false, false, false, false}},
        {"December of another year: no today", {2025, 12, 10}, 12, 10, {10, false, false, false, false}},
        {"December of another year: the ring", {2025, 12, 10}, -12, 24, {24, false, true, false, false}},
        {"December of another year: the star", {2025, 12, 10}, 12, 25, {25, false, false, true, false}},
        {"a past day of November has no mark", {2025, 11, 20}, 0, 3, {3, false, false, false, false}},
        {"November's 24th is no eve", {2025, 11, 20}, 0, 24, {24, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(find(AdventPage(c.today, c.turned, sunday, Language::english), c.day), c.cell);
    }
    // Slots before the 1st and after the last day are empty.
    const AdventPage aug(QDate(2025, 8, 3), 0, sunday, Language::english);
    // August 2025 begins on a Friday, so columns 0 to 4 are empty. The 31st is slot 5 + 30 = 35,
    // which is row 5, column 0.
    EXPECT_EQ(aug.cell(0, 4).day, 0);
    EXPECT_EQ(aug.cell(0, 5).day, 1);
    EXPECT_EQ(aug.cell(5, 0).day, 31);
    EXPECT_EQ(aug.cell(5, 1).day, 0);
    // The page shows March 2026, yet the flag is set: it follows today, not the month shown.
    EXPECT_TRUE(AdventPage(QDate(2025, 12, 25), 3, sunday, Language::english).christmasDay);
}

TEST(AdventPage, LabelsInTheLanguageColumnsFromTheSystem) {
    const AdventPage german(QDate(2025, 12, 10), 0, monday, Language::german);
    const QLocale de = locale(Language::german);
    // The first column follows the weekday passed in; the language gives only the letters.
    EXPECT_EQ(german.weekdays[0], de.standaloneDayName(1, QLocale::NarrowFormat)); // Monday
    EXPECT_EQ(german.weekdays[6], de.standaloneDayName(7, QLocale::NarrowFormat)); // Sunday
    EXPECT_EQ(german.monthName, "Dezember");
    const AdventPage english(QDate(2025, 12, 10), 0, sunday, Language::english);
    EXPECT_EQ(english.weekdays[0], "S");
    EXPECT_EQ(english.weekdays[1], "M");
    EXPECT_EQ(english.monthName, "December");
    EXPECT_EQ(english.year, "2025");
    // A locale whose month names are lower case shows them capitalised.
    EXPECT_EQ(AdventPage(QDate(2025, 12, 10), 0, monday, Language::spanish).monthName, "Diciembre");
    // A five-digit year stays whole and without the thousands separator that German number
    // formatting would put in.
    EXPECT_EQ(AdventPage(QDate(12025, 12, 10), 0, monday, Language::german).year, "12025");
}

} // namespace
} // namespace tw
