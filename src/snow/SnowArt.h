#pragma once

// The snow's colours and images, drawn in code.
//
// Every image is drawn once, on first use, at two pixels a point (ARGB32 premultiplied, sRGB) and
// then kept for the life of the process; callers share it by reference (QImage is implicitly
// shared, so a layer holding one costs no copy). Show them through a layer or particle cell with
// contentsScale = SnowArt::scale. Main thread only.

#include <QColor>
#include <QImage>
#include <QSizeF>

namespace tw::SnowArt {

// Pixels per point of every image here.
inline constexpr double scale = 2;

// The snow's white and the bluish shadow side of snow; sRGB, opaque.
const QColor& white();
const QColor& shade();

const QImage& dot();      // 16 × 16 pt: a soft white dot, the background snowfall's particle
const QImage& crystal();  // 32 × 32 pt: a six-armed white snow crystal
const QImage& ball();     // 48 × 48 pt: a snowball, lit from the upper left
const QImage& face();     // 60 × 60 pt: a little snowman's scarf, eyes, carrot nose and top hat
const QImage& arms();     // 84 × 48 pt: a little snowman's two twig arms

// The drawings behind the images above. draw() runs the drawing afresh on every call (the sprite
// export and the checks of the art use it); the accessors above keep its first result.
enum class Sprite { dot, crystal, ball, face, arms };
inline constexpr Sprite sprites[] = {Sprite::dot, Sprite::crystal, Sprite::ball, Sprite::face, Sprite::arms};
const char* name(Sprite sprite);
QSizeF size(Sprite sprite);  // points
QImage draw(Sprite sprite);

} // namespace tw::SnowArt
