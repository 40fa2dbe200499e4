#pragma once

#include <QWidget>

namespace tw {

// The control panel shown under the tray icon (or as a window where there is no tray). So far it
// offers only the way out: the Quit button.
class ControlPanel : public QWidget {
    Q_OBJECT
public:
    explicit ControlPanel(QWidget* parent = nullptr);
};

} // namespace tw
