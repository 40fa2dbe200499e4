#pragma once

// Helpers for art drawn in code.
//
// A Canvas is a bitmap of w × scale by h × scale pixels (each side rounded up; ARGB32
// premultiplied, sRGB, transparent) with a QPainter whose unit is the point and whose y grows
// upwards from the bottom-left corner, so drawing numbers written for a y-up context can be
// copied as they stand. Origin::topLeft gives the y-down variant for art specified that way.
// Antialiasing and smooth image scaling are on. Nothing here reads the clock or uses threads:
// the same drawing gives the same bytes, and PNGs written from them are identical run to run.
//
// Shadows follow Core Graphics: a shadow belongs to what is drawn inside a transparency layer,
// and falls from the composite of everything drawn there. Its offset is in points with y up,
// whatever the canvas's orientation ((3, -3) falls right and down), and its blur is the Core
// Graphics blur (a Gaussian of standard deviation blur / 2), in points.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QSizeF>

#include <functional>
#include <optional>

namespace tw {

struct Shadow {
    QPointF offset;   // points, y up
    double blur = 0;  // points
    QColor color{0, 0, 0, 85};  // alpha included
};

class Canvas {
public:
    enum class Origin { bottomLeft, topLeft };

    Canvas(QSizeF size, double scale, Origin origin = Origin::bottomLeft);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    QPainter& painter() { return painter_; }
    QSizeF size() const { return size_; }
    double scale() const { return scale_; }

    // Draws `draw` into a transparency layer of this canvas (see transparencyLayer below).
    void layer(const std::function<void(QPainter&)>& draw, std::optional<Shadow> shadow = {});

    // Ends the drawing (at the first call) and gives the bitmap; its device pixel ratio is 1,
    // so show it through a layer with contentsScale = scale().
    QImage image();

private:
    QSizeF size_;
    double scale_;
    QImage image_;
    QPainter painter_;
};

// Draws `draw` onto an offscreen copy of the painter's state and composites the result into the
// painter as one image (at the painter's opacity), after its shadow when one is given. `area`
// (in the painter's current coordinates), when given, bounds what the drawing may touch and
// saves work; by default the layer covers the whole device.
void transparencyLayer(QPainter& painter, const std::function<void(QPainter&)>& draw,
                       std::optional<Shadow> shadow = {}, std::optional<QRectF> area = {});

// Paints `colour` over `rect` with source-atop: it tints only what is already drawn there,
// keeping its alpha (a transparency layer's own drawing, for example).
void tintSourceAtop(QPainter& painter, const QRectF& rect, const QColor& colour);

// The painter's device in device pixels, and a transform that draws in them.
QRect devicePixelRect(const QPainter& painter);
QTransform devicePixelTransform(const QPainter& painter);
// Draws `source` of `image` at `at` with a painter already drawing in device pixels, in bands of
// 32 rows. The raster engine hands a copy of 96 spans or more (the rows, times the pieces of a
// clip region each row crosses) to its painting threads, a task object each: that costs more
// than it saves for the small areas a frame of a desk thing repaints.
void drawImageInBands(QPainter& painter, QPoint at, const QImage& image, QRect source);

} // namespace tw
