#include "toys/Deck.h"

#include "ui/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <initializer_list>

namespace tw {
namespace {

constexpr double cx = Deck::centre.x(), cy = Deck::centre.y();

QColor paint(QRgb rgb, double opacity = 1) {
    QColor c = QColor::fromRgb(rgb);
    c.setAlphaF(float(opacity));
    return c;
}

QPainterPath line(std::initializer_list<QPointF> points) {
    QPainterPath path(*points.begin());
    for (auto it = points.begin() + 1; it != points.end(); ++it) path.lineTo(*it);
    return path;
}

QRectF around(double r) { return {cx - r, cy - r, 2 * r, 2 * r}; }

void fill(QPainter& p, const QPainterPath& path, const QColor& c) { p.fillPath(path, c); }

void fillCircle(QPainter& p, const QRectF& box, const QColor& c) {
    QPainterPath path;
    path.addEllipse(box);
    fill(p, path, c);
}

void fillRounded(QPainter& p, const QRectF& box, double r, const QColor& c) {
    QPainterPath path;
    path.addRoundedRect(box, r, r);
    fill(p, path, c);
}

void stroke(QPainter& p, const QPainterPath& path, double width, const QColor& c, bool round) {
    p.strokePath(path, QPen(c, width, Qt::SolidLine, round ? Qt::RoundCap : Qt::FlatCap, round ? Qt::RoundJoin : Qt::MiterJoin));
}

void strokeCircle(QPainter& p, double r, double width, const QColor& c) {
    QPainterPath path;
    path.addEllipse(around(r));
    stroke(p, path, width, c, false);
}

QFont font(double size, QFont::Weight weight, double tracking) {
    QFont f = ui::font(size, weight);
    f.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    f.setKerning(false);
    return f;
}

// A line of text whose box has its vertical middle at `at.y()`, horizontally centred on
// `at.x()` or, with `trailing`, ending there. Tracking follows every letter, the last too, so it
// is left out of the width.
void text(QPainter& p, const QString& s, const QFont& f, const QColor& c, QPointF at, bool trailing = false) {
    const QFontMetricsF m(f);
    const double width = m.horizontalAdvance(s) - f.letterSpacing();
    const double x = trailing ? at.x() - width : at.x() - width / 2;
    p.setFont(f);
    p.setPen(c);
    p.drawText(QPointF(x, at.y() + (m.ascent() - m.descent()) / 2), s);
}

void drawDeck(QPainter& p, bool playing) {
    fillRounded(p, {4, 12, 312, 224}, 20, paint(0x9E1A22));
    fillRounded(p, {4, 4, 312, 226}, 20, paint(0xC9252C));
    stroke(p, line({{24, 5.5}, {296, 5.5}}), 2, paint(0xDD3B41), true);
    fillRounded(p, {56, 1, 26, 6}, 2, paint(0x8E1820));
    fillRounded(p, {238, 1, 26, 6}, 2, paint(0x8E1820));
    fillCircle(p, {14, 14, 20, 20}, paint(0xF6EBDD));
    QPainterPath star = line({{24, 17.5}, {24, 30.5}});
    star.addPath(line({{18.4, 20.8}, {29.6, 27.2}}));
    star.addPath(line({{18.4, 27.2}, {29.6, 20.8}}));
    stroke(p, star, 1.8, paint(0xC9252C), true);
    fillCircle(p, {cx - 103, cy + 3 - 103, 206, 206}, paint(0x9E1A22));
    fillCircle(p, {cx - 102, cy - 102, 204, 204}, paint(0x2C2C31));
    fillCircle(p, {246, 26, 44, 44}, paint(0xB21F28));
    fillCircle(p, {252, 32, 32, 32}, paint(0xE9E1D6));
    fillRounded(p, {264, 136, 20, 9}, 4.5, paint(0x2C2C31));
    fillCircle(p, {19, 189, 30, 30}, paint(0x9E1A22));
    fillCircle(p, {22, 191, 24, 24}, paint(0xF6EBDD));
    QRgb lamp;
    if (playing) {
        QPainterPath bars;
        bars.addRect(29.6, 197.8, 3.2, 10.4);
        bars.addRect(35.2, 197.8, 3.2, 10.4);
        fill(p, bars, paint(0xC9252C));
        fillCircle(p, {53, 197, 14, 14}, paint(0x57E389, 0.3));
        lamp = 0x57E389;
    } else {
        QPainterPath triangle = line({{30.6, 197.4}, {39.8, 203}, {30.6, 208.6}});
        triangle.closeSubpath();
        fill(p, triangle, paint(0xC9252C));
        lamp = 0x7E1A21;
    }
    fillCircle(p, {57, 201, 6, 6}, paint(lamp));
    fillRounded(p, {72, 198, 19, 12}, 6, paint(0xF6EBDD));
    const QFont speed = font(6.4, QFont::Bold, 0);
    text(p, QStringLiteral("33"), speed, paint(0xC9252C), {81.5, 204});
    text(p, QStringLiteral("45"), speed, paint(0xF6EBDD, 0.7), {102, 204});
    fillRounded(p, {294, 116, 6, 88}, 3, paint(0x9E1A22));
    QPainterPath marks;
    for (auto [y, w] : {std::pair{122.0, 5.0}, {140.0, 5.0}, {160.0, 7.0}, {180.0, 5.0}, {198.0, 5.0}})
        marks.addPath(line({{285, y}, {285 + w, y}}));
    stroke(p, marks, 1.2, paint(0xE7A3A3), true);
    fillRounded(p, {287, 155, 20, 10}, 3, paint(0xEFE6DA));
    stroke(p, line({{290, 160}, {304, 160}}), 1.2, paint(0xB9AFA2), false);
    text(p, QStringLiteral("TINDLEWICK · TT-24"), font(6, QFont::Bold, 1.2), paint(0xF6EBDD, 0.85), {306, 222}, true);
}

// The record's rim: sixty dots of radius 0.9 around it.
constexpr int rimDots = 60;
constexpr double rimRadius = 99.6, dotRadius = 0.9;
constexpr QRgb dotColour = 0x55555E;
// The frame's picture of the dot holds it drawn at each quarter of a pixel across and down, side
// by side: a frame places each dot as the nearest of these at whole pixels, which is a plain copy.
constexpr int dotPhases = 4;

void drawDots(QPainter& p) {
    QPainterPath dots;
    for (int i = 0; i < rimDots; ++i) {
        const double t = 2 * M_PI * i / rimDots;
        dots.addEllipse(QPointF(cx + rimRadius * std::cos(t), cy + rimRadius * std::sin(t)), dotRadius, dotRadius);
    }
    fill(p, dots, paint(dotColour));
}

// The vinyl: every part of the record that looks the same however it has turned (discs and
// grooves, all round about the centre).
void drawVinyl(QPainter& p) {
    fillCircle(p, around(97.5), paint(0x1C1C20));
    fillCircle(p, around(96), paint(0x151518));
    for (int g = 0; g < 30; ++g) strokeCircle(p, 41 + 1.8 * g, 0.9, paint(g % 2 ? 0x1F1F24 : 0x19191C));
    strokeCircle(p, 62, 1.6, paint(0x2C2C33));
    strokeCircle(p, 80, 1.6, paint(0x2C2C33));
}

// The label with its dark edge: the cover, or the drawn label without one.
void drawLabel(QPainter& p, const QImage* cover) {
    fillCircle(p, around(36), paint(0xF6EBDD));
    if (cover && !cover->isNull()) {
        p.save();
        QPainterPath label;
        label.addEllipse(around(36));
        p.setClipPath(label, Qt::IntersectClip);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(around(36), *cover);
        p.restore();
    } else {
        fillCircle(p, around(31), paint(0xC9252C));
        strokeCircle(p, 25.5, 0.7, paint(0xF6EBDD, 0.45));
        text(p, QStringLiteral("TINDLEWICK"), font(5, QFont::Black, 0.9), paint(0xF6EBDD), {cx, cy - 13.5});
        text(p, QStringLiteral("SIDE A · 33⅓"), font(3.9, QFont::Bold, 0.7), paint(0xF6EBDD, 0.75), {cx, cy + 13.5});
        QPainterPath holes;
        holes.addEllipse(QRectF(cx - 21.5, cy - 2, 4, 4));
        holes.addEllipse(QRectF(cx + 17.5, cy - 2, 4, 4));
        fill(p, holes, paint(0xF6EBDD, 0.9));
    }
    strokeCircle(p, 35.4, 1.2, QColor(0, 0, 0, int(std::lround(255 * 0.22))));
}

void drawRecord(QPainter& p, const QImage* cover) {
    drawDots(p);
    drawVinyl(p);
    drawLabel(p, cover);
}

// The ring between radii 42 and 95 from `from` to `to` degrees, clockwise on screen.
QPainterPath sector(double from, double to) {
    QPainterPath path;
    path.arcMoveTo(around(95), -from);
    path.arcTo(around(95), -from, -(to - from));
    path.arcTo(around(42), -to, to - from);
    path.closeSubpath();
    return path;
}

// The light on the grooves: two faint sectors that stay where they are while the record turns.
void drawSheen(QPainter& p) {
    fill(p, sector(-64, -34), paint(0xFFFFFF, 0.07));
    fill(p, sector(116, 146), paint(0xFFFFFF, 0.05));
}

// The spindle's cap, over the label.
void drawSpindle(QPainter& p) {
    fillCircle(p, {124.6, 110.6, 6.8, 6.8}, paint(0xD9D3CA));
    fillCircle(p, {126.6, 112.6, 2.8, 2.8}, paint(0x8F877C));
}

void drawShine(QPainter& p) {
    drawSheen(p);
    drawSpindle(p);
}

void drawArm(QPainter& p) {
    QPainterPath shadow({271.5, 52.5});
    shadow.lineTo(273.5, 154.5);
    shadow.quadTo({274.5, 166.5}, {267.5, 174.5});
    shadow.lineTo(255.5, 186.5);
    stroke(p, shadow, 6, paint(0x9E1A22, 0.55), true);
    stroke(p, line({{268, 48}, {268, 30}}), 5, paint(0xD8CFC2), true);
    fillRounded(p, {259, 10, 18, 22}, 5, paint(0x2C2C31));
    p.fillRect(QRectF(259, 18, 18, 3), paint(0x4A4A52));
    QPainterPath tube({268, 48});
    tube.lineTo(270, 150);
    tube.quadTo({271, 162}, {264, 170});
    tube.lineTo(252, 182);
    stroke(p, tube, 6, paint(0xEFE6DA), true);
    p.save();
    p.translate(248, 186);
    p.rotate(135);
    fillRounded(p, {-9, -5.5, 18, 11}, 2.5, paint(0x2C2C31));
    fillRounded(p, {2, -3.5, 7, 7}, 1.2, paint(0xC9252C));
    stroke(p, line({{-6, -5.5}, {-8, -12}}), 2, paint(0xEFE6DA), true);
    p.restore();
    fillCircle(p, {259, 39, 18, 18}, paint(0x2C2C31));
    fillCircle(p, {264.6, 44.6, 6.8, 6.8}, paint(0xE9E1D6));
}

} // namespace

void Deck::draw(QPainter& p, Piece piece, bool playing, const QImage* cover) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    switch (piece) {
    case Piece::deck: drawDeck(p, playing); break;
    case Piece::record: drawRecord(p, cover); break;
    case Piece::shine: drawShine(p); break;
    case Piece::arm: drawArm(p); break;
    }
}

