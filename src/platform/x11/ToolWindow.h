#pragma once

class QWidget;

namespace tw::x11 {

// Readies a floating tool window that is not mapped yet: on every workspace, and never given the
// keyboard (the input hint false and no WM_TAKE_FOCUS, so the window manager has no way to hand
// it focus). The window manager reads these when it maps the window and drops the workspace when
// it is withdrawn, so they are written before every showing. Nothing without an X connection.
void prepareToolWindow(QWidget& window);
// Puts a window that is not mapped yet on every workspace (_NET_WM_DESKTOP 0xFFFFFFFF).
void onEveryWorkspace(QWidget& window);

} // namespace tw::x11
