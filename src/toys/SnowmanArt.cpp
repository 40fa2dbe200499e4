/*
 * Paints the snowman in fixed units, 220 wide, with his centre line at x = 110 and his foot at y =
 * 246. A Figure holds all that one drawing depends on, and drawFigure() paints it from back to
 * front, passing over parts that are neither present nor growing. Each part is drawn at its final
 * place, and enter() scales and fades the painter around it. Picture keeps the finished image and
 * its shadow and redraws them only when the figure or the scale differs. The bubble functions
 * share a single style, so measuring and drawing agree.
 */
#include "toys/SnowmanArt.h"

#include "app/Look.h"
#include "gfx/Blur.h"
#include "ui/Bubble.h"
#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tw::SnowmanArt {
namespace {


QRectF centred(QPointF c, double w, double h) { return QRectF(c.x() - w / 2, c.y() - h / 2, w, h); }

void disc(QPainter& p, QPointF c, double d, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centred(c, d, d));
}

void capsule(QPainter& p, const QRectF& r, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // Half the shorter side rounds the ends into full half circles, whichever way the rectangle
    // lies.
    const double radius = std::min(r.width(), r.height()) / 2;
    p.drawRoundedRect(r, radius, radius);
}

// Leaves its pen set on the painter, so code that next fills a shape with the brush must set NoPen
// again, as bobbleHat() does; fillPath() is not affected.
void strokeLines(QPainter& p, std::initializer_list<std::pair<QPointF, QPointF>> lines, const QColor& colour, double width,
                 Qt::PenCapStyle cap, Qt::PenJoinStyle join) {
    QPen pen(colour, width, Qt::SolidLine, cap, join);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (const auto& [a, b] : lines) p.drawLine(a, b);
}

// A white ball with a pale crescent on its lower right: the shade circle, and its lit part (the
// same circle moved up and left, cut to the first). The three balls' lit parts are worked out once.
void ball(QPainter& p, QPointF c, double r) {
    struct Lit {
        QPointF c;
        double r;
        QPainterPath path;
    };
    // Grows by one entry per distinct centre and radius and is never emptied. The exact comparison
    // works because the callers pass the same constants each time; an animated radius would add an
    // entry per frame. Growth belongs in the painter's transform instead.
    static std::vector<Lit> kept;
    auto it = std::find_if(kept.begin(), kept.end(), [&](const Lit& l) { return l.c == c && l.r == r; });
    if (it == kept.end()) {
        QPainterPath whole, moved;
        whole.addEllipse(centred(c, 2 * r, 2 * r));
        // For the bottom ball, r = 46, the lit circle moves 4.14 left and 5.06 up, which leaves
        // the shade showing at the lower right.
        moved.addEllipse(centred(c + QPointF(-0.09 * r, -0.11 * r), 2 * r, 2 * r));
        kept.push_back({c, r, whole.intersected(moved)});
        // Looked up again because push_back may have moved the storage.
        it = kept.end() - 1;
    }
    disc(p, c, 2 * r, shade());
    p.fillPath(it->path, white());
}

QPainterPath arm(QPointF shoulder, QPointF hand, bool flip) {
    QPainterPath path(shoulder);
    path.lineTo(hand);
    // The two side twigs fork at 72% of the way out. From (138, 130) to (184, 100) that is
    // (171.12, 108.4), with twig ends at (174.12, 95.4) and (184.12, 111.4). `flip` mirrors their
    // sideways offsets for the left arm.
    const QPointF b = shoulder + 0.72 * (hand - shoulder);
    const double s = flip ? -1 : 1;
    path.moveTo(b);
    path.lineTo(b.x() + 3 * s, b.y() - 13);
    path.moveTo(b);
    path.lineTo(b.x() + 13 * s, b.y() + 3);
    return path;
}

const QPainterPath& carrotPath() {
    static const QPainterPath path = [] {
    QPainterPath path(QPointF(110, 83.4));
    path.quadTo(QPointF(126, 84.5), QPointF(137, 91));
    path.quadTo(QPointF(124, 93.5), QPointF(110, 92.6));
    path.quadTo(QPointF(106.4, 88), QPointF(110, 83.4));
    path.closeSubpath();
    return path;
    }();
    return path;
}