QRectF Deck::layerBounds(Layer layer) {
    switch (layer) {
    case Layer::still: return {0, 0, designWidth, designHeight};
    case Layer::label: return around(37);
    case Layer::spindle: return around(4);
    case Layer::arm: return {232, 4, 50, 196};
    case Layer::dots: break; // one dot, at every quarter pixel: see `picture`
    }
    return {};
}

const QImage& Deck::picture(Layer layer, double scale, QPointF phase, bool playing, const QImage& cover) {
    Picture& pic = layers_[size_t(layer)];
    // Only the still picture depends on the flag and only the label on the cover (by image, not
    // pixels).
    const bool flag = layer == Layer::still && playing;
    const qint64 key = layer == Layer::label && !cover.isNull() ? cover.cacheKey() : 0;
    QSize pixels;
    if (layer == Layer::dots) {
        const int cell = int(std::ceil(2 * dotRadius * scale)) + 3;
        pixels = QSize(cell * dotPhases, cell * dotPhases);
    } else {
        const QRectF b = layerBounds(layer);
        pixels = QSize(int(std::ceil(b.width() * scale + phase.x())), int(std::ceil(b.height() * scale + phase.y())));
    }
    if (!pic.image.isNull() && pic.pixels == pixels && pic.scale == scale && pic.phase == phase && pic.playing == flag &&
        pic.cover == key)
        return pic.image;
    ++drawn;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (layer == Layer::dots) {
        const int cell = pixels.width() / dotPhases;
        const double r = dotRadius * scale;
        for (int y = 0; y < dotPhases; ++y)
            for (int x = 0; x < dotPhases; ++x) {
                QPainterPath dot;
                dot.addEllipse(QPointF(x * cell + 1 + r + double(x) / dotPhases, y * cell + 1 + r + double(y) / dotPhases), r, r);
                p.fillPath(dot, QColor::fromRgb(dotColour));
            }
    } else {
        p.translate(phase);
        p.scale(scale, scale);
        p.translate(-layerBounds(layer).topLeft());
        switch (layer) {
        case Layer::still:
            drawDeck(p, flag);
            drawVinyl(p);
            drawSheen(p);
            break;
        case Layer::label: drawLabel(p, key ? &cover : nullptr); break;
        case Layer::spindle: drawSpindle(p); break;
        case Layer::arm: drawArm(p); break;
        case Layer::dots: break;
        }
    }
    p.end();
    pic = {std::move(image), pixels, scale, phase, flag, key};
    return pic.image;
}

