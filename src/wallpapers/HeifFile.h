#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

class QIODevice;

namespace tw::HeifFile {

// Encodes an opaque picture as HEIC (HEVC at quality 95) onto `device`; nothing on success, else
// why not.
std::optional<QString> write(const QImage& image, QIODevice& device);

// Decodes the first picture of HEIC bytes, or a null image when they are none.
QImage read(const QByteArray& bytes);

} // namespace tw::HeifFile
