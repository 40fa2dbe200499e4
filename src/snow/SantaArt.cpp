/*
 * Paints the sleigh team, the presents and the sparkles as vector figures, back to front, in
 * points with y up. The draw functions open a canvas, paint a figure into it and hand out its
 * image; all but the sparkle go through a layer that gives the whole figure one shadow. The
 * accessors at the end keep those images in function-local statics, so the first call for a set
 * pays for its drawing and later calls return the same objects.
 */
#include "snow/SantaArt.h"

#include "gfx/Canvas.h"
#include "snow/ArtPaint.h"

#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace tw::SantaArt {
namespace {

using namespace artpaint;

constexpr RGB fur = RGB::bytes(154, 98, 56);
constexpr RGB furDark = RGB::bytes(122, 74, 39);
constexpr RGB furFar = RGB::bytes(94, 58, 31);
constexpr RGB cream = RGB::bytes(246, 235, 221);
constexpr RGB antler = RGB::bytes(221, 190, 142);
constexpr RGB hoof = RGB::bytes(42, 37, 35);
constexpr RGB red = RGB::bytes(196, 43, 51);
constexpr RGB redDark = RGB::bytes(158, 26, 34);
constexpr RGB gold = RGB::bytes(237, 185, 60);
constexpr RGB green = RGB::bytes(31, 122, 77);
constexpr RGB greenDark = RGB::bytes(22, 92, 58);
constexpr RGB skin = RGB::bytes(242, 201, 165);
constexpr RGB ink = RGB::bytes(46, 27, 20);
constexpr RGB outline = RGB::bytes(27, 42, 74);
constexpr RGB white{1, 1, 1};
// The belly shade and the muzzle.
constexpr RGB tan = RGB::bytes(185, 129, 82);

constexpr RGB darker(const RGB& c, double k) { return {c.r * k, c.g * k, c.b * k}; }

// Under the reindeer, the sleigh and the presents: a soft navy shadow just below the figure.
Shadow dropShadow() { return Shadow{{0, -0.6}, 2.2, outline.color(0.42)}; }

// The angle is in radians from straight down, positive towards +x: 0 gives (0, -length), pi / 2
// gives (length, 0).
QPointF along(QPointF from, double length, double angle) {
    return from + QPointF(std::sin(angle), -std::cos(angle)) * length;
}

// Paints far legs, body, near legs, neck and head in that order, so the body hides the far hips
// and the near legs lie over it. The bob is left in the painter's transform, so the caller has to
// save and restore around the call.
void reindeerFigure(QPainter& p, int stride, bool lead) {
    const double g = stride * M_PI / 4;
    p.translate(0, 1.6 * std::sin(2 * g));  // it bobs twice per stride cycle

    // A leg swings from its hip; the lower leg folds back while the leg comes forward.
    auto leg = [&](double hipX, double phase, const RGB& colour, double width) {
        const double a = 0.72 * std::sin(g + phase);
        // The knee stays bent back by at least 0.5 rad, and by up to 1.05 while the cosine is
        // positive, which is when the leg swings forward. At stride 0 with phase 0, a = 0 and b =
        // -1.05, so the foot is 8.7 pt behind the knee; at stride 4, b = -0.5 and it is 4.8 pt
        // behind.
        const double b = a - (0.5 + 0.55 * std::max(std::cos(g + phase), 0.0));
        const QPointF hip(hipX, 30);
        const QPointF knee = along(hip, 9.5, a);
        const QPointF foot = along(knee, 10, b);
        polyline(p, {hip, knee, foot}, colour.color(), width);
        ellipse(p, QRectF(foot.x() + 0.6 - 2.3, foot.y() - 0.6 - 1.8, 4.6, 3.6), hoof.color());
    };

    // Fore and hind legs are half a cycle apart. The far pair runs 0.75 rad ahead of the near
    // pair, nearly one frame (pi / 4 = 0.785), so the two do not cover each other.
    leg(46, 0.75, furFar, 3.2);
    leg(23, M_PI + 0.75, furFar, 3.2);
    ellipse(p, QRectF(9.3, 35.6, 8.4, 6.8), cream.color());  // tail
    for (const QRectF& r : {QRectF(15.5, 25.4, 35, 19.2), QRectF(11.2, 26.6, 19.6, 18.8), QRectF(35.4, 26.2, 19.2, 19.6)})
        ellipse(p, r, fur.color());
    ellipse(p, QRectF(22, 25.5, 24, 8), tan.color());        // belly shade
    ellipse(p, QRectF(45.9, 27.3, 9.2, 12.4), cream.color());  // chest patch
    leg(44, 0, furDark, 3.6);
    leg(21, M_PI, furDark, 3.6);

    QPainterPath neck;
    neck.moveTo(41, 40);
    neck.quadTo(46, 50, 52, 56);
    neck.lineTo(62, 50);
    neck.quadTo(58, 41, 53, 33);
    neck.closeSubpath();
    fill(p, neck, fur.color());

    // The far antler is the near one 3.4 pt further on, in shadow.
    for (const auto& [dx, colour] : {std::pair{3.4, darker(antler, 0.8)}, std::pair{0.0, antler}}) {
        const QColor c = colour.color();
        polyline(p, {{55.5 + dx, 58}, {52 + dx, 64}, {47.5 + dx, 68.5}}, c, 1.9);
        polyline(p, {{53.2 + dx, 62}, {57.5 + dx, 66.5}}, c, 1.7);
        polyline(p, {{50.4 + dx, 65.6}, {52.6 + dx, 69}}, c, 1.6);
    }

    p.save();
    p.translate(51.5, 57.5);
    // QPainter turns by degrees: 2.5 rad is about 143, which tilts the ear's long axis up towards
    // the back.
    p.rotate(qRadiansToDegrees(2.5));
    ellipse(p, QRectF(-4.4, -2.1, 8.8, 4.2), furDark.color());  // ear
    p.restore();

    ellipse(p, QRectF(50.4, 45.4, 15.2, 13.2), fur.color());   // head
    ellipse(p, QRectF(59.6, 45.2, 11.2, 8.4), tan.color());    // muzzle
    ellipse(p, QRectF(58.95, 52.4, 2.9, 3.2), ink.color());    // eye
    ellipse(p, QRectF(60.4, 54.1, 1, 1), white.color());

    // The glow and both kinds of nose share the centre (70, 50), so a move of the muzzle has to
    // shift them together.
    if (lead) {
        ellipse(p, QRectF(66.1, 46.1, 7.8, 7.8), RGB::bytes(255, 138, 122).color(0.55));  // glow
        ellipse(p, QRectF(67.3, 47.3, 5.4, 5.4), RGB::bytes(232, 50, 43).color());
        ellipse(p, QRectF(68.4, 50.1, 1.6, 1.6), white.color(0.9));
    } else {
        ellipse(p, QRectF(67.8, 48.1, 4.4, 3.8), ink.color());
    }

    polyline(p, {{43.5, 44}, {47.5, 37}, {53, 32.5}}, red.color(), 2.8);  // collar
    ellipse(p, QRectF(47.5, 30.9, 4.2, 4.2), gold.color());              // bell
    ellipse(p, QRectF(49, 31.6, 1.2, 1.2), ink.color());
    roundedRect(p, QRectF(24, 38.5, 14, 6.6), 2.4, red.color());         // blanket
    polyline(p, {{25.5, 39.8}, {36.5, 39.8}}, gold.color(), 1);
}

// Works from the back forward: runner, presents, sack, body, then Santa. The body covers the lower
// part of the sack, and the coat starts at y = 36, level with the seat edge of the body's outline.
void sleighFigure(QPainter& p) {
    // Runner and struts.
    QPainterPath runner;
    runner.moveTo(9, 14);
    runner.quadTo(10, 9, 18, 9);
    runner.lineTo(78, 9);
    runner.cubicTo(94, 9, 102, 17, 101, 30);
    runner.cubicTo(101, 38, 93, 41, 90, 36);
    stroke(p, runner, gold.color(), 3);
    polyline(p, {{30, 9}, {30, 20}}, gold.color(), 2.4);
    polyline(p, {{66, 9}, {66, 20}}, gold.color(), 2.4);

    // Presents behind the seat.
    roundedRect(p, QRectF(15, 67, 10, 9), 1.6, red.color());
    rect(p, QRectF(19, 67, 2, 9), gold.color());
    roundedRect(p, QRectF(27, 70, 9, 9), 1.6, cream.color());
    rect(p, QRectF(30.6, 70, 1.8, 9), red.color());
    roundedRect(p, QRectF(8, 62, 8, 8), 1.4, gold.color());

    // The sack.
    ellipse(p, QRectF(7, 38.5, 32, 31), green.color());
    ellipse(p, QRectF(6, 36, 18, 20), green.color());
    polyline(p, {{13, 60}, {19, 52}, {18, 42}}, greenDark.color(), 1.4);
    polyline(p, {{26, 62}, {30, 53}}, greenDark.color(), 1.4);
    polyline(p, {{12, 66}, {35, 67.5}}, gold.color(), 2.2);

    // The body, with its lower band and stripe painted source-atop in a layer of its own, which
    // clips them to the body with the body's own soft edge.
    QPainterPath body;
    body.moveTo(15, 20);
    body.lineTo(74, 20);
    body.cubicTo(90, 20, 96, 30, 95, 42);
    body.cubicTo(95, 51, 87, 55, 83, 52);
    body.cubicTo(79, 50, 79, 46, 80, 44);
    body.quadTo(77, 37, 70, 36);
    body.lineTo(38, 36);
    body.quadTo(30, 38, 27, 58);
    body.cubicTo(20, 66, 6, 64, 8, 54);
    body.quadTo(10, 30, 15, 20);
    body.closeSubpath();
    transparencyLayer(
        p,
        [&](QPainter& q) {
            // The body must be filled first, since source-atop paints only where the layer already
            // has pixels.
            fill(q, body, red.color());
            tintSourceAtop(q, QRectF(0, 14, 112, 11.5), redDark.color());
            tintSourceAtop(q, QRectF(0, 25.5, 112, 2), cream.color());
        },
        {}, body.boundingRect().adjusted(-1, -1, 1, 1));

    // The scroll at the front and the star on the side.
    QPainterPath scroll;
    // Follows the body's front curl in the opposite direction: the second curve has the same
    // control points as the body's, in reverse, so a change to one needs the same change to the
    // other.
    scroll.moveTo(80.5, 44.5);
    scroll.cubicTo(79, 46, 79, 50, 83, 52);
    scroll.cubicTo(87, 55, 95, 51, 95, 42);
    stroke(p, scroll, gold.color(), 2);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // Odd points lie on the inner radius, which makes a five-pointed star. Point 0 is straight
        // up at (56, 31 + 4.6) = (56, 35.6), and the next ones follow 36 degrees apart.
        const double r = i % 2 ? 2 : 4.6;
        const double a = M_PI / 2 + i * M_PI / 5;
        const QPointF pt(56 + r * std::cos(a), 31 + r * std::sin(a));
        if (i == 0) star.moveTo(pt);
        else star.lineTo(pt);
    }
    star.closeSubpath();
    fill(p, star, gold.color());

