#pragma once

#include <QImage>
#include <QString>

namespace tw::Snapshot {

// Writes a render as PNG and reports it: "wrote " and the path, status 0; or, when the file
// could not be written, "failed: " with the reason, status 1.
int writeRender(const QImage& image, const QString& path);

// The pixels per point of a render: 2 with "--2x", else the offscreen display's own.
double renderScale(bool twice);

} // namespace tw::Snapshot