void topHat(QPainter& p, double snow) {
    p.save();
    // Tips the hat 8 degrees anticlockwise about the middle of its brim. The snow cap is drawn
    // before the restore, so it tips along with the crown.
    p.translate(110, 62);
    p.rotate(-8);
    p.translate(-110, -62);
    p.setPen(Qt::NoPen);
    p.setBrush(hatBlack());
    p.drawRoundedRect(centred({110, 45}, 38, 31), 3.5, 3.5);
    p.fillRect(centred({110, 55.5}, 38, 7), Brand::red());
    capsule(p, centred({110, 62}, 58, 7.5), hatBlack());
    if (const auto cap = snowCap(snow)) capsule(p, *cap, white());
    p.restore();
}

void bobbleHat(QPainter& p, double snow) {
    static const QPainterPath dome = [] {
        QPainterPath dome(QPointF(86, 70));
        dome.cubicTo(QPointF(86, 30), QPointF(134, 30), QPointF(134, 70));
        dome.closeSubpath();
        return dome;
    }();
    p.fillPath(dome, Brand::red());
    strokeLines(p, {{{99, 44}, {96, 66}}, {{110, 41}, {110, 66}}, {{121, 44}, {124, 66}}}, white(), 2.4, Qt::FlatCap,
                Qt::MiterJoin);
    p.setPen(Qt::NoPen);
    p.setBrush(white());
    p.drawRoundedRect(centred({110, 68}, 56, 11), 5, 5);
    // Drawn last, so that the bobble covers the top of the middle rib.
    disc(p, {110, 38}, bobble(snow), white());
}

void santaHat(QPainter& p, double snow) {
    static const QPainterPath cone = [] {
        QPainterPath cone(QPointF(86, 68));
        cone.cubicTo(QPointF(92, 20), QPointF(140, 22), QPointF(151, 62));
        cone.cubicTo(QPointF(140, 46), QPointF(136, 52), QPointF(134, 68));
        cone.closeSubpath();
        return cone;
    }();
    p.fillPath(cone, Brand::red());
    p.setPen(Qt::NoPen);
    p.setBrush(white());
    p.drawRoundedRect(centred({110, 67}, 58, 12), 5.5, 5.5);
    // Sits over the cone's drooping tip at (151, 62) and hides the point.
    disc(p, {151, 64}, pompom(snow), white());
}

// A part's transform while it comes or goes: growing from a fifth of its size about its anchor,
// or at full size while it fades.
void enter(QPainter& p, const Figure& f, Part part, QPointF a) {
    const auto i = std::size_t(part);
    // A spring may carry this past 1. The opacity is then held at 1 while the size follows: 0.5
    // gives a scale of 0.6, and 1.1 gives 1.08.
    const double k = f.presence[i];
    // setOpacity() replaces the painter's opacity rather than multiplying it, so an opacity set by
    // drawFigure()'s caller does not reach the parts.
    p.setOpacity(std::clamp(k, 0.0, 1.0));
    if (f.growing[i] && k != 1) {
        const double s = 0.2 + 0.8 * k;
        p.translate(a);
        p.scale(s, s);
        p.translate(-a);
    }
}

// A growing part counts even at presence 0 or below, where enter() makes it fully transparent.
bool shows(const Figure& f, Part part) { return f.presence[std::size_t(part)] > 0 || f.growing[std::size_t(part)]; }

} // namespace

QColor white() { return QColor(255, 255, 255); }
QColor shade() { return QColor(195, 209, 229); }
QColor coal() { return QColor(42, 37, 35); }
QColor carrot() { return QColor(240, 132, 44); }
QColor carrotDark() { return QColor(201, 100, 26); }
QColor twig() { return QColor(110, 74, 44); }
QColor green() { return QColor(31, 122, 77); }
QColor navy() { return QColor(39, 64, 122); }
QColor hatBlack() { return QColor(38, 33, 31); }

QColor scarfColor(int scarf) { return scarf == 1 ? green() : scarf == 2 ? navy() : Brand::red(); }

// The stage at which each part appears, which is not the painting order: the arms come eighth but
// are painted first of the parts, behind the balls.
int fromStage(Part part) {
    switch (part) {
    case Part::arms: return 8;
    case Part::bottom: return 1;
    case Part::middle: return 2;
    case Part::buttons: return 7;
    case Part::head: return 3;
    case Part::scarf: return 9;
    case Part::mouth: return 6;
    case Part::eyes: return 4;
    case Part::nose: return 5;
    case Part::hat: return 10;
    }
    // One past the last stage, so a value outside the enum is not shown at any valid stage.
    return 11;
}