    // Santa.
    roundedRect(p, QRectF(42, 36, 24, 25), 10, red.color());       // coat
    roundedRect(p, QRectF(41, 35, 26, 5.4), 2.7, white.color());   // fur trim
    roundedRect(p, QRectF(42, 42.4, 24, 4.6), 1, ink.color());     // belt
    roundedRect(p, QRectF(51, 41.8, 6.4, 5.8), 1.2, gold.color()); // buckle
    polyline(p, {{60, 53}, {72, 45.5}}, red.color(), 7.4);         // arm
    ellipse(p, QRectF(69, 41, 8, 8), white.color());               // cuff
    ellipse(p, QRectF(73.5, 40.3, 7, 6.6), ink.color());           // mitten

    // His head.
    ellipse(p, QRectF(46.4, 57.1, 15.2, 14.8), skin.color());
    for (const QRectF& r : {QRectF(45.4, 50.6, 18.4, 16), QRectF(45, 56.4, 7.2, 9.2), QRectF(57, 56.4, 7.2, 9.2)})
        ellipse(p, r, white.color());  // beard
    // The beard's ellipses reach up to y = 66.6, so skin is laid back over them before the
    // moustache, nose and eyes go on.
    ellipse(p, QRectF(48.6, 61.6, 10.8, 7.2), skin.color());  // cheeks
    ellipse(p, QRectF(49.2, 60.7, 6, 3.8), white.color());    // moustache
    ellipse(p, QRectF(54.4, 60.7, 6, 3.8), white.color());
    ellipse(p, QRectF(53.2, 62.6, 3.6, 3.2), RGB::bytes(229, 142, 126).color());  // nose
    ellipse(p, QRectF(50.55, 65.45, 2.1, 2.3), ink.color());
    ellipse(p, QRectF(56.75, 65.45, 2.1, 2.3), ink.color());

