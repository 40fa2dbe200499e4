// What a desktop's store says its picture is, and the stored use dates, read with care: a stored
// picture is a local, absolute, cleaned path or nothing; the painting it names is one of the
// twelve or nothing, and only for a file directly in the folder; the use dates are finite numbers.
#include "Fuzzing.h"
#include "wallpapers/WallpaperArt.h"
#include "wallpapers/WallpaperFiles.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdint>

namespace W = tw::WallpaperFiles;
using tw::fuzz::require;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    tw::fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromUtf8(bytes);
    const QString folder = QStringLiteral("/home/fuzz/.local/share/Tindlewick/Wallpapers");
    if (const auto path = W::localPath(text)) {
        require(QDir::isAbsolutePath(*path));
        require(*path == QDir::cleanPath(*path));
        if (const auto id = W::painting(*path, folder)) {
            require(tw::WallpaperArt::known(*id));
            require(W::isOurs(*path, folder));
        }
    }
    // The same text as a name in the folder: whatever it names, the answer is an id or nothing.
    if (const auto id = W::painting(folder + QLatin1Char('/') + text, folder)) require(tw::WallpaperArt::known(*id));

    const QJsonObject use = W::readUse(QJsonDocument::fromJson(bytes).object());
    for (auto it = use.begin(); it != use.end(); ++it) require(it.value().isDouble() && std::isfinite(it.value().toDouble()));
    return 0;
}
