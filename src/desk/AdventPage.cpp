#include "desk/AdventPage.h"

#include <algorithm>

namespace tw {

AdventPage::AdventPage(QDate day, int turned, int firstWeekday, Language language) : today(day) {
    if (!today.isValid()) today = QDate(2001, 1, 1);
    firstWeekday = std::clamp(firstWeekday, 1, 7);
    // Turning is unlimited in the card, but a year beyond a few thousand has no calendar worth
    // showing; the page stays within QDate's comfortable range.
    turned = std::clamp(turned, -12 * 5000, 12 * 5000);
    shown = QDate(today.year(), today.month(), 1).addMonths(turned);
    days = shown.daysInMonth();
    leading = (weekday(shown) - firstWeekday + 7) % 7;
    rows = (leading + days + 6) / 7;
    christmasDay = today.month() == 12 && today.day() == 25;

    const QLocale loc = locale(language);
    const QString name = loc.standaloneMonthName(shown.month(), QLocale::LongFormat);
    monthName = name.isEmpty() ? name : loc.toUpper(name.left(1)) + name.mid(1);
    year = QString::number(shown.year());
    for (int i = 0; i < 7; ++i) {
        // Symbol i of a list that starts on Sunday; Qt numbers Monday 1 ... Sunday 7.
        const int sundayFirst = (i + firstWeekday - 1) % 7;
        weekdays[i] = loc.standaloneDayName(sundayFirst == 0 ? 7 : sundayFirst, QLocale::NarrowFormat);
    }
}

double AdventPage::height() const { return 296 - 30 * (6 - std::clamp(rows, 4, 6)); }

AdventPage::Cell AdventPage::cell(int row, int column) const {
    const int d = 7 * row + column - leading + 1;
    if (d < 1 || d > days) return {};
    Cell c;
    c.day = d;
    const bool december = shown.month() == 12;
    c.today = shown.year() == today.year() && shown.month() == today.month() && d == today.day();
    c.christmasEve = december && d == 24;
    c.christmasDay = december && d == 25;
    c.opened = december && d <= 24 && shown.year() == today.year() && today.month() == 12 && d < today.day();
    return c;
}

} // namespace tw
