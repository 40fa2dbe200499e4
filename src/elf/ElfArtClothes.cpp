// The elf painter's clothes, arms and held things. The torso, neck and raised arm are painted in
// the shoulder frame (the shoulder line at y = 0), so S below is 0 and the numbers read as they
// would with the shoulder line anywhere.
#include "elf/ElfArtPieces.h"

namespace tw::ElfArt::detail {

namespace {

// A tunic that widens from 26 at the neck to 49 at the hem, with rounded shoulders.
QPainterPath torsoPath(double hemY) {
    // The outline is symmetric about x = 60: 13 units either side at the neck, 19.5 at the foot of
    // the shoulder curve and 24.5 at the hem. The curve ends at S + 7, so the hem has to lie below
    // that for the sides to run downward.
    QPainterPath path;
    path.moveTo(47, S);
    path.lineTo(73, S);
    path.quadTo(78.5, S, 79.5, S + 7);
    path.lineTo(84.5, hemY);
    path.lineTo(35.5, hemY);
    path.lineTo(40.5, S + 7);
    path.quadTo(41.5, S, 47, S);
    path.closeSubpath();
    return path;
}

const RGB presentRed = RGB::bytes(196, 43, 51);

} // namespace

// `hip` fixes the whole garment: the hem hangs 6 below it, or 12 for the coat, and the belt line
// sits 56% of the way down. With a hip of 34 a tunic's hem is at 40 and its belt at 22.4. The body
// is painted first and the details go over it.
void torso(QPainter& p, const ElfLook& look, const Colours& c, double hip) {
    const double hemY = hip + (look.outfit == 3 ? 12 : 6);
    const double beltY = S + 0.56 * (hemY - S);
    const QPainterPath body = torsoPath(hemY);
    // Bands are drawn as plain rectangles from x = 30 to 90, wider than the body, and this cuts
    // them to its slanting sides. Intersecting keeps a clip the caller has set, and the save and
    // restore stop this one from reaching later fills.
    auto clipped = [&](auto paint) {
        p.save();
        p.setClipPath(body, Qt::IntersectClip);
        paint();
        p.restore();
    };

    if (look.outfit == 1) { // sweater: no buttons, no belt
        fill(p, body, c.outfit);
        // The band runs 1 past the hem and the clip trims it, which leaves 5 visible and no sliver
        // of body colour at the edge.
        clipped([&] { fill(p, rect(30, hemY - 5, 60, 6), darker(c.outfit, 0.16)); });
        const double K = S + 0.42 * (hemY - S);
        QPainterPath zigzag;
        for (int i = 0; i < 12; ++i) {
            const QPointF q(34 + 5.2 * i, i % 2 == 0 ? K + 3 : K - 3);
            if (i == 0)
                zigzag.moveTo(q);
            else
                zigzag.lineTo(q);
        }
        stroke(p, zigzag, c.outfitTrim, {2.3});
        for (int i = 0; i < 7; ++i) fill(p, ellipse(36.7 + 7.4 * i, K + 8.2, 2.6, 2.6), c.outfitTrim);
        return;
    }

    if (look.outfit == 2) { // overalls over a shirt
        fill(p, body, c.outfitTrim);
        clipped([&] { fill(p, rect(30, beltY - 3, 60, hemY - beltY + 6), c.outfit); });
        // The bib runs from S + 9 to beltY + 1, overlapping the trousers that start at beltY - 3.
        // Half the height caps the corner radius: a bib 5 high gets 2.5, not 3.5.
        const double h = beltY - S - 8;
        fill(p, rounded(47, S + 9, 26, h, std::min(h / 2, 3.5)), c.outfit);
        // s mirrors strap and button about x = 60; the button is centred on x = 50 or 70, near the
        // strap's lower end.
        for (int s : {-1, 1}) {
            QPainterPath strap;
            strap.moveTo(60 + 10 * s, S + 11);
            strap.lineTo(60 + 12.5 * s, S + 0.5);
            stroke(p, strap, c.outfit, {4.6});
            fill(p, ellipse(60 + 10 * s - 1.9, S + 10.1, 3.8, 3.8), gold);
        }
    } else { // tunic, coat, and anything beyond the table
        fill(p, body, c.outfit);
        if (look.outfit == 3) {
            // Unclipped, so the fur stands out 2.5 beyond each side of the hem and 3.9 below it.
            fill(p, rounded(33, hemY - 4.5, 54, 8.4, 4.2), white); // fur
        } else {
            // Six points of 8.17 span the 49 units of the hem. They start 0.5 above it so that no
            // seam shows between them and the body.
            QPainterPath points;
            for (int i = 0; i < 6; ++i)
                points.addPath(polygon({QPointF(35.5 + 8.17 * i, hemY - 0.5), QPointF(43.67 + 8.17 * i, hemY - 0.5),
                                        QPointF(39.58 + 8.17 * i, hemY + 5.6)}));
            fill(p, points, c.outfit);
        }
        fill(p, ellipse(58.3, S + 11.8, 3.4, 3.4), gold);
        // The second button is left out under a belt: with a hip of 34 the tunic's buckle starts
        // at 21.3, while the button would reach down to 22.7.
        if (!look.belt) fill(p, ellipse(58.3, S + 19.3, 3.4, 3.4), gold);
    }

    if (look.belt) {
        clipped([&] { fill(p, rect(30, beltY, 60, 5.6), ink); });
        // Buckle and hole are both centred on x = 60 and on the middle of the 5.6 high belt, at
        // beltY + 2.8.
        fill(p, rounded(55.4, beltY - 1.1, 9.2, 7.8, 1.8), gold);
        fill(p, rounded(57.6, beltY + 1, 4.8, 3.6, 0.8), ink);
    }
}

void arm(QPainter& p, const Colours& c) {
    // Sleeve, cuff and hand along the arm, 24 long, from the shoulder at the origin.
    QPainterPath sleeve;
    sleeve.moveTo(0, 0);
    sleeve.lineTo(0, 24);
    stroke(p, sleeve, c.sleeve, {9.6});
    QPainterPath cuff;
    // The cuff's round caps carry it from 19.2 and 22.32 out to about 13.9 and 27.6. The hand is
    // painted last, so it covers the middle of the far cap.
    cuff.moveTo(0, 0.8 * 24);
    cuff.lineTo(0, 0.93 * 24);
    stroke(p, cuff, c.cuff, {10.6});
    fill(p, circle(0, 24, 5), c.skin);
}

void thing(QPainter& p, qint64 thing) {
    // The hand is at the origin: hx = hy = 0.
    constexpr double hx = 0, hy = 0;
    // A number without a case paints nothing, which covers 0, the empty hand. The cases match the
    // numbers `thingFollowsHand` accepts, so a new thing held this way has to be added in both
    // places.
    switch (thing) {
    case 1: { // candy cane, the hook over the top
        QPainterPath cane;
        cane.moveTo(hx + 1, hy + 8);
        cane.lineTo(hx + 1, hy - 15);
        // At 180 degrees the arc starts at (1, -15), just where the shaft ends, so the joining
        // line has no length. It passes over the top and stops 20 degrees below the level of its
        // centre.
        arc(cane, hx + 6, hy - 15, 5, 180, 380);
        stroke(p, cane, white, {4.4});
        // Dividing by the pen's width gives stripes of 2.6 and gaps of 3.4 in design units. The
        // caps must be flat: round ones would lengthen each stripe by 4.4 to 7, more than the 6
        // unit repeat, and close the gaps.
        stroke(p, cane, presentRed, {4.4, Qt::FlatCap, Qt::MiterJoin, {2.6 / 4.4, 3.4 / 4.4}});
        break;
    }
    case 2: { // lantern
        const RGB light = RGB::bytes(255, 217, 138);
        // The glow goes first, so that it lies behind the lantern.
        fill(p, circle(hx + 1, hy + 12, 13), light, 0.26);
        QPainterPath handle;
        arc(handle, hx + 1, hy + 3, 3.6, 180, 360);
        stroke(p, handle, ink, {1.4});
        const QPainterPath body = rounded(hx - 4.6, hy + 4, 11.2, 15, 2.4);
        fill(p, body, light);
        stroke(p, body, darker(gold, 0.25), {1.6});
        // The lid comes after handle and body because it hides the handle's feet at y = 3 and the
        // body's top edge at y = 4.
        fill(p, rounded(hx - 5.6, hy + 2.4, 13.2, 3.2, 1.4), ink);
        fill(p, ellipse(hx - 1, hy + 9.5, 4, 6), RGB::bytes(255, 157, 46));
        break;
    }
    case 3: // present
        fill(p, rounded(hx - 7.5, hy + 1, 15, 12, 1.8), presentRed);
        fill(p, rect(hx - 1.4, hy + 1, 2.8, 12), gold);
        // Painted over the box and its ribbon, the lid covers their top ends and juts out 1 on
        // each side.
        fill(p, rounded(hx - 8.5, hy - 1, 17, 4, 1.4), RGB::bytes(158, 26, 34));
        fill(p, ellipse(hx - 6, hy - 4.9, 6, 4.2), gold);
        fill(p, ellipse(hx, hy - 4.9, 6, 4.2), gold);
        break;
    case 4: { // cocoa
        QPainterPath steam;
        steam.moveTo(hx - 2.4, hy - 8);
        steam.quadTo(hx + 1, hy - 12, hx - 2.4, hy - 16);
        // A second moveTo keeps the two wisps apart within one path.
        steam.moveTo(hx + 2.4, hy - 8);
        steam.quadTo(hx + 5.8, hy - 12, hx + 2.4, hy - 16);
        stroke(p, steam, white, {1.5}, 0.75);
        QPainterPath handle;
        arc(handle, hx + 6, hy, 3.4, -80, 80);
        stroke(p, handle, white, {2});
        fill(p, rounded(hx - 6, hy - 6, 12, 12, 2.6), white);
        fill(p, rounded(hx - 4.6, hy - 4.8, 9.2, 2.6, 1.2), RGB::bytes(122, 74, 39));
        break;
    }
    case 101: // snowball
        fill(p, circle(hx + 1, hy - 5, 6), RGB::bytes(195, 209, 229));
        // The white circle is smaller and shifted up and left, which leaves a shaded crescent
        // about 1.4 wide at the lower right.
        fill(p, circle(hx + 0.4, hy - 5.6, 5.4), white);
        break;
    default: break;
    }
}

void broom(QPainter& p, QPointF hand) {
    // The bristles stand on the ground whatever the height of the hand.
    const double hx = hand.x(), hy = hand.y();
    // The hand's height moves just the stick's upper end; its x shifts the whole broom. A hand at
    // y = 110 gives a stick from 86 down to 147. The bristles then cover its lower end, and the
    // red binding covers their top edge.
    QPainterPath stick;
    stick.moveTo(hx + 3, hy - 24);
    stick.lineTo(hx - 9, 147);
    stroke(p, stick, RGB::bytes(122, 74, 39), {2.6});
    fill(p, polygon({QPointF(hx - 12, 145), QPointF(hx - 5.5, 146), QPointF(hx - 3, 159.5), QPointF(hx - 18, 159.5)}),
         RGB::bytes(221, 169, 74));
    fill(p, rect(hx - 13, 144, 8.4, 2.6), presentRed);
}

void neck(QPainter& p, const ElfLook& look, const Colours& c) {
    // A scarf replaces the collar whatever the outfit. Without one, outfit 3 gets fur, outfit 0 a
    // collar of five points, and sweater and overalls nothing.
    if (!c.scarf) {
        if (look.outfit == 3) {
            fill(p, rounded(43, S - 3.4, 34, 8.4, 4.2), white); // fur collar
        } else if (look.outfit == 0) {
            fill(p,
                 polygon({QPointF(43.5, S - 2), QPointF(46.8, S + 8.6), QPointF(50.1, S - 0.5), QPointF(53.4, S + 8.6),
                          QPointF(56.7, S - 0.5), QPointF(60, S + 8.6), QPointF(63.3, S - 0.5), QPointF(66.6, S + 8.6),
                          QPointF(69.9, S - 0.5), QPointF(73.2, S + 8.6), QPointF(76.5, S - 0.5), QPointF(76.5, S - 2)}),
                 c.outfitTrim);
        }
        return;
    }
    const RGB scarf = *c.scarf;
    const RGB light = lighter(scarf, 0.35);
    p.save();
    // Translating first makes (49, S + 2) the pivot, so the tail turns about its top and its end
    // swings about 2 to the left.
    p.translate(49, S + 2);
    p.rotate(7); // the tail hangs a little askew
    fill(p, rounded(-4.6, 0, 9.2, 17, 2.4), scarf);
    fill(p, rect(-4.6, 10, 9.2, 2.4), light);
    QPainterPath fringe;
    for (double x : {-2.8, 0.0, 2.8}) {
        fringe.moveTo(x, 17);
        fringe.lineTo(x, 20.4);
    }
    stroke(p, fringe, scarf, {1.7});
    p.restore();
    // The wrap is painted after the restore, upright again, and over the tail's top end so that
    // the tail seems to come from beneath it.
    fill(p, rounded(40, S - 4, 40, 9.6, 4.8), scarf);
    fill(p, rect(52, S - 4, 2.6, 9.6), light);
    fill(p, rect(66, S - 4, 2.6, 9.6), light);
}

void raisedArm(QPainter& p, const Colours& c) {
    // The arm by which a carried elf hangs, up past the right of his head.
    QPainterPath arm;
    // Both curves meet at (93, S - 36), so the sleeve tapers to a point there; the crease stops
    // just short of it.
    arm.moveTo(64, S + 3);
    arm.quadTo(74, S - 16, 93, S - 36);
    arm.quadTo(90, S - 14, 80.5, S + 9);
    arm.closeSubpath();
    fill(p, arm, c.sleeve);
    QPainterPath crease;
    crease.moveTo(73, S + 4);
    crease.quadTo(81, S - 14, 91.5, S - 32);
    stroke(p, crease, darker(c.sleeve, 0.26), {1.4});
}

} // namespace tw::ElfArt::detail
