#include "ui/Bubble.h"

#include "gfx/Blur.h"
#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace tw::ui {
namespace {

constexpr int wrapFlags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap;

QRectF centred(QPointF c, double w, double h) { return QRectF(c.x() - w / 2, c.y() - h / 2, w, h); }

// Bubbles are drawn into pictures: their text is measured against a picture of the same
// resolution, whatever the screen reports, so that the capsule fits the text as drawn.
const QPaintDevice* pictureDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        textResolution(image);
        return image;
    }();
    return &device;
}

} // namespace

QString roundedFamily() {
    static const QString family = [] {
        for (const QString& name : QFontDatabase::families())
            if (name.contains(QLatin1String("Rounded"), Qt::CaseInsensitive) ||
                name.endsWith(QLatin1String(" Round"), Qt::CaseInsensitive))
                return name;
        return QString();
    }();
    return family;
}

const QPaintDevice* measuringDevice() { return pictureDevice(); }

void textResolution(QImage& image) {
    // The application's fonts are sized in points for the screen's resolution: a picture of that
    // resolution draws them at their size in pixels, whatever resolution pictures get by default.
    const int perMetre = int(std::lround(fontDpi() / 0.0254));
    image.setDotsPerMeterX(perMetre);
    image.setDotsPerMeterY(perMetre);
}

QFont roundedFont(double pixels, QFont::Weight weight) {
    QFont f = font(pixels, weight);
    if (const QString family = roundedFamily(); !family.isEmpty()) f.setFamilies({family});
    return f;
}

QSizeF bubbleText(const BubbleStyle& style, const QString& text, double room) {
    const QFontMetricsF m(style.font, pictureDevice());
    const double ideal = m.horizontalAdvance(text);
    const double most = room - 2 * style.padX;
    if (ideal <= most) return QSizeF(std::ceil(ideal), std::ceil(m.height()));
    const QRectF wrapped = m.boundingRect(QRectF(0, 0, most, 1e4), wrapFlags, text);
    return QSizeF(std::ceil(std::min(wrapped.width(), most)), std::ceil(wrapped.height()));
}

QRectF bubbleRect(const BubbleStyle& style, const QString& text, QPointF centre, double room) {
    const QSizeF t = bubbleText(style, text, room);
    return centred(centre, t.width() + 2 * style.padX, t.height() + 2 * style.padY);
}

void drawBubble(QPainter& p, const BubbleStyle& style, const QString& text, QPointF centre, bool tail, double room) {
    const QRectF r = bubbleRect(style, text, centre, room);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const double radius = r.height() / 2;
    shape.addRoundedRect(r, radius, radius);
    if (tail) {
        QPainterPath square;
        square.addRect(centred({0, 0}, style.tail, style.tail));
        QTransform t;
        t.translate(r.center().x(), r.bottom() + style.tailDrop);
        t.rotate(45);
        shape = shape.united(t.map(square));
    }
    p.fillPath(shape, Qt::white);
    p.setFont(style.font);
    p.setPen(style.ink);
    // A line that was measured to fit is drawn as one line: laid out at the picture's pixels its
    // advance can come out a hair wider than measured, which must not push its last word down.
    const bool oneLine = QFontMetricsF(style.font, pictureDevice()).horizontalAdvance(text) <= room - 2 * style.padX;
    p.drawText(r.adjusted(style.padX, style.padY, -style.padX, -style.padY),
               oneLine ? int(Qt::AlignCenter | Qt::TextSingleLine) : wrapFlags, text);
    p.restore();
}

QImage bubblePicture(const BubbleStyle& style, const QString& text, bool tail, double room, double scale,
                     QPointF* centre) {
    // Room around the capsule for the tail and the shadow.
    const double pad = std::ceil(style.tail + style.shadowRadius);
    const QRectF r = bubbleRect(style, text, {0, 0}, room);
    const QRectF area = r.adjusted(-pad, -pad, pad, pad);
    const QSize size(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale)));
    QImage shape(size, QImage::Format_ARGB32_Premultiplied);
    textResolution(shape);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.scale(scale, scale);
        drawBubble(p, style, text, -area.topLeft(), tail, room);
    }
    int margin = 0;
    const QImage shadow =
        shadowImage(shape, style.shadowRadius * scale / 2, QColor(0, 0, 0, int(std::lround(255 * style.shadowAlpha))), &margin);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawImage(QPointF(-margin, -margin + style.shadowDrop * scale), shadow);
    p.drawImage(QPointF(0, 0), shape);
    p.end();
    if (centre) *centre = -area.topLeft();
    return out;
}

void KeptBubble::paint(QPainter& p, const BubbleStyle& style, const QString& text, QPointF centre, double room,
                       double scale, double presence, double from, bool aboutBottom, bool tail) {
    if (!(presence > 0) || text.isEmpty()) return;
    if (text != text_ || scale != scale_ || tail != tail_ || room != room_) {
        image_ = bubblePicture(style, text, tail, room, scale, &centre_);
        size_ = bubbleRect(style, text, {0, 0}, room).size();
        text_ = text;
        scale_ = scale;
        tail_ = tail;
        room_ = room;
    }
    const double k = from + (1 - from) * presence;
    const QRectF r(centre.x() - size_.width() / 2, centre.y() - size_.height() / 2, size_.width(), size_.height());
    const QPointF pivot = aboutBottom ? QPointF(r.center().x(), r.bottom()) : r.center();
    // Put back by hand: save() and restore() cost an allocation a frame.
    const QTransform world = p.worldTransform();
    const double opacity = p.opacity();
    p.setOpacity(opacity * std::clamp(presence, 0.0, 1.0));
    p.translate(pivot);
    p.scale(k, k);
    p.translate(-pivot);
    p.translate(centre - centre_);
    p.scale(1 / scale, 1 / scale);
    p.drawImage(QPointF(0, 0), image_);
    p.setWorldTransform(world);
    p.setOpacity(opacity);
}

} // namespace tw::ui
