#include "ui/Symbols.h"

#include "gfx/RoundedRect.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <algorithm>
#include <array>
#include <cmath>

namespace tw::ui::Symbols {

namespace {

using Draw = void (*)(QPainter&, const QColor&);

void pen(QPainter& p, const QColor& c, double width) {
    QPen line(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
}

// A die seen from the front with five pips.
void dice(QPainter& p, const QColor& c) {
    pen(p, c, 1.6);
    p.drawPath(continuousRoundedRect(QRectF(3, 3, 14, 14), 3.4));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (QPointF pip : {QPointF(7, 7), QPointF(13, 7), QPointF(10, 10), QPointF(7, 13), QPointF(13, 13)})
        p.drawEllipse(pip, 1.35, 1.35);
}

// A brush lying from the top right to the bottom left: handle, ferrule, and the loaded tip.
void paintbrush(QPainter& p, const QColor& c) {
    pen(p, c, 3.2);
    p.drawLine(QPointF(16.8, 3.2), QPointF(10.6, 9.4));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath ferrule;
    ferrule.moveTo(9.0, 8.6);
    ferrule.lineTo(11.4, 11.0);
    ferrule.lineTo(9.8, 12.6);
    ferrule.lineTo(7.4, 10.2);
    ferrule.closeSubpath();
    p.drawPath(ferrule);
    QPainterPath tip;
    tip.moveTo(6.8, 10.8);
    tip.cubicTo(8.4, 11.2, 9.4, 12.6, 9.0, 14.2);
    tip.cubicTo(8.4, 16.6, 5.6, 17.6, 2.6, 17.4);
    tip.cubicTo(3.8, 16.4, 3.6, 15.0, 4.0, 13.6);
    tip.cubicTo(4.4, 12.0, 5.4, 10.8, 6.8, 10.8);
    tip.closeSubpath();
    p.drawPath(tip);
}

void checkmark(QPainter& p, const QColor& c) {
    pen(p, c, 2.4);
    QPainterPath tick;
    tick.moveTo(4.2, 10.6);
    tick.lineTo(8.2, 14.6);
    tick.lineTo(15.8, 5.6);
    p.drawPath(tick);
}

void chevron(QPainter& p, const QColor& c, bool left) {
    pen(p, c, 2.6);
    QPainterPath v;
    v.moveTo(left ? 12.5 : 7.5, 4);
    v.lineTo(left ? 6.5 : 13.5, 10);
    v.lineTo(left ? 12.5 : 7.5, 16);
    p.drawPath(v);
}

void chevronLeft(QPainter& p, const QColor& c) { chevron(p, c, true); }
void chevronRight(QPainter& p, const QColor& c) { chevron(p, c, false); }

void star(QPainter& p, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath s;
    for (int k = 0; k < 10; ++k) {
        const double a = k * M_PI / 5, r = k % 2 ? 4.2 : 9.6;
        const QPointF pt(10 + r * std::sin(a), 10.6 - r * std::cos(a));
        k ? s.lineTo(pt) : s.moveTo(pt);
    }
    s.closeSubpath();
    p.drawPath(s);
}

void plus(QPainter& p, const QColor& c) {
    pen(p, c, 2.4);
    p.drawLine(QPointF(10, 4), QPointF(10, 16));
    p.drawLine(QPointF(4, 10), QPointF(16, 10));
}

void xmark(QPainter& p, const QColor& c) {
    pen(p, c, 2.4);
    p.drawLine(QPointF(5, 5), QPointF(15, 15));
    p.drawLine(QPointF(15, 5), QPointF(5, 15));
}

// A pointer's stroke: a finger's tip at the end of a looping line, as a sweep through a drift.
void handDraw(QPainter& p, const QColor& c) {
    pen(p, c, 1.7);
    QPainterPath sweep;
    sweep.moveTo(2.5, 15.5);
    sweep.cubicTo(4.5, 11.0, 7.0, 17.5, 9.0, 13.5);
    sweep.cubicTo(10.2, 11.0, 11.2, 10.0, 12.2, 9.6);
    p.drawPath(sweep);
    // The hand: a rounded palm with the index finger raised towards the top right.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath hand;
    hand.moveTo(13.2, 2.6);
    hand.cubicTo(14.1, 2.1, 15.1, 2.5, 15.2, 3.5);
    hand.lineTo(15.4, 8.2);
    hand.cubicTo(16.6, 7.8, 17.8, 8.4, 18.0, 9.8);
    hand.lineTo(18.1, 12.8);
    hand.cubicTo(18.0, 15.6, 16.2, 17.4, 13.6, 17.4);
    hand.cubicTo(11.4, 17.4, 10.0, 16.2, 9.6, 14.6);
    hand.lineTo(12.4, 11.2);
    hand.lineTo(12.3, 3.8);
    hand.cubicTo(12.3, 3.3, 12.6, 2.9, 13.2, 2.6);
    hand.closeSubpath();
    p.drawPath(hand);
}

// The key that stands for the other system's Option key here: a key cap marked "Alt".
void option(QPainter& p, const QColor& c) {
    pen(p, c, 1.4);
    p.drawPath(continuousRoundedRect(QRectF(1.7, 4.2, 16.6, 11.6), 2.8));
    QFont f = p.font();
    f.setPixelSize(7);
    f.setWeight(QFont::Bold);
    p.setFont(f);
    p.setPen(c);
    p.drawText(QRectF(1.7, 4.2, 16.6, 11.6), Qt::AlignCenter, QStringLiteral("Alt"));
}

// Three squares stacked upwards, each drawn as a slanted slab seen from above.
void squareStack(QPainter& p, const QColor& c) {
    pen(p, c, 1.5);
    for (int k = 0; k < 3; ++k) {
        const double y = 13.5 - 4.2 * k;
        QPainterPath slab;
        slab.moveTo(10, y - 3.2);
        slab.lineTo(16.5, y);
        slab.lineTo(10, y + 3.2);
        slab.lineTo(3.5, y);
        slab.closeSubpath();
        if (k == 2) {
            p.setBrush(c);
            p.drawPath(slab);
            p.setBrush(Qt::NoBrush);
        } else {
            // Only the front edges of the lower slabs show under the ones above.
            QPainterPath front;
            front.moveTo(3.5, y);
            front.lineTo(10, y + 3.2);
            front.lineTo(16.5, y);
            p.drawPath(front);
        }
    }
}

// Two arrows, one over the other, pointing left and right: a shake.
void arrowsLeftRight(QPainter& p, const QColor& c) {
    pen(p, c, 1.8);
    p.drawLine(QPointF(3.5, 7), QPointF(16.5, 7));
    QPainterPath heads;
    heads.moveTo(13, 3.5);
    heads.lineTo(16.5, 7);
    heads.lineTo(13, 10.5);
    p.drawPath(heads);
    p.drawLine(QPointF(3.5, 13.5), QPointF(16.5, 13.5));
    QPainterPath tails;
    tails.moveTo(7, 10);
    tails.lineTo(3.5, 13.5);
    tails.lineTo(7, 17);
    p.drawPath(tails);
}

void fill(QPainter& p, const QColor& c, const QPainterPath& shape) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(shape);
}

// `shape` less a line of `width` along `cut`: the marks that filled symbols leave open.
QPainterPath cutOut(const QPainterPath& shape, const QPainterPath& cut, double width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return shape.subtracted(stroker.createStroke(cut));
}

QPainterPath circle(QPointF centre, double r) {
    QPainterPath path;
    path.addEllipse(centre, r, r);
    return path;
}

// A pear-shaped bulb on a short screw base; `at` shifts it, `k` scales it.
QPainterPath bulbShape(QPointF at, double k) {
    QPainterPath glass;
    glass.moveTo(at + QPointF(-2.6, 4.6) * k);
    glass.cubicTo(at + QPointF(-2.6, 2.4) * k, at + QPointF(-5.6, 0.4) * k, at + QPointF(-5.6, -3.4) * k);
    glass.cubicTo(at + QPointF(-5.6, -6.6) * k, at + QPointF(-3.0, -8.8) * k, at + QPointF(0, -8.8) * k);
    glass.cubicTo(at + QPointF(3.0, -8.8) * k, at + QPointF(5.6, -6.6) * k, at + QPointF(5.6, -3.4) * k);
    glass.cubicTo(at + QPointF(5.6, 0.4) * k, at + QPointF(2.6, 2.4) * k, at + QPointF(2.6, 4.6) * k);
    glass.closeSubpath();
    QPainterPath base;
    base.addPath(continuousRoundedRect(QRectF(at + QPointF(-2.6, 5.6) * k, QSizeF(5.2, 1.5) * k), 0.6 * k));
    base.addPath(continuousRoundedRect(QRectF(at + QPointF(-2.0, 7.6) * k, QSizeF(4.0, 1.4) * k), 0.6 * k));
    glass.addPath(base);
    return glass;
}

void lightbulb(QPainter& p, const QColor& c) { fill(p, c, bulbShape(QPointF(10, 10), 1.0)); }

// Two bulbs side by side, the right one a little lower.
void lightbulbs(QPainter& p, const QColor& c) {
    QPainterPath both = bulbShape(QPointF(6.2, 9.2), 0.78);
    both.addPath(bulbShape(QPointF(13.8, 10.8), 0.78));
    fill(p, c, both);
}

void snowflake(QPainter& p, const QColor& c) {
    pen(p, c, 1.7);
    for (int k = 0; k < 6; ++k) {
        p.save();
        p.translate(10, 10);
        p.rotate(60.0 * k);
        p.drawLine(QPointF(0, 0), QPointF(0, -8));
        p.drawLine(QPointF(0, -5), QPointF(-2.4, -7.2));
        p.drawLine(QPointF(0, -5), QPointF(2.4, -7.2));
        p.restore();
    }
}

// A box with its ribbon crossing it and a bow on the lid.
void gift(QPainter& p, const QColor& c) {
    QPainterPath box = continuousRoundedRect(QRectF(3, 9.6, 14, 8), 1.2);
    box.addPath(continuousRoundedRect(QRectF(2, 6.2, 16, 3.4), 1.0));
    QPainterPath gaps;
    gaps.moveTo(10, 5);
    gaps.lineTo(10, 19);
    gaps.moveTo(1, 9.6);
    gaps.lineTo(19, 9.6);
    QPainterPath shape = cutOut(box, gaps, 1.0);
    QPainterPath bow;
    bow.moveTo(10, 6.2);
    bow.cubicTo(6.0, 1.2, 3.6, 4.6, 6.4, 6.2);
    bow.closeSubpath();
    bow.moveTo(10, 6.2);
    bow.cubicTo(14.0, 1.2, 16.4, 4.6, 13.6, 6.2);
    bow.closeSubpath();
    shape.addPath(bow);
    fill(p, c, shape);
}

// A picture: a frame with the sun and two hills inside it.
void photo(QPainter& p, const QColor& c) {
    QPainterPath frame = continuousRoundedRect(QRectF(2, 4, 16, 12.5), 2.4);
    QPainterPath inside = continuousRoundedRect(QRectF(3.6, 5.6, 12.8, 9.3), 1.2);
    QPainterPath shape = frame.subtracted(inside);
    shape.addPath(circle(QPointF(7, 8.6), 1.5));
    QPainterPath hills;
    hills.moveTo(3.6, 14.9);
    hills.lineTo(8.2, 10.6);
    hills.lineTo(10.8, 13.0);
    hills.lineTo(13.2, 10.4);
    hills.lineTo(16.4, 14.9);
    hills.closeSubpath();
    shape.addPath(hills);
    fill(p, c, shape);
}

// A film camera: its body and the lens hood to the right.
void video(QPainter& p, const QColor& c) {
    QPainterPath shape = continuousRoundedRect(QRectF(1.6, 5.4, 11.4, 9.2), 2.4);
    QPainterPath hood;
    hood.moveTo(13.8, 9.0);
    hood.lineTo(18.4, 6.2);
    hood.lineTo(18.4, 13.8);
    hood.lineTo(13.8, 11.0);
    hood.closeSubpath();
    shape.addPath(hood);
    fill(p, c, shape);
}

// A cog of eight teeth with a round hole.
void gearshape(QPainter& p, const QColor& c) {
    QPainterPath cog;
    const int teeth = 8;
    for (int k = 0; k < teeth * 4; ++k) {
        const double a = (k - 0.5) * M_PI * 2 / (teeth * 4);
        const double r = (k % 4 == 0 || k % 4 == 1) ? 8.8 : 6.6;
        const QPointF pt(10 + r * std::sin(a), 10 - r * std::cos(a));
        k ? cog.lineTo(pt) : cog.moveTo(pt);
    }
    cog.closeSubpath();
    fill(p, c, cog.subtracted(circle(QPointF(10, 10), 2.8)));
}

// A beamed pair of eighth notes.
void musicNote(QPainter& p, const QColor& c) {
    QPainterPath shape;
    shape.addEllipse(QPointF(5.6, 15.2), 2.8, 2.2);
    shape.addEllipse(QPointF(14.2, 13.4), 2.8, 2.2);
    shape.addRect(QRectF(7.0, 4.6, 1.5, 10.6));
    shape.addRect(QRectF(15.6, 2.8, 1.5, 10.6));
    QPainterPath beam;
    beam.moveTo(7.0, 4.6);
    beam.lineTo(17.1, 2.8);
    beam.lineTo(17.1, 5.4);
    beam.lineTo(7.0, 7.2);
    beam.closeSubpath();
    shape.addPath(beam);
    fill(p, c, shape.simplified());
}

// A house: the roof, the walls and an open door.
void house(QPainter& p, const QColor& c) {
    QPainterPath shape;
    shape.moveTo(10, 2.4);
    shape.lineTo(18.6, 10.2);
    shape.lineTo(16.2, 10.2);
    shape.lineTo(16.2, 17.6);
    shape.lineTo(3.8, 17.6);
    shape.lineTo(3.8, 10.2);
    shape.lineTo(1.4, 10.2);
    shape.closeSubpath();
    QPainterPath door;
    door.addRect(QRectF(8.4, 12.0, 3.2, 5.8));
    fill(p, c, shape.subtracted(door));
}

// Three ticked boxes with their lines.
void checklist(QPainter& p, const QColor& c) {
    pen(p, c, 1.6);
    for (int k = 0; k < 3; ++k) {
        const double y = 4.5 + k * 5.5;
        QPainterPath tick;
        tick.moveTo(2.4, y);
        tick.lineTo(3.8, y + 1.4);
        tick.lineTo(6.4, y - 1.6);
        p.drawPath(tick);
        p.drawLine(QPointF(9.2, y), QPointF(17.6, y));
    }
}

void clock(QPainter& p, const QColor& c) {
    QPainterPath hands;
    hands.moveTo(10, 4.8);
    hands.lineTo(10, 10);
    hands.lineTo(13.6, 12.2);
    fill(p, c, cutOut(circle(QPointF(10, 10), 8.4), hands, 1.7));
}

// A page of the calendar: the header band and a grid of days.
void calendar(QPainter& p, const QColor& c) {
    QPainterPath page = continuousRoundedRect(QRectF(2.4, 3.4, 15.2, 14.2), 2.6);
    QPainterPath inside;
    inside.addRect(QRectF(3.8, 7.4, 12.4, 8.8));
    QPainterPath shape = page.subtracted(inside);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) shape.addRect(QRectF(5.0 + col * 3.8, 9.0 + row * 3.6, 2.2, 2.0));
    fill(p, c, shape);
}

void checkmarkCircle(QPainter& p, const QColor& c) {
    QPainterPath tick;
    tick.moveTo(6.0, 10.4);
    tick.lineTo(8.8, 13.2);
    tick.lineTo(14.2, 7.0);
    fill(p, c, cutOut(circle(QPointF(10, 10), 9), tick, 2.0));
}

// The transport's symbols: filled shapes with softened corners.
QPainterPath triangle(double left, double right, double top, double bottom) {
    QPainterPath t;
    t.moveTo(left, top);
    t.lineTo(right, (top + bottom) / 2);
    t.lineTo(left, bottom);
    t.closeSubpath();
    return t;
}

void fillSoft(QPainter& p, const QColor& c, const QPainterPath& path) {
    // A thin round stroke in the fill's colour rounds the triangles' points.
    p.setPen(QPen(c, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(c);
    p.drawPath(path);
}

void play(QPainter& p, const QColor& c) { fillSoft(p, c, triangle(5.2, 16.2, 3.4, 16.6)); }

void pause(QPainter& p, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(continuousRoundedRect(QRectF(4.6, 3.6, 3.9, 12.8), 1.2));
    p.drawPath(continuousRoundedRect(QRectF(11.5, 3.6, 3.9, 12.8), 1.2));
}

void backward(QPainter& p, const QColor& c) {
    QPainterPath path = triangle(16, 6.2, 4.6, 15.4);
    path.addRect(QRectF(3.4, 4.6, 2.2, 10.8));
    fillSoft(p, c, path);
}

void forward(QPainter& p, const QColor& c) {
    QPainterPath path = triangle(4, 13.8, 4.6, 15.4);
    path.addRect(QRectF(14.4, 4.6, 2.2, 10.8));
    fillSoft(p, c, path);
}


// The show's symbols.

// A four-pointed star centred at `c` with arm `r`, its sides drawn in.
QPainterPath sparkle(QPointF c, double r) {
    QPainterPath star;
    const double w = r * 0.28;
    star.moveTo(c.x(), c.y() - r);
    star.quadTo(c.x() + w * 0.4, c.y() - w * 0.4, c.x() + r, c.y());
    star.quadTo(c.x() + w * 0.4, c.y() + w * 0.4, c.x(), c.y() + r);
    star.quadTo(c.x() - w * 0.4, c.y() + w * 0.4, c.x() - r, c.y());
    star.quadTo(c.x() - w * 0.4, c.y() - w * 0.4, c.x(), c.y() - r);
    star.closeSubpath();
    return star;
}

void sparkles(QPainter& p, const QColor& c) {
    QPainterPath shape = sparkle(QPointF(8.4, 11.2), 7.0);
    shape.addPath(sparkle(QPointF(15.6, 4.6), 3.4));
    shape.addPath(sparkle(QPointF(16.0, 15.6), 2.4));
    fill(p, c, shape);
}

// A pickup seen from the side, facing right: the bed, the cab with its window, two wheels.
void pickup(QPainter& p, const QColor& c) {
    QPainterPath body;
    body.moveTo(0.8, 8.4);
    body.lineTo(10.6, 8.4);
    body.lineTo(11.4, 4.6);
    body.lineTo(15.2, 4.6);
    body.lineTo(17.6, 8.4);
    body.lineTo(19.2, 9.2);
    body.lineTo(19.2, 14.0);
    body.lineTo(0.8, 14.0);
    body.closeSubpath();
    QPainterPath window;
    window.moveTo(12.4, 5.8);
    window.lineTo(14.6, 5.8);
    window.lineTo(16.2, 8.4);
    window.lineTo(12.0, 8.4);
    window.closeSubpath();
    QPainterPath shape = body.subtracted(window);
    // The wheels stand clear of the body by a thin gap.
    shape = shape.subtracted(circle(QPointF(5.0, 14.2), 3.4)).subtracted(circle(QPointF(15.0, 14.2), 3.4));
    shape.addPath(circle(QPointF(5.0, 14.2), 2.6));
    shape.addPath(circle(QPointF(15.0, 14.2), 2.6));
    fill(p, c, shape);
}

// Three quarters of a circle with an arrowhead at its top end; drawn turning clockwise, or
// mirrored.
void circularArrow(QPainter& p, const QColor& c, bool mirrored) {
    p.save();
    if (mirrored) {
        p.translate(20, 0);
        p.scale(-1, 1);
    }
    pen(p, c, 1.9);
    QPainterPath arc;
    arc.arcMoveTo(QRectF(3.6, 3.6, 12.8, 12.8), 60);
    arc.arcTo(QRectF(3.6, 3.6, 12.8, 12.8), 60, 270);
    p.drawPath(arc);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath head;
    head.moveTo(12.2, 1.4);
    head.lineTo(14.8, 7.2);
    head.lineTo(8.6, 6.6);
    head.closeSubpath();
    p.drawPath(head);
    p.restore();
}

void arrowCounterclockwise(QPainter& p, const QColor& c) { circularArrow(p, c, true); }
void arrowClockwise(QPainter& p, const QColor& c) { circularArrow(p, c, false); }

// A closed carton: its front, the lid's band and the tape across it.
void shippingbox(QPainter& p, const QColor& c) {
    QPainterPath box;
    box.moveTo(10, 1.8);
    box.lineTo(18, 5.6);
    box.lineTo(18, 14.4);
    box.lineTo(10, 18.2);
    box.lineTo(2, 14.4);
    box.lineTo(2, 5.6);
    box.closeSubpath();
    QPainterPath seams;
    seams.moveTo(2.4, 5.8);
    seams.lineTo(10, 9.4);
    seams.lineTo(17.6, 5.8);
    seams.moveTo(10, 9.4);
    seams.lineTo(10, 17.8);
    seams.moveTo(6.0, 3.8);
    seams.lineTo(13.8, 7.6);
    fill(p, c, cutOut(box, seams, 1.1));
}

// A bin with its lid and handle, three slots down its side.
void trash(QPainter& p, const QColor& c) {
    QPainterPath shape;
    shape.addPath(continuousRoundedRect(QRectF(2.8, 4.2, 14.4, 2.0), 0.8));
    shape.addPath(continuousRoundedRect(QRectF(7.6, 2.0, 4.8, 2.8), 1.0));
    QPainterPath bin;
    bin.moveTo(4.2, 7.2);
    bin.lineTo(15.8, 7.2);
    bin.lineTo(14.8, 18.0);
    bin.lineTo(5.2, 18.0);
    bin.closeSubpath();
    QPainterPath slots;
    for (double x : {7.6, 10.0, 12.4}) {
        slots.moveTo(x, 9.6);
        slots.lineTo(x, 15.6);
    }
    shape.addPath(cutOut(bin, slots, 1.1));
    fill(p, c, shape.subtracted(continuousRoundedRect(QRectF(8.8, 3.0, 2.4, 1.0), 0.4)));
}

// A figure standing: head, body, arms down and legs.
void figureStand(QPainter& p, const QColor& c) {
    QPainterPath shape = circle(QPointF(10, 3.4), 2.2);
    shape.addPath(continuousRoundedRect(QRectF(7.2, 6.4, 5.6, 6.4), 2.0));
    pen(p, c, 2.2);
    p.drawLine(QPointF(8.6, 12.0), QPointF(8.2, 18.0));
    p.drawLine(QPointF(11.4, 12.0), QPointF(11.8, 18.0));
    p.drawLine(QPointF(7.4, 7.6), QPointF(5.6, 12.4));
    p.drawLine(QPointF(12.6, 7.6), QPointF(14.4, 12.4));
    fill(p, c, shape);
}

void plusCircle(QPainter& p, const QColor& c) {
    QPainterPath cross;
    cross.moveTo(10, 5.8);
    cross.lineTo(10, 14.2);
    cross.moveTo(5.8, 10);
    cross.lineTo(14.2, 10);
    fill(p, c, cutOut(circle(QPointF(10, 10), 9), cross, 2.0));
}

// An open hand raised in a wave: four fingers, the thumb out to the side, a little tilted.
void handWave(QPainter& p, const QColor& c) {
    p.save();
    p.translate(10, 10);
    p.rotate(-14);
    p.translate(-10, -10);
    QPainterPath hand = continuousRoundedRect(QRectF(5.2, 8.4, 9.8, 9.8), 3.6);
    const double tops[4] = {4.0, 2.0, 2.6, 4.6};
    for (int k = 0; k < 4; ++k) hand.addPath(continuousRoundedRect(QRectF(5.2 + k * 2.5, tops[k], 2.3, 10.0), 1.15));
    QPainterPath thumb;
    thumb.moveTo(5.8, 13.6);
    thumb.lineTo(2.6, 9.4);
    thumb.cubicTo(1.8, 8.2, 3.2, 7.2, 4.2, 8.2);
    thumb.lineTo(7.4, 11.4);
    thumb.closeSubpath();
    hand.addPath(thumb);
    fill(p, c, hand.simplified());
    p.restore();
}

// A crown of three points on a band.
void crown(QPainter& p, const QColor& c) {
    QPainterPath shape;
    shape.moveTo(2.2, 6.0);
    shape.lineTo(6.4, 10.0);
    shape.lineTo(10, 3.6);
    shape.lineTo(13.6, 10.0);
    shape.lineTo(17.8, 6.0);
    shape.lineTo(16.2, 14.6);
    shape.lineTo(3.8, 14.6);
    shape.closeSubpath();
    shape.addPath(continuousRoundedRect(QRectF(3.8, 15.6, 12.4, 2.0), 0.8));
    for (QPointF tip : {QPointF(2.2, 5.4), QPointF(10, 3.0), QPointF(17.8, 5.4)}) shape.addPath(circle(tip, 1.3));
    fill(p, c, shape.simplified());
}

// A loose scribble, a line looping left to right.
void scribble(QPainter& p, const QColor& c) {
    pen(p, c, 1.8);
    QPainterPath line;
    line.moveTo(2.4, 13.0);
    line.cubicTo(4.0, 4.0, 8.0, 4.0, 7.4, 10.4);
    line.cubicTo(6.8, 16.8, 11.6, 15.6, 12.2, 9.4);
    line.cubicTo(12.8, 3.6, 17.8, 5.0, 17.6, 12.0);
    p.drawPath(line);
}

// An arrow that comes from the left, turns and goes back to the left.
void uturnBackward(QPainter& p, const QColor& c) {
    pen(p, c, 1.9);
    QPainterPath path;
    path.moveTo(5.0, 6.4);
    path.lineTo(12.0, 6.4);
    path.cubicTo(19.0, 6.4, 19.0, 16.4, 12.0, 16.4);
    path.lineTo(8.0, 16.4);
    p.drawPath(path);
    QPainterPath head;
    head.moveTo(7.6, 2.8);
    head.lineTo(3.8, 6.4);
    head.lineTo(7.6, 10.0);
    p.drawPath(head);
}

// A party popper: a cone pointing down-left and its confetti.
void partyPopper(QPainter& p, const QColor& c) {
    QPainterPath cone;
    cone.moveTo(1.8, 18.2);
    cone.lineTo(6.2, 6.6);
    cone.lineTo(13.4, 13.8);
    cone.closeSubpath();
    fill(p, c, cone);
    pen(p, c, 1.5);
    QPainterPath streamers;
    streamers.moveTo(9.8, 6.8);
    streamers.cubicTo(9.2, 4.2, 11.6, 3.8, 11.4, 1.6);
    streamers.moveTo(13.2, 10.2);
    streamers.cubicTo(15.8, 9.6, 16.2, 12.0, 18.4, 11.6);
    p.drawPath(streamers);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (QPointF dot : {QPointF(14.6, 3.0), QPointF(17.4, 6.4), QPointF(14.2, 6.6), QPointF(7.6, 2.4)})
        p.drawEllipse(dot, 1.1, 1.1);
}

// Three gusts, each curling up at its end.
void wind(QPainter& p, const QColor& c) {
    pen(p, c, 1.7);
    QPainterPath gusts;
    gusts.moveTo(2.0, 7.0);
    gusts.lineTo(12.6, 7.0);
    gusts.cubicTo(16.4, 7.0, 16.4, 2.4, 13.2, 2.6);
    gusts.moveTo(2.0, 11.0);
    gusts.lineTo(16.0, 11.0);
    gusts.cubicTo(19.4, 11.0, 19.4, 6.8, 16.6, 6.8);
    gusts.moveTo(2.0, 15.0);
    gusts.lineTo(10.6, 15.0);
    gusts.cubicTo(14.2, 15.0, 14.2, 19.2, 11.2, 19.0);
    p.drawPath(gusts);
}

// A cup with its handle on a saucer.
void cupAndSaucer(QPainter& p, const QColor& c) {
    QPainterPath cup;
    cup.moveTo(2.6, 5.6);
    cup.lineTo(14.4, 5.6);
    cup.lineTo(14.4, 10.0);
    cup.cubicTo(14.4, 13.6, 11.8, 15.4, 8.5, 15.4);
    cup.cubicTo(5.2, 15.4, 2.6, 13.6, 2.6, 10.0);
    cup.closeSubpath();
    QPainterPath handle = circle(QPointF(15.2, 8.6), 2.8).subtracted(circle(QPointF(15.2, 8.6), 1.4));
    cup.addPath(handle);
    cup.addPath(continuousRoundedRect(QRectF(1.0, 16.4, 18.0, 1.8), 0.9));
    fill(p, c, cup.simplified());
}

// A speech bubble with its tail at the bottom left.
void bubbleLeft(QPainter& p, const QColor& c) {
    QPainterPath bubble = continuousRoundedRect(QRectF(1.6, 2.4, 16.8, 12.0), 5.0);
    QPainterPath tail;
    tail.moveTo(4.4, 12.0);
    tail.lineTo(3.2, 17.8);
    tail.lineTo(9.4, 13.6);
    tail.closeSubpath();
    bubble.addPath(tail);
    fill(p, c, bubble.simplified());
}

// A figure mid-stride.
void figureWalk(QPainter& p, const QColor& c) {
    fill(p, c, circle(QPointF(11.0, 3.2), 2.2));
    pen(p, c, 2.3);
    QPainterPath body;
    body.moveTo(10.6, 6.6);
    body.lineTo(9.4, 11.8);
    // The legs: one forward, one back.
    body.moveTo(9.4, 11.8);
    body.lineTo(12.2, 14.6);
    body.lineTo(12.8, 18.2);
    body.moveTo(9.4, 11.8);
    body.lineTo(7.8, 15.0);
    body.lineTo(5.0, 17.8);
    // The arms swinging.
    body.moveTo(10.4, 7.4);
    body.lineTo(13.8, 10.4);
    body.moveTo(10.4, 7.4);
    body.lineTo(7.0, 9.6);
    p.drawPath(body);
}

// A painter's palette with four dabs of paint and the thumb hole.
void paintpalette(QPainter& p, const QColor& c) {
    QPainterPath palette;
    palette.moveTo(10, 2.0);
    palette.cubicTo(15.6, 2.0, 18.6, 6.0, 18.4, 9.6);
    palette.cubicTo(18.2, 12.6, 15.2, 12.0, 13.8, 13.2);
    palette.cubicTo(12.4, 14.6, 14.6, 16.4, 12.8, 17.6);
    palette.cubicTo(11.8, 18.2, 10.8, 18.0, 10, 18.0);
    palette.cubicTo(5.0, 18.0, 1.6, 14.4, 1.6, 10.0);
    palette.cubicTo(1.6, 5.6, 5.0, 2.0, 10, 2.0);
    palette.closeSubpath();
    QPainterPath holes = circle(QPointF(6.0, 8.0), 1.5);
    for (QPointF dab : {QPointF(9.6, 5.4), QPointF(13.8, 6.8), QPointF(5.6, 12.6)}) holes.addPath(circle(dab, 1.5));
    fill(p, c, palette.subtracted(holes));
}

// Three lines of a list and a note beside them.
void musicNoteList(QPainter& p, const QColor& c) {
    pen(p, c, 1.7);
    p.drawLine(QPointF(2.0, 4.0), QPointF(11.0, 4.0));
    p.drawLine(QPointF(2.0, 8.4), QPointF(11.0, 8.4));
    p.drawLine(QPointF(2.0, 12.8), QPointF(8.0, 12.8));
    QPainterPath note;
    note.addEllipse(QPointF(13.0, 16.2), 2.9, 2.2);
    note.addRect(QRectF(14.4, 3.2, 1.6, 13.0));
    QPainterPath flag;
    flag.moveTo(14.4, 3.2);
    flag.cubicTo(17.0, 3.6, 18.6, 5.0, 18.4, 8.2);
    flag.cubicTo(17.6, 6.6, 16.6, 6.2, 14.4, 6.4);
    flag.closeSubpath();
    note.addPath(flag);
    fill(p, c, note.simplified());
}

void ring(QPainter& p, const QColor& c) {
    pen(p, c, 1.7);
    p.drawEllipse(QPointF(10, 10), 8.2, 8.2);
}

void arrowDownCircle(QPainter& p, const QColor& c) {
    QPainterPath arrow;
    arrow.moveTo(10, 5.0);
    arrow.lineTo(10, 14.2);
    arrow.moveTo(6.0, 10.6);
    arrow.lineTo(10, 14.6);
    arrow.lineTo(14.0, 10.6);
    fill(p, c, cutOut(circle(QPointF(10, 10), 9), arrow, 2.0));
}

// Three slabs stacked, each filled, a thin gap between them.
void squareStackFill(QPainter& p, const QColor& c) {
    QPainterPath shape;
    for (int k = 0; k < 3; ++k) {
        const double y = 13.5 - 4.2 * k;
        QPainterPath slab;
        slab.moveTo(10, y - 3.6);
        slab.lineTo(17.2, y);
        slab.lineTo(10, y + 3.6);
        slab.lineTo(2.8, y);
        slab.closeSubpath();
        // The slab above hides the one below, with a gap so each reads as its own.
        QPainterPathStroker gap;
        gap.setWidth(2.0);
        gap.setJoinStyle(Qt::MiterJoin);
        shape = shape.subtracted(gap.createStroke(slab).united(slab)).united(slab);
    }
    fill(p, c, shape);
}


// Three notes on one beam, a triplet.
void musicTriplet(QPainter& p, const QColor& c) {
    QPainterPath shape;
    for (double x : {3.6, 9.6, 15.6}) {
        shape.addEllipse(QPointF(x, 15.4), 2.4, 1.9);
        shape.addRect(QRectF(x + 1.0, 5.0, 1.4, 10.4));
    }
    shape.addRect(QRectF(4.6, 3.8, 12.4, 2.4));
    fill(p, c, shape.simplified());
}

// Two eyes looking to the side.
void eyes(QPainter& p, const QColor& c) {
    pen(p, c, 1.5);
    p.drawEllipse(QPointF(6.2, 10), 3.6, 5.6);
    p.drawEllipse(QPointF(13.8, 10), 3.6, 5.6);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(7.4, 11), 1.8, 2.4);
    p.drawEllipse(QPointF(15.0, 11), 1.8, 2.4);
}

// The pointer's arrow with lines behind it where it came from.
void cursorMotion(QPainter& p, const QColor& c) {
    QPainterPath arrow;
    arrow.moveTo(8.0, 2.6);
    arrow.lineTo(18.0, 12.2);
    arrow.lineTo(13.4, 12.6);
    arrow.lineTo(16.0, 17.6);
    arrow.lineTo(13.8, 18.6);
    arrow.lineTo(11.3, 13.6);
    arrow.lineTo(8.0, 16.6);
    arrow.closeSubpath();
    fill(p, c, arrow);
    pen(p, c, 1.6);
    p.drawLine(QPointF(1.6, 8.0), QPointF(5.4, 8.0));
    p.drawLine(QPointF(2.6, 11.6), QPointF(5.4, 11.6));
    p.drawLine(QPointF(3.6, 15.2), QPointF(5.4, 15.2));
}

struct Entry {
    const char16_t* name;
    Draw draw;
};

constexpr std::array<Entry, 54> table{{
    {u"play.fill", play},
    {u"pause.fill", pause},
    {u"backward.end.fill", backward},
    {u"forward.end.fill", forward},
    {u"dice", dice},
    {u"paintbrush.fill", paintbrush},
    {u"checkmark", checkmark},
    {u"chevron.left", chevronLeft},
    {u"chevron.right", chevronRight},
    {u"star.fill", star},
    {u"plus", plus},
    {u"xmark", xmark},
    {u"hand.draw", handDraw},
    {u"option", option},
    {u"square.stack.3d.up", squareStack},
    {u"arrow.left.arrow.right", arrowsLeftRight},
    {u"lightbulb.fill", lightbulb},
    {u"lightbulb.2.fill", lightbulbs},
    {u"snowflake", snowflake},
    {u"gift.fill", gift},
    {u"photo.fill", photo},
    {u"video.fill", video},
    {u"gearshape.fill", gearshape},
    {u"music.note", musicNote},
    {u"house.fill", house},
    {u"checklist", checklist},
    {u"clock.fill", clock},
    {u"calendar", calendar},
    {u"checkmark.circle.fill", checkmarkCircle},
    {u"sparkles", sparkles},
    {u"truck.pickup.side.fill", pickup},
    {u"arrow.counterclockwise", arrowCounterclockwise},
    {u"arrow.clockwise", arrowClockwise},
    {u"shippingbox.fill", shippingbox},
    {u"trash.fill", trash},
    {u"figure.stand", figureStand},
    {u"plus.circle.fill", plusCircle},
    {u"hand.wave.fill", handWave},
    {u"crown.fill", crown},
    {u"scribble.variable", scribble},
    {u"arrow.uturn.backward", uturnBackward},
    {u"party.popper.fill", partyPopper},
    {u"wind", wind},
    {u"cup.and.saucer.fill", cupAndSaucer},
    {u"bubble.left.fill", bubbleLeft},
    {u"figure.walk", figureWalk},
    {u"paintpalette.fill", paintpalette},
    {u"music.note.list", musicNoteList},
    {u"circle", ring},
    {u"arrow.down.circle.fill", arrowDownCircle},
    {u"square.stack.3d.up.fill", squareStackFill},
    {u"music.quarternote.3", musicTriplet},
    {u"eyes", eyes},
    {u"cursorarrow.motionlines", cursorMotion},
}};

const Entry* find(QStringView name) {
    for (const Entry& e : table)
        if (name == QStringView(e.name)) return &e;
    return nullptr;
}

} // namespace

bool known(QStringView name) { return find(name) != nullptr; }

void draw(QPainter& painter, QStringView name, const QRectF& box, const QColor& color) {
    const Entry* e = find(name);
    if (!e || !(box.width() > 0) || !(box.height() > 0)) return;
    const double k = std::min(box.width(), box.height()) / 20.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center().x() - 10 * k, box.center().y() - 10 * k);
    painter.scale(k, k);
    e->draw(painter, color);
    painter.restore();
}

} // namespace tw::ui::Symbols
