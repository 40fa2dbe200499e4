#pragma once

#include <QRegion>

class QWidget;

namespace tw::x11 {

// Cuts a top-level window to `region` (in the widget's own coordinates, points): only those
// pixels show and take the pointer. An empty region leaves nothing of the window on screen.
void cutTo(QWidget& window, const QRegion& region);
// Gives the window back its whole rectangle.
void uncut(QWidget& window);

} // namespace tw::x11
