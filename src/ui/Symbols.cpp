#include "ui/Symbols.h"

#include "gfx/RoundedRect.h"

#include <QPainterPath>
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

struct Entry {
    const char16_t* name;
    Draw draw;
};

constexpr std::array<Entry, 12> table{{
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
