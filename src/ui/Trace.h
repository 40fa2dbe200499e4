#pragma once

#include <QString>

class QWidget;

namespace tw::ui {

// For the desktop tests, which click controls by name: writes to standard error one line per
// control under `root` that shows on the screen (buttons and text fields), in the order they
// were made:
//
//   <prefix> control <x> <y> <width> <height> <on|off> <accessible name>
//
// with the control's rectangle on the screen in device pixels, and "on" for a checked control;
// line breaks in a name are written as spaces.
// Nothing is written while `root` is hidden.
void traceControls(const QWidget& root, const QString& prefix);

// The same lines as text, for tests.
QString controlLines(const QWidget& root, const QString& prefix);

} // namespace tw::ui
