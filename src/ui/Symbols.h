#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QStringView>

namespace tw::ui::Symbols {

// The drawn symbols of the kit, by the Parts' symbol names, so that an icon looks the same on
// every desktop and needs no icon theme. Each is drawn in a 20 by 20 design box fitted into
// `box` (centred, one scale for both axes) in one colour.

// Whether `name` is a symbol the kit draws.
bool known(QStringView name);

// Draws the symbol; nothing for a name it does not know. The painter comes back as it was.
void draw(QPainter& painter, QStringView name, const QRectF& box, const QColor& color);

} // namespace tw::ui::Symbols
