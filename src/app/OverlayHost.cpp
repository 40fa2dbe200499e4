#include "app/OverlayHost.h"

#include "platform/Clock.h"
#include "platform/x11/Compositor.h"
#include "platform/x11/Overlay.h"

#include <QBitmap>
#include <QPainter>

#include <cmath>

namespace tw {

OverlayHost::OverlayHost(const QRect& frame)
    : overlay_(std::make_unique<Overlay>(frame)), root_(Layer::make()), renderer_(root_, overlay_->devicePixelRatioF()) {
    root_->setBounds(QRectF(0, 0, frame.width(), frame.height()));
    root_->setChangeHandler([this] { changed(); });
    overlay_->paint = [this](QPainter& painter, const QRegion& region) {
        // The region is cleared already: a plain copy of the picture's pixels, one to one.
        const double s = renderer_.scale();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : region)
            painter.drawImage(QRectF(r), picture_, QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s));
    };
    // Shapes are kept only while no compositor runs; when one goes away, the window is cut again
    // and needs them all.
    QObject::connect(&Compositor::shared(), &Compositor::changed, overlay_.get(), [this](bool running) {
        if (!running) reshape(QRegion(picture_.rect()));
    });
    // A new tree counts as changed until its first frame, and tells nobody of further changes
    // until then: take that frame now.
    changed();
}

OverlayHost::~OverlayHost() { root_->setChangeHandler(nullptr); }

void OverlayHost::setFrame(const QRect& frame) {
    overlay_->setGeometry(frame);
    root_->setBounds(QRectF(0, 0, frame.width(), frame.height()));
}

void OverlayHost::changed() {
    // A new pixel ratio (the window moved to another display) or size repaints everything.
    renderer_.setScale(overlay_->devicePixelRatioF());
    if (picture_.size() != renderer_.size()) {
        picture_ = QImage(renderer_.size(), QImage::Format_ARGB32_Premultiplied);
        picture_.fill(Qt::transparent);
        renderer_.invalidate();
    }
    const QRegion damage = renderer_.damage(Clock::shared().media());
    if (damage.isEmpty()) return;
    {
        // A picture of our own, not the window's backing store: the renderer's pixel loops draw
        // only into images.
        QPainter painter(&picture_);
        renderer_.paint(painter);
    }
    // The window is cut while no compositor runs (also when it is shown later).
    if (!Compositor::shared().running()) reshape(damage);
    overlay_->update(toPoints(damage));
}

QRegion OverlayHost::toPoints(const QRegion& pixels) const {
    const double s = renderer_.scale();
    if (s == 1) return pixels;
    QRegion out;
    for (const QRect& r : pixels) {
        const int left = int(std::floor(r.left() / s)), top = int(std::floor(r.top() / s));
        const int right = int(std::ceil((r.right() + 1) / s)), bottom = int(std::ceil((r.bottom() + 1) / s));
        out += QRect(left, top, right - left, bottom - top);
    }
    return out;
}

void OverlayHost::reshape(const QRegion& pixels) {
    QRegion shapes = overlay_->shapes();
    const double s = renderer_.scale();
    for (const QRect& r : pixels) {
        const QRect area = r.intersected(picture_.rect());
        if (area.isEmpty()) continue;
        // Only pixels at least half opaque: the faint outer glow would show over black.
        const QBitmap drawn = QBitmap::fromImage(picture_.copy(area).createAlphaMask(Qt::ThresholdAlphaDither));
        QRegion here(drawn);
        here.translate(area.topLeft());
        shapes -= toPoints(QRegion(area));
        shapes += s == 1 ? here : toPoints(here);
    }
    overlay_->setShapes(shapes);
}

} // namespace tw
