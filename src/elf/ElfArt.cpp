// The elf painter's frame, colours, ground shadow and legs, and the order of its layers.
#include "elf/ElfArt.h"

#include "elf/ElfArtPieces.h"
#include "elf/ElfChoices.h"
#include "gfx/Canvas.h"
#include "gfx/RoundedRect.h"

#include <QPen>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tw::ElfArt {

using namespace detail;

// Works out the heights everything else hangs from, in a 120 by 170 space with y pointing down.
// The middle build, standing with no bob, has leg 22 and torso 40: hip 152 - 22 = 130, shoulder
// 130 - 40 + 2 = 92, head 71. Sitting lowers the hip by 0.55 of the leg, here to 142.1, and the
// rest follows. A bob lifts shoulders and head but leaves the hip, so the torso stretches.
Anchors anchors(const ElfLook& look, const ElfPose& pose) {
    const std::size_t build = ElfChoices::clamp(look.build, 3);
    Anchors a{};
    a.legLength = std::array{17.0, 22.0, 28.0}[build];
    a.torsoLength = std::array{36.0, 40.0, 45.0}[build];
    a.hipY = 152 - a.legLength + (pose.sitting ? 0.55 * a.legLength : 0);
    a.shoulderY = a.hipY - a.torsoLength + 2 - pose.bob;
    a.headY = a.shoulderY - 21;
    return a;
}

// The partial boxes move with the anchors, so a close-up stays framed for each build. The feet box
// always ends at y 166, because its height makes up for where the hip is.
QRectF box(Part part, const Anchors& a) {
    switch (part) {
    case Part::whole: return {0, 0, 120, 170};
    case Part::head: return {6, a.headY - 68, 108, 108};
    case Part::clothes: return {14, a.shoulderY - 10, 92, a.hipY - a.shoulderY + 34};
    case Part::feet: return {26, a.hipY - 6, 68, 172 - a.hipY};
    }
    return {0, 0, 120, 170};
}

// One scale for both axes keeps the proportions, and the box's centre lands on the rect's centre.
// The whole box in a rect 240 by 170 gets k = min(2, 1) = 1 and sits 60 in from the left.
QTransform fit(const QRectF& box, const QRectF& rect) {
    const double k = std::min(rect.width() / box.width(), rect.height() / box.height());
    QTransform t;
    t.translate(rect.center().x() - box.center().x() * k, rect.center().y() - box.center().y() * k);
    t.scale(k, k);
    return t;
}

