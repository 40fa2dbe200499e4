#include "cabin/ElfOutFigure.h"

#include "cabin/CabinArt.h"
#include "cabin/ElfOut.h"
#include "gfx/Blur.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tw {

namespace {

QColor figureShadowColour() { return QColor(27, 42, 74, int(std::lround(ElfOutFigure::shadowAlpha * 255))); }

// The pictures' rectangle in frame points about the frame's centre.
QRectF pictureRect() {
    const double m = ElfOutFigureCache::margin;
    return QRectF(-ElfOutFigure::width / 2 - m, -ElfOutFigure::height / 2 - m, ElfOutFigure::width + 2 * m,
                  ElfOutFigure::height + 2 * m);
}

} // namespace

double ElfOutFigureCache::scaleFor(double scale) { return std::clamp(std::round(scale * 64) / 64, 0.25, 8.0); }

ElfOutFigureCache::ElfOutFigureCache(std::size_t budgetBytes) : budget_(budgetBytes) {}

std::size_t ElfOutFigureCache::Picture::bytes() const {
    return std::size_t(figure.sizeInBytes() + shadow.sizeInBytes()) + bands.size() * sizeof(QRectF) + sizeof(Picture);
}

QTransform ElfOutFigure::placement(QPointF centre) const {
    const double sx = 1 + 0.6 * (1 - squash), sy = squash;
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.translate(0, bodyDrop);
    t.rotate(turn * 180 / std::numbers::pi);
    t.translate(0, -bodyDrop);
    t.translate(0, height / 2);
    t.scale(sx, sy);
    t.translate(0, -height / 2);
    return t;
}

namespace {

// Where the pictures' corner falls between device pixels, in eighths.
QPoint phaseOf(QPointF devicePoint) {
    constexpr int steps = ElfOutFigureCache::phaseSteps;
    return QPoint(int(std::lround((devicePoint.x() - std::floor(devicePoint.x())) * steps)) % steps,
                  int(std::lround((devicePoint.y() - std::floor(devicePoint.y())) * steps)) % steps);
}

// The device pixel holding the pictures' corner.
QPoint cornerPixel(QPointF devicePoint) { return QPoint(int(std::floor(devicePoint.x())), int(std::floor(devicePoint.y()))); }

// Whether `device` maps points to pixels by a plain scale and a whole-pixel shift.
bool onWholePixels(const QTransform& device) {
    return device.type() <= QTransform::TxScale && device.m11() == device.m22() && device.m11() > 0 &&
           device.dx() == std::round(device.dx()) && device.dy() == std::round(device.dy());
}

} // namespace

ElfOutFigureCache::Picture& ElfOutFigureCache::picture(const ElfOutFigure& f, QPointF centre, const QTransform& device) {
    const double deviceScale = std::hypot(device.m11(), device.m12());
    const double scale = scaleFor(deviceScale);
    // Upright on whole pixels, figure and shadow are drawn once together and copied each frame.
    const bool together = f.upright() && onWholePixels(device);
    const QPoint phase = phaseOf(device.map(centre + pictureRect().topLeft()));
    ++clock_;
    const auto same = [&](const Picture& p) {
        return p.scale == scale && p.phase == phase && p.together == together && p.pose == f.pose && p.look == f.look;
    };
    const auto found = [&](Picture& p) -> Picture& {
        current_ = &p;
        p.used = clock_;
        area_ = !together ? drawnBounds(f, centre, p)
                          : device.inverted().mapRect(QRectF(QRect(
                                cornerPixel(device.map(centre + pictureRect().topLeft())) + p.corner, p.figure.size())));
        return p;
    };
    if (current_ && same(*current_)) return found(*current_);
    for (const std::unique_ptr<Picture>& p : pictures_)
        if (same(*p)) return found(*p);
    // None kept: made anew, in the place of the least lately drawn when the budget is spent.
    ++made_;
    std::unique_ptr<Picture> fresh;
    if (!pictures_.empty() && bytes_ >= budget_) {
        auto oldest = std::min_element(pictures_.begin(), pictures_.end(),
                                       [](const auto& a, const auto& b) { return a->used < b->used; });
        bytes_ -= (*oldest)->bytes();
        fresh = std::move(*oldest);
        pictures_.erase(oldest);
    } else {
        fresh = std::make_unique<Picture>();
    }
    Picture& p = *fresh;
    p.look = f.look;
    p.pose = f.pose;
    p.scale = scale;
    p.phase = phase;
    p.together = together;
    p.outlineAt.reset();
    p.used = clock_;
    // The figure at a scale of at least two pixels a point: on a display of one, supersampled,
    // which halves the resampling error of a turned elf.
    const double pictureScale = scaleFor(deviceScale < 1.5 ? 2 * deviceScale : deviceScale);
    if (together) {
        std::swap(p.figure, spareFigure_);
        std::swap(p.shadow, spareShadow_);
    }
    draw(p, pictureScale);
    if (together) {
        // Both drawn as a frame would draw them onto the device, into a picture of what they
        // cover, cut to the pixels they touch.
        const QRect covered = device.mapRect(f.bounds(centre)).toAlignedRect();
        QImage both(covered.size(), QImage::Format_ARGB32_Premultiplied);
        both.fill(Qt::transparent);
        {
            QPainter painter(&both);
            painter.setTransform(device * QTransform::fromTranslate(-covered.left(), -covered.top()));
            drawTransformed(painter, f, centre, p);
        }
        int left = both.width(), right = -1, top = both.height(), bottom = -1;
        for (int y = 0; y < both.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(both.constScanLine(y));
            for (int x = 0; x < both.width(); ++x)
                if (qAlpha(row[x])) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        }
        const QRect cut = right < 0 ? QRect() : QRect(left, top, right + 1 - left, bottom + 1 - top);
        p.corner = covered.topLeft() + cut.topLeft() - cornerPixel(device.map(centre + pictureRect().topLeft()));
        spareFigure_ = std::exchange(p.figure, both.copy(cut));
        spareShadow_ = std::exchange(p.shadow, QImage());
    }
    bytes_ += p.bytes();
    pictures_.push_back(std::move(fresh));
    trim();
    return found(*pictures_.back());
}

