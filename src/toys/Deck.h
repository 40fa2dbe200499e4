#pragma once

#include "toys/DeckMotion.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <array>

class QPainter;

namespace tw {

// The drawn turntable of the record player card, in four stacked pieces: the deck (plinth,
// platter and controls), the record, a fixed sheen over the record and the tonearm.
//
// A frame is put together from pictures in the device's pixels, each drawn once for its own
// inputs and kept: what never moves (the deck, the record's round discs and grooves, which look
// the same however far it has turned, and the sheen) for the playing flag; the label for the
// cover image; the rim's dot, the spindle's cap and the arm once. Only the label and the arm are
// drawn turned, about the platter's centre and the arm's pivot; the rest are plain copies, the
// sixty dots of the rim each placed to a quarter of a pixel.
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

    // The pictures drawn so far, every one counted (for checks).
    int drawn = 0;

private:
    enum class Layer { still, label, dots, spindle, arm };
    struct Picture {
        QImage image;
        QSize pixels;
        double scale = 0;
        // Where the picture's first pixel falls inside a device pixel, for the pictures copied
        // without turning.
        QPointF phase;
        bool playing = false;
        qint64 cover = 0;
    };
    // The part of the design space a layer's picture covers (the still one: all of it).
    static QRectF layerBounds(Layer layer);
    // The layer's picture at `scale` device pixels a design point.
    const QImage& picture(Layer layer, double scale, QPointF phase, bool playing, const QImage& cover);

    std::array<Picture, 5> layers_;
};

} // namespace tw