namespace detail {

Colours colours(const ElfLook& look) {
    using namespace ElfChoices;
    Colours c{};
    c.skin = at(skins, look.skin);
    c.hair = at(hairColors, look.hairColor);
    c.eye = at(eyeColors, look.eyeColor);
    c.hat = at(cloth, look.hatColor);
    c.hatTrim = at(cloth, look.hatTrim);
    c.outfit = at(cloth, look.outfitColor);
    c.outfitTrim = at(cloth, look.outfitTrim);
    c.leg = at(cloth, look.legColor);
    c.stripe = at(cloth, look.legStripe);
    c.shoe = at(cloth, look.shoeColor);
    // A quarter of the way toward a warm brown.
    const RGB warm = RGB::bytes(122, 46, 30);
    c.skinShade = {c.skin.r + 0.24 * (warm.r - c.skin.r), c.skin.g + 0.24 * (warm.g - c.skin.g),
                   c.skin.b + 0.24 * (warm.b - c.skin.b)};
    c.shoeLight = lighter(c.shoe, 0.28);
    // Overalls are worn over a shirt of the trim colour.
    c.sleeve = look.outfit == 2 ? c.outfitTrim : c.outfit;
    // With outfit 2 the two colours swap places: sleeves in the trim colour, cuffs in the outfit's
    // own.
    c.cuff = look.outfit == 3 ? white : look.outfit == 2 ? c.outfit : c.outfitTrim;
    // Scarf 0 means none, so the cloth index is one less than the choice: scarf 1 takes the first
    // cloth.
    if (look.scarf >= 1) c.scarf = at(cloth, look.scarf - 1);
    return c;
}

Face face(const ElfLook& look, const ElfPose& pose) {
    Face f;
    // The order is a priority: dizzy hides asleep, and asleep hides a blink. Dizzy also fixes the
    // mouth, even over one the pose asks for.
    f.eyes = pose.dizzy ? Face::Eyes::dizzy
             : pose.asleep ? Face::Eyes::asleep
             : pose.blink  ? Face::Eyes::blink
                           : Face::Eyes::open;
    f.gazeX = pose.gaze.width;
    f.gazeY = pose.gaze.height;
    f.mouth = pose.dizzy ? 9 : pose.mouth.value_or(look.mouth);
    return f;
}

// While the elf itself is held its hands are empty; otherwise the pose's thing, if given, replaces
// the look's.
qint64 heldThing(const ElfLook& look, const ElfPose& pose) {
    if (pose.held) return 0;
    return pose.holding.value_or(look.holding);
}

std::optional<Layout> layout(const ElfLook& look, const ElfPose& pose, const QRectF& rect, Part part) {
    // One NaN or infinity here would spread through the transforms, so such a pose gives no layout
    // and draw paints nothing.
    for (double v : {pose.stride, pose.walking, pose.armLeft, pose.armRight, pose.gaze.width, pose.gaze.height,
                     pose.bob, pose.hop, pose.tilt, pose.lean, pose.dangle, pose.stars.value_or(0)})
        if (!std::isfinite(v)) return std::nullopt;

    Layout l;
    l.a = anchors(look, pose);
    const QRectF b = box(part, l.a);
    const double k = std::min(rect.width() / b.width(), rect.height() / b.height());
    // Written as a negation so that NaN is refused along with zero and negative scales, as from an
    // empty rect.
    if (!(k > 0) || !std::isfinite(k)) return std::nullopt;
    l.fit = fit(b, rect);

    // The shadow stays on the ground; the rest is lifted, then leaned about the point between
    // the feet.
    l.body = l.fit;
    // Each later call on a QTransform acts on points before the earlier ones, so the lean happens
    // first and its pivot rises with the hop.
    l.body.translate(0, -pose.hop);
    if (pose.lean != 0) {
        l.body.translate(60, 160);
        l.body.rotateRadians(pose.lean);
        l.body.translate(-60, -160);
    }
    const double S = l.a.shoulderY;
    l.shoulders = l.body;
    l.shoulders.translate(0, S);

    for (int i = 0; i < 2; ++i) {
        const int s = i == 0 ? -1 : 1;
        double angle;
        if (pose.sitting)
            angle = 0.95 * s; // cross-legged: each foot swings toward the middle
        else if (pose.held)
            angle = 0.12 * s + pose.dangle * (s == 1 ? 1 : 0.7);
        else
            angle = 0.5 * pose.walking * std::sin(pose.stride + (s == 1 ? std::numbers::pi : 0));
        l.legs[i] = l.body;
        l.legs[i].translate(60 + 8 * s, l.a.hipY);
        l.legs[i].rotateRadians(angle);
    }
    l.drawnLeg = pose.sitting ? 0.8 * l.a.legLength : l.a.legLength;

    for (int i = 0; i < 2; ++i) {
        const int s = i == 0 ? -1 : 1;
        const QPointF shoulder(60 + 16.5 * s, S + 5.5);
        // The arm swings against the leg on its side.
        const double swing = pose.held ? -0.5 * s * pose.dangle
                                       : 0.36 * pose.walking * std::sin(pose.stride + (s == 1 ? 0 : std::numbers::pi));
        const double raise = swing + (s == -1 ? pose.armLeft : pose.armRight);
        // Clamped before the resting angle of 0.24 is added, so an arm stays between 0.14 and 3.19
        // radians from hanging straight down. A backward swing of -0.36 on a lowered arm is thus
        // held at -0.1.
        const double a = std::clamp(raise, -0.1, 2.95) + 0.24;
        // The arm is 24 long and opens outward on both sides; in its own frame it runs along +y.
        l.arms[i] = l.body;
        l.arms[i].translate(shoulder.x(), shoulder.y());
        l.arms[i].rotateRadians(-s * a);
        // The end of the right arm, worked out in body coordinates to match the rotation above. At
        // rest a is 0.24, which puts it about 5.7 to the right of the shoulder and 23.3 below. It
        // must use the same length and angle as the arm, or a held thing would drift from the
        // hand.
        if (s == 1) l.handPoint = shoulder + QPointF(24 * s * std::sin(a), 24 * std::cos(a));
    }
    // Moved but not turned, so a thing in the hand keeps the body's upright direction however the
    // arm swings.
    l.hand = l.body;
    l.hand.translate(l.handPoint.x(), l.handPoint.y());

    l.head = l.body;
    if (pose.tilt != 0) {
        // The tilt turns about the middle of the shoulder line; the shift after it then puts y = 0
        // of the head's frame at that line, as in the shoulders' frame.
        l.head.translate(60, S);
        l.head.rotateRadians(pose.tilt);
        l.head.translate(-60, -S);
    }
    l.head.translate(0, S);
    return l;
}

QPainterPath ellipse(double x, double y, double w, double h) {
    QPainterPath path;
    path.addEllipse(QRectF(x, y, w, h));
    return path;
}

QPainterPath circle(double cx, double cy, double r) { return ellipse(cx - r, cy - r, 2 * r, 2 * r); }

QPainterPath rect(double x, double y, double w, double h) {
    QPainterPath path;
    path.addRect(QRectF(x, y, w, h));
    return path;
}

QPainterPath rounded(double x, double y, double w, double h, double radius) {
    return continuousRoundedRect(QRectF(x, y, w, h), radius);
}

QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    bool first = true;
    for (QPointF q : points) {
        if (first)
            path.moveTo(q);
        else
            path.lineTo(q);
        first = false;
    }
    path.closeSubpath();
    return path;
}

