#pragma once

#include "platform/x11/Boxes.h"

#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class QImage;

namespace tw {

// A transparent, click-through window, never focused. Its owner paints into it through `paint`,
// and repaints only what changed with QWidget::update(QRegion), or, cheaper, puts the changed
// pixels of a picture of its own straight on the window (`put`). It stands either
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
    ~Overlay() override;

    Stacking stacking() const { return stacking_; }

    Paint paint;
    // Shows the whole window again when it is exposed, the way the owner shows its pixels (a put
    // of its whole picture); false when it cannot, and Qt's repaint through `paint` does it then.
    // Qt's repaint would make, clear and keep a window-sized buffer of its own for it.
    std::function<bool()> exposed;
    // An `edit` window's pointer and key events; answers whether it took the event.
    std::function<bool(QEvent& event)> input;

    // The region the drawing covers, in the overlay's coordinates.
    void setShapes(const QRegion& shapes);
    const QRegion& shapes() const { return shapes_; }
    // Whether the window is cut to its shapes (no compositor runs).
    bool cut() const { return cut_; }

    void setVisible(bool visible) override;

    // A picture of the whole window for `put`, `pixels` device pixels, ARGB32 premultiplied and
    // clear. Where the server offers MIT-SHM and can attach it, the picture's memory is a segment
    // shared with the server, so that put sends its changed pixels without copying them anywhere:
    // the server reads them from the picture itself. Ordinary memory otherwise (no X11, another
    // host, shared memory not allowed). Each call makes a new picture; the segment of the one
    // before is let go by the server at once, and by us with the last copy of that picture.
    QImage makePicture(const QSize& pixels);
    // Waits until the server has read the pixels of the puts so far from the picture that
    // makePicture made: the caller paints into that picture again only after this.
    void settle();

    // Shows `pixels` (device pixels of the window: a region's rectangles, as coverBoxes takes
    // them) of `picture`, an ARGB32 premultiplied image
    // of the whole window at its pixel ratio, by sending them straight to the window. Qt's
    // repaint would clear those pixels in a second window-sized buffer, have `paint` copy them
    // into it and send them from there. False when it cannot be done (not on X11, the window not
    // shown, cut to its shapes, or its pixels are not of the picture's format): update() is the
    // way then.
    // An exposed window is shown again through `exposed` (a put of the whole picture), else
    // repainted through `paint`, since the second buffer no longer holds what is shown.
    // The picture makePicture made, while it is in shared memory, goes without a copy (the server
    // reads it until settle()); any other picture goes through the socket. The changed pixels go
    // in a few boxes (platform/x11/Boxes.h), which hold unchanged pixels around them too: the
    // picture is to hold what the window shows everywhere, not only in `pixels`.
    bool put(const QImage& picture, std::span<const QRect> pixels);
    // What one more box of a put is worth in pixels, as coverBoxes takes it: pixelsPerPut unless
    // set (the owner knows what it draws: snowfallPixelsPerPut under a snowfall).
    void setBoxCost(long long pixels) { boxCost_ = pixels; }
    long long boxCost() const { return boxCost_; }
    // Puts so far that went through shared memory.
    int sharedPuts() const { return sharedPuts_; }
    // Whether pictures may be made in shared memory and put from it (they may by default): for
    // tests of the other way.
    static void allowSharedMemory(bool allowed);
    // Repaints through `paint` so far.
    int paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyShape();
    // Has Qt repaint the whole window through `paint`, its updates on again.
    void repaintAll();
    // Whether `put` can send the picture's pixels as they are, and the graphics context it uses,
    // for the native window `window` (checked once per native window).
    bool readyToPut(std::uint32_t window);

    Stacking stacking_;
    QRegion shapes_;
    bool cut_ = false;
    int paints_ = 0;
    std::uint32_t putWindow_ = 0;  // the native window gc_ was made for
    std::uint32_t gc_ = 0;         // 0: put cannot be used on putWindow_
    std::vector<std::uint8_t> rows_;  // put's rows of a rectangle narrower than the picture
    std::vector<QRect> boxes_;        // the boxes put sends, kept for their storage
    long long boxCost_ = pixelsPerPut;

    // The shared memory segment of the picture makePicture made last, while there is one.
    struct Shared;
    std::unique_ptr<Shared> shared_;
    bool sharedFailed_ = false;  // the server has no MIT-SHM or refused a segment: ordinary memory
    int sharedPuts_ = 0;
};

} // namespace tw
