#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

namespace tw {
struct SplitMix;
}

namespace tw::WallpaperArt {

// Every painting is composed in a design box of this many units (16:10, the tiles' aspect).
inline constexpr double designWidth = 1600.0;
inline constexpr double designHeight = 1000.0;

// Where the design box lands in a picture of `pixels`: scaled by the larger of the two factors so
// that it fills, and centred, the overflow cut equally from both sides. `cropX`/`cropY` are the
// crop's origin in the scaled box, y counted upward from its bottom, rounded half away from zero;
// `left`/`top` are what the painter shifts by, y counted downward.
struct Placement {
    double scale = 1.0;
    long long cropX = 0, cropY = 0;
    double left = 0.0, top = 0.0;
};
Placement placement(QSizeF design, QSize pixels);

// One painting: its id (the first part of its prepared files' names), its English title and the
// code that paints it.
struct Painting {
    const char* id;
    const char* name;
    void (*paint)(QPainter&, SplitMix&);
};
// The twelve, in the order they are offered.
const std::vector<Painting>& paintings();

// Whether `id` names one of the twelve paintings (compared exactly).
bool known(const QString& id);

// Paints the painting into the design box on `painter`, already transformed so that one unit is
// one design unit. Safe on any thread: it uses QPainter on images only, no fonts, no clock, and
// every scattered thing comes from a generator seeded per painting. False for an unknown id.
bool paint(QPainter& painter, const QString& id);

// The painting drawn at `pixels`, filled and centred as `placement` says, in `format`. Nothing for
// an unknown id or an empty size.
std::optional<QImage> draw(const QString& id, QSize pixels, QImage::Format format = QImage::Format_ARGB32_Premultiplied);

} // namespace tw::WallpaperArt