// The point that stays still while a part grows. The balls and the hat have it near their lower
// edge, so they rise from what carries them, while the buttons and the face have it near their
// middle.
QPointF anchor(Part part) {
    switch (part) {
    case Part::arms: return {110, 130}; // between the shoulders; each arm grows from its own
    case Part::bottom: return {110, 246};
    case Part::middle: return {110, 168};
    case Part::buttons: return {110, 138};
    case Part::head: return {110, 108};
    case Part::scarf: return {110, 106};
    case Part::mouth: return {110, 97};
    case Part::eyes: return {110, 79};
    case Part::nose: return {110, 88};
    case Part::hat: return {110, 62};
    }
    return {110, 135};
}

Figure Figure::at(int stage, int hat, int scarf, double snow) {
    Figure f;
    f.stage = stage;
    f.hat = hat;
    f.scarf = scarfColor(scarf);
    f.snow = snow;
    // A settled figure has whole presences only: stage 5 gives 1 to the bottom, middle, head, eyes
    // and nose, and 0 to the rest.
    for (int i = 0; i < partCount; ++i) f.presence[std::size_t(i)] = stage >= fromStage(Part(i)) ? 1 : 0;
    return f;
}

std::optional<QRectF> snowCap(double snow) {
    // Written as a negated test so that NaN gives no cap either.
    if (!(snow > 0.04)) return std::nullopt;
    // The cap thickens mostly upward from the crown's top edge at 29.5: at 0.5 it spans 25 to 32,
    // and at 1 it spans 22 to 33.
    return centred({110, 29.5 - 2 * snow}, 34, 8 * snow + 3);
}

double bobble(double snow) { return 15 + 4 * snow; }
double pompom(double snow) { return 14 + 4 * snow; }

QRectF eye(double dx, QSizeF look, double open) {
    const QPointF c(110 + dx + look.width(), 79 + look.height());
    // `open` scales the height about the centre, so the eye closes towards its middle.
    return centred(c, 6, 6 * open);
}

// Any style other than 1 or 2 draws the top hat.
void drawHat(QPainter& p, int style, double snow) {
    if (style == 1)
        bobbleHat(p, snow);
    else if (style == 2)
        santaHat(p, snow);
    else
        topHat(p, snow);
}

void drawScarf(QPainter& p, const QColor& color, const QColor& stripe) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The hanging tail is painted before the wrap, which then covers its top edge.
    const QPointF tail[] = {{119, 104}, {132, 104}, {137, 141}, {123, 143}};
    p.drawPolygon(tail, 4);
    strokeLines(p, {{{121.6, 128}, {135.4, 126.4}}, {{122.4, 134}, {136.2, 132.4}}}, stripe, 2.6, Qt::FlatCap, Qt::MiterJoin);
    // The fringe starts just inside the tail's slanting lower edge, so no gap shows between them.
    strokeLines(p,
                {{{124.6, 142.6}, {125.1, 147.6}},
                 {{128.2, 142.1}, {128.7, 147.1}},
                 {{131.8, 141.6}, {132.3, 146.6}},
                 {{135.4, 141.1}, {135.9, 146.1}}},
                color, 2.2, Qt::RoundCap, Qt::MiterJoin);
    static const QPainterPath wrap = [] {
        QPainterPath wrap(QPointF(85, 99));
        wrap.quadTo(QPointF(110, 106.5), QPointF(135, 99));
        wrap.quadTo(QPointF(139, 104), QPointF(136, 109.5));
        wrap.quadTo(QPointF(110, 118.5), QPointF(84, 109.5));
        wrap.quadTo(QPointF(81, 104), QPointF(85, 99));
        wrap.closeSubpath();
        return wrap;
    }();
    p.fillPath(wrap, color);
    strokeLines(p, {{{96, 103.2}, {94.6, 112.4}}, {{108, 105}, {107.6, 114}}}, stripe, 2.6, Qt::FlatCap, Qt::MiterJoin);
}

