#pragma once

#include "elf/ElfLook.h"
#include "elf/ElfPose.h"
#include "elf/ElfSprites.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QTransform>

class QPainter;

namespace tw {

class ElfOutFigureCache;

// The outdoor elf as he is drawn: a look in a pose, turned by `turn` radians (clockwise on
// screen) about his body centre and squashed to `squash` of his height (wider as he gets
// shorter, his feet staying put), with a soft night-blue shadow below him.
//
// The figure fills a frame of 66.35 by 94 points (the painter's 120 by 170 design box); his body
// centre lies 8.29 points below the frame's centre. Drawing goes through a cache that keeps the
// unturned figure and its shadow as pictures while the look, the pose and the pixel scale stay,
// so that a frame that only turns or squashes him is two image draws.
class ElfOutFigure {
public:
    ElfLook look;
    ElfPose pose;
    double turn = 0;
    double squash = 1;

    static constexpr double width = 66.35294117647059, height = 94;
    // The body centre below the frame's centre (the frame's unit point (0.5, 10/17)).
    static constexpr double bodyDrop = 8.294117647058824;
    // The shadow: sRGB (27, 42, 74) at 0.32, blurred over 4 points, falling 2 points.
    static constexpr double shadowAlpha = 0.32, shadowBlur = 4, shadowDrop = 2;

    // Frame points about the frame's centre to the painter's points about `centre`: the squash
    // about the bottom's middle, then the turn about the body centre.
    QTransform placement(QPointF centre) const;

    // Brings `cache` up to this figure drawn about `centre` through `device` (the painter's
    // device transform); gives how far the pictures' content is shifted in them (frame points).
    QPointF prepare(ElfOutFigureCache& cache, QPointF centre, const QTransform& device) const;
    // Paints the figure with its frame centred at `centre` (the painter's points).
    void paint(QPainter& painter, QPointF centre, ElfOutFigureCache& cache) const;
    // The same with a cache of its own (a render that draws him once).
    void paint(QPainter& painter, QPointF centre) const;
    // What the figure and its shadow may cover, about `centre`.
    QRectF bounds(QPointF centre) const;
    // The figure's outline about `centre`, in whole points: where he takes a click. Made from
    // the cache's picture of him (empty before one was painted at this look and pose).
    QRegion silhouette(QPointF centre, const ElfOutFigureCache& cache) const;

    friend bool operator==(const ElfOutFigure&, const ElfOutFigure&) = default;
};

// The pictures the figure is drawn from: the unturned, unsquashed figure at one pixel scale, its
// shadow made once for it, and its outline as bands of rows.
class ElfOutFigureCache {
public:
    // Brings the pictures up to `look`, `pose` at `scale` pixels a point, their corner `phase`
    // eighths of a pixel into a device pixel; false when they were already.
    bool prepare(const ElfLook& look, const ElfPose& pose, double scale, QPoint phase = {});
    static constexpr int phaseSteps = 8;

    // The pixel scale pictures are made at for `scale` pixels a point: in steps of 1/64, so that a
    // scale read back from a painter's transform finds the same pictures.
    static double scaleFor(double scale);

    const QImage& figure() const { return figure_; }
    const QImage& shadow() const { return shadow_; }
    // Pictures made so far (a new look, pose or scale makes one).
    int made() const { return made_; }

    // Room round the frame in the pictures, points: a raised arm, the stars and the shadow.
    static constexpr double margin = 24;

private:
    friend class ElfOutFigure;
    ElfSprites sprites_{2u << 20};
    ElfLook look_;
    ElfPose pose_;
    double scale_ = 0;
    QPoint phase_;
    bool ready_ = false;
    QImage figure_, shadow_, plane_;
    double shadowScale_ = 1; // the shadow's pixels a point
    int shadowMargin_ = 0;
    // The drawn rows in bands of 3 points: each band's left and right in frame points.
    std::vector<QRectF> bands_;
    int made_ = 0;
};

// The sleep Z's of the outdoor elf: three rising, fading Z's a third of a cycle apart at `phase`
// (0 … 1) of their cycle, starting at `at`. Nothing without the Z glyph.
void paintSnooze(QPainter& painter, double phase, QPointF at);
// Where the Z's may draw from `at`.
QRectF snoozeBounds(QPointF at);

} // namespace tw