void ElfOutFigureCache::clear() {
    pictures_.clear();
    current_ = nullptr;
    bytes_ = 0;
    spareFigure_ = spareShadow_ = plane_ = QImage();
}

void ElfOutFigureCache::trim() {
    while (pictures_.size() > 1 && bytes_ > budget_) {
        auto oldest = std::min_element(pictures_.begin(), pictures_.end(),
                                       [](const auto& a, const auto& b) { return a->used < b->used; });
        if (oldest->get() == current_) return;
        bytes_ -= (*oldest)->bytes();
        pictures_.erase(oldest);
    }
}

void ElfOutFigureCache::draw(Picture& p, double scale) {
    p.pixels = scale;
    const QRectF r = pictureRect();
    const QSize pixels(int(std::ceil(r.width() * scale)), int(std::ceil(r.height() * scale)));
    if (p.figure.size() != pixels) p.figure = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    p.figure.fill(Qt::transparent);
    {
        QPainter painter(&p.figure);
        painter.translate(p.phase.x() / double(phaseSteps), p.phase.y() / double(phaseSteps));
        painter.scale(scale, scale);
        painter.translate(margin, margin);
        sprites_.draw(painter, p.look, p.pose, QRectF(0, 0, ElfOutFigure::width, ElfOutFigure::height));
    }
    // The shadow and the outline from the picture brought down to about a point a pixel (k by k
    // pixels averaged): a blur of 2 points shows no detail finer than that.
    const int k = std::max(1, int(std::floor(scale + 1e-9)));
    p.shadowScale = scale / k;
    const int w = p.figure.width() / k, h = p.figure.height() / k;
    const double sigma = ElfOutFigure::shadowBlur / 2 * p.shadowScale;
    p.shadowMargin = blurMargin(sigma);
    const QSize planeSize(w + 2 * p.shadowMargin, h + 2 * p.shadowMargin);
    if (plane_.size() != planeSize) plane_ = QImage(planeSize, QImage::Format_Alpha8);
    plane_.fill(0);
    // Row by row: k rows of the figure summed into a line of column sums, then k columns at a
    // time; and each row's leftmost and rightmost pixel drawn, for the outline's bands.
    rowSums_.assign(std::size_t(w), 0);
    rowExtents_.resize(std::size_t(h));
    const int kk = k * k;
    int drawnLeft = w, drawnRight = -1, drawnTop = h, drawnBottom = -1;
    for (int y = 0; y < h; ++y) {
        std::fill(rowSums_.begin(), rowSums_.end(), 0);
        for (int j = 0; j < k; ++j) {
            const auto* row = reinterpret_cast<const QRgb*>(p.figure.constScanLine(y * k + j));
            for (int x = 0; x < w; ++x) {
                const QRgb* block = row + x * k;
                int sum = 0;
                for (int i = 0; i < k; ++i) sum += qAlpha(block[i]);
                rowSums_[std::size_t(x)] += sum;
            }
        }
        std::uint8_t* out = plane_.scanLine(y + p.shadowMargin) + p.shadowMargin;
        int left = w, right = -1;
        for (int x = 0; x < w; ++x) {
            const int sum = rowSums_[std::size_t(x)];
            out[x] = std::uint8_t(sum / kk);
            // The outline before the blur.
            if (sum / kk > 64) {
                left = std::min(left, x);
                right = x;
            }
            // What is drawn at all.
            if (sum) {
                drawnLeft = std::min(drawnLeft, x), drawnRight = std::max(drawnRight, x);
                drawnTop = std::min(drawnTop, y), drawnBottom = y;
            }
        }
        rowExtents_[std::size_t(y)] = {left, right};
    }
    // Blocks of the figure's pixels in frame points, the picture's phase taken in.
    const QPointF shift = QPointF(p.phase) / (phaseSteps * p.pixels);
    p.drawn = drawnRight < 0 ? QRectF()
                             : QRectF(r.left() + drawnLeft / p.shadowScale, r.top() + drawnTop / p.shadowScale,
                                      (drawnRight + 1 - drawnLeft) / p.shadowScale, (drawnBottom + 1 - drawnTop) / p.shadowScale)
                                   .translated(-shift);
    p.bands.clear();
    const int band = std::max(1, int(std::lround(3 * p.shadowScale)));
    for (int y0 = 0; y0 < h; y0 += band) {
        int left = w, right = -1;
        for (int y = y0; y < std::min(y0 + band, h); ++y) {
            left = std::min(left, rowExtents_[std::size_t(y)].first);
            right = std::max(right, rowExtents_[std::size_t(y)].second);
        }
        if (right < left) continue;
        p.bands.push_back(QRectF(r.left() + left / p.shadowScale, r.top() + y0 / p.shadowScale,
                                 (right + 1 - left) / p.shadowScale, band / p.shadowScale));
    }
    // Blurred only round what is drawn, out to twice the blur's reach, where the rest of the
    // plane is nought and stays so.
    if (drawnRight >= 0) {
        const QRect around = QRect(QPoint(drawnLeft, drawnTop), QPoint(drawnRight, drawnBottom))
                                 .translated(p.shadowMargin, p.shadowMargin)
                                 .adjusted(-2 * p.shadowMargin, -2 * p.shadowMargin, 2 * p.shadowMargin, 2 * p.shadowMargin)
                                 .intersected(plane_.rect());
        QImage part(plane_.scanLine(around.top()) + around.left(), around.width(), around.height(), plane_.bytesPerLine(),
                    QImage::Format_Alpha8);
        blurAlpha(part, sigma);
    }
    if (p.shadow.size() != planeSize) p.shadow = QImage(planeSize, QImage::Format_ARGB32_Premultiplied);
    // The shadow's pixel for each alpha.
    const QColor c = figureShadowColour();
    QRgb shades[256];
    for (int v = 0; v < 256; ++v) {
        const int alpha = v * c.alpha() / 255;
        shades[v] = qRgba(c.red() * alpha / 255, c.green() * alpha / 255, c.blue() * alpha / 255, alpha);
    }
    for (int y = 0; y < planeSize.height(); ++y) {
        const std::uint8_t* a = plane_.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(p.shadow.scanLine(y));
        for (int x = 0; x < planeSize.width(); ++x) out[x] = shades[a[x]];
    }
}

