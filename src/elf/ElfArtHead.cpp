// The elf painter's head and face, and the stars of a dizzy elf. Painted in the head's frame:
// the shoulder line at y = 0, turned with the head, so H, the face's centre, is 21 above it.
#include "elf/ElfArtPieces.h"
#include "elf/ElfChoices.h"

#include <cmath>
#include <numbers>

namespace tw::ElfArt::detail {

namespace {

// E is how far the tip stands out beyond x = 33, the face's left edge. With E = 14 the left tip is
// at x = 19, H - 16.2, and the right one at x = 101. The roots reach inside the face, which `head`
// paints afterwards to hide them.
void ear(QPainter& p, const Colours& c, double E, int side) {
    // Drawn for the left ear; the right is its mirror image about x = 60.
    auto x = [side](double v) { return side < 0 ? v : 120 - v; };
    QPainterPath outer;
    outer.moveTo(x(36), H - 6);
    outer.quadTo(x(33 - 0.45 * E), H - 13, x(33 - E), H - 12 - 0.3 * E);
    outer.quadTo(x(33 - 0.5 * E), H + 5, x(36), H + 9);
    outer.closeSubpath();
    fill(p, outer, c.skin);
    QPainterPath inner;
    inner.moveTo(x(33.5), H - 3.5);
    inner.quadTo(x(33 - 0.4 * E), H - 9.5, x(33 - 0.72 * E), H - 9 - 0.2 * E);
    inner.quadTo(x(33 - 0.42 * E), H + 2, x(33.5), H + 4.5);
    inner.closeSubpath();
    fill(p, inner, c.skinShade, 0.55);
}

// s is -1 for the left eye and 1 for the right, giving centres at x = 48.5 and 71.5. The face's
// state is tested before the look's choice of eyes, so a dizzy or shut eye looks the same for
// every look and ignores the gaze.
void eye(QPainter& p, const ElfLook& look, const Colours& c, const Face& f, int s) {
    const double Ex = 60 + 11.5 * s, Ey = H + 3;
    const double gx = f.gazeX, gy = f.gazeY;
    if (f.eyes == Face::Eyes::dizzy) {
        // 1.8 turns outward, clockwise on screen; the left spiral starts at −1 radian, the right at +1.
        QPainterPath spiral;
        for (int k = 0; k <= 26; ++k) {
            // The radius grows from 0.6 to 4.8 over 26 steps of about 25 degrees. Both spirals
            // turn the same way, since s shifts the starting angle and does not mirror the curve.
            const double r = 0.6 + 4.2 * k / 26, angle = s + 3.6 * std::numbers::pi * k / 26;
            const QPointF q(Ex + r * std::cos(angle), Ey + r * std::sin(angle));
            if (k == 0)
                spiral.moveTo(q);
            else
                spiral.lineTo(q);
        }
        stroke(p, spiral, ink, {1.35});
        return;
    }
    if (f.eyes != Face::Eyes::open) {
        // d is the control point's depth, and the lid sags by half its distance from the ends:
        // about 1.55 asleep and 0.35 in a blink, which is nearly a straight line.
        const double d = f.eyes == Face::Eyes::asleep ? 3.6 : 1.2;
        QPainterPath shut;
        shut.moveTo(Ex - 4, Ey + 0.5);
        shut.quadTo(Ex, Ey + d, Ex + 4, Ey + 0.5);
        stroke(p, shut, ink, {2.1});
        return;
    }
    if (look.eyes == 2) { // happy: an arch bowing upward
        QPainterPath arch;
        arch.moveTo(Ex - 4.4, H + 5);
        arch.quadTo(Ex, H - 2, Ex + 4.4, H + 5);
        stroke(p, arch, ink, {2.4});
        return;
    }
    if (look.eyes == 1) { // big: the only eyes that show their colour
        fill(p, ellipse(Ex - 5.6, H - 3.4, 11.2, 12.8), white);
        // Iris and pupil share a centre at rest. A gazeX of 1 moves the iris by 1.7 and the pupil
        // by 1.9, so the pupil also slides a little within the iris. The highlight uses the iris's
        // factors and keeps its place on it.
        fill(p, ellipse(Ex + 1.7 * gx - 4, H - 0.6 + 1.6 * gy, 8, 8.4), c.eye);
        fill(p, ellipse(Ex + 1.9 * gx - 2.1, H + 1.4 + 1.8 * gy, 4.2, 4.4), ink);
        fill(p, ellipse(Ex + 1.7 * gx + 0.25, H + 0.55 + 1.6 * gy, 2.5, 2.5), white);
        return;
    }
    // Plain dark eyes serve style 0, style 3 and numbers not handled above.
    fill(p, ellipse(Ex + 1.8 * gx - 3.8, H - 1.1 + 1.5 * gy, 7.6, 8.2), ink);
    fill(p, ellipse(Ex + 1.8 * gx + 0.1, H + 0.3 + 1.5 * gy, 2.4, 2.4), white);
    if (look.eyes == 3) {
        QPainterPath lashes;
        // Multiplying by s points the lashes outward on both sides. They leave out the gaze, so
        // they stay still while the eye moves.
        lashes.moveTo(Ex + 3.2 * s, H + 0.4);
        lashes.lineTo(Ex + 6.4 * s, H - 2);
        lashes.moveTo(Ex + 3.9 * s, H + 2.6);
        lashes.lineTo(Ex + 7.2 * s, H + 1.4);
        stroke(p, lashes, ink, {1.4});
    }
}

// `m` comes from the Face, not straight from the look, so the pose can have a say in it. `My` is
// the height the shapes are built around.
void mouth(QPainter& p, qint64 m, double My) {
    switch (m) {
    case 1: { // grin
        QPainterPath open;
        open.moveTo(53, My - 0.6);
        open.lineTo(67, My - 0.6);
        open.quadTo(60, My + 11.5, 53, My - 0.6);
        open.closeSubpath();
        fill(p, open, RGB::bytes(107, 42, 42));
        p.save();
        // The lip's curve bottoms out at about My + 5.4 while the tongue reaches My + 8.6, so the
        // clip is what keeps the tongue inside the mouth. The teeth are trimmed at the top in the
        // same way.
        p.setClipPath(open, Qt::IntersectClip);
        fill(p, ellipse(55.8, My + 3, 8.4, 5.6), RGB::bytes(240, 142, 134)); // tongue
        fill(p, rect(55, My - 1, 10, 2.3), white);                          // teeth
        p.restore();
        return;
    }
    case 2: { // smirk
        QPainterPath line;
        line.moveTo(55, My + 1.4);
        // The control point right of centre and the raised right end make the smile lopsided.
        line.quadTo(62.5, My + 5.4, 66.5, My - 1.2);
        stroke(p, line, ink, {2.1});
        return;
    }
    case 3: { // cat
        QPainterPath line;
        line.moveTo(54.4, My);
        line.quadTo(57.2, My + 4.8, 60, My);
        line.quadTo(62.8, My + 4.8, 65.6, My);
        stroke(p, line, ink, {2});
        return;
    }
    case 9: { // wavy
        QPainterPath line;
        line.moveTo(53, My + 1.5);
        line.quadTo(55.3, My - 2, 57.7, My + 1.5);
        line.quadTo(60, My + 5, 62.3, My + 1.5);
        line.quadTo(64.7, My - 2, 67, My + 1.5);
        stroke(p, line, ink, {1.9});
        return;
    }
    default: { // smile, and every number not listed
        QPainterPath line;
        line.moveTo(54, My - 0.4);
        line.quadTo(60, My + 6.6, 66, My - 0.4);
        stroke(p, line, ink, {2.1});
        return;
    }
    }
}

} // namespace

// Layers run from back to front: ears, face, beard, cheeks, freckles, eyes, glasses, nose,
// moustache, mouth, then hair and hat. Moving a step changes what covers what; a mouth painted
// before the beard, for instance, would vanish beneath it.
void head(QPainter& p, const ElfLook& look, const Colours& c, const Face& f) {
    // The array's index operator does not check its range, so the index has to be brought within 0
    // to 2 first.
    const double E = std::array{9.0, 14.0, 20.0}[ElfChoices::clamp(look.ears, 3)];
    ear(p, c, E, -1);
    ear(p, c, E, 1);
    fill(p, ellipse(33, H - 25, 54, 50), c.skin);
    if (look.beard) {
        // The overlapping ellipses form one path, and the non-zero rule fills them as a single
        // shape. The point reaches H + 38, 4 below the main oval.
        QPainterPath beard = ellipse(40.5, H + 8, 39, 26);
        beard.addPath(ellipse(37.1, H + 7.1, 14.8, 14.8));
        beard.addPath(ellipse(68.1, H + 7.1, 14.8, 14.8));
        beard.addPath(ellipse(53, H + 26, 14, 12)); // the point
        fill(p, beard, c.hair);
    }
    if (look.cheeks) {
        // At half opacity the blush tints whatever is already there, which includes the upper
        // sides of a beard.
        fill(p, ellipse(36.3, H + 6.9, 10.4, 9.2), RGB::bytes(240, 133, 124), 0.5);
        fill(p, ellipse(73.3, H + 6.9, 10.4, 9.2), RGB::bytes(240, 133, 124), 0.5);
    }
    if (look.freckles) {
        QPainterPath freckles;
        // Each cheek gets three freckles 2.4 apart, the middle one 1.8 lower, centred on x = 43.5
        // and 76.5.
        for (double x0 : {40.15, 73.15})
            for (int i = 0; i < 3; ++i) freckles.addPath(ellipse(x0 + 2.4 * i, H + (i == 1 ? 8.45 : 6.65), 1.9, 1.9));
        fill(p, freckles, c.skinShade);
    }
    eye(p, look, c, f, -1);
    eye(p, look, c, f, 1);
    if (look.glasses) {
        // The lenses stay put whatever the gaze.
        for (double x : {41.1, 64.1}) {
            // Each lens shares its centre with an eye, x = 48.5 or 71.5 at H + 3. Moving the eyes
            // means moving the lenses and the bridge, whose ends at 55.9 and 64.1 are the lenses'
            // inner edges.
            const QPainterPath lens = ellipse(x, H - 4.4, 14.8, 14.8);
            fill(p, lens, white, 0.2);
            stroke(p, lens, ink, {1.5});
        }
        QPainterPath bridge;
        bridge.moveTo(55.9, H + 2.4);
        bridge.quadTo(60, H, 64.1, H + 2.4);
        stroke(p, bridge, ink, {1.5});
    }
    fill(p, ellipse(57.2, H + 7.4, 5.6, 4.4), c.skinShade, 0.8); // nose
    if (look.beard) {
        QPainterPath moustache = ellipse(47.6, H + 10.9, 12.8, 7);
        moustache.addPath(ellipse(59.6, H + 10.9, 12.8, 7));
        // The slight darkening sets the moustache off from the beard, which has the plain hair
        // colour. It also overlaps the bottom of the nose.
        fill(p, moustache, darker(c.hair, 0.06));
    }
    mouth(p, f.mouth, look.beard ? H + 15 : H + 14.5);
    hairAndHat(p, look, c);
}

void stars(QPainter& p, double phase) {
    // Three stars ride an ellipse 62 by 14 above the face; the near ones are larger and brighter.
    for (int i = 0; i < 3; ++i) {
        // The phase is in radians, with the stars a third of a turn apart. As y points down, a
        // positive sine puts a star on the lower, near side, where w approaches 1. At phase 0 star
        // 0 is at x = 91 with w = 0.5, radius 5.3 and opacity 0.775; star 1 is nearer, with w
        // about 0.93 and radius about 6.3.
        const double a = phase + 2 * std::numbers::pi * i / 3;
        const double w = 0.5 * std::sin(a) + 0.5;
        fill(p, star(60 + 31 * std::cos(a), H - 24 + 7 * std::sin(a), 4.2 + 2.2 * w), gold, 0.55 + 0.45 * w);
    }
}

} // namespace tw::ElfArt::detail
