#pragma once

#include "gfx/Layer.h"
#include "gfx/PixelRegion.h"

#include <QImage>
#include <QPainterPath>
#include <QPen>

#include <array>
#include <vector>

namespace tw {

// A layer that fills and strokes a path given in its own (y-up) space. The fill defaults to
// opaque black and the stroke to none; none draws nothing. strokeStart/strokeEnd (0 ... 1) keep
// a part of the stroke by length along the path's subpaths taken in order (the fill is whole).
class ShapeLayer : public Layer {
public:
    static std::shared_ptr<ShapeLayer> make() { return std::make_shared<ShapeLayer>(); }

    const QPainterPath& path() const { return path_; }
    void setPath(const QPainterPath& p);
    // The same for a path that differs from the one before only inside `parts` (boxes in the
    // layer's space; none: anywhere): a fill is then repainted only there (Layer::changedWithin).
    // A stroke changes as a whole.
    void setPath(const QPainterPath& p, std::span<const QRectF> parts);
    const std::optional<QColor>& fillColor() const { return fill_; }
    void setFillColor(std::optional<QColor> c);
    Qt::FillRule fillRule() const { return fillRule_; }
    void setFillRule(Qt::FillRule r);
    const std::optional<QColor>& strokeColor() const { return stroke_; }
    void setStrokeColor(std::optional<QColor> c);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w);
    Qt::PenCapStyle lineCap() const { return cap_; }
    void setLineCap(Qt::PenCapStyle c);
    Qt::PenJoinStyle lineJoin() const { return join_; }
    void setLineJoin(Qt::PenJoinStyle j);
    double miterLimit() const { return miterLimit_; }
    void setMiterLimit(double m);
    double strokeStart() const { return strokeStart_; }
    void setStrokeStart(double s);
    double strokeEnd() const { return strokeEnd_; }
    void setStrokeEnd(double e);

    // A filled, unstroked shape with nothing else to draw: as a mask it is a clip path.
    bool isPlainFill() const;

protected:
    void drawContent(DrawContext& context) const override;
    bool drawsThroughContext() const override { return true; }
    QRectF contentRect() const override;
    int contentParts() const override;
    // A bare stroke (no fill, nothing else drawn) damages boxes along its path, where it was
    // and where it is, rather than its whole box: a swaying wire repaints around itself.
    bool damageByParts(const QTransform& toRoot, double pixel, bool shown, std::vector<QRectF>& out) override;

private:
    const QPainterPath& strokedPart() const;
    // The stroke's pen (a visible stroke only), and the outline it strokes strokedPart() to.
    QPen pen() const;
    const QPainterPath& strokeOutline() const;
    // Draws the stroke straight into a bitmap, from strokePicture_.
    void drawStroke(const DrawContext::Pixels& pixels) const;
    // Draws the fill straight into a bitmap, from fillPicture_; false when it is to be filled
    // there as any fill is (not a bitmap it can keep a picture for).
    bool drawFill(const DrawContext::Pixels& pixels) const;
    // Fills strokePicture_ (keyed already) through toPicture, the stroke's box (layer space)
    // mapped onto a picture of `size`; false when the fill's window would not be the picture's.
    bool fillPicture(const QTransform& toPicture, const QRectF& box, QSize size) const;
    // How far the stroke reaches from the path: half the width, more at miters and square caps.
    double strokeReach() const;

    QPainterPath path_;
    std::optional<QColor> fill_{QColor(0, 0, 0)};
    Qt::FillRule fillRule_ = Qt::WindingFill;
    std::optional<QColor> stroke_;
    double lineWidth_ = 1;
    Qt::PenCapStyle cap_ = Qt::FlatCap;
    Qt::PenJoinStyle join_ = Qt::MiterJoin;
    double miterLimit_ = 10;
    double strokeStart_ = 0;
    double strokeEnd_ = 1;
    mutable QPainterPath trimmed_;
    mutable bool trimmedValid_ = false;
    mutable QPainterPath outline_;
    mutable bool outlineValid_ = false;
    // The stroke as last drawn into a bitmap and, once it was drawn so twice running, its pixels
    // (premultiplied, the colour and opacity in them). `key` says what the pixels depend on:
    // the map of the layer's space to the stroke's window on the target (the window's part on
    // the target, whose top-left pixel is the picture's), the window's size there, colour and
    // opacity. Where the window lies on the target is not part of it: a stroke moved by whole
    // pixels shows the same picture at `at`.
    struct StrokePicture {
        struct Key {
            std::array<double, 6> map{};  // layer space to the picture's pixels
            QSize size;
            QColor colour;
            double opacity = 0;
            bool operator==(const Key&) const = default;
        };
        // The pixels that show, row by row: runs [x0, x1) of picture columns.
        struct Run {
            int x0, x1;
        };
        Key key;
        bool keyed = false, filled = false;
        QImage image;       // its top-left part (key.size) is the picture; grown only
        PixelRegion all;    // image's rectangle
        QPoint at;          // the picture's top-left pixel on the target
        std::vector<Run> runs;
        std::vector<int> rowRuns;  // row y's runs are runs[rowRuns[y]] ... runs[rowRuns[y + 1]]
    };
    // The most pixels a stroke's picture may take (16 MiB); a larger stroke is filled where it
    // is repainted, as it is before it has a picture.
    static constexpr qint64 largestPicture = qint64(1) << 22;
    mutable StrokePicture strokePicture_;
    // The fill as last drawn into a bitmap, once it was drawn so twice running: its pixels
    // (premultiplied, the colour and opacity in them) on the rectangle `rect` of the target,
    // filled through `map` (the layer's space to the target). A shape changed only in parts
    // since (setPath with parts: a pile of snow under a landing) is filled again in them alone
    // while the layer stays where it was; any other change fills it whole, at its second
    // repaint running, as the stroke's picture is.
    struct FillPicture {
        QImage image;
        PixelRegion all;        // the picture in the image: its top-left rect.size() pixels
        QRect rect;             // the target's pixels it holds
        QTransform map;
        QColor colour;
        double opacity = 0;
        Qt::FillRule rule = Qt::WindingFill;
        bool filled = false;
        bool seen = false;      // the path was drawn since it last changed
        bool partsOnly = true;  // every change since it was filled came with its parts
        std::vector<QRectF> parts;
        std::vector<QRect> columns;  // scratch: the parts on the picture
        PixelRegion partsClip;
    };
    // The most pixels a fill's picture may take (4 MiB); a larger fill is filled where it is
    // repainted.
    static constexpr qint64 largestFill = qint64(1) << 20;
    mutable FillPicture fillPicture_;
    // Whether damageByParts reported the stroke's boxes at the last frame.
    bool boxesValid_ = false;
};

// The part of a path between two fractions of its length (0 ... 1), curves flattened.
QPainterPath trimPath(const QPainterPath& path, double start, double end);

} // namespace tw