void drawFigure(QPainter& p, const Figure& f) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (f.tilt != 0) {
        // Leans about the foot, so the point where he meets the ground stays put.
        p.translate(110, 246);
        p.rotate(f.tilt);
        p.translate(-110, -246);
    }
    // 1. The snow mound, always.
    p.setPen(Qt::NoPen);
    p.setBrush(shade());
    p.drawEllipse(centred({110, 250}, 178, 40));
    p.setBrush(white());
    p.drawEllipse(centred({110, 247}, 174, 36));
    p.drawEllipse(centred({62, 240}, 64, 26));
    p.drawEllipse(centred({150, 242}, 78, 30));

    // The save and restore around each part keep its growth, opacity and shifts from reaching the
    // next one.
    auto part = [&](Part which, const std::function<void()>& draw) {
        if (!shows(f, which)) return;
        p.save();
        enter(p, f, which, anchor(which));
        draw();
        p.restore();
    };
    // 2. The arms: each grows from its own shoulder; the right one waves.
    if (shows(f, Part::arms)) {
        const QPen twigPen(twig(), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        for (const bool right : {false, true}) {
            p.save();
            const QPointF shoulder = right ? QPointF(138, 130) : QPointF(82, 130);
            enter(p, f, Part::arms, shoulder);
            if (right && f.wave != 0) {
                p.translate(shoulder);
                // With y pointing down, a negative angle lifts the right hand; a wave of 1 raises
                // it 26 degrees. Growth and turn both leave the shoulder fixed, so the arm stays
                // attached.
                p.rotate(-26 * f.wave);
                p.translate(-shoulder);
            }
            static const QPainterPath left = arm({82, 130}, {38, 104}, true), rightArm = arm({138, 130}, {184, 100}, false);
            p.strokePath(right ? rightArm : left, twigPen);
            p.restore();
        }
    }
    // 3 to 6. The balls, the buttons between the middle ball and the head.
    part(Part::bottom, [&] { ball(p, {110, 202}, 46); });
    part(Part::middle, [&] { ball(p, {110, 136}, 34); });
    part(Part::buttons, [&] {
        for (const double y : {124.0, 138.0, 152.0}) disc(p, {110, y}, 5.8, coal());
    });
    part(Part::head, [&] { ball(p, {110, 84}, 25); });
    // 7. The scarf.
    part(Part::scarf, [&] { drawScarf(p, f.scarf, white()); });
    // 8. The mouth: a smile that shifts sideways with the eyes.
    part(Part::mouth, [&] {
        for (int i = 0; i < 5; ++i) {
            // The angles run 38, 64, 90, 116 and 142 degrees. With y pointing down they lie below
            // (110, 86), so the middle coal is lowest, at y = 98.5, and the row curves into a
            // smile.
            const double a = (38 + 26 * i) * std::numbers::pi / 180;
            disc(p, {110 + 12.5 * std::cos(a) + 0.3 * f.look.width(), 86 + 12.5 * std::sin(a)}, 3.5, coal());
        }
    });
    // 9. The eyes with their glints, squeezed together when they blink.
    part(Part::eyes, [&] {
        for (const double dx : {-9.0, 9.0}) {
            // Taken fully open and squeezed by the painter instead, so that the glint flattens
            // together with the eye.
            const QRectF open = eye(dx, f.look, 1);
            p.save();
            p.translate(open.center());
            p.scale(1, f.eyeHeight);
            p.translate(-open.center());
            disc(p, open.center(), 6, coal());
            // Multiplied by the present opacity, so the glint fades with the eyes as they come or
            // go.
            p.setOpacity(p.opacity() * 0.85);
            p.setBrush(white());
            p.drawEllipse(QRectF(open.left() + 1.1, open.top() + 1.1, 1.8, 1.8));
            p.restore();
        }
    });
    // 10. The nose, following the eyes a little.
    part(Part::nose, [&] {
        // The nose takes 0.6 of the sideways look, the mouth 0.3 and the eyes all of it, so the
        // features shift by different amounts as he looks around.
        p.translate(0.6 * f.look.width(), 0.5 * f.look.height());
        p.fillPath(carrotPath(), carrot());
        strokeLines(p, {{{116, 85.4}, {117, 88}}, {{122.5, 89.6}, {123.4, 91.8}}}, carrotDark(), 1, Qt::RoundCap, Qt::MiterJoin);
    });
    // 11. The hat, knocked up and to the right by a hit; an old one fades while a new one comes.
    part(Part::hat, [&] {
        if (f.hatOff != 0) {
            // The move comes before the turn, so the hat spins about its displaced brim. A value
            // of 1 puts it 12 right and 20 up, turned 22 degrees clockwise.
            p.translate(12 * f.hatOff, -20 * f.hatOff);
            p.translate(110, 62);
            p.rotate(22 * f.hatOff);
            p.translate(-110, -62);
        }
        // Read after enter() has set the part's fade, so the change of hats works within it. At a
        // hatChange of 0.25 the old hat has 0.75 of that opacity and the new one 0.25; from 1 on,
        // the old hat is ignored even if still set.
        const double was = p.opacity();
        if (f.oldHat && f.hatChange < 1) {
            p.setOpacity(was * std::clamp(1 - f.hatChange, 0.0, 1.0));
            drawHat(p, *f.oldHat, f.snow);
            p.setOpacity(was * std::clamp(f.hatChange, 0.0, 1.0));
        }
        drawHat(p, f.hat, f.snow);
    });
    p.restore();
}

