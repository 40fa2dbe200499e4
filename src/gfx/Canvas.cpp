#include "gfx/Canvas.h"

#include "gfx/Blit.h"
#include "gfx/Blur.h"

#include <QColorSpace>
#include <QPaintDevice>
#include <QPaintEngine>

#include <algorithm>
#include <cmath>

namespace tw {

Canvas::Canvas(QSizeF size, double scale, Origin origin)
    : size_(size), scale_(scale > 0 ? scale : 1),
      image_(std::max(1, int(std::ceil(size.width() * scale_ - 1e-9))), std::max(1, int(std::ceil(size.height() * scale_ - 1e-9))),
             QImage::Format_ARGB32_Premultiplied) {
    image_.setColorSpace(QColorSpace::SRgb);
    image_.fill(Qt::transparent);
    painter_.begin(&image_);
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    if (origin == Origin::bottomLeft) {
        // Rows run top to bottom: y = 0 is the last row, as in a bottom-left bitmap context.
        painter_.setWorldTransform(QTransform(scale_, 0, 0, -scale_, 0, image_.height()));
    } else {
        painter_.setWorldTransform(QTransform::fromScale(scale_, scale_));
    }
}

Canvas::~Canvas() {
    if (painter_.isActive()) painter_.end();
}

void Canvas::layer(const std::function<void(QPainter&)>& draw, std::optional<Shadow> shadow) {
    transparencyLayer(painter_, draw, shadow);
}

QImage Canvas::image() {
    if (painter_.isActive()) painter_.end();
    return image_;
}

namespace {

// What the painter's pixels go into. A widget painted into a picture (QWidget::render) keeps the
// widget as the painter's device while its engine draws into the picture, whose pixel ratio may
// differ from the widget's screen: the engine's device is the one with the pixels.
const QPaintDevice* pixelDevice(const QPainter& painter) {
    if (const QPaintEngine* engine = painter.paintEngine())
        if (const QPaintDevice* dev = engine->paintDevice()) return dev;
    return painter.device();
}

} // namespace

QRect devicePixelRect(const QPainter& painter) {
    const QPaintDevice* dev = pixelDevice(painter);
    if (!dev) return {};
    if (dev->devType() == QInternal::Image) {
        const auto* img = static_cast<const QImage*>(dev);
        return QRect(QPoint(), img->size());
    }
    const double dpr = dev->devicePixelRatio();
    return QRect(0, 0, int(std::ceil(dev->width() * dpr)), int(std::ceil(dev->height() * dpr)));
}

QTransform devicePixelTransform(const QPainter& painter) {
    const QPaintDevice* dev = pixelDevice(painter);
    const double dpr = dev ? dev->devicePixelRatio() : 1.0;
    return QTransform::fromScale(1 / dpr, 1 / dpr);
}

void drawImageInBands(QPainter& painter, QPoint at, const QImage& image, QRect source) {
    constexpr int rows = 32;
    source &= image.rect();
    for (int y = source.top(); y <= source.bottom(); y += rows) {
        const QRect band(source.left(), y, source.width(), std::min(rows, source.bottom() + 1 - y));
        painter.drawImage(at + band.topLeft() - source.topLeft(), image, band);
    }
}

void transparencyLayer(QPainter& painter, const std::function<void(QPainter&)>& draw, std::optional<Shadow> shadow,
                       std::optional<QRectF> area) {
    const QTransform toDevice = painter.deviceTransform();
    QRect box = devicePixelRect(painter);
    if (area) box = box.intersected(blit::alignedRect(toDevice.mapRect(*area)));
    if (box.isEmpty()) return;

    QImage layer(box.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter inner(&layer);
        inner.setRenderHints(painter.renderHints());
        inner.setPen(painter.pen());
        inner.setBrush(painter.brush());
        inner.setFont(painter.font());
        inner.setWorldTransform(toDevice * QTransform::fromTranslate(-box.x(), -box.y()));
        draw(inner);
    }

    painter.save();
    painter.setWorldTransform(devicePixelTransform(painter));
    // Qt's antialiased image path is many times slower and adds nothing to a whole-pixel copy.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (shadow && shadow->color.isValid() && shadow->color.alpha() > 0) {
        // Points to pixels: the painter's scale, whatever its orientation (offsets stay y-up).
        const double k = std::sqrt(std::abs(toDevice.determinant()));
        const double sigma = shadow->blur / 2 * k;
        int margin = 0;
        const QImage s = shadowImage(layer, sigma, shadow->color, &margin);
        const QPointF at(box.x() - margin + shadow->offset.x() * k, box.y() - margin - shadow->offset.y() * k);
        painter.drawImage(at, s);
    }
    painter.drawImage(box.topLeft(), layer);
    painter.restore();
}

void tintSourceAtop(QPainter& painter, const QRectF& rect, const QColor& colour) {
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(rect, colour);
    painter.setCompositionMode(mode);
}

} // namespace tw
