#pragma once

#include "app/L10n.h"

#include <QDate>
#include <QString>
#include <QTimeZone>

// The one-line holiday greeting, or the days left until Christmas, for a moment.
namespace tw::Countdown {

// For the local day of the wall-clock moment `seconds` (since the epoch) in `zone`, in
// `language`: "Happy New Year!" on 1 January, "Merry Christmas!" on the 25th, "Happy holidays"
// from the 26th to the 31st, else the days to the 25th counted on the calendar (so a change of
// daylight saving in between never shifts it). Empty when the moment has no date.
QString line(double seconds, const QTimeZone& zone, Language language);
// The same for a local date.
QString line(QDate day, Language language);
// In the system's time zone and the language in force.
QString line(double seconds);

} // namespace tw::Countdown
