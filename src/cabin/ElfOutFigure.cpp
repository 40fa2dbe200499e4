#include "cabin/ElfOutFigure.h"

#include "cabin/CabinArt.h"
#include "cabin/ElfOut.h"
#include "gfx/Blur.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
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

bool ElfOutFigureCache::prepare(const ElfLook& look, const ElfPose& pose, double scale, QPoint phase) {
    if (ready_ && scale == scale_ && phase == phase_ && look == look_ && pose == pose_) return false;
    look_ = look;
    pose_ = pose;
    scale_ = scale;
    phase_ = phase;
    ready_ = true;
    ++made_;
    const QRectF r = pictureRect();
    const QSize pixels(int(std::ceil(r.width() * scale)), int(std::ceil(r.height() * scale)));
    if (figure_.size() != pixels) figure_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    figure_.fill(Qt::transparent);
    {
        QPainter p(&figure_);
        p.translate(phase.x() / double(phaseSteps), phase.y() / double(phaseSteps));
        p.scale(scale, scale);
        p.translate(margin, margin);
        sprites_.draw(p, look, pose, QRectF(0, 0, ElfOutFigure::width, ElfOutFigure::height));
    }
    // The shadow and the outline from the picture brought down to about a point a pixel (k by k
    // pixels averaged): a blur of 2 points shows no detail finer than that, and it is made for
    // every new pose of a walking elf.
    const int k = std::max(1, int(std::floor(scale + 1e-9)));
    shadowScale_ = scale / k;
    const int w = figure_.width() / k, h = figure_.height() / k;
    const double sigma = ElfOutFigure::shadowBlur / 2 * shadowScale_;
    shadowMargin_ = blurMargin(sigma);
    const QSize planeSize(w + 2 * shadowMargin_, h + 2 * shadowMargin_);
    if (plane_.size() != planeSize) plane_ = QImage(planeSize, QImage::Format_Alpha8);
    plane_.fill(0);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = plane_.scanLine(y + shadowMargin_) + shadowMargin_;
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int j = 0; j < k; ++j) {
                const auto* row = reinterpret_cast<const QRgb*>(figure_.constScanLine(y * k + j)) + x * k;
                for (int i = 0; i < k; ++i) sum += qAlpha(row[i]);
            }
            out[x] = std::uint8_t(sum / (k * k));
        }
    }
    // The outline before the blur.
    const auto alphaAt = [this](int x, int y) { return plane_.constScanLine(y + shadowMargin_)[x + shadowMargin_]; };
    bands_.clear();
    const int band = std::max(1, int(std::lround(3 * shadowScale_)));
    for (int y0 = 0; y0 < h; y0 += band) {
        int left = w, right = -1;
        for (int y = y0; y < std::min(y0 + band, h); ++y)
            for (int x = 0; x < w; ++x)
                if (alphaAt(x, y) > 64) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        if (right < left) continue;
        bands_.push_back(QRectF(r.left() + left / shadowScale_, r.top() + y0 / shadowScale_,
                                (right + 1 - left) / shadowScale_, band / shadowScale_));
    }
    blurAlpha(plane_, sigma);
    if (shadow_.size() != planeSize) shadow_ = QImage(planeSize, QImage::Format_ARGB32_Premultiplied);
    const QColor c = figureShadowColour();
    for (int y = 0; y < planeSize.height(); ++y) {
        const std::uint8_t* a = plane_.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(shadow_.scanLine(y));
        for (int x = 0; x < planeSize.width(); ++x) {
            const int alpha = a[x] * c.alpha() / 255;
            out[x] = qRgba(c.red() * alpha / 255, c.green() * alpha / 255, c.blue() * alpha / 255, alpha);
        }
    }
    return true;
}

QPointF ElfOutFigure::prepare(ElfOutFigureCache& cache, QPointF centre, const QTransform& device) const {
    const double deviceScale = std::hypot(device.m11(), device.m12());
    const double scale = ElfOutFigureCache::scaleFor(deviceScale < 1.5 ? 2 * deviceScale : deviceScale);
    // Where the pictures' corner falls between device pixels, unturned and unsquashed: drawn into
    // them, so that an upright elf is a plain copy of pixels, with no resampling.
    const QPointF corner = device.map(centre + pictureRect().topLeft());
    constexpr int steps = ElfOutFigureCache::phaseSteps;
    const QPoint phase(int(std::lround((corner.x() - std::floor(corner.x())) * steps)) % steps,
                       int(std::lround((corner.y() - std::floor(corner.y())) * steps)) % steps);
    cache.prepare(look, pose, scale, phase);
    return QPointF(phase) / (steps * scale);
}

void ElfOutFigure::paint(QPainter& painter, QPointF centre, ElfOutFigureCache& cache) const {
    const QPointF shift = prepare(cache, centre, painter.deviceTransform());
    const QRectF at = pictureRect().translated(-shift);
    const QTransform world = painter.worldTransform();
    const QTransform place = placement(centre);
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double m = cache.shadowMargin_ / cache.shadowScale_;
    // The shadow turns and squashes with him (a blur turns with its picture) and falls straight
    // down whatever his turn.
    painter.setWorldTransform(place * QTransform::fromTranslate(0, shadowDrop) * world);
    // The shadow's picture covers whole blocks of the figure's pixels.
    const QRectF covered(at.topLeft(), QSizeF(cache.shadow_.width() - 2 * cache.shadowMargin_,
                                              cache.shadow_.height() - 2 * cache.shadowMargin_) / cache.shadowScale_);
    painter.drawImage(covered.adjusted(-m, -m, m, m), cache.shadow_);
    painter.setWorldTransform(place * world);
    painter.drawImage(at, cache.figure_);
    painter.setWorldTransform(world);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void ElfOutFigure::paint(QPainter& painter, QPointF centre) const {
    ElfOutFigureCache cache;
    paint(painter, centre, cache);
}

QRectF ElfOutFigure::bounds(QPointF centre) const {
    const double m = 1.5 * shadowBlur;
    return placement(centre).mapRect(pictureRect()).adjusted(-m, -m, m, m + shadowDrop);
}

QRegion ElfOutFigure::silhouette(QPointF centre, const ElfOutFigureCache& cache) const {
    const QTransform place = placement(centre);
    QRegion out;
    // Unturned, the bands stay rectangles (a region of rectangles is cheap to make).
    const bool upright = turn == 0;
    for (const QRectF& band : cache.bands_)
        out += upright ? QRegion(place.mapRect(band).toAlignedRect()) : QRegion(place.map(QPolygonF(band)).toPolygon());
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
