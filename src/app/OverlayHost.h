#pragma once

#include "gfx/Layer.h"
#include "gfx/Renderer.h"

#include <QRect>

#include <memory>

namespace tw {

class Overlay;

// An overlay window with a layer tree in it: what chains and snow are drawn into on screen.
//
// The root layer fills the window, in its bottom-left points (y up), so a display's overlay
// places layers in the display's bottom-left coordinates. Whenever the tree changes (once per
// Transaction) the host works out what changed and asks the window to repaint only that; the
// window's paint hook then repaints those parts of the tree. Nothing is drawn while nothing
// changes.
class OverlayHost {
public:
    // `frame`: the window's rectangle in global points.
    explicit OverlayHost(const QRect& frame);
    ~OverlayHost();
    OverlayHost(const OverlayHost&) = delete;
    OverlayHost& operator=(const OverlayHost&) = delete;

    Overlay& overlay() { return *overlay_; }
    const LayerPtr& root() const { return root_; }
    Renderer& renderer() { return renderer_; }

    // Moves and resizes the window; the root keeps filling it.
    void setFrame(const QRect& frame);

private:
    void changed();

    std::unique_ptr<Overlay> overlay_;
    LayerPtr root_;
    Renderer renderer_;
};

} // namespace tw
