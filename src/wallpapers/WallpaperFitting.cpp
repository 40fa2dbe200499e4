/*
 * Takes a painting from a requested size to a finished file. `Wallpapers::fitting` calls the steps
 * in order: `sizeProblem` before anything is drawn, `grainSeed` and `addGrain` to bring the 16-bit
 * drawing down to 8 bits, then `writeReplacing` to encode it and put it in place. Failures come
 * back as text, or as a null image from `addGrain`. The steps share no state except the caller's
 * cancel flag, which they poll.
 */
#include "wallpapers/WallpaperFitting.h"

#include "app/SplitMix.h"
#include "wallpapers/HeifFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace tw::WallpaperFitting {

namespace {

// A null flag means the work can't be cancelled. Relaxed order is enough, since the flag guards no
// other data.
bool raised(const std::atomic_bool* flag) { return flag && flag->load(std::memory_order_relaxed); }

// Why `folder` cannot take a file: the nearest part of its path that is there is no folder, or
// the folder is missing.
QString folderProblem(const QString& folder) {
    // Climbs until something exists or the path is its own parent. If "/a/b" is a file, "/a/b/c/d"
    // stops at "/a/b" and the message names that.
    QString there = folder;
    while (!QFileInfo::exists(there) && QFileInfo(there).path() != there) there = QFileInfo(there).path();
    if (QFileInfo::exists(there) && !QFileInfo(there).isDir()) return QStringLiteral("%1 is not a folder").arg(there);
    return QStringLiteral("the folder %1 does not exist").arg(folder);
}

// An empty answer means the side is acceptable: 1 and 16384 pass, 0 and 1.5 do not. The message
// spells out the limit, so a change to `maxSide` must be made there too.
QString wholeSideProblem(double v, const char* which) {
    if (!std::isfinite(v) || v != std::floor(v) || v < 1.0 || v > maxSide)
        return QStringLiteral("the %1 must be a whole number from 1 to 16384").arg(QLatin1String(which));
    return {};
}

} // namespace

std::optional<QString> sizeProblem(QSizeF size) {
    if (QString why = wholeSideProblem(size.width(), "width"); !why.isEmpty()) return why;
    if (QString why = wholeSideProblem(size.height(), "height"); !why.isEmpty()) return why;
    // Two allowed sides can still be too many together: 8192 × 8192 is exactly the limit and
    // passes, 16384 × 8192 does not.
    if (size.width() * size.height() > maxPixels) return QStringLiteral("the picture would have more than 67108864 pixels");
    return std::nullopt;
}

std::uint64_t grainSeed(const QString& id, QSize size) {
    // FNV-1a over the id, then the size folded in.
    std::uint64_t h = 0xCBF29CE484222325ULL;
    for (QChar c : id) {
        h ^= c.unicode();
        h *= 0x100000001B3ULL;
    }
    // Width fills the upper 32 bits and height the lower, so 3024 × 1964 and 1964 × 3024 are
    // folded in as different values.
    h ^= static_cast<std::uint64_t>(size.width()) << 32 | static_cast<std::uint32_t>(size.height());
    return SplitMix(h).next();
}

