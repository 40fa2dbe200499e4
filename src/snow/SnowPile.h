#pragma once

#include "snow/SnowArt.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace tw {

// A closed range of screen x values, both ends included.
struct ClosedRange {
    double lower = 0;
    double upper = 0;
    bool contains(double x) const { return x >= lower && x <= upper; }
    friend bool operator==(const ClosedRange&, const ClosedRange&) = default;
};

// The snow lying on one surface: a window top, the Dock shelf, the record player or a desk card.
//
// The snow is kept in columns 4 pt wide along the surface line; column i covers the screen x range
// origin.x + 4i ... origin.x + 4i + 4. Every column has a capacity, limit * room[i], which tapers to
// almost nothing at the ends and waves gently along the surface, so each pile has a soft profile of
// its own that only depends on its seed and the distance from the ends.
//
// The pile's own arithmetic is in top-left screen coordinates (y grows downwards): the surface line
// lies at origin.y and the top of column i at origin.y - heights[i]. What it draws is in the y-up
// coordinates of the display's root layer, in which the mound grows upwards from the surface line.
//
// Depths are 32-bit floats (one entry per 4 pt, contiguous); positions are doubles.
class SnowPile {
public:
    // Snow taken off a pile: its centre in top-left screen coordinates and its area in square
    // points (a column depth times the 4 pt column width).
    struct Piece {
        double x = 0;
        double y = 0;
        double volume = 0;
    };

    // The layer a pile hangs in (a display's root layer); the pile only needs its bounds.
    struct Host {
        QRectF bounds;
    };

    // What the pile's layers carry, as plain data: the container (frame and mask), the strip
    // holding the mound (position), and the two shape layers `shade` and `body` that both draw the
    // outline. Whoever puts the pile on screen copies these to the real layers; the versions grow
    // by one whenever the outline or the mask is given again, so only changes need copying.
    struct Layers {
        QRectF frame;                       // container's frame: the host's bounds
        std::optional<QPainterPath> mask;   // container's mask, in its coordinates; none: unmasked
        QPointF stripPosition;              // left end of the surface line, host coordinates
        double contentsScale = 0;           // of shade and body
        QPainterPath outline;               // body's path; shade's path and shadow path
        // Where the outline differs from the one before (strip coordinates); empty: anywhere.
        std::vector<QRectF> outlineParts;
        std::uint64_t outlineVersion = 0;
        std::uint64_t maskVersion = 0;
    };

    // How the shape layers look. The two fills are the snow's white and its bluish shadow side.
    struct Look {
        static const QColor& white() { return SnowArt::white(); }
        static const QColor& shade() { return SnowArt::shade(); }
        // The shade sits this far from the strip's origin (y up), so a bluish rim shows under the
        // white body; its shadow falls a point further down.
        static constexpr QPointF shadePosition{0, -1.7};
        static QColor shadowColor() { return QColor(27, 42, 74); }
        static constexpr double shadowOpacity = 0.3;
        static constexpr double shadowRadius = 2.4;
        static constexpr QPointF shadowOffset{0, -1};
    };

    static constexpr double columnWidth = 4;

    // seed: the pile's profile and lip; limit: deepest snow the surface holds; screen: display
    // number; host: the layer the pile hangs in (may be none).
    SnowPile(std::uint64_t seed, double limit, std::uint32_t screen, std::shared_ptr<Host> host = {});

    // Sets the column count for a usable width and recomputes the profile when the width changed by
    // more than half a point (or an empty pile became wide enough for a column).
    void resize(double width);
    // None removes the mask; an empty list hides the whole pile; otherwise only the rectangles
    // (container coordinates) show. Repeating the same rectangles changes nothing.
    void setMask(const std::optional<std::vector<QRectF>>& rects);

    // The y of the snow top at screen x (top-left coordinates); none outside the pile or where the
    // top is not open to the sky.
    std::optional<double> top(double x) const;
    // Lays volume square points down at screen x, spread over about `spread` points with
    // triangular weights; a landing that is not gentle stirs the pile.
    void add(double volume, double x, double spread, bool gently);
    // Removes the snow inside a circle (top-left screen coordinates) from the open columns.
    std::optional<Piece> scoop(QPointF centre, double radius);
    // Shakes a fraction of the snow off, in groups of `every` columns; each group that loses more
    // than 0.3 pt makes a piece.
    std::vector<Piece> shed(double fraction, int every, bool onlyExposed);
    // Fresh snow on the open stretches: each open column gains `fraction` of its capacity.
    void dust(double fraction);
    // Thaws every column by `depth` points.
    void melt(double depth);
    // One step of slumping: no neighbouring pair stays more than 3.3 pt apart.
    void settle();
    // Runs the plough's blade from screen x `from` to `to`, cutting to `leave` and pushing the cut
    // snow ahead in a bank no taller than `tallest`. Returns the volume that did not fit.
    double plough(double from, double to, double leave, double tallest);
    // Lifts the blade; the bank above capacity comes off as pieces.
    std::vector<Piece> lower();
    // Places the strip at `left` (host layer coordinates) and rebuilds the outline when it is due:
    // at once while urgent or restless, else at most every 0.25 s.
    void draw(QPointF left, double scale, double now, bool urgent);

    // The column under screen x; none outside the pile.
    std::optional<std::size_t> index(double x) const;
    // The capacity of column i in points.
    float capacity(std::size_t i) const { return float(limit) * room[i]; }
    std::size_t count() const { return heights.size(); }
    const Layers& layers() const { return layers_; }

    // Fields, in the order the snow model knows them.
    std::optional<std::vector<QRectF>> maskRects;
    std::weak_ptr<Host> host;
    const std::uint64_t seed;
    double lipPhase = 0;
    std::vector<float> heights;
    std::vector<float> room;
    double width = 0;
    double limit = 0;
    QPointF origin;
    std::vector<ClosedRange> exposed;
    QPointF velocity;   // points per second (x is dx)
    double jolt = 0;
    std::optional<int> blade;
    std::optional<QPointF> lastOrigin;
    double seenAt = 0;
    int z = 0;
    std::uint32_t screen = 0;
    QPointF offset;
    bool dirty = true;
    int restless = 0;
    double drawnAt = -std::numeric_limits<double>::infinity();
    double drawnScale = 0;

private:
    // How many settling steps a disturbance buys.
    static constexpr int stirred = 14;

    bool isExposed(double x) const;
    double centre(std::size_t i) const { return origin.x() + columnWidth * double(i) + 2; }
    void outline(QPainterPath& path);
    // The boxes (strip coordinates) in which the outline of the columns now differs from the
    // one of drawnHeights_, the same width: each changed column moves the curves through it and
    // its neighbours.
    void changedParts(std::vector<QRectF>& out) const;

    Layers layers_;
    // The outline before the last, kept to be rebuilt in place: the layers that show the pile
    // share the last one (copies of a path share its storage until one of them changes), and
    // let go of this one when they took the last, so refilling it allocates nothing.
    QPainterPath spare_;
    // The columns and width the outline was last built from.
    std::vector<float> drawnHeights_;
    double drawnWidth_ = -1;
    // The lower lip's wave per column (it depends only on the column and lipPhase).
    std::vector<double> lipWave_;
};

} // namespace tw
