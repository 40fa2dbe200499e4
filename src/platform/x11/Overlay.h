#pragma once

#include <QRegion>
#include <QWidget>

#include <functional>

namespace tw {

// A transparent, click-through window, never focused. Its owner paints into it through `paint`,
// and repaints only what changed with QWidget::update(QRegion). It stands either
// - above every other one, left alone by the window manager (override-redirect): `top`; or
// - just above the desktop, under every other window and the desk panels: `desk`, a desk panel
//   (platform/x11/DeskPanel.h) that every click passes through, which lowers itself to the
//   bottom of the keep-below band each time it is shown; or
// - above every other one like `top`, but taking the pointer and the keys: `edit`. Its owner
//   gets them through `input`; it is never cut to shapes (it takes every click on it).
//
// Transparency needs a compositing manager. Without one, the window is cut to `shapes()`, the
// region its drawing covers (the owner keeps it current), so that only the drawn shapes show.
class Overlay : public QWidget {
    Q_OBJECT
public:
    // Paints the damaged region; the region is already cleared to transparent and clipped.
    using Paint = std::function<void(QPainter& painter, const QRegion& damage)>;

    enum class Stacking { top, desk, edit };

    // `frame` in global coordinates (points).
    explicit Overlay(const QRect& frame, Stacking stacking = Stacking::top);

    Stacking stacking() const { return stacking_; }

    Paint paint;
    // An `edit` window's pointer and key events; answers whether it took the event.
    std::function<bool(QEvent& event)> input;

    // The region the drawing covers, in the overlay's coordinates.
    void setShapes(const QRegion& shapes);
    const QRegion& shapes() const { return shapes_; }
    // Whether the window is cut to its shapes (no compositor runs).
    bool cut() const { return cut_; }

    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyShape();

    Stacking stacking_;
    QRegion shapes_;
    bool cut_ = false;
};

} // namespace tw
