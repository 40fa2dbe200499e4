#pragma once

#include <QPainter>
#include <QRectF>

// The holly sprig of the cards: two leaves and three berries in a 44 × 34 design box.
namespace tw::Holly {

constexpr double width = 44, height = 34;

// Paints the sprig scaled to `frame`'s width, its top left at `frame`'s. The painter comes back
// as it was.
void paint(QPainter& painter, const QRectF& frame);

} // namespace tw::Holly
