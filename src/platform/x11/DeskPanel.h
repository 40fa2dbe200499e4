#pragma once

#include <QRegion>
#include <QWidget>

#include <functional>

namespace tw {

// A window that stands just above the desktop, under every ordinary window: frameless and
// transparent, on every workspace, left out of the taskbar and the pager, never focused, and
// taking the first click on it (a click is not spent on activating it).
//
// Without a compositing manager its transparent parts would show black, so it is then cut to
// the shape its owner gives (when it gives one). The shape is worked out only then: the
// snowman's outline is a drawing of its own, wasted while a compositor shows the panel as drawn.
class DeskPanel : public QWidget {
    Q_OBJECT
public:
    explicit DeskPanel(QWidget* parent = nullptr);

    // Gives the region the drawing covers, in the panel's coordinates (empty means the whole
    // panel). Asked when the panel shows, when the compositor goes and at `reshape()`, only while
    // no compositor runs.
    void setShaper(std::function<QRegion()> shaper);
    // The drawing's shape changed (or the panel's size did): cut again when the panel is cut.
    void reshape() { applyShape(); }
    // The shape the panel was last cut to; empty while a compositor runs.
    const QRegion& shapes() const { return shapes_; }

    void setVisible(bool visible) override;

    // Takes the keyboard for a text field pressed at X time `timestamp`. The panel refuses focus
    // (so the window manager never gives it the keyboard on a click): it sets the input focus
    // itself, which the X server honours for the press's own time. Elsewhere it asks Qt.
    void takeKeyboard(unsigned long timestamp);
    // Whether the panel holds the keyboard: it is the active window, having taken the keyboard
    // for a field since it was last deactivated. (A platform without a window manager activates
    // whatever it shows; that is not the panel taking the keyboard.)
    bool hasKeyboard() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyShape();
    bool took_ = false;

    std::function<QRegion()> shaper_;
    QRegion shapes_;
    bool cut_ = false;
};

namespace x11 {
// Marks a window that is not mapped yet as a desktop thing: on every workspace, kept below,
// left out of the taskbar and the pager. The window manager reads these when it maps the window
// and drops them when it is withdrawn, so they are written before every showing.
void prepareDeskWindow(QWidget& window);
} // namespace x11

} // namespace tw