// The snowman's bubble: 12.5 px semibold, padded 11 and 6, a 9-point tail.
ui::BubbleStyle bubbleStyle() {
    ui::BubbleStyle style;
    style.font = ui::roundedFont(12.5, QFont::DemiBold);
    style.ink = Brand::ink();
    return style;
}

QFont bubbleFont() { return bubbleStyle().font; }

// The panel's 220 less 6 on each side, which leaves 208.
double bubbleRoom() { return 220 - 2 * 6; }

QSizeF bubbleText(const QString& text, double room) { return ui::bubbleText(bubbleStyle(), text, room); }

QRectF bubbleRect(const QString& text, QPointF centre, double room) {
    return ui::bubbleRect(bubbleStyle(), text, centre, room);
}

void drawBubble(QPainter& p, const QString& text, QPointF centre, bool tail, double room) {
    ui::drawBubble(p, bubbleStyle(), text, centre, tail, room);
}

QImage bubblePicture(const QString& text, bool tail, double scale, QPointF* centre) {
    return ui::bubblePicture(bubbleStyle(), text, tail, bubbleRoom(), scale, centre);
}

void drawPuff(QPainter& p, QPointF centre, double out) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The flakes fade as they travel: at 0.5 they are halfway out and half transparent, and at 1
    // they are gone. The clamp covers values outside 0 to 1.
    p.setOpacity(std::clamp(1 - out, 0.0, 1.0));
    for (int i = 0; i < 10; ++i) {
        const double a = 2 * std::numbers::pi * i / 10 + 0.3;
        const bool even = i % 2 == 0;
        const double reach = even ? 40 : 30;
        // Even flakes are larger and fly farther. The smaller vertical reach flattens the ring,
        // and the -8 makes the cloud rise as it spreads.
        const QPointF at = centre + out * QPointF(std::cos(a) * reach, std::sin(a) * 28 - 8);
        disc(p, at, even ? 7 : 4.5, white());
    }
    p.restore();
}

void Picture::redraw(const Figure& f, double scale) {
    // Rounded up so that a fractional scale does not cut off the edge: 1.5 gives 330 by 405
    // pixels.
    const QSize size(int(std::ceil(220 * scale)), int(std::ceil(270 * scale)));
    if (image_.size() != size) image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // The image is reused while its size holds, so the last figure must be wiped first.
    image_.fill(Qt::transparent);
    {
        // The inner block ends this painter before the shadow is made from the image.
        QPainter p(&image_);
        p.scale(scale, scale);
        drawFigure(p, f);
    }
    // A blur radius is about two standard deviations.
    shadowInto(image_, image_.rect(), 5 * scale / 2, QColor(27, 42, 74, int(std::lround(0.3 * 255))), plane_, shadow_,
               &margin_);
    drawn_ = f;
    scale_ = scale;
    ++draws;
}

void Picture::paint(QPainter& p, QPointF at, const Figure& f, double scale) {
    // A change in any field that Figure's comparison covers costs a full redraw and a new blur; an
    // unchanged figure costs two image draws.
    if (!drawn_ || !(*drawn_ == f) || scale_ != scale) redraw(f, scale);
    p.save();
    p.translate(at);
    // Undoes the picture's scale, so at a scale of 2 its 440 pixels cover 220 units again.
    p.scale(1 / scale, 1 / scale);
    // The shadow goes first, beneath the figure. Its margin is taken off to line the two up, and
    // then it drops 3 units, given in pixels because of the inverse scale.
    p.drawImage(QPointF(-margin_, -margin_ + 3 * scale), shadow_);
    p.drawImage(QPointF(0, 0), image_);
    p.restore();
}

} // namespace tw::SnowmanArt
