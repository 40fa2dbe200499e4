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

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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
    // device transform).
    void prepare(ElfOutFigureCache& cache, QPointF centre, const QTransform& device) const;
    // Paints the figure with its frame centred at `centre` (the painter's points).
    void paint(QPainter& painter, QPointF centre, ElfOutFigureCache& cache) const;
    // The same with a cache of its own (a render that draws him once).
    void paint(QPainter& painter, QPointF centre) const;
    // What the figure and its shadow may cover, about `centre`.
    QRectF bounds(QPointF centre) const;
    // The figure's outline about `centre`, in whole points: where he takes a click. Made from
    // the cache's picture last prepared or painted (empty before one).
    QRegion silhouette(QPointF centre, ElfOutFigureCache& cache) const;
    // Whether it is drawn as it stands: unturned and unsquashed.
    bool upright() const { return turn == 0 && squash == 1; }

    friend bool operator==(const ElfOutFigure&, const ElfOutFigure&) = default;
};

// The pictures the figure is drawn from, kept for the figures drawn lately (a walk's cycle
// comes round to the same poses), the least lately drawn going first once they pass a budget.
// A picture is made for a look, a pose, a pixel scale and where its corner falls between device
// pixels, and comes in one of two kinds:
// - for a figure drawn turned or squashed, or not on whole pixels: the unturned figure at one
//   pixel scale and its shadow, drawn through the figure's transform each frame;
// - for an upright, unsquashed figure on whole pixels: the two already drawn together at the
//   device's scale, cut to what they cover, which a frame copies as it is.
class ElfOutFigureCache {
public:
    // Keeps the pictures within `budgetBytes` (at least the one last drawn).
    explicit ElfOutFigureCache(std::size_t budgetBytes = 0);
    ElfOutFigureCache(const ElfOutFigureCache&) = delete;
    ElfOutFigureCache& operator=(const ElfOutFigureCache&) = delete;

    static constexpr int phaseSteps = 8;
    // What the window of the outdoor elf keeps: a walk cycle's pictures at two pixels a point.
    static constexpr std::size_t windowBudget = 8u << 20;

    // The pixel scale pictures are made at for `scale` pixels a point: in steps of 1/64, so that a
    // scale read back from a painter's transform finds the same pictures.
    static double scaleFor(double scale);

    // Pictures made so far (a look, pose, scale or kind not kept makes one).
    int made() const { return made_; }
    // What the picture last prepared or drawn covers, the painter's points: the pixels it
    // touches when drawn together, else what is drawn of it turned and squashed, with its shadow.
    QRectF area() const { return area_; }
    // Lets every picture go.
    void clear();
    // Whether the picture last drawn is of figure and shadow drawn together.
    bool together() const { return current_ && current_->together; }
    // Pictures kept, and their bytes.
    std::size_t kept() const { return pictures_.size(); }
    std::size_t bytes() const { return bytes_; }

    // Room round the frame in the pictures, points: a raised arm, the stars and the shadow.
    static constexpr double margin = 24;

private:
    friend class ElfOutFigure;
    struct Picture {
        ElfLook look;
        ElfPose pose;
        double scale = 0;      // the device's pixels a point (scaleFor)
        QPoint phase;          // eighths of a device pixel of the picture's corner
        bool together = false; // figure and shadow drawn together at the device's scale
        // Drawn together: both at once in `figure`.
        QImage figure, shadow;
        double pixels = 1;      // the figure's pixels a point before they were drawn together
        double shadowScale = 1; // the shadow's pixels a point
        int shadowMargin = 0;
        // Drawn together: the device pixel of its corner from the frame's centre's pixel.
        QPoint corner;
        // What of the picture is drawn at all, frame points.
        QRectF drawn;
        // The drawn rows in bands of 3 points: each band's left and right in frame points.
        std::vector<QRectF> bands;
        // His outline, upright at `outlineAt`, once asked for.
        QRegion outline;
        std::optional<QPointF> outlineAt;
        std::uint64_t used = 0;
        std::size_t bytes() const;
    };
    // The picture for `figure` drawn through `device` about `centre`, made when none is kept.
    Picture& picture(const ElfOutFigure& figure, QPointF centre, const QTransform& device);
    // Draws the unturned figure, its outline and its shadow at `p.scale` (the picture's scale).
    void draw(Picture& p, double pictureScale);
    // Draws `p`'s figure and shadow as `figure` wants them, through the painter's transform.
    static void drawTransformed(QPainter& painter, const ElfOutFigure& figure, QPointF centre, const Picture& p);
    // What `p` drawn as `figure` wants it covers, shadow and all, about `centre`: less than the
    // figure's bounds, which take in the room round him in his pictures.
    static QRectF drawnBounds(const ElfOutFigure& figure, QPointF centre, const Picture& p);
    // The outline of `bands` placed through `place`, turned: whole points whose centres the
    // turned bands cover.
    QRegion turnedOutline(const QTransform& place, const std::vector<QRectF>& bands);
    // Lets the least lately drawn pictures go until the rest fit the budget.
    void trim();

    std::size_t budget_;
    ElfSprites sprites_{2u << 20};
    std::vector<std::unique_ptr<Picture>> pictures_;
    Picture* current_ = nullptr;
    QRectF area_;
    std::uint64_t clock_ = 0;
    std::size_t bytes_ = 0;
    QImage plane_;
    // A picture's column sums and its rows' drawn extents while its shadow is made.
    std::vector<int> rowSums_;
    std::vector<std::pair<int, int>> rowExtents_;
    // A turned outline's runs (row, first, past the last) and rectangles while it is made.
    std::vector<std::array<int, 3>> spans_;
    std::vector<QRect> rects_;
    // A drawn-together picture's figure and shadow while it is made.
    QImage spareFigure_, spareShadow_;
    int made_ = 0;
};

// The sleep Z's of the outdoor elf: three rising, fading Z's a third of a cycle apart at `phase`
// (0 … 1) of their cycle, starting at `at`. Nothing without the Z glyph.
void paintSnooze(QPainter& painter, double phase, QPointF at);
// Where the Z's may draw from `at`.
QRectF snoozeBounds(QPointF at);

} // namespace tw