    // His hat, its tip drooping back to the pompom.
    QPainterPath crown;
    crown.moveTo(46.6, 69);
    crown.cubicTo(48, 80, 59, 80, 60.8, 70);
    crown.closeSubpath();
    fill(p, crown, red.color());
    QPainterPath tip;
    tip.moveTo(49, 75);
    tip.quadTo(43, 81, 37, 73);
    tip.quadTo(43, 72, 52, 70);
    tip.closeSubpath();
    fill(p, tip, red.color());
    ellipse(p, QRectF(32.5, 68.9, 7, 7), white.color());
    p.save();
    p.translate(53.8, 69.6);
    p.rotate(qRadiansToDegrees(0.07));
    roundedRect(p, QRectF(-8.8, -2.4, 17.6, 4.9), 2.4, white.color());  // brim
    p.restore();
}

} // namespace

QImage drawReindeer(int stride, bool lead, bool far) {
    Canvas c(reindeerSize, scale);
    c.layer(
        [&](QPainter& p) {
            // The figure moves the painter by its bob. Without the restore, the veil's rectangle
            // would move with it and leave a strip of the canvas uncovered: at stride 1 it would
            // start 1.6 pt up.
            p.save();
            reindeerFigure(p, stride, lead);
            p.restore();
            // The distant reindeer: the same figure under a navy veil that falls only on him.
            if (far) tintSourceAtop(p, QRectF(QPointF(), reindeerSize), outline.color(0.26));
        },
        dropShadow());
    return c.image();
}