QPainterPath star(double x, double y, double r) {
    QPainterPath path;
    for (int k = 0; k < 10; ++k) {
        // Five points at the full radius alternate with five inner corners at 0.44 of it. The
        // start at minus a quarter turn puts the first point straight up.
        const double radius = k % 2 == 0 ? r : 0.44 * r;
        const double angle = 2 * std::numbers::pi * k / 10 - std::numbers::pi / 2;
        const QPointF q(x + radius * std::cos(angle), y + radius * std::sin(angle));
        if (k == 0)
            path.moveTo(q);
        else
            path.lineTo(q);
    }
    path.closeSubpath();
    return path;
}

void arc(QPainterPath& path, double cx, double cy, double r, double from, double to) {
    // Qt counts angles counter-clockwise on a y-down screen: both angles change sign.
    const QRectF bounds(cx - r, cy - r, 2 * r, 2 * r);
    // An empty path starts at the arc's first point; otherwise arcTo joins the current point to
    // the arc with a straight line. Angles are in degrees and grow clockwise on screen: 0 to 90
    // runs from the right to the bottom.
    if (path.elementCount() == 0) path.arcMoveTo(bounds, -from);
    path.arcTo(bounds, -from, -(to - from));
}

void fill(QPainter& p, QPainterPath path, const RGB& colour, double opacity) {
    // Winding fill keeps overlapping shapes that run the same way solid, where the default
    // odd-even rule would cut holes. The path is taken by value, so the caller's keeps its own
    // rule.
    path.setFillRule(Qt::WindingFill);
    p.fillPath(path, colour.color(opacity));
}

void stroke(QPainter& p, const QPainterPath& path, const RGB& colour, const Line& line, double opacity) {
    QPen pen(colour.color(opacity), line.width, Qt::SolidLine, line.cap, line.join);
    pen.setMiterLimit(10);
    // Qt measures dash lengths in pen widths, so the same pattern grows with a wider line.
    if (!line.dash.isEmpty()) pen.setDashPattern(line.dash);
    p.strokePath(path, pen);
}

RGB darker(const RGB& c, double f) { return {c.r * (1 - f), c.g * (1 - f), c.b * (1 - f)}; }
RGB lighter(const RGB& c, double f) { return {c.r + f * (1 - c.r), c.g + f * (1 - c.g), c.b + f * (1 - c.b)}; }

// The shadow shrinks as the elf rises: half-width 26 on the ground, 23 at a hop of 10, and no less
// than 16 from about 33 up.
double shadowHalfWidth(double hop) { return 26 - std::min(0.3 * hop, 10.0); }

void shadow(QPainter& p, double w) { fill(p, ellipse(60 - w, 156.6, 2 * w, 8.8), ink, 0.16); }

