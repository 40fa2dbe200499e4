#pragma once

#include "app/OverlayHost.h"
#include "lights/Strand.h"
#include "lights/StrandLayer.h"
#include "platform/WindowList.h"

#include <QRectF>
#include <QUuid>

#include <map>
#include <memory>
#include <vector>

namespace tw {

// One display's desktop strands: a transparent, click-through window just above the desktop
// and under every other window (Overlay::Stacking::desk), with the layers of the strands that
// hang on that display, kept by strand id so a strand keeps its art and its twinkle across
// redraws. Never focused; no frame, shadow or animation of its own.
//
// The twinkle is drawn at paint time, so while some strand twinkles someone must call `frame()`
// (the store's frame source does); a steady window repaints only when something about it changes.
class StrandWindow {
public:
    // Where the window lies among the window levels: in the keep-below band, just above the
    // desktop's own windows and under every other window.
    static constexpr int level = WindowLevel::desktopIcon + 1;

    // `frame`: the display's rectangle in global top-left points; `scale`: its pixels per point.
    StrandWindow(const QRectF& frame, double scale);
    ~StrandWindow();
    StrandWindow(const StrandWindow&) = delete;
    StrandWindow& operator=(const StrandWindow&) = delete;

    // Shows these strands (and no others) on this window's display, and the window with them.
    void show(const std::vector<Strand>& strands, const QRectF& frame, double scale, const StrandLook& look);
    // Removes every strand and takes the window off the screen.
    void close();

    // Whether a strand shown holds a running twinkle.
    bool twinkling() const;
    // Where the strands may paint, each in global top-left points.
    std::vector<QRectF> extents() const;
    // Repaints what the animations changed by now, unless the window is covered.
    void frame();

    // Set by the store while other windows hide every strand: no repaints then.
    bool covered = false;

    OverlayHost& host() { return host_; }
    const QRectF& displayFrame() const { return frame_; }
    std::map<QUuid, std::unique_ptr<StrandLayer>> layers;

private:
    OverlayHost host_;
    QRectF frame_;
};

} // namespace tw
