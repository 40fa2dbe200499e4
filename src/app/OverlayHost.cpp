#include "app/OverlayHost.h"

#include "platform/Clock.h"
#include "platform/x11/Overlay.h"

#include <QPainter>

namespace tw {

OverlayHost::OverlayHost(const QRect& frame)
    : overlay_(std::make_unique<Overlay>(frame)), root_(Layer::make()),
      // One unit a point: the window's backing store brings in the display's pixel ratio.
      renderer_(root_, 1) {
    root_->setBounds(QRectF(0, 0, frame.width(), frame.height()));
    root_->setChangeHandler([this] { changed(); });
    overlay_->paint = [this](QPainter& painter, const QRegion& region) {
        // A change that has not been looked at yet (none normally: the change handler looks
        // at every one) must be, or the renderer would cull with stale extents.
        renderer_.damage(Clock::shared().media());
        renderer_.paint(painter, region);
        // What changed outside this paint's region is still to be painted.
        if (!renderer_.pending().isEmpty()) overlay_->update(renderer_.pending());
    };
}

OverlayHost::~OverlayHost() { root_->setChangeHandler(nullptr); }

void OverlayHost::setFrame(const QRect& frame) {
    overlay_->setGeometry(frame);
    root_->setBounds(QRectF(0, 0, frame.width(), frame.height()));
}

void OverlayHost::changed() {
    const QRegion& damage = renderer_.damage(Clock::shared().media());
    if (!damage.isEmpty()) overlay_->update(damage);
}

} // namespace tw