QImage drawSleigh() {
    Canvas c(sleighSize, scale);
    c.layer(sleighFigure, dropShadow());
    return c.image();
}

// The ribbon's band is as tall as box and lid together (2.5 to 16.4), so it crosses both; lid and
// knot take their shades from the given colours.
QImage drawGift(const RGB& box, const RGB& ribbon) {
    Canvas c(giftSize, scale);
    c.layer(
        [&](QPainter& p) {
            roundedRect(p, QRectF(3.5, 2.5, 15, 11.5), 1.6, box.color());
            roundedRect(p, QRectF(2.5, 12, 17, 4.4), 1.4, darker(box, 0.88).color());  // lid
            rect(p, QRectF(9.6, 2.5, 2.8, 13.9), ribbon.color());
            ellipse(p, QRectF(4.8, 15.7, 6.4, 4.6), ribbon.color());  // bow
            ellipse(p, QRectF(10.8, 15.7, 6.4, 4.6), ribbon.color());
            ellipse(p, QRectF(9.3, 15.6, 3.4, 3.2), darker(ribbon, 0.82).color());  // knot
        },
        dropShadow());
    return c.image();
}

QImage drawSparkle(const RGB& colour) {
    Canvas c(sparkleSize, scale);
    QPainterPath star;
    for (int i = 0; i < 8; ++i) {
        // The long rays fall on the even points, at 0, 90, 180 and 270 degrees. With the centre at
        // 7 and a reach of 6.4 they end 0.6 pt inside the 14 pt canvas.
        const double r = i % 2 ? 1.7 : 6.4;
        const double a = i * M_PI / 4;
        const QPointF pt(7 + r * std::cos(a), 7 + r * std::sin(a));
        if (i == 0) star.moveTo(pt);
        else star.lineTo(pt);
    }
    star.closeSubpath();
    fill(c.painter(), star, colour.color());
    return c.image();
}

namespace {

// The index in the set is the stride, which lets the ride pick a pose by its gallop count modulo
// 8.
Frames frames(bool lead, bool far) {
    Frames set;
    for (int i = 0; i < 8; ++i) set[std::size_t(i)] = drawReindeer(i, lead, far);
    return set;
}

} // namespace

const Frames& reindeer() {
    static const Frames set = frames(false, false);
    return set;
}

const Frames& rudolph() {
    static const Frames set = frames(true, false);
    return set;
}

const Frames& reindeerFar() {
    static const Frames set = frames(false, true);
    return set;
}

const QImage& sleigh() {
    static const QImage image = drawSleigh();
    return image;
}

const std::array<QImage, 3>& gifts() {
    static const std::array<QImage, 3> set{drawGift(red, gold), drawGift(green, red), drawGift(cream, red)};
    return set;
}

// The ride takes index 0 for about six sparks in ten, so this order makes gold the commoner one.
const std::array<QImage, 2>& sparkles() {
    static const std::array<QImage, 2> set{drawSparkle(gold), drawSparkle(white)};
    return set;
}

} // namespace tw::SantaArt
