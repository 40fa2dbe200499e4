#pragma once

// Santa's images, drawn in code: the reindeer's gallop frames (plain, the lead reindeer with his
// glowing red nose, and a distant one tinted blue), the sleigh with Santa and his sack, three
// presents and two sparkles. Figures face +x (right).
//
// Every image is drawn once, on first use, at two pixels a point (ARGB32 premultiplied, sRGB);
// the eight frames of a set are drawn together. They are kept for the life of the process and
// shared by reference: show them with contentsScale = SantaArt::scale. Main thread only.

#include "app/Look.h"

#include <QImage>
#include <QSizeF>

#include <array>

namespace tw::SantaArt {

inline constexpr double scale = 2;

inline constexpr QSizeF reindeerSize{76, 76};
inline constexpr QSizeF sleighSize{112, 88};
inline constexpr QSizeF giftSize{22, 22};
inline constexpr QSizeF sparkleSize{14, 14};

// Gallop frames 0 to 7: a stride cycle, legs in opposite phases four frames apart; the body bobs
// up in frames 1 and 5 and down in frames 3 and 7.
using Frames = std::array<QImage, 8>;
const Frames& reindeer();
const Frames& rudolph();
const Frames& reindeerFar();
const QImage& sleigh();
// A present's kind (0, 1 or 2) indexes these: red box with gold ribbon, green box with red ribbon,
// cream box with red ribbon.
const std::array<QImage, 3>& gifts();
// Gold, then white.
const std::array<QImage, 2>& sparkles();

// The drawings behind the images above, run afresh on every call (the sprite export and the
// checks of the art use them); the accessors above keep their first results.
QImage drawReindeer(int stride, bool lead, bool far);
QImage drawSleigh();
QImage drawGift(const RGB& box, const RGB& ribbon);
QImage drawSparkle(const RGB& colour);

} // namespace tw::SantaArt
