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

struct Entry {
    const char16_t* name;
    Draw draw;
};

constexpr std::array<Entry, 12> table{{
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
