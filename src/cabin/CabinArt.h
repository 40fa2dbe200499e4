#pragma once

#include "app/Look.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

namespace tw::CabinArt {

// The painter of the cabin scene, in scene units: 340 × 262, origin top left, y downward, the
// cabin symmetric about x = 170. A frame is the back layer (kept as a picture by the scene), the
// front layer, the elf, then the Z's.

// The scene's own colours.
QColor wall();
QColor wallDark();
QColor wood();
QColor woodLight();
QColor cream();
QColor shade();
QColor glow();
QColor ink();
QColor green();
QColor greenDark();
QColor gold();
QColor stone();

// The lower-case "z" of the sleep Z's, white and with its dark edge, each rendered once at four
// pixels a point; `size` in points. Absent when the glyph cannot be rendered.
struct Glyph {
    QImage white, edge;
    QSizeF size;
};
const std::optional<Glyph>& zGlyph();

// Three rising, fading Z's starting at `at`, at `time` seconds of any clock.
void zs(QPainter& p, double time, QPointF at);

// The animated front: the open door (`door` 0 … 1; 0.01 or less shows the closed door of the
// back), the chimney smoke, the roof lights (dim when `lightsOn` is false), the candle at night
// and the Z's of an elf asleep indoors.
void front(QPainter& p, double time, bool night, bool lightsOn, Palette palette, bool asleep, double door);

// The cabin, its yard and the snow: `lit` lights the windows and the lantern, `snow` is the
// depth factor (the scene's snow level × 0.25), `name` goes on the sign. `night` changes nothing
// here.
void back(QPainter& p, bool night, bool lit, double snow, const QString& name);

// Whether `p` maps scene units to device pixels by a plain scale and a whole-pixel shift; then
// `scale` is the pixels a unit and `shift` the shift. Kept pictures are copied, not resampled,
// only then.
bool pixelAligned(const QPainter& p, double* scale, QPoint* shift);
// Copies `source` of `image` to the device pixel `at`, as it is, in bands (`drawImageInBands`).
void blit(QPainter& p, QPoint at, const QImage& image, QRect source);

// Draws `image` scaled into `target` as `QPainter::drawImage` does, the same pixels, in bands of
// device rows that Qt paints on the calling thread.
void drawScaled(QPainter& p, const QRectF& target, const QImage& image);

// A closed path through `points`.
QPainterPath poly(const std::vector<QPointF>& points);

// Where the roof lights hang: bulb `k` (0 … 15, the left run first, each from the eaves up).
QPointF bulb(int k);
// The sign's label: the name upper-cased and cut to 12 characters, and its type size.
QString signLabel(const QString& name);
double signSize(const QString& label);
// The door's arch (the doorway and the closed door).
QPainterPath doorArch();

} // namespace tw::CabinArt
