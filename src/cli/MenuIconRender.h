#pragma once

#include <QImage>
#include <QString>

namespace tw::Snapshot {

// The menu icon as the "--menuicon" mode draws it: 176 by 176 points on white.
QImage menuIconPicture(double scale);
int renderMenuIcon(const QString& path, bool twice);

} // namespace tw::Snapshot
