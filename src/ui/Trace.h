#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace tw::ui {

// For the desktop tests, which click controls by name: writes to standard error one line per
// control under `root` that shows on the screen (buttons, text fields, menus and sliders), in the
// order they were made:
//
//   <prefix> control <x> <y> <width> <height> <on|off> <accessible name>
//
// with the control's rectangle on the screen in device pixels, and "on" for a checked control;
// line breaks in a name are written as spaces. Nothing is written while `root` is hidden.
void traceControls(const QWidget& root, const QString& prefix);

// The same lines as text, for tests.
QString controlLines(const QWidget& root, const QString& prefix);

// Keeps such a trace of `root` current: written again, once per turn of the event loop and after
// the layouts pending then, whenever `root` shows or its window moves or is resized (the window
// manager places a window after it shows), and whenever the owner says its controls changed.
class ControlTrace final : public QObject {
public:
    ControlTrace(QWidget& root, QString prefix);
    // The controls changed (a page, a scroll, a state): trace them on the next turn.
    void soon();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& root_;
    QString prefix_;
    QPointer<QWidget> window_;
    bool queued_ = false;
};

} // namespace tw::ui
