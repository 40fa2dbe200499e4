#pragma once

#include <QRegion>
#include <QWidget>

#include <cstdint>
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
    ~DeskPanel() override;

    // Gives the region the drawing covers, in the panel's coordinates (empty means the whole
    // panel). Asked when the panel shows, when the compositor goes and at `reshape()`, only while
    // no compositor runs.
    void setShaper(std::function<QRegion()> shaper);
    // The drawing's shape changed (or the panel's size did): cut again when the panel is cut.
    void reshape() { applyShape(); }
    // The shape the panel was last cut to; empty while a compositor runs.
    const QRegion& shapes() const { return shapes_; }

    void setVisible(bool visible) override;

    // Shows `picture` (ARGB32 premultiplied, at the panel's pixel ratio, opaque wherever its
    // drawing is not) with its top-left corner at `at` (the panel's points, on a whole device
    // pixel) by sending its pixels straight to the window: no repaint by Qt, and no wait for the
    // server, which Qt's shared-memory flush of a place it flushed before makes. For a small
    // picture that changes often in one place. Qt's own picture of the window is not told, so
    // an expose of that place repaints it. False when it cannot be done (not on X11, the panel
    // not shown or cut to its shape, its pixels not ARGB32, a picture too large for a request):
    // update() is the way then.
    bool put(const QImage& picture, QPoint at);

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyShape();
    bool took_ = false;

    std::function<QRegion()> shaper_;
    QRegion shapes_;
    bool cut_ = false;
    std::uint32_t putWindow_ = 0;  // the native window gc_ was made for
    std::uint32_t gc_ = 0;         // 0: put cannot be used on putWindow_
    QRegion put_;                  // what put showed that Qt's picture of the window lacks
};

namespace x11 {
// Marks a window that is not mapped yet as a desktop thing: on every workspace, kept below,
// left out of the taskbar and the pager. The window manager reads these when it maps the window
// and drops them when it is withdrawn, so they are written before every showing.
void prepareDeskWindow(QWidget& window);
} // namespace x11

} // namespace tw
