#pragma once

#include "gfx/Layer.h"
#include "gfx/Renderer.h"
#include "platform/x11/Overlay.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>

#include <memory>
#include <vector>

namespace tw {

// An overlay window with a layer tree in it: what chains and snow are drawn into on screen, above
// every window, and what the light strands are drawn into just above the desktop (the window's
// stacking, platform/x11/Overlay.h).
//
// The root layer fills the window, in its bottom-left points (y up), so a display's overlay
// places layers in the display's bottom-left coordinates. Whenever the tree changes (once per
// Transaction) the host repaints what changed into a picture of the whole window, kept between
// frames (Overlay::makePicture: in memory the X server reads too, where it can), and sends only
// those parts to the window straight from the picture (Overlay::put; where it cannot, the window
// repaints them and its paint hook copies them from the picture).
// Nothing is drawn or sent while nothing changes, and an expose costs a copy.
//
// Without a compositor the window is cut to what is drawn (the window shows its transparent
// pixels black otherwise): the host keeps the window's shapes to the pixels at least half
// opaque, and shows those pixels opaque in their own colour.
class OverlayHost {
public:
    // `frame`: the window's rectangle in global points.
    explicit OverlayHost(const QRect& frame, Overlay::Stacking stacking = Overlay::Stacking::top);
    ~OverlayHost();
    OverlayHost(const OverlayHost&) = delete;
    OverlayHost& operator=(const OverlayHost&) = delete;

    Overlay& overlay() { return *overlay_; }
    const LayerPtr& root() const { return root_; }
    Renderer& renderer() { return renderer_; }
    // The window's picture, at the window's pixel ratio.
    const QImage& picture() const { return picture_; }

    // Moves and resizes the window; the root keeps filling it.
    void setFrame(const QRect& frame);

    // Brings the picture to the media clock's now and shows what changed: the tree's changes
    // call this by themselves, a running animation needs a caller once a frame.
    void frame();
    // Pictures painted so far (each repaints only what changed).
    int repaints() const { return repaints_; }
    // Device pixels repainted and sent so far, over all repaints.
    long long paintedPixels() const { return paintedPixels_; }

private:
    // The picture's pixels inside `pixels` as a cut window shows them: those its shapes show
    // opaque in their own colour, the others clear (at the top left of a buffer kept for it).
    const QImage& whole(const QRect& pixels);
    // Where the picture's pixels (a region of it) land in the window's points, covered whole.
    QRegion toPoints(const PixelRegion& pixels) const;
    // Brings the window's shapes up to date inside a region of the window (points) whose
    // pixels were repainted.
    void reshape(const QRegion& points);

    std::unique_ptr<Overlay> overlay_;
    LayerPtr root_;
    Renderer renderer_;
    QImage picture_;
    // Open on the picture from one frame to the next (a painter begun at every frame costs its
    // allocations); ended before the picture is replaced, and before it goes.
    QPainter painter_;
    std::vector<QRect> runs_;  // reshape's, kept for its buffer
    PixelRegion repainted_;    // frame()'s: the damage, kept past the repaint that empties it
    QImage shown_;             // whole()'s
    int repaints_ = 0;
    long long paintedPixels_ = 0;
};

} // namespace tw
