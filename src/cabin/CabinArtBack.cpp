// The cabin, its yard and the snow: the scene's still layer.
#include "cabin/CabinArt.h"

#include "elf/ElfLook.h"
#include "ui/Bubble.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tw::CabinArt {
namespace {

const QColor white = Qt::white;

// The radius is in scene units and is capped at half of each side, so a bar 4.4 high with radius
// 2.2 ends in full half circles. Filling a path ignores the painter's pen, so no outline appears.
void rounded(QPainter& p, const QRectF& r, double radius, const QColor& c) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, c);
}

void ellipse(QPainter& p, const QRectF& r, const QColor& c) {
    QPainterPath path;
    path.addEllipse(r);
    p.fillPath(path, c);
}

void disc(QPainter& p, QPointF c, double d, const QColor& colour) {
    ellipse(p, QRectF(c.x() - d / 2, c.y() - d / 2, d, d), colour);
}

QPen pen(const QColor& c, double width) { return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// Fills `path` in the shade `dy` lower, then in white over it.
void snowWithShadow(QPainter& p, const QPainterPath& path, double dy) {
    // The shift is undone before the white fill, so only the shade moves down: the white covers
    // all of it but a strip up to `dy` high along the lower edges.
    p.save();
    p.translate(0, dy);
    p.fillPath(path, shade());
    p.restore();
    p.fillPath(path, white);
}

// `r` is the glass alone; the frame reaches 3.5 outside it and the snowy sill hangs below. Callers
// must leave that room.
void window(QPainter& p, const QRectF& r, bool lit) {
    rounded(p, r.adjusted(-3.5, -3.5, 3.5, 3.5), 2.5, cream());
    p.fillRect(r, lit ? glow() : QColor(47, 63, 107));
    // The curtains go on before the glazing bars, which then cross over them. Each is a triangle 9
    // wide and 13 high in a top corner.
    if (lit) {
        const QColor curtain(196, 43, 51);
        p.fillPath(poly({r.topLeft(), {r.left() + 9, r.top()}, {r.left(), r.top() + 13}}), curtain);
        p.fillPath(poly({r.topRight(), {r.right() - 9, r.top()}, {r.right(), r.top() + 13}}), curtain);
    }
    p.fillRect(QRectF(r.center().x() - 0.9, r.top(), 1.8, r.height()), cream());
    p.fillRect(QRectF(r.left(), r.center().y() - 0.9, r.width(), 1.8), cream());
    rounded(p, QRectF(r.left() - 6, r.bottom() + 3, r.width() + 12, 4.4), 2.2, cream());
    // Painted after the sill so that it lies on it: for glass ending at y 194 the sill spans 197
    // to 201.4 and the snow 194.4 to 198.4.
    rounded(p, QRectF(r.left() - 5, r.bottom() + 0.4, r.width() + 10, 4), 2, white);
}

} // namespace

// The last cut has to follow the upper-casing, which can lengthen a name: "straße" has six
// letters, "STRASSE" seven.
QString signLabel(const QString& name) {
    // The cut before upper-casing keeps a long name from being upper-cased whole; upper-casing can
    // only make a character into more, never two into one, so 24 leaves enough for the final cut.
    return ElfLook::cutName(ElfLook::cutName(name, 24).toUpper(), 12);
}

// Counts graphemes, not code units, so a letter with a combining accent counts once. Counting
// stops at 13, as everything above 8 gets the same size.
double signSize(const QString& label) {
    int count = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, label);
    while (finder.toNextBoundary() >= 0 && count < 13) ++count;
    // Six graphemes give 7.6 and nine give 6.2; an empty label gives 9.
    return count <= 5 ? 9 : count <= 8 ? 7.6 : 6.2;
}

