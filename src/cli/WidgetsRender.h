#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace tw::Snapshot {

// The three desk cards in a row as they stand on the desktop (notes, advent calendar, clock;
// top-aligned, 18 points apart, 56 points of background around them) over the "snowday"
// painting. With a date ("yyyy-MM-dd") the cards show that day
// at 10:10:36 local time; a date that does not parse leaves the real now.
QImage widgetsPicture(double scale);
int widgets(const QString& path, const std::optional<QString>& date, bool twice);

// Sets the moment the cards show from a "yyyy-MM-dd" date text; false when it does not parse.
bool pretendDate(const QString& date);

} // namespace tw::Snapshot
