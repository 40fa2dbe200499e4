// The elf painter's hair and hats. The back hair is painted in the shoulder frame behind the
// body; the front hair and the hat in the head's frame after the face. In both the shoulder line
// is at y = 0 (S) and the face's centre 21 above it (H).
#include "elf/ElfArtPieces.h"

namespace tw::ElfArt::detail {

namespace {

void fringe(QPainter& p, const Colours& c) {
    QPainterPath hair = rect(34, H - 23, 52, 15);
    for (double x : {33.9, 46.3, 58.7, 71.1}) hair.addPath(ellipse(x, H - 16, 15.2, 14));
    fill(p, hair, c.hair);
}

// The band round a hat, with small points hanging from it.
void band(QPainter& p, const Colours& c, bool points) {
    fill(p, rounded(30.5, H - 24, 59, 10.6, 5), c.hatTrim);
    if (!points) return;
    QPainterPath teeth;
    for (int i = 0; i < 7; ++i)
        teeth.addPath(polygon({QPointF(31.5 + 8.14 * i, H - 15), QPointF(39.64 + 8.14 * i, H - 15),
                               QPointF(35.57 + 8.14 * i, H - 9.2)}));
    fill(p, teeth, c.hatTrim);
}

// What hangs on the end of a hat.
void tip(QPainter& p, const ElfLook& look, const Colours& c, double x, double y) {
    if (look.hatTip == 2) {
        fill(p, star(x, y, 6.8), gold);
    } else if (look.hatTip == 1) {
        fill(p, circle(x, y, 5.8), look.hat == 2 ? white : lighter(c.hatTrim, 0.5));
    } else { // a bell
        fill(p, circle(x, y, 4.5), gold);
        fill(p, circle(x, y + 1.2, 1.1), ink);
        QPainterPath slot;
        slot.moveTo(x - 2.2, y + 1.4);
        slot.lineTo(x + 2.2, y + 1.4);
        stroke(p, slot, ink, {0.8});
    }
}

void frontHair(QPainter& p, const ElfLook& look, const Colours& c) {
    switch (look.hair) {
    case 1:
    case 5:
    case 6:
    case 7: fringe(p, c); return;
    case 2: { // swept down to the right
        QPainterPath swoop;
        swoop.moveTo(33, H - 23);
        swoop.lineTo(87, H - 23);
        swoop.lineTo(87.5, H - 1);
        swoop.quadTo(62, H + 3, 33.5, H - 8);
        swoop.closeSubpath();
        fill(p, swoop, c.hair);
        return;
    }
    case 3: {
        static constexpr double curls[10][3] = {{29.1, -12.4, 10.8}, {80.1, -12.4, 10.8}, {26.8, -3.7, 10.4},
                                                {82.8, -3.7, 10.4},  {29.7, 4.7, 9.6},    {80.7, 4.7, 9.6},
                                                {42, -15.5, 10},     {68, -15.5, 10},     {52.4, -16.1, 9.2},
                                                {58.4, -16.1, 9.2}};
        QPainterPath hair;
        for (const auto& curl : curls) hair.addPath(ellipse(curl[0], H + curl[1], curl[2], curl[2]));
        fill(p, hair, c.hair);
        return;
    }
    case 4: { // braids, tied in the hat's trim
        fringe(p, c);
        for (int s : {-1, 1}) {
            QPainterPath lobes;
            for (int i = 0; i < 4; ++i)
                lobes.addPath(ellipse(60 + (29.5 + 0.6 * i) * s - 5.6, H + 7.6 + 8.4 * i, 11.2, 10.8));
            fill(p, lobes, c.hair);
            fill(p, rounded(60 + 31.5 * s - 4.6, H + 43, 9.2, 3.6, 1.6), c.hatTrim);
            fill(p, ellipse(60 + 31.5 * s - 3.6, H + 45.1, 7.2, 8.8), c.hair);
        }
        return;
    }
    default: return; // tucked away
    }
}

void hat(QPainter& p, const ElfLook& look, const Colours& c) {
    switch (look.hat) {
    case 1:
    case 2: { // stocking (its flop to the left) and Santa (to the right)
        const double d = look.hat == 1 ? -1 : 1;
        QPainterPath crown;
        crown.moveTo(33, H - 17);
        crown.cubicTo(33, H - 52, 87, H - 52, 87, H - 17);
        crown.closeSubpath();
        fill(p, crown, c.hat);
        QPainterPath flop;
        flop.moveTo(60 - 12 * d, H - 40);
        flop.quadTo(60 + 22 * d, H - 56, 60 + 33 * d, H - 30);
        flop.quadTo(60 + 24 * d, H - 38, 60 + 14 * d, H - 30);
        flop.closeSubpath();
        fill(p, flop, c.hat);
        if (look.hat == 1) { // a knitted band
            fill(p, rounded(30.5, H - 24, 59, 10.6, 5), c.hatTrim);
            QPainterPath ribs;
            for (int i = 0; i < 6; ++i) ribs.addPath(rect(38.9 + 8.4 * i, H - 23, 1.3, 8.6));
            fill(p, ribs, darker(c.hatTrim, 0.16));
        } else { // a fur brim
            QPainterPath fur;
            for (int i = 0; i < 7; ++i) fur.addPath(ellipse(26.8 + 9 * i, H - 24.5, 12.4, 12));
            fill(p, fur, white);
        }
        tip(p, look, c, 60 + 34 * d, H - 27);
        return;
    }
    case 3: { // jester: two horns, the right in shade
        for (int s : {-1, 1}) {
            QPainterPath horn;
            horn.moveTo(60 - 4 * s, H - 16);
            horn.quadTo(60 + 8 * s, H - 54, 60 + 39 * s, H - 44);
            horn.quadTo(60 + 30 * s, H - 34, 60 + 28 * s, H - 16);
            horn.closeSubpath();
            fill(p, horn, s < 0 ? c.hat : darker(c.hat, 0.14));
        }
        band(p, c, true);
        tip(p, look, c, 21, H - 43);
        tip(p, look, c, 99, H - 43);
        return;
    }
    case 4: { // earmuffs over a cap of hair, whatever the hair style
        QPainterPath cap;
        cap.moveTo(33.4, H - 6);
        cap.cubicTo(34, H - 36, 86, H - 36, 86.6, H - 6);
        cap.lineTo(86.6, H - 12);
        cap.lineTo(33.4, H - 12);
        cap.closeSubpath();
        fill(p, cap, c.hair); // the non-zero rule leaves the strip from H − 12 to H − 6 open
        QPainterPath headband;
        headband.moveTo(32, H);
        headband.cubicTo(32, H - 41, 88, H - 41, 88, H);
        stroke(p, headband, c.hatTrim, {3.6});
        for (double x : {22.5, 79.5}) {
            fill(p, ellipse(x, H - 7.6, 18, 19.2), c.hat);
            fill(p, ellipse(x + 3.6, H - 4, 10.8, 12), lighter(c.hat, 0.3));
        }
        return;
    }
    default: { // the elf hat, whose tip bends over to the right
        QPainterPath cone;
        cone.moveTo(33, H - 17);
        cone.quadTo(39, H - 44, 56, H - 62);
        cone.quadTo(72, H - 68, 88, H - 47);
        cone.quadTo(72, H - 44, 87, H - 17);
        cone.closeSubpath();
        fill(p, cone, c.hat);
        band(p, c, true);
        tip(p, look, c, 89.5, H - 44.5);
        return;
    }
    }
}

} // namespace

void backHair(QPainter& p, const ElfLook& look, const Colours& c) {
    switch (look.hair) {
    case 5: { // long, falling behind the head to below the shoulders
        QPainterPath hair;
        hair.moveTo(31, H - 6);
        hair.quadTo(23, S, 27, S + 24);
        hair.quadTo(60, S + 34, 93, S + 24);
        hair.quadTo(97, S, 89, H - 6);
        hair.closeSubpath();
        fill(p, hair, c.hair);
        return;
    }
    case 6: fill(p, rounded(28.5, H - 22, 63, 54, 26), c.hair); return; // bob
    case 7: {                                                          // pigtails beside the head
        QPainterPath hair = ellipse(17, H - 1.5, 20, 21);
        hair.addPath(ellipse(83, H - 1.5, 20, 21));
        fill(p, hair, c.hair);
        return;
    }
    default: return;
    }
}

void hairAndHat(QPainter& p, const ElfLook& look, const Colours& c) {
    frontHair(p, look, c);
    hat(p, look, c);
}

} // namespace tw::ElfArt::detail