// Paints from back to front, so the order of the numbered steps decides what hides what. `snow`
// alters only the chimney's cap and the roof's snow. The outer save and restore give the caller
// its painter state back.
void back(QPainter& p, bool, bool lit, double snow, const QString& name) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double ts = snow;

    // 1. The drift the cabin stands on.
    {
        QPainterPath drift;
        drift.moveTo(8, 240);
        drift.quadTo(18, 216, 64, 218);
        drift.quadTo(118, 226, 176, 222);
        drift.quadTo(232, 214, 280, 216);
        drift.quadTo(326, 214, 332, 240);
        drift.quadTo(322, 258, 170, 259);
        drift.quadTo(18, 258, 8, 240);
        drift.closeSubpath();
        snowWithShadow(p, drift, 3);
    }

    // 2. The chimney, before the walls so the gable hides its foot.
    rounded(p, QRectF(205, 72, 20, 44), 1.5, QColor(138, 90, 68));
    for (const QPointF b : {QPointF(208, 80), QPointF(217, 80), QPointF(212.5, 88), QPointF(208, 96), QPointF(217, 96)})
        rounded(p, QRectF(b, QSizeF(6.5, 4)), 1, QColor(168, 116, 90));
    rounded(p, QRectF(201.5, 68, 27, 6), 2, QColor(110, 70, 54));
    {
        // The top rises by as much as the height grows, so the underside stays at y 70: no snow
        // gives 60 to 70, a factor of 1 gives 58 to 70.
        const double h = 10 + 2 * ts;
        rounded(p, QRectF(200, 60 - 2 * ts, 30, h), std::min(5.0, h / 2), white);
    }

    // 3. The house: walls and gable, the log seams within them, the sill and the corner posts.
    const QPainterPath walls = poly({{100, 136}, {240, 136}, {240, 219}, {100, 219}});
    // The gable overhangs the walls by 12 on each side and its base reaches 2 below their top, so
    // no gap shows between the two fills.
    const QPainterPath gable = poly({{88, 138}, {170, 68}, {252, 138}});
    p.fillPath(walls, wall());
    p.fillPath(gable, wall());
    {
        // The seams are drawn wider than the house and cut to its outline by the clip. The restore
        // must come before the sill and whatever follows, or they would be clipped too.
        p.save();
        QPainterPath body = walls.united(gable);
        body.setFillRule(Qt::WindingFill);
        p.setClipPath(body);
        for (int i = 0; i < 12; ++i) p.fillRect(QRectF(80, 78 + 12.6 * i, 180, 1.3), wallDark());
        p.restore();
    }
    p.fillRect(QRectF(100, 213, 140, 6), wallDark());
    p.fillRect(QRectF(100, 136, 5, 83), wallDark());
    p.fillRect(QRectF(235, 136, 5, 83), wallDark());

    // 4. The round attic window.
    ellipse(p, QRectF(159, 97, 22, 22), cream());
    ellipse(p, QRectF(162, 100, 16, 16), lit ? glow() : QColor(47, 63, 107));
    p.fillRect(QRectF(169.2, 100, 1.6, 16), cream());
    p.fillRect(QRectF(162, 107.2, 16, 1.6), cream());

    // 5. The two windows.
    window(p, QRectF(113, 171, 24, 23), lit);
    window(p, QRectF(203, 171, 24, 23), lit);

    // 6. The closed door in its frame, with two plank seams and the knob.
    const QPainterPath arch = doorArch();
    // The stroke is centred on the outline, so the wood filled over it hides the inner half and
    // leaves a cream frame 3 wide. The doorstep later covers the part along the foot.
    p.strokePath(arch, pen(cream(), 6));
    p.fillPath(arch, wood());
    {
        p.save();
        // The seams start at the height of the arch's crown, so the clip is what trims their tops
        // to its curve.
        p.setClipPath(arch);
        p.fillRect(QRectF(163.4, 166, 1.2, 52), QColor(85, 51, 27));
        p.fillRect(QRectF(175.4, 166, 1.2, 52), QColor(85, 51, 27));
        p.restore();
    }
    ellipse(p, QRectF(179.9, 197.9, 4.2, 4.2), gold());

    // 7. The wreath with its berries and bow.
    {
        QPainterPath ring;
        ring.addEllipse(QRectF(162, 177, 16, 16));
        // A ring of radius 8 about (170, 185); the berries sit on the same circle, and the bow at
        // its lowest point, y 193.
        p.strokePath(ring, pen(green(), 5));
        for (const double a : {0.5, 2.2, 3.9, 5.4})
            disc(p, QPointF(170 + 8 * std::cos(a), 185 + 8 * std::sin(a)), 2.6, QColor(232, 50, 43));
        p.fillPath(poly({{170, 193}, {164, 189.5}, {164, 196.5}}), QColor(196, 43, 51));
        p.fillPath(poly({{170, 193}, {176, 189.5}, {176, 196.5}}), QColor(196, 43, 51));
        ellipse(p, QRectF(168, 191, 4, 4), QColor(158, 26, 34));
    }

    // 8. The doorstep.
    rounded(p, QRectF(144, 217, 52, 7), 2.4, stone());
    rounded(p, QRectF(143, 214.5, 54, 4.4), 2.2, white);

    // 9. The lantern beside the door.
    {
        QPainterPath bracket;
        bracket.moveTo(197, 176);
        bracket.lineTo(203, 176);
        bracket.closeSubpath();
        p.strokePath(bracket, pen(ink(), 1.6));
        // The halo goes under the lantern's body, and the restore brings the opacity back so that
        // the body is not drawn faint.
        if (lit) {
            p.save();
            p.setOpacity(0.32);
            ellipse(p, QRectF(191, 173, 24, 24), glow());
            p.restore();
        }
        QPainterPath body;
        body.addRoundedRect(QRectF(199, 178, 8, 12), 2, 2);
        p.fillPath(body, lit ? glow() : QColor(107, 124, 153));
        p.strokePath(body, pen(ink(), 1.3));
        rounded(p, QRectF(198, 176, 10, 3), 1.2, ink());
    }

    // 10. The roof's edge.
    {
        QPainterPath edge;
        edge.moveTo(76, 146);
        edge.lineTo(170, 62);
        edge.lineTo(264, 146);
        // Wide enough to cover the gable's sloping edges, which run just below its centre line.
        p.strokePath(edge, pen(wood(), 9));
    }

    // 11. The snow on the roof.
    {
        // The depth of the snow: 9 with a factor of 0, 16 with 1. Only the upper outline is raised
        // by `T`; the lower edge stays put, slightly above the centre of the roof's timber, so the
        // wood remains visible beneath.
        const double T = 7 * ts + 9;
        QPainterPath roof;
        roof.moveTo(69, 147);
        roof.quadTo(64, 146 - T, 75, 142 - T);
        roof.quadTo(96, 119 - T, 122, 100 - T);
        roof.quadTo(150, 72 - T, 170, 59 - T);
        roof.quadTo(190, 72 - T, 218, 100 - T);
        roof.quadTo(244, 119 - T, 265, 142 - T);
        roof.quadTo(276, 146 - T, 271, 147);
        roof.lineTo(264, 144);
        roof.lineTo(170, 59);
        roof.lineTo(76, 144);
        roof.closeSubpath();
        snowWithShadow(p, roof, 2.6);
    }

    // 12. Icicles under the eaves.
    for (const auto& [x, y, length] : {std::tuple{74.0, 147.0, 9.0}, {81.0, 142.0, 6.0}, {88.0, 136.0, 7.5},
                                       {266.0, 147.0, 9.0}, {259.0, 142.0, 6.0}, {252.0, 136.0, 7.5}})
        p.fillPath(poly({{x - 2.2, y}, {x + 2.2, y}, {x, y + length}}), white);

    // 13. The name sign.
    p.fillRect(QRectF(50, 204, 4.4, 24), wood());
    rounded(p, QRectF(26, 188, 52, 19), 3.5, woodLight());
    {
        QPainterPath inner;
        inner.addRoundedRect(QRectF(27.6, 189.6, 48.8, 15.8), 2.4, 2.4);
        p.strokePath(inner, pen(wood(), 1));
    }
    rounded(p, QRectF(24, 184, 56, 6.6), 3.3, white);
    // An empty label leaves the board blank, with its post and snow still drawn.
    if (const QString label = signLabel(name); !label.isEmpty()) {
        QFont font = ui::roundedFont(signSize(label), QFont::Black);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        const QFontMetricsF m(font, ui::measuringDevice());
        // Centred on (52, 198.7): the advance less the spacing after the last letter.
        const double w = m.horizontalAdvance(label) - 0.6;
        p.setFont(font);
        // Text is drawn with the pen, and `Qt::NoPen`, set at the start, would draw none.
        p.setPen(cream());
        // The baseline is placed so that the middle of the line's height falls on 198.7: an ascent
        // of 8 and a descent of 2 put it at 201.7, with the text between 193.7 and 203.7.
        p.drawText(QPointF(52 - w / 2, 198.7 + (m.ascent() - m.descent()) / 2), label);
        p.setPen(Qt::NoPen);
    }

    // 14. The log pile, its three ends and its snow.
    for (const QPointF c : {QPointF(84, 215), QPointF(93, 215), QPointF(88.5, 207.5)}) {
        disc(p, c, 9.2, woodLight());
        disc(p, c, 5.2, QColor(201, 146, 92));
        disc(p, c, 1.8, wood());
    }
    rounded(p, QRectF(82.5, 201.5, 12, 4), 2, white);

    // 15. The fir tree, bottom tier first, and its star.
    p.fillRect(QRectF(289.4, 212, 5.2, 12), wood());
    for (const auto& [a, b, c, colour] :
         {std::tuple{184.0, 27.0, 219.0, greenDark()}, {168.0, 21.0, 199.0, green()}, {153.0, 15.0, 180.0, QColor(42, 143, 92)}}) {
        // `a` is the tier's tip, `c` its base and `b` half its width. Each tier's base lies below
        // the tip of the one drawn before it, which it hides.
        p.fillPath(poly({{292, a}, {292 - b, c}, {292 + b, c}}), colour);
        const double h = c - a;
        // The snow's outer corners lie exactly on the tier's sides, being 0.45 of the way down and
        // 0.45 of the half width out; the points between make its ragged hem.
        p.fillPath(poly({{292, a}, {292 - 0.45 * b, a + 0.45 * h}, {292 - 0.14 * b, a + 0.36 * h}, {292 + 0.1 * b, a + 0.5 * h},
                         {292 + 0.45 * b, a + 0.45 * h}}),
                   white);
    }
    {
        std::vector<QPointF> star;
        // Ten corners 36 degrees apart, alternating between the outer and inner radius, make five
        // points. With y downward, the starting angle of −90 degrees puts the first straight up,
        // at (292, 143.6).
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 == 0 ? 6.4 : 2.8;
            const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            star.emplace_back(292 + r * std::cos(angle), 150 + r * std::sin(angle));
        }
        p.fillPath(poly(star), gold());
    }

    // 16. Warm light on the snow.
    if (lit) {
        // Laid over the finished snow as a faint tint, but before the footprints, which keep their
        // own shade.
        p.save();
        p.setOpacity(0.24);
        ellipse(p, QRectF(108, 223, 124, 16), glow());
        p.restore();
    }

    // 17. Footprints from the door.
    for (const QPointF f : {QPointF(174.8, 230.2), QPointF(183.8, 237.2), QPointF(176.8, 244.2)})
        ellipse(p, QRectF(f, QSizeF(6.4, 3.6)), shade());
    p.restore();
}

} // namespace tw::CabinArt