void leg(QPainter& p, const ElfLook& look, const Colours& c, int side, double drawnLeg) {
    const double len = drawnLeg;
    p.save();
    // The clip rounds the leg's ends and trims the last band.
    p.setClipPath(rounded(-4.3, -2, 8.6, len + 4, std::min((len + 4) / 2, 4.0)), Qt::IntersectClip);
    fill(p, rect(-6, -4, 12, len + 8), c.leg);
    if (look.legs == 0) {
        // Bands repeat every 8.4, half stripe and half leg colour. A leg of 22 gets three, at 1,
        // 9.4 and 17.8; the next, at 26.2, would start past the clip's end at 24.
        for (int i = 0; 1 + 8.4 * i < len + 2; ++i) fill(p, rect(-6, 1 + 8.4 * i, 12, 4.2), c.stripe);
    } else if (look.legs == 2) {
        for (int i = 0; 4 + 5.6 * i < len; ++i) fill(p, rect(-6, 4 + 5.6 * i, 12, 1.5), c.stripe);
    }
    // Ends the clip before the shoe, which reaches far outside the leg's outline.
    p.restore();

    // The shoe, mirrored so that both toes point outward.
    p.save();
    p.translate(0, len);
    p.scale(side, 1);
    fill(p, ellipse(-5.4, -0.7, 18, 9.8), c.shoe);
    QPainterPath toe;
    toe.moveTo(8, 7.6);
    toe.quadTo(18.5, 6.5, 17, -2.6);
    toe.quadTo(13, 1.6, 7, 1.4);
    toe.closeSubpath();
    fill(p, toe, c.shoe); // curled up
    fill(p, rounded(-4.9, -2.6, 9.8, 3.8, 1.9), c.shoeLight);
    if (look.shoeBells) {
        fill(p, ellipse(15.1, -5.5, 4.2, 4.2), gold);
        fill(p, ellipse(16.6, -3.5, 1.2, 1.2), ink);
    }
    p.restore();
}

} // namespace detail

void draw(QPainter& painter, const ElfLook& look, const ElfPose& pose, const QRectF& rect, Part part) {
    const auto l = layout(look, pose, rect, part);
    if (!l) return;
    const Colours c = colours(look);
    const qint64 held = heldThing(look, pose);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QTransform world = painter.worldTransform();
    // Each frame replaces the painter's transform instead of adding to the last one, so steps do
    // not build up. Multiplying by the caller's transform keeps whatever position and scale the
    // painter came with.
    auto in = [&](const QTransform& frame) { painter.setWorldTransform(frame * world); };

    in(l->fit);
    shadow(painter, shadowHalfWidth(pose.hop));
    in(l->shoulders);
    // Later layers cover earlier ones, so the back hair goes in before legs and torso, and the
    // held thing after the arms but before neck and head.
    backHair(painter, look, c);
    for (int i = 0; i < 2; ++i) {
        in(l->legs[i]);
        leg(painter, look, c, i == 0 ? -1 : 1, l->drawnLeg);
    }
    in(l->shoulders);
    torso(painter, look, c, l->a.hipY - l->a.shoulderY);
    for (int i = 0; i < 2; ++i) {
        in(l->arms[i]);
        arm(painter, c);
    }
    if (thingFollowsHand(held)) {
        in(l->hand);
        thing(painter, held);
    } else if (held == 100) {
        in(l->body);
        broom(painter, l->handPoint);
    }
    in(l->shoulders);
    neck(painter, look, c);
    in(l->head);
    head(painter, look, c, face(look, pose));
    // Drawn after the head so that it lies in front of it; the two ordinary arms have been drawn
    // already.
    if (pose.held) {
        in(l->shoulders);
        raisedArm(painter, c);
    }
    if (pose.stars) {
        // The stars use the head's frame and so follow its tilt.
        in(l->head);
        stars(painter, *pose.stars);
    }
    painter.restore();
}

QImage image(const ElfLook& look, const ElfPose& pose, Part part, QSizeF size, double scale) {
    Canvas canvas(size, scale, Canvas::Origin::topLeft);
    // If layout refuses the pose or the size, nothing is drawn and the image comes back as Canvas
    // made it.
    draw(canvas.painter(), look, pose, QRectF(QPointF(), size), part);
    return canvas.image();
}

} // namespace tw::ElfArt