void Deck::paint(QPainter& painter, const QRectF& frame, DeckMotion::Pose pose, bool playing, const QImage& cover) {
    const double k = frame.width() / designWidth;
    const QTransform device = painter.deviceTransform();
    const QTransform base = painter.worldTransform();
    if (device.type() > QTransform::TxScale || device.m11() != device.m22() || device.m11() <= 0) {
        // A painter turned or mirrored: the pieces drawn as they are, without pictures.
        auto place = [&](Piece piece, double degrees, QPointF about) {
            QTransform t = base;
            t.translate(frame.left(), frame.top());
            t.scale(k, k);
            t.translate(about.x(), about.y());
            t.rotate(degrees);
            t.translate(-about.x(), -about.y());
            painter.setWorldTransform(t);
            draw(painter, piece, playing, cover.isNull() ? nullptr : &cover);
        };
        place(Piece::deck, 0, {});
        place(Piece::record, pose.angle, centre);
        place(Piece::shine, 0, {});
        place(Piece::arm, pose.arm, pivot);
        painter.setWorldTransform(base);
        return;
    }
    // Everything below is placed in the device's own pixels: the still pictures are drawn for
    // their place's fraction of a pixel and copied to whole pixels, only the label and the arm
    // are turned. The painter's transform is set and put back rather than saved and restored:
    // a frame then allocates no painter states.
    const double scale = k * device.m11();
    const QTransform pixels = device.inverted() * base;
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    auto at = [&](QPointF design) { return device.map(frame.topLeft() + design * k); };
    auto still = [&](Layer layer, bool flag) {
        const QPointF p = at(layerBounds(layer).topLeft());
        const QPointF whole(std::floor(p.x()), std::floor(p.y()));
        painter.drawImage(whole, picture(layer, scale, p - whole, flag, cover));
    };
    // Qt's raster engine hands a picture drawn turned to its thread pool once it covers 96 rows
    // or more, and waking and waiting for those threads costs more than the drawing at these
    // sizes. Drawn in bands of fewer rows (each clipped to its band: the pixels are the same), it
    // stays on this thread. A painter clipped by its user keeps its clip and gets one draw.
    constexpr int band = 80;
    const bool banding = !painter.hasClipping();
    auto turned = [&](Layer layer, double degrees, QPointF about) {
        const QImage& image = picture(layer, scale, {}, playing, cover);
        QTransform t;
        const QPointF a = at(about);
        t.translate(a.x(), a.y());
        t.rotate(degrees);
        const QPointF corner = (layerBounds(layer).topLeft() - about) * scale;
        const QRect box = t.mapRect(QRectF(corner, QSizeF(image.size()))).toAlignedRect();
        const bool banded = banding && box.height() > band;
        for (int y = box.top();; y += band) {
            if (banded) painter.setClipRect(QRect(box.left(), y, box.width(), band), Qt::ReplaceClip);
            painter.setWorldTransform(t * pixels);
            painter.drawImage(corner, image);
            painter.setWorldTransform(pixels);
            if (!banded || y + band > box.bottom()) break;
        }
        if (banded) painter.setClipping(false);
    };
    painter.setWorldTransform(pixels);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    still(Layer::still, playing);
    // The rim's dots, each the nearest quarter pixel's copy.
    const QImage& dots = picture(Layer::dots, scale, {}, playing, cover);
    const int cell = dots.width() / dotPhases;
    const double lead = 1 + dotRadius * scale;
    for (int i = 0; i < rimDots; ++i) {
        const double t = 2 * M_PI * i / rimDots + pose.angle * M_PI / 180;
        const QPointF c = at(centre + rimRadius * QPointF(std::cos(t), std::sin(t))) - QPointF(lead, lead);
        QPoint whole(int(std::floor(c.x())), int(std::floor(c.y())));
        int qx = int(std::lround((c.x() - whole.x()) * dotPhases)), qy = int(std::lround((c.y() - whole.y()) * dotPhases));
        if (qx == dotPhases) qx = 0, whole.rx() += 1;
        if (qy == dotPhases) qy = 0, whole.ry() += 1;
        painter.drawImage(whole, dots, QRect(qx * cell, qy * cell, cell, cell));
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    turned(Layer::label, pose.angle, centre);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    still(Layer::spindle, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    turned(Layer::arm, pose.arm, pivot);
    painter.setWorldTransform(base);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

double Deck::pixelRatio(const QPainter& painter) {
    const QTransform device = painter.deviceTransform();
    const double ratio = std::hypot(device.m11(), device.m12());
    return std::isfinite(ratio) && ratio > 0 ? ratio : 1.0;
}

bool Deck::toggles(QPointF at, QSizeF size) {
    const double k = size.width() / designWidth;
    auto inside = [&](QPointF topLeft, double across) {
        const QPointF d = at - (topLeft + QPointF(across / 2, across / 2)) * k;
        return std::hypot(d.x(), d.y()) <= across * k / 2;
    };
    return inside({17, 187}, 34) || inside({32, 18}, 192);
}

} // namespace tw
