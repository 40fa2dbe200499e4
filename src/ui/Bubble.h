#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;
class QPaintDevice;

namespace tw::ui {

// The rounded sans fontconfig offers, else empty (the plain sans then serves).
QString roundedFamily();
// The application's font at `pixels` in the rounded family when there is one.
QFont roundedFont(double pixels, QFont::Weight weight);

// What text drawn into a picture is measured against, and the resolution to give a picture that
// text is drawn into so that it comes out as measured.
const QPaintDevice* measuringDevice();
void textResolution(QImage& image);

// A speech bubble: a white capsule round one line of text (or, when too wide for the room it is
// given, several lines, centred), with a tail below its middle and a soft shadow. The characters
// that speak differ in type size, padding, tail and shadow, not in how a bubble is drawn.
struct BubbleStyle {
    QFont font;
    double padX = 11, padY = 6;
    // The tail: a square of this side turned 45°, its centre this far below the capsule's bottom.
    double tail = 9, tailDrop = 4;
    QColor ink;
    // The shadow: black at `shadowAlpha`, blurred over `shadowRadius`, `shadowDrop` lower.
    double shadowRadius = 5, shadowAlpha = 0.2, shadowDrop = 2;
};

// The text's size inside the capsule: its ideal size, unless that is wider than `room` less the
// padding, in which case it wraps onto further lines within it.
QSizeF bubbleText(const BubbleStyle& style, const QString& text, double room);
// The capsule for `text` centred at `centre`.
QRectF bubbleRect(const BubbleStyle& style, const QString& text, QPointF centre, double room);
// The bubble, without its shadow.
void drawBubble(QPainter& p, const BubbleStyle& style, const QString& text, QPointF centre, bool tail, double room);
// The bubble with its shadow on a transparent picture at `scale` pixels a point; `centre` gets
// the capsule's centre in it, in points.
QImage bubblePicture(const BubbleStyle& style, const QString& text, bool tail, double room, double scale,
                     QPointF* centre);

// A bubble kept as a picture between frames (made again when its text or scale changes) and
// painted coming in or going out: `presence` of the way in sets its opacity and its size, grown
// from `from` of it about the middle of its bottom edge (`aboutBottom`) or its centre; with its
// tail unless `tail` is false.
class KeptBubble {
public:
    void paint(QPainter& p, const BubbleStyle& style, const QString& text, QPointF centre, double room, double scale,
               double presence, double from, bool aboutBottom, bool tail = true);

private:
    QImage image_;
    QString text_;
    double scale_ = 0, room_ = 0;
    bool tail_ = true;
    QPointF centre_;
    QSizeF size_;
};

} // namespace tw::ui
