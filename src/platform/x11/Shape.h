#pragma once

#include <QRegion>

class QWidget;

namespace tw::x11 {

// Cuts a top-level window to `region` (in the widget's own coordinates, points): only those
// pixels show and take the pointer. An empty region leaves nothing of the window on screen.
void cutTo(QWidget& window, const QRegion& region);
// Lets only `region` (the widget's points) take the pointer; clicks elsewhere on the window reach
// the windows below it. What shows is left alone.
void inputTo(QWidget& window, const QRegion& region);
// Gives the window back its whole rectangle.
void uncut(QWidget& window);

// Lets every click pass through the frame that the window manager puts around a click-through
// window (Qt's WindowTransparentForInput shapes only the window itself): the frame takes no
// pointer input either, each time the window is put into a frame. Without this, a frameless
// managed window that lets clicks through still catches them in its frame, which is as large as
// the window.
void passClicksThroughFrame(QWidget& window);

} // namespace tw::x11
