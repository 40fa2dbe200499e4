#include "desk/Countdown.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace tw {
namespace {

double at(const char* local, const char* zone) {
    const QTimeZone z(zone);
    return QDateTime(QDateTime::fromString(QString::fromLatin1(local), Qt::ISODate).date(),
                     QDateTime::fromString(QString::fromLatin1(local), Qt::ISODate).time(), z)
               .toSecsSinceEpoch();
}

TEST(Countdown, LineForTheLocalDay) {
    struct Case {
        const char* name;
        double moment;
        const char* zone;
        Language language;
        QString line;
    };
    const Case cases[] = {
        {"the last minute of the year", at("2025-12-31T23:59:00", "Europe/Berlin"), "Europe/Berlin", Language::english, "Happy holidays"},
        {"one minute later", at("2026-01-01T00:00:00", "Europe/Berlin"), "Europe/Berlin", Language::english, "Happy New Year!"},
        {"2 January of a common year", at("2025-01-02T12:00:00", "UTC"), "UTC", Language::english, "357 days to Christmas"},
        {"2 January of a leap year", at("2024-01-02T12:00:00", "UTC"), "UTC", Language::english, "358 days to Christmas"},
        {"24 December just after midnight", at("2025-12-24T00:00:01", "UTC"), "UTC", Language::english, "Christmas is tomorrow"},
        {"24 December at the last second", at("2025-12-24T23:59:59", "UTC"), "UTC", Language::english, "Christmas is tomorrow"},
        {"25 December at midnight", at("2025-12-25T00:00:00", "America/New_York"), "America/New_York", Language::english, "Merry Christmas!"},
        {"26 December", at("2025-12-26T08:00:00", "UTC"), "UTC", Language::english, "Happy holidays"},
        {"30 November", at("2025-11-30T18:00:00", "UTC"), "UTC", Language::english, "25 days to Christmas"},
        {"1 December", at("2025-12-01T00:30:00", "UTC"), "UTC", Language::english, "24 days to Christmas"},
        // The spring and autumn changes of 2026 in New York lie between 1 March and Christmas.
        {"across both changes of daylight saving, just after midnight", at("2026-03-01T00:00:30", "America/New_York"), "America/New_York",
         Language::english, "299 days to Christmas"},
        {"the day of the spring change", at("2026-03-08T23:30:00", "America/New_York"), "America/New_York", Language::english,
         "292 days to Christmas"},
        // 10:30 on the 23rd in Greenwich is 00:30 on the 24th at UTC+14.
        {"just after local midnight far east", at("2025-12-23T10:30:00", "UTC"), "Pacific/Kiritimati", Language::english,
         "Christmas is tomorrow"},
        {"the same moment in Greenwich", at("2025-12-23T10:30:00", "UTC"), "UTC", Language::english, "2 days to Christmas"},
        {"the same moment far west", at("2025-12-23T10:30:00", "UTC"), "Pacific/Pago_Pago", Language::english,
         "3 days to Christmas"},
        {"not a number", std::nan(""), "UTC", Language::english, ""},
        {"beyond any calendar", 1e300, "UTC", Language::english, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Countdown::line(c.moment, QTimeZone(c.zone), c.language), c.line);
    }
}

TEST(Countdown, TheCountIsFilledIntoTheTranslation) {
    const double moment = at("2025-11-30T18:00:00", "UTC");
    const QString spanish = Countdown::line(moment, QTimeZone("UTC"), Language::spanish);
    const QString format = localized("%d days to Christmas", Language::spanish);
    ASSERT_NE(format, "%d days to Christmas");
    EXPECT_EQ(spanish, QString(format).replace("%d", "25"));
    EXPECT_EQ(Countdown::line(at("2025-12-24T09:00:00", "UTC"), QTimeZone("UTC"), Language::german),
              localized("Christmas is tomorrow", Language::german));
}

} // namespace
} // namespace tw
