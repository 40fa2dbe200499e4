#include "snow/SnowArt.h"

#include "gfx/Canvas.h"
#include "snow/ArtPaint.h"

#include <QPainterPath>
#include <QtMath>

#include <tuple>

namespace tw::SnowArt {
namespace {

using namespace artpaint;

// The little snowman's eyes.
const QColor& coal() {
    static const QColor c(42, 37, 35);
    return c;
}

QImage drawDot() {
    Canvas c(size(Sprite::dot), scale);
    // The glow is the fill's own shadow, white and unshifted.
    c.layer([](QPainter& p) { ellipse(p, QRectF(3.6, 3.6, 8.8, 8.8), white()); }, Shadow{{0, 0}, 2.2, white()});
    return c.image();
}

QImage drawCrystal() {
    Canvas c(size(Sprite::crystal), scale);
    QPainter& p = c.painter();
    p.translate(16, 16);
    // One arm pointing up, turned six times: a spoke with two pairs of twigs.
    QPainterPath arm;
    arm.moveTo(0, 0);
    arm.lineTo(0, 13);
    for (const auto& [y, dx, dy] : {std::tuple{6.0, 3.654, 8.1}, std::tuple{9.6, 2.61, 11.1}}) {
        arm.moveTo(0, y);
        arm.lineTo(-dx, dy);
        arm.moveTo(0, y);
        arm.lineTo(dx, dy);
    }
    QPainterPath star;
    for (int i = 0; i < 6; ++i) star.addPath(QTransform().rotateRadians(i * M_PI / 3).map(arm));
    stroke(p, star, white(), 1.5);
    return c.image();
}

QImage drawBall() {
    Canvas c(size(Sprite::ball), scale);
    const QRectF body(2, 2, 44, 44);
    // One layer, so the shadow falls from the ball's outline alone; the light side is painted
    // source-atop onto the shaded disc, which clips it to the ball with the disc's own soft edge
    // and leaves a shaded crescent at the lower right.
    c.layer(
        [&](QPainter& p) {
            ellipse(p, body, shade());
            p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            ellipse(p, body.translated(-2.4, 3), white());
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            const QColor speckle(221, 230, 241);
            for (const QRectF& r : {QRectF(12.7, 28.7, 4.6, 4.6), QRectF(28.4, 32.4, 3.2, 3.2), QRectF(32, 18, 4, 4),
                                    QRectF(16.4, 13.4, 3.2, 3.2), QRectF(23.7, 22.7, 2.6, 2.6)})
                ellipse(p, r, speckle);
        },
        Shadow{{0, -1}, 2.6, rgb(27, 42, 74, 0.5)});
    return c.image();
}

QImage drawFace() {
    Canvas c(size(Sprite::face), scale);
    QPainter& p = c.painter();
    const QColor red(196, 43, 51);

    QPainterPath scarf;
    scarf.setFillRule(Qt::WindingFill);
    scarf.addRoundedRect(QRectF(20.5, 17.4, 19, 4.2), 2, 2);
    scarf.addRect(QRectF(33.6, 11, 4, 8));  // the tail
    fill(p, scarf, red);

    ellipse(p, QRectF(24.75, 31.4, 2.7, 2.7), coal());
    ellipse(p, QRectF(32.55, 31.4, 2.7, 2.7), coal());

    QPainterPath nose;
    nose.moveTo(30, 30.6);
    nose.lineTo(40.5, 28.4);
    nose.lineTo(30, 27.4);
    nose.closeSubpath();
    fill(p, nose, QColor(240, 132, 44));

    p.save();
    p.translate(30, 39.6);
    p.rotate(qRadiansToDegrees(0.14));  // counter-clockwise: the hat sits at a jaunty tilt
    QPainterPath hat;
    hat.setFillRule(Qt::WindingFill);
    hat.addRoundedRect(QRectF(-10, -1.4, 20, 2.9), 1.4, 1.4);  // brim
    hat.addRoundedRect(QRectF(-6.4, 1, 12.8, 10), 1.3, 1.3);   // crown
    fill(p, hat, QColor(38, 33, 31));
    rect(p, QRectF(-6.4, 1.4, 12.8, 2.6), red);  // band
    p.restore();
    return c.image();
}

QImage drawArms() {
    Canvas c(size(Sprite::arms), scale);
    QPainterPath twigs;
    auto line = [&](QPointF a, QPointF b) {
        twigs.moveTo(a);
        twigs.lineTo(b);
    };
    // The left arm and its two twigs; the right arm mirrors it about x = 42.
    for (const double side : {-1.0, 1.0}) {
        auto at = [side](double x, double y) { return QPointF(42 + side * (42 - x), y); };
        line(at(31.5, 25), at(11, 37));
        line(at(17.15, 33.4), at(15.55, 40.4));
        line(at(17.15, 33.4), at(10.15, 31.8));
    }
    stroke(c.painter(), twigs, QColor(110, 74, 44), 1.8);
    return c.image();
}

} // namespace

const QColor& white() {
    static const QColor c(255, 255, 255);
    return c;
}

const QColor& shade() {
    static const QColor c(195, 209, 229);
    return c;
}

const char* name(Sprite sprite) {
    switch (sprite) {
    case Sprite::dot: return "dot";
    case Sprite::crystal: return "crystal";
    case Sprite::ball: return "ball";
    case Sprite::face: return "face";
    case Sprite::arms: return "arms";
    }
    return "";
}

QSizeF size(Sprite sprite) {
    switch (sprite) {
    case Sprite::dot: return {16, 16};
    case Sprite::crystal: return {32, 32};
    case Sprite::ball: return {48, 48};
    case Sprite::face: return {60, 60};
    case Sprite::arms: return {84, 48};
    }
    return {};
}

QImage draw(Sprite sprite) {
    switch (sprite) {
    case Sprite::dot: return drawDot();
    case Sprite::crystal: return drawCrystal();
    case Sprite::ball: return drawBall();
    case Sprite::face: return drawFace();
    case Sprite::arms: return drawArms();
    }
    return {};
}

const QImage& dot() {
    static const QImage image = draw(Sprite::dot);
    return image;
}

const QImage& crystal() {
    static const QImage image = draw(Sprite::crystal);
    return image;
}

const QImage& ball() {
    static const QImage image = draw(Sprite::ball);
    return image;
}

const QImage& face() {
    static const QImage image = draw(Sprite::face);
    return image;
}

const QImage& arms() {
    static const QImage image = draw(Sprite::arms);
    return image;
}

} // namespace tw::SnowArt
