#pragma once

#include "toys/DeckMotion.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <array>

class QPainter;

namespace tw {

// The drawn turntable of the record player card, in four stacked pictures: the deck (plinth,
// platter and controls), the record, a fixed sheen over the record and the tonearm. Each is
// drawn once for its own inputs and kept: the deck for the playing flag, the record for the
// cover image; the sheen and the arm once. A frame of the turning record only draws the record
// and the arm pictures turned, about the platter's centre and the arm's pivot.
//
// The drawing's own numbers are in a design space of 320 × 240 with the origin at the top left
// and y down, scaled evenly to the width the turntable is given.
class Deck {
public:
    enum class Piece { deck, record, shine, arm };

    static constexpr double designWidth = 320, designHeight = 240;
    static constexpr QPointF centre{128, 114}; // the platter's
    static constexpr QPointF pivot{268, 48};   // the tonearm's

    // Draws one piece in design coordinates on `painter` (scaled by the caller).
    static void draw(QPainter& painter, Piece piece, bool playing, const QImage* cover);
    // The part of the design space a piece's picture covers (the deck: all of it).
    static QRectF bounds(Piece piece);

    // Paints the turntable into `frame` (its width sets the scale) for the platter's and the
    // arm's angles (degrees clockwise on screen), the playing flag and the cover (a null image
    // for none). The pictures follow the painter's pixels per point.
    void paint(QPainter& painter, const QRectF& frame, DeckMotion::Pose pose, bool playing, const QImage& cover);

    // The device pixels a point of `painter` covers now (its scale included): what the pictures
    // are drawn at, so they stay sharp also when a widget is painted into a picture of another
    // scale than its screen's.
    static double pixelRatio(const QPainter& painter);

    // Whether a tap at `at` (relative to the turntable's top left, which is `size` large) falls on
    // one of the two round targets that play and pause: the start button and the record.
    static bool toggles(QPointF at, QSizeF size);

    // The pictures drawn so far, every piece counted (for checks).
    int drawn = 0;

private:
    struct Picture {
        QImage image;
        QSize pixels;
        double scale = 0;
        bool playing = false;
        qint64 cover = 0;
    };
    const QImage& picture(Piece piece, double k, double ratio, bool playing, const QImage& cover);

    std::array<Picture, 4> pictures_;
};

} // namespace tw