QRectF ElfOutFigureCache::drawnBounds(const ElfOutFigure& f, QPointF centre, const Picture& p) {
    if (p.drawn.isEmpty()) return {};
    // The shadow spreads its blur's reach round what is drawn and falls below it; the smooth
    // transform reaches a point further.
    const double m = p.shadowMargin / p.shadowScale + 1;
    return f.placement(centre).mapRect(p.drawn.adjusted(-m, -m, m, m)).adjusted(-1, -1, 1, 1 + ElfOutFigure::shadowDrop);
}

void ElfOutFigure::prepare(ElfOutFigureCache& cache, QPointF centre, const QTransform& device) const {
    cache.picture(*this, centre, device);
}

void ElfOutFigureCache::drawTransformed(QPainter& painter, const ElfOutFigure& f, QPointF centre, const Picture& p) {
    if (p.drawn.isEmpty()) return;
    // The figure's picture was drawn its phase in: what lands on whole pixels upright.
    const QRectF at = pictureRect().translated(-QPointF(p.phase) / (phaseSteps * p.pixels));
    const QTransform world = painter.worldTransform();
    const QTransform place = f.placement(centre);
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Of each picture only the pixels round what is drawn: the rest is transparent, and a
    // turned picture costs by the pixel. Two more on each side, transparent too, keep the
    // smooth transform's edge as it is on the whole picture.
    const auto part = [](const QRectF& within, QSizeF pixelsPerPoint, const QImage& image) {
        const double x0 = within.left() * pixelsPerPoint.width(), x1 = within.right() * pixelsPerPoint.width();
        const double y0 = within.top() * pixelsPerPoint.height(), y1 = within.bottom() * pixelsPerPoint.height();
        return QRect(QPoint(int(std::floor(x0)) - 2, int(std::floor(y0)) - 2), QPoint(int(std::ceil(x1)) + 1, int(std::ceil(y1)) + 1))
            .intersected(image.rect());
    };
    const auto target = [](QPointF corner, const QRect& part, QSizeF pixelsPerPoint) {
        return QRectF(corner.x() + part.left() / pixelsPerPoint.width(), corner.y() + part.top() / pixelsPerPoint.height(),
                      part.width() / pixelsPerPoint.width(), part.height() / pixelsPerPoint.height());
    };
    // The shadow turns and squashes with him (a blur turns with its picture) and falls straight
    // down whatever his turn. Its picture covers whole blocks of the figure's pixels, and the
    // blur's reach round them.
    const double m = p.shadowMargin / p.shadowScale;
    const QPointF shadowAt = at.topLeft() - QPointF(m, m);
    const QSizeF shadowPixels(p.shadowScale, p.shadowScale);
    const QRect shadowPart = part(p.drawn.translated(-shadowAt).adjusted(-m, -m, m, m), shadowPixels, p.shadow);
    painter.setWorldTransform(place * QTransform::fromTranslate(0, ElfOutFigure::shadowDrop) * world);
    painter.drawImage(target(shadowAt, shadowPart, shadowPixels), p.shadow, shadowPart);
    // The figure's picture, its whole pixels, fills the pictures' rectangle.
    const QSizeF figurePixels(p.figure.width() / at.width(), p.figure.height() / at.height());
    const QRect figurePart = part(p.drawn.translated(-at.topLeft()), figurePixels, p.figure);
    painter.setWorldTransform(place * world);
    painter.drawImage(target(at.topLeft(), figurePart, figurePixels), p.figure, figurePart);
    painter.setWorldTransform(world);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void ElfOutFigure::paint(QPainter& painter, QPointF centre, ElfOutFigureCache& cache) const {
    const QTransform device = painter.deviceTransform();
    const ElfOutFigureCache::Picture& p = cache.picture(*this, centre, device);
    if (p.together) {
        if (!p.figure.isNull())
            CabinArt::blit(painter, cornerPixel(device.map(centre + pictureRect().topLeft())) + p.corner, p.figure,
                           p.figure.rect());
        return;
    }
    ElfOutFigureCache::drawTransformed(painter, *this, centre, p);
}

void ElfOutFigure::paint(QPainter& painter, QPointF centre) const {
    ElfOutFigureCache cache;
    paint(painter, centre, cache);
}

QRectF ElfOutFigure::bounds(QPointF centre) const {
    const double m = 1.5 * shadowBlur;
    return placement(centre).mapRect(pictureRect()).adjusted(-m, -m, m, m + shadowDrop);
}

QRegion ElfOutFigure::silhouette(QPointF centre, ElfOutFigureCache& cache) const {
    if (!cache.current_) return {};
    ElfOutFigureCache::Picture& p = *cache.current_;
    const bool upright = this->upright();
    // Upright, his outline stays with the picture: a walk cycle's come round again.
    if (upright && p.outlineAt == centre) return p.outline;
    const QTransform place = placement(centre);
    QRegion out;
    // Unturned, the bands stay rectangles (a region of rectangles is cheap to make).
    if (turn == 0)
        for (const QRectF& band : p.bands) out += QRegion(place.mapRect(band).toAlignedRect());
    else
        out = cache.turnedOutline(place, p.bands);
    if (upright) {
        p.outline = out;
        p.outlineAt = centre;
    }
    return out;
}

QRegion ElfOutFigureCache::turnedOutline(const QTransform& place, const std::vector<QRectF>& bands) {
    // Each band turned is a convex quadrilateral; a row of points takes the points whose
    // centres lie within it, as a polygon's region would. The rows' runs are gathered, then
    // merged row by row into the region's rectangles, made in one go.
    spans_.clear();
    for (const QRectF& band : bands) {
        const QPointF c[4] = {place.map(band.topLeft()), place.map(band.topRight()), place.map(band.bottomRight()),
                              place.map(band.bottomLeft())};
        double top = c[0].y(), bottom = c[0].y();
        for (const QPointF& q : c) top = std::min(top, q.y()), bottom = std::max(bottom, q.y());
        for (int y = int(std::ceil(top - 0.5)); y + 0.5 < bottom; ++y) {
            const double yc = y + 0.5;
            double left = std::numeric_limits<double>::infinity(), right = -left;
            for (int i = 0; i < 4; ++i) {
                const QPointF a = c[i], b = c[(i + 1) % 4];
                if ((a.y() <= yc) == (b.y() <= yc)) continue;
                const double x = a.x() + (yc - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
                left = std::min(left, x), right = std::max(right, x);
            }
            const int from = int(std::ceil(left - 0.5)), to = int(std::ceil(right - 0.5));
            if (to > from) spans_.push_back({y, from, to});
        }
    }
    std::sort(spans_.begin(), spans_.end());
    rects_.clear();
    for (std::size_t i = 0; i < spans_.size();) {
        const int y = spans_[i][0];
        int from = spans_[i][1], to = spans_[i][2];
        for (++i; i < spans_.size() && spans_[i][0] == y; ++i) {
            if (spans_[i][1] > to) {
                rects_.push_back(QRect(from, y, to - from, 1));
                from = spans_[i][1];
            }
            to = std::max(to, spans_[i][2]);
        }
        rects_.push_back(QRect(from, y, to - from, 1));
    }
    QRegion out;
    if (!rects_.empty()) out.setRects(rects_.data(), int(rects_.size()));
    return out;
}

namespace {

// The Z's dark edge: the white glyph's shadow, made once.
struct SnoozeEdge {
    QImage image;
    double margin = 0; // points of the glyph's picture
};
const SnoozeEdge& snoozeEdge(const CabinArt::Glyph& g) {
    static const SnoozeEdge edge = [&g] {
        // The glyph's pictures are four pixels a point.
        int m = 0;
        SnoozeEdge e;
        e.image = shadowImage(g.white, 0.6 * 4, QColor(27, 42, 74, int(std::lround(0.6 * 255))), &m);
        e.margin = m / 4.0;
        return e;
    }();
    return edge;
}

} // namespace

void paintSnooze(QPainter& painter, double phase, QPointF at) {
    const std::optional<CabinArt::Glyph>& g = CabinArt::zGlyph();
    if (!g) return;
    const SnoozeEdge& edge = snoozeEdge(*g);
    const double base = painter.opacity();
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < 3; ++i) {
        const double q = i / 3.0 + phase;
        const double t = q - std::floor(q);
        const double s = (7 * t + 9) / 19;
        const double a = t < 0.15 ? t / 0.15 : (1 - t) / 0.85;
        if (!(a > 0)) continue;
        const QPointF c = at + QPointF(14 * t + 3 * std::sin(6 * t), -30 * t);
        const QSizeF size = g->size * s;
        const QRectF glyph(c - QPointF(size.width() / 2, size.height() / 2), size);
        const double m = edge.margin * s;
        painter.setOpacity(base * a);
        painter.drawImage(glyph.adjusted(-m, -m, m, m).translated(0, 0.6), edge.image);
        painter.drawImage(glyph, g->white);
    }
    painter.setOpacity(base);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

QRectF snoozeBounds(QPointF at) {
    const std::optional<CabinArt::Glyph>& g = CabinArt::zGlyph();
    if (!g) return {};
    // The largest Z, its edge, over the whole rise (up 30, right 14 and the wobble of 3).
    const double w = g->size.width() * 16 / 19 + 4, h = g->size.height() * 16 / 19 + 4;
    return QRectF(at.x() - w / 2 - 3, at.y() - 30 - h / 2, w + 14 + 6, h + 30 + 1);
}

ElfOutFigure ElfOut::sample(std::optional<double> swing) {
    ElfOutFigure f;
    if (swing) {
        f.pose.armLeft = f.pose.armRight = 0.2;
        f.pose.dangle = 0.5 * *swing;
        f.pose.mouth = 1;
        f.pose.held = true;
        f.turn = rest - *swing;
    } else {
        f.pose.sitting = true;
        f.pose.dizzy = true;
        f.pose.stars = 1.1;
    }
    return f;
}

} // namespace tw
