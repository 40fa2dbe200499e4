#include "app/OverlayHost.h"

#include "platform/Clock.h"
#include "platform/x11/Compositor.h"
#include "platform/x11/Overlay.h"

#include <QPainter>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>

namespace tw {

OverlayHost::OverlayHost(const QRect& frame, Overlay::Stacking stacking)
    : overlay_(std::make_unique<Overlay>(frame, stacking)), root_(Layer::make()), renderer_(root_, overlay_->devicePixelRatioF()) {
    root_->setBounds(QRectF(0, 0, frame.width(), frame.height()));
    root_->setChangeHandler([this] { this->frame(); });
    overlay_->paint = [this](QPainter& painter, const QRegion& region) {
        // The region is cleared already: a plain copy of the picture's pixels, one to one.
        const double s = renderer_.scale();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : region) {
            const QRectF source(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
            if (!overlay_->cut()) {
                painter.drawImage(QRectF(r), picture_, source);
                continue;
            }
            const QRect pixels = source.toAlignedRect().intersected(picture_.rect());
            if (pixels.isEmpty()) continue;
            painter.drawImage(QRectF(pixels.x() / s, pixels.y() / s, pixels.width() / s, pixels.height() / s), whole(pixels),
                              QRectF(QPointF(0, 0), pixels.size()));
        }
    };
    overlay_->exposed = [this] { return overlay_->put(picture_, PixelRegion(picture_.rect()).rects()); };
    // Shapes are kept only while no compositor runs; when one goes away, the window is cut again
    // and needs them all.
    QObject::connect(&Compositor::shared(), &Compositor::changed, overlay_.get(), [this](bool running) {
        if (!running) reshape(toPoints(PixelRegion(picture_.rect())));
    });
    // A new tree counts as changed until its first frame, and tells nobody of further changes
    // until then: take that frame now.
    this->frame();
}

OverlayHost::~OverlayHost() { root_->setChangeHandler(nullptr); }

void OverlayHost::setFrame(const QRect& frame) {
    overlay_->setGeometry(frame);
    root_->setBounds(QRectF(0, 0, frame.width(), frame.height()));
}

void OverlayHost::frame() {
    // A new pixel ratio (the window moved to another display) or size repaints everything.
    renderer_.setScale(overlay_->devicePixelRatioF());
    if (picture_.size() != renderer_.size()) {
        if (painter_.isActive()) painter_.end();
        picture_ = QImage();  // the old one's memory goes before the new one's is taken
        picture_ = overlay_->makePicture(renderer_.size());
        renderer_.invalidate();
    }
    // (A copy: the repaint empties the renderer's.)
    repainted_ = renderer_.damage(Clock::shared().media());
    const PixelRegion& damage = repainted_;
    if (damage.isEmpty()) return;
    ++repaints_;
    for (const QRect& r : damage) paintedPixels_ += (long long)r.width() * r.height();
    // The server may still be reading the last frame's puts from the picture.
    overlay_->settle();
    // A picture of our own, not the window's backing store: the renderer's pixel loops draw
    // only into images. It is the memory put sends from.
    if (!painter_.isActive()) {
        painter_.begin(&picture_);
        // The renderer's hints from the start: it sets them where missing and puts the
        // painter's own back after every repaint.
        painter_.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    }
    renderer_.paint(painter_);
    // The window is cut while no compositor runs (also when it is shown later).
    // The damage in the window's points, worked out once and only where it is needed.
    std::optional<QRegion> points;
    const auto inPoints = [&]() -> const QRegion& {
        if (!points) points = toPoints(damage);
        return *points;
    };
    if (!Compositor::shared().running()) reshape(inPoints());
    // Sent straight from the picture where the window allows it; a repaint copies it otherwise.
    if (!overlay_->put(picture_, damage.rects())) overlay_->update(inPoints());
}

const QImage& OverlayHost::whole(const QRect& pixels) {
    // A cut window shows its pixels as they are, premultiplied: a soft edge at half its alpha
    // would show at half its brightness, a dark fringe. So each pixel the shapes show (at least
    // half opaque) is shown whole in its own colour; the rest lies outside the shapes.
    if (shown_.width() < pixels.width() || shown_.height() < pixels.height())
        shown_ = QImage(std::max(shown_.width(), pixels.width()), std::max(shown_.height(), pixels.height()),
                        QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pixels.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(picture_.constScanLine(pixels.y() + y)) + pixels.x();
        QRgb* out = reinterpret_cast<QRgb*>(shown_.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb p = in[x];
            const int a = qAlpha(p);
            out[x] = a < 128 ? 0 : a == 255 ? p : (qUnpremultiply(p) | 0xff000000u);
        }
    }
    return shown_;
}

QRegion OverlayHost::toPoints(const PixelRegion& pixels) const {
    const double s = renderer_.scale();
    if (s == 1) return pixels.toQRegion();
    QRegion out;
    for (const QRect& r : pixels) {
        const int left = int(std::floor(r.left() / s)), top = int(std::floor(r.top() / s));
        const int right = int(std::ceil((r.right() + 1) / s)), bottom = int(std::ceil((r.bottom() + 1) / s));
        out += QRect(left, top, right - left, bottom - top);
    }
    return out;
}

namespace {

// Appends to `runs` the runs of row py's points x0 ... x1 that are shown, as rectangles one point
// high: a point is shown where a pixel of the picture it covers (s pixels a point) is at least
// half opaque.
void shownRuns(const QImage& picture, double s, int py, int x0, int x1, std::vector<QRect>& runs) {
    const int width = picture.width(), height = picture.height();
    const uchar* const bits = picture.constBits();
    const std::size_t stride = std::size_t(picture.bytesPerLine());
    int start = -1;
    auto edge = [&](int px, bool shown) {
        if (shown && start < 0) start = px;
        if (!shown && start >= 0) {
            runs.push_back(QRect(start, py, px - start, 1));
            start = -1;
        }
    };
    if (s == 1) {
        // A point is a pixel, shown when its alpha has its top bit: 64 pixels make a word of such
        // bits, whose runs of ones are the runs.
        const int left = std::max(x0, 0), right = std::min(x1, width - 1);
        if (py < 0 || py >= height || left > right) return;
        const QRgb* row = reinterpret_cast<const QRgb*>(bits + std::size_t(py) * stride);
        for (int x = left; x <= right; x += 64) {
            const int n = std::min(64, right - x + 1);
            std::uint64_t word = 0;
            for (int i = 0; i < n; ++i) word |= std::uint64_t(row[x + i] >> 31) << i;
            for (int i = 0; i < n;) {
                const std::uint64_t rest = word >> i;
                const bool shown = rest & 1;
                edge(x + i, shown);
                // On to the next pixel that differs from pixel i, or the word's end.
                i = std::min(n, i + (shown ? std::countr_one(rest) : rest ? std::countr_zero(rest) : 64));
            }
        }
    } else {
        const int y0 = std::max(int(std::floor(py * s)), 0), y1 = std::min(int(std::ceil((py + 1) * s)), height);
        for (int px = x0; px <= x1; ++px) {
            const int xa = std::max(int(std::floor(px * s)), 0), xb = std::min(int(std::ceil((px + 1) * s)), width);
            bool shown = false;
            for (int y = y0; y < y1 && !shown; ++y) {
                const QRgb* row = reinterpret_cast<const QRgb*>(bits + std::size_t(y) * stride);
                for (int x = xa; x < xb && !shown; ++x) shown = row[x] >= 0x80000000u;
            }
            edge(px, shown);
        }
    }
    edge(x1 + 1, false);
}

} // namespace

void OverlayHost::reshape(const QRegion& points) {
    // The window's points inside the repainted region, each shown where a pixel it covers is at
    // least half opaque (the faint outer glow would show over black), found in one pass a row at
    // a time; then the window's shapes inside that region replaced by them at once.
    const double s = renderer_.scale();
    std::vector<QRect>& runs = runs_;
    runs.clear();
    std::size_t previous = 0;  // where the runs of the row above start
    int previousRow = INT_MIN;
    const QRect* const end = points.end();
    for (const QRect* band = points.begin(); band != end;) {
        const QRect* bandEnd = band;
        while (bandEnd != end && bandEnd->top() == band->top()) ++bandEnd;
        for (int py = band->top(); py <= band->bottom(); ++py) {
            const std::size_t first = runs.size();
            for (const QRect* r = band; r != bandEnd; ++r) shownRuns(picture_, s, py, r->left(), r->right(), runs);
            // A row like the one above makes those rectangles taller instead (a region's bands
            // are as tall as they can be).
            const std::size_t count = runs.size() - first;
            if (count == 0) continue;
            const bool same = previousRow == py - 1 && first - previous == count &&
                              std::equal(runs.begin() + std::ptrdiff_t(first), runs.end(), runs.begin() + std::ptrdiff_t(previous),
                                         [](const QRect& a, const QRect& b) { return a.left() == b.left() && a.right() == b.right(); });
            if (same) {
                runs.resize(first);
                for (std::size_t i = previous; i < first; ++i) runs[i].setBottom(py);
            } else {
                previous = first;
            }
            previousRow = py;
        }
        band = bandEnd;
    }
    // Sorted by rows and along them, none touching another, bands as tall as they can be: a
    // region as it is.
    QRegion here;
    if (!runs.empty()) here.setRects(runs.data(), int(runs.size()));
    QRegion shapes = overlay_->shapes();
    shapes -= points;
    shapes += here;
    overlay_->setShapes(shapes);
}

} // namespace tw
