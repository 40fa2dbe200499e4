#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace tw::Snapshot {

// One of the program's paintings drawn at `size` pixels, filled and centred, for a render's
// background; nothing for an id that names no painting.
std::optional<QImage> painting(const QString& id, QSize size);

// The "--fit" mode: prepares painting `id` at `width` by `height` pixels into `out`. Prints
// "wrote " and the path, status 0; or "failed: " and why, status 1. A painting that does not
// exist ends with status 1 and prints nothing.
int fit(const QString& out, const QString& id, double width, double height);

} // namespace tw::Snapshot