QImage addGrain(const QImage& deep, std::uint64_t seed, const std::atomic_bool* cancelled) {
    const QImage source = deep.format() == QImage::Format_RGBA64_Premultiplied ? deep : deep.convertToFormat(QImage::Format_RGBA64_Premultiplied);
    QImage out(source.size(), QImage::Format_RGBA8888_Premultiplied);
    // A failed allocation gives the same null image as a cancellation; the caller tells them apart
    // by its flag.
    if (source.isNull() || out.isNull()) return {};
    SplitMix random(seed);
    // ±0.003 of full scale in 16-bit levels; 8-bit levels are 257 16-bit levels.
    constexpr float spread = 0.006f * 65535.0f, low = -0.003f * 65535.0f;
    bool opaque = true;
    const int w = source.width(), h = source.height();
    for (int y = 0; y < h; ++y) {
        if (y % 32 == 0 && raised(cancelled)) return {};
        const auto* in = reinterpret_cast<const QRgba64*>(source.constScanLine(y));
        uchar* to = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // The top 24 random bits fit a float exactly and scale to [0, 1), so the offset spans
            // about ±196.6, or ±0.77 of an 8-bit level. One number is drawn per pixel in row
            // order, which keeps the result repeatable.
            const float offset = low + spread * static_cast<float>(random.next() >> 40) * 0x1.0p-24f;
            const QRgba64 px = in[x];
            const int a = px.alpha8();
            opaque = opaque && a == 255;
            // Premultiplied: a colour channel stays within its alpha.
            auto channel = [&](quint16 v) {
                // The clamp matters at both ends: 65535 + 196 rounds to level 256 and is cut to
                // 255, while 0 − 196 rounds to −1 and becomes 0.
                const float level = (static_cast<float>(v) + offset) / 257.0f;
                return static_cast<uchar>(std::clamp(static_cast<int>(std::lround(level)), 0, a));
            };
            to[4 * x + 0] = channel(px.red());
            to[4 * x + 1] = channel(px.green());
            to[4 * x + 2] = channel(px.blue());
            to[4 * x + 3] = static_cast<uchar>(a);
        }
    }
    // Only the label changes: both formats order their bytes alike, and each alpha byte is already
    // 255.
    if (opaque) out.reinterpretAsFormat(QImage::Format_RGBX8888);
    return out;
}

Format formatFor(const QString& path) {
    const QString ext = QFileInfo(path).suffix();
    if (ext == QLatin1String("heic")) return Format::heic;
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return Format::jpeg;
    return Format::png;
}

std::optional<QString> writeReplacing(const QImage& image, const QString& target, const std::atomic_bool* cancelled) {
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir()) return folderProblem(folder);
    const QString ext = info.suffix();
    // The same folder keeps the rename within one file system. After a crash, the leading dot lets
    // `WallpaperFiles::tidy` clear the leftover.
    const QString temporary = folder + QStringLiteral("/.") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                              (ext.isEmpty() ? QString() : QStringLiteral(".") + ext);
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QStringLiteral("couldn't write in %1: %2").arg(folder, file.errorString());
    // Every way out from here removes the temporary file unless it was renamed into place.
    auto fail = [&](const QString& why) -> std::optional<QString> {
        file.close();
        QFile::remove(temporary);
        return why;
    };
    switch (formatFor(target)) {
    case Format::heic:
        if (auto why = HeifFile::write(image, file)) return fail(QStringLiteral("couldn't encode the picture: ") + *why);
        break;
    case Format::jpeg:
    case Format::png: {
        const bool jpeg = formatFor(target) == Format::jpeg;
        QImageWriter writer(&file, jpeg ? "jpeg" : "png");
        // PNG at a moderate compression: much faster than the default for a few per cent more bytes.
        writer.setQuality(jpeg ? 95 : 50);
        if (!writer.write(image)) return fail(QStringLiteral("couldn't encode the picture: ") + writer.errorString());
        break;
    }
    }
    // Last chance to cancel: a flag raised after this no longer stops the replacement.
    if (raised(cancelled)) return fail(QStringLiteral("cancelled"));
    // The data must reach the disk before the rename, or a power cut could leave the target's name
    // on an incomplete file.
    if (!file.flush() || ::fsync(file.handle()) != 0) return fail(QStringLiteral("couldn't write %1: %2").arg(temporary, file.errorString()));
    file.close();
    if (file.error() != QFileDevice::NoError) return fail(QStringLiteral("couldn't write %1: %2").arg(temporary, file.errorString()));
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        // Saved at once, because building the message may change errno.
        const int e = errno;
        return fail(QStringLiteral("couldn't put the picture at %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(e))));
    }
    return std::nullopt;
}

} // namespace tw::WallpaperFitting
