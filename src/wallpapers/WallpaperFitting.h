#pragma once

// The pieces of preparing a painting as a file: the size check, the grain, the encoders and the
// write that replaces a file in one step. Pure functions of their inputs, so any thread may call
// them and the tests can take them one at a time.

#include <QImage>
#include <QSizeF>
#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>

namespace tw::WallpaperFitting {

// The largest picture prepared: a side of at most 16,384 and at most 2^26 pixels in all (about
// twice an 8K display). Larger requests are refused before anything is allocated.
inline constexpr double maxSide = 16384.0;
inline constexpr double maxPixels = 67108864.0;

// Why `size` is no size to prepare (not whole numbers from 1 to maxSide, or too many pixels), or
// nothing when it is one.
std::optional<QString> sizeProblem(QSizeF size);

// The grain's seed for one painting at one size: the same file comes out the same every time.
std::uint64_t grainSeed(const QString& id, QSize size);

// Converts a 16-bit premultiplied picture to 8 bits, adding to each pixel one offset uniform
// within ±0.003 of full scale, the same on red, green and blue, alpha untouched, so that smooth
// gradients dither instead of banding. The result is RGBA8888 premultiplied, or RGBX8888 when
// every pixel is opaque. A null image when `cancelled` is raised (checked every 32 rows).
QImage addGrain(const QImage& deep, std::uint64_t seed, const std::atomic_bool* cancelled = nullptr);

enum class Format { png, jpeg, heic };
// The format a target's extension asks for: "heic" HEIC, "jpg" or "jpeg" JPEG, else PNG.
Format formatFor(const QString& path);

// Encodes and writes `image` at `target` through a hidden temporary file in the same folder
// (".", a random name, ".", the extension) that is flushed, synced and renamed over the target in
// one step. On failure the target is as it was, no temporary file stays, and the answer says why.
std::optional<QString> writeReplacing(const QImage& image, const QString& target, const std::atomic_bool* cancelled = nullptr);

} // namespace tw::WallpaperFitting
