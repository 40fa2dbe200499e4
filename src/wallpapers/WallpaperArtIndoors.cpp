// The paintings set indoors or close up: Sweater, Fireside, Candy Cane, Window Seat, Cookies and
// Ornaments. Each subject stands inside the middle 1330 by 660 units of the 1600 by 1000 box.
#include "wallpapers/WallpaperArtPieces.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <numbers>

namespace tw::WallpaperArt {

namespace {


// A small coloured bulb with its glow.
void bulb(QPainter& p, QPointF at, QColor colour, double size) {
    // Draws back to front: a halo 4.5 times `size` wide in radius, then the lamp, then a white
    // glint up and to the left. At size 5 the halo reaches 22.5, the lamp is 5 by 6.25 and the
    // glint sits at (-1.5, -2). It sets brushes but no pen, so a caller holding a pen must drop it
    // first or the ellipses get outlines; the brush left behind is the glint's.
    QColor halo = colour;
    halo.setAlphaF(0.45f);
    glow(p, at, size * 4.5, halo);
    p.setBrush(colour.lighter(130));
    p.drawEllipse(at, size, size * 1.25);
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(at + QPointF(-size * 0.3, -size * 0.4), size * 0.3, size * 0.35);
}

} // namespace

// Builds the jumper stitch by stitch: `colourAt` picks a flat colour for a grid cell, and one pair
// of leg polygons made beforehand is moved to each cell. The painter's pen is never set here, so
// it must arrive without one or all the shading and stitches gain outlines. `r` is used once per
// stitch, for a small vertical wobble.
void paintSweater(QPainter& p, SplitMix& r) {
    // The knit as a grid of V stitches, 20 units a stitch each way; the pattern is a list of rows,
    // each a band colour with an optional motif knitted in a second colour.
    constexpr int cols = 82, rows = 52;
    // 82 by 52 cells of 20 units make 1640 by 1040, so the knit overhangs the box by one stitch on
    // each side and the wobble can't bare an edge. A change to one of the three constants must
    // keep that overhang, and a change to `rows` also needs the bands extended.
    constexpr double cell = 20.0;
    const QColor red = rgb(0xB3202A), cream = rgb(0xF2E6CC), green = rgb(0x1F5E3A);
    static constexpr std::array<const char*, 9> reindeer{
        "..........#.#", ".........##.#", "..........###", "..........##.", "#.#######.##.",
        ".#########...", ".#########...", ".#.#...#.#...", ".#.#...#.#...",
    };
    static constexpr std::array<const char*, 7> flake{
        "#..#..#", ".#.#.#.", "..###..", "#######", "..###..", ".#.#.#.", "#..#..#",
    };
    static constexpr std::array<const char*, 7> tree{
        "...#...", "..###..", ".#####.", "..###..", ".#####.", "#######", "...#...",
    };
    // A run of `count` rows starting at `from`. `motifRows` and `motifCols` must equal the size of
    // the array behind `motif` and the length of its strings, since `colourAt` checks its indices
    // against these two numbers alone. `period` is the repeat in stitches and has to be non-zero
    // wherever a motif is set, because it is a divisor.
    struct Band {
        int from, count;
        QColor ground, ink;
        const char* const* motif;
        int motifRows, motifCols, period;
    };
    // The bands join without gap or overlap: each `from` is the previous `from` plus `count`, and
    // the last, 43 + 9, ends at the 52 rows of the grid. Changing one height means moving all the
    // bands below it. The first band that holds a row wins.
    const Band bands[] = {
        {0, 3, red, cream, nullptr, 0, 0, 0},
        {3, 1, cream, red, nullptr, 0, 0, 0},
        {4, 9, green, cream, tree.data(), 7, 7, 10},
        {13, 1, cream, red, nullptr, 0, 0, 0},
        {14, 2, red, cream, nullptr, 0, 0, 0},
        {16, 11, cream, red, reindeer.data(), 9, 13, 17},
        {27, 2, red, cream, nullptr, 0, 0, 0},
        {29, 1, cream, red, nullptr, 0, 0, 0},
        {30, 9, green, cream, flake.data(), 7, 7, 10},
        {39, 1, cream, red, nullptr, 0, 0, 0},
        {40, 3, red, cream, nullptr, 0, 0, 0},
        {43, 9, cream, green, tree.data(), 7, 7, 11},
    };
    auto colourAt = [&](int col, int row) -> QColor {
        for (const Band& b : bands) {
            if (row < b.from || row >= b.from + b.count) continue;
            if (!b.motif) {
                // Plain bands get a line of little dots in their middle row.
                if (b.count >= 3 && row == b.from + b.count / 2 && col % 4 == 1) return b.ink;
                return b.ground;
            }
            // Centres the motif in its band and in its repeat. For the tree in rows 4 to 12, (9 -
            // 7) / 2 leaves one plain row, so row 5 is motif row 0; across, (10 - 7) / 2 leaves
            // one plain stitch, so columns 1 to 7 of each ten carry it. Cells outside the motif
            // come out negative or too large and fall through to the ground colour.
            const int mr = row - b.from - (b.count - b.motifRows) / 2;
            const int mc = (col + (row - b.from < 0 ? 0 : 0)) % b.period - (b.period - b.motifCols) / 2;
            if (mr >= 0 && mr < b.motifRows && mc >= 0 && mc < b.motifCols && b.motif[mr][mc] == '#') return b.ink;
            return b.ground;
        }
        return red;
    };
    p.fillRect(QRectF(0, 0, 1600, 1000), rgb(0x3A1014));
    // One V stitch is two leaning loops, each a small convex polygon filled on its own (the
    // painter's quickest shape; one path of many loops fills far more slowly).
    QPainterPath loop;
    loop.addEllipse(QPointF(0, 0), cell * 0.26, cell * 0.5);
    std::array<QPolygonF, 2> legs;
    for (int side = 0; side < 2; ++side) {
        // QTransform applies the last call first, so the loop is turned about its own centre and
        // then shifted 4.4 units sideways. Swapping the calls would swing the shift round with the
        // turn. The two sides get opposite signs and so mirror each other.
        QTransform t;
        t.translate((side ? 1 : -1) * cell * 0.22, 0);
        t.rotate((side ? -1 : 1) * 28);
        legs[std::size_t(side)] = t.map(loop.toFillPolygon());
    }
    const double x0 = 800 - cols * cell / 2, y0 = 500 - rows * cell / 2;
    // The stitches are flat colours, which 8 bits a channel hold exactly: on a deeper picture
    // they are knitted into an 8-bit layer of the same pixels and laid on in one copy, which
    // fills the eight thousand small shapes in a third of the time. Only the shading over them
    // needs the depth.
    QImage* target = dynamic_cast<QImage*>(p.device());
    // A device that is not a QImage makes the cast null, and a picture of 32 bits or fewer gains
    // nothing from the layer; in both cases `k` stays on `p` and the stitches go straight onto it.
    const bool layered = target && target->depth() > 32;
    QImage layer;
    QPainter knit;
    QPainter* k = &p;
    if (layered) {
        layer = QImage(target->size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        knit.begin(&layer);
        // A freshly begun painter has default hints, no transform and a thin black pen. Copying
        // the hints and the transform puts the stitches on the same pixels as direct drawing
        // would, and dropping the pen keeps a line from being drawn round each loop.
        knit.setRenderHints(p.renderHints());
        knit.setTransform(p.transform());
        knit.setPen(Qt::NoPen);
        k = &knit;
    }
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            k->setBrush(colourAt(col, row));
            const QPointF at(x0 + col * cell + cell / 2, y0 + row * cell + cell / 2 + between(r, -0.6, 0.6));
            for (const QPolygonF& leg : legs) k->drawConvexPolygon(leg.translated(at));
        }
    }
    if (layered) {
        // The layer's painter is finished before the layer is read. The layer already holds device
        // pixels, so the transform is reset for the copy; otherwise it would be scaled and shifted
        // a second time. The save and restore bring the design units back for the shading below.
        knit.end();
        p.save();
        p.resetTransform();
        p.drawImage(QPoint(0, 0), layer);
        p.restore();
    }
    // Soft shading over the whole knit: light from the upper left and folds in the wool.
    QLinearGradient shade(0, 0, 1600, 1000);
    shade.setColorAt(0, QColor(255, 240, 220, 40));
    shade.setColorAt(0.5, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(20, 0, 0, 70));
    p.setBrush(shade);
    p.drawRect(QRectF(0, 0, 1600, 1000));
    glowEllipse(p, QRectF(-200, 300, 700, 900), QColor(20, 0, 5, 60));
    glowEllipse(p, QRectF(1150, -200, 700, 800), QColor(20, 0, 5, 50));
}

// Paints strictly from the back forward: wall, stones, fire, mantel, stockings, floor, rug, chair.
// Several pieces count on a later one to cover their loose ends, so the order matters. Like the
// other paintings here it expects a painter without a pen, and it goes back to that after the
// rug's border.
void paintFireside(QPainter& p, SplitMix& r) {
    // The room: a deep red wall in the dark, warmed toward the fire.
    verticalFill(p, QRectF(0, 0, 1600, 1000), {{0, rgb(0x1E0C0C)}, {0.6, rgb(0x3A1610)}, {1, rgb(0x2A100C)}});
    glow(p, QPointF(800, 700), 800, rgb(0xFF8030, 0.25));
    // The stone chimney breast: rounded stones in greys and browns.
    const QRectF breast(440, 150, 720, 700);
    p.setBrush(rgb(0x3C2E2A));
    p.drawRect(breast);
    // Courses start at 154 and come every 46 units, 40 of stone and 6 of mortar. The last begins
    // at 844 and so hangs 34 units below the breast's bottom at 850; the floor, painted later from
    // 850 down, hides that.
    for (double y = breast.top() + 4; y < breast.bottom(); y += 46) {
        double x = breast.left() + 4 - between(r, 0, 40);
        while (x < breast.right()) {
            const double w = between(r, 55, 110);
            // Both ends are trimmed to 3 units inside the breast. A stone from 410 with width 70
            // becomes 443 to 480, 37 wide. Near the right edge the trim can leave a sliver or even
            // a negative width: from 1158 it gives 1157 - 1158 = -1, which the width test below
            // leaves out while `x` still moves on and ends the course.
            const QRectF stone(std::max(x, breast.left() + 3), y, std::min(x + w, breast.right() - 3) - std::max(x, breast.left() + 3), 40);
            const int shade = static_cast<int>(between(r, 0, 40));
            QColor c(110 + shade, 96 + shade, 88 + shade / 2);
            // Lit from the fire below.
            const double lit = std::clamp((y - 300) / 550.0, 0.0, 1.0);
            // `lit` is 0 down to y = 300 and nearly 1 at the lowest course. Red gains most and
            // blue least, so stones turn warmer toward the fire. Channels must stay within 0 to 1
            // for fromRgbF: the brightest red is 150 / 255 + 0.12, about 0.71, which leaves room
            // for a stronger glow but not without limit.
            c = QColor::fromRgbF(c.redF() * (0.55 + 0.45 * lit) + 0.12f * lit, c.greenF() * (0.5 + 0.35 * lit), c.blueF() * (0.45 + 0.25 * lit));
            p.setBrush(c);
            if (stone.width() > 6) p.drawRoundedRect(stone, 12, 12);
            x += w + 5;
        }
    }
    // The hearth's opening with its fire.
    QPainterPath opening;
    opening.moveTo(560, 840);
    opening.lineTo(560, 560);
    opening.quadTo(800, 470, 1040, 560);
    opening.lineTo(1040, 840);
    opening.closeSubpath();
    p.setBrush(rgb(0x120604));
    p.drawPath(opening);
    // The clip keeps the fire's glow, which is 300 in radius and wider than the opening, off the
    // stones. It ends with the restore after the flames, so that the second, weaker glow can spill
    // out over the chimney on purpose of being drawn unclipped.
    p.save();
    p.setClipPath(opening);
    glow(p, QPointF(800, 830), 300, rgb(0xFF7A20, 0.8));
    // Logs, then flames from the back to the front: each layer smaller and brighter.
    p.setBrush(rgb(0x4A2A18));
    p.drawRoundedRect(QRectF(640, 790, 320, 30), 14, 14);
    p.drawRoundedRect(QRectF(620, 810, 360, 28), 14, 14);
    const unsigned flameColours[] = {0xC23A12, 0xF06A18, 0xFFA52E, 0xFFE08A};
    for (int layer = 0; layer < 4; ++layer) {
        const double scale = 1.0 - layer * 0.2;
        p.setBrush(rgb(flameColours[layer], 0.92));
        for (int f = 0; f < 5; ++f) {
            // Spacing, height and width shrink together by `scale`, all from the common base at y
            // = 810, so each brighter layer nests inside the one behind. The middle flame is
            // tallest: in the back layer the heights are 110, 155, 200, 155, 110 give or take 15,
            // and in the front one 44 to 80, still well above zero after the random part.
            const double cx = 800 + (f - 2) * 60 * scale + between(r, -10, 10);
            const double h = (200 - std::abs(f - 2) * 45) * scale + between(r, -15, 15);
            const double w = 55 * scale;
            QPainterPath flame;
            flame.moveTo(cx - w, 810);
            flame.cubicTo(cx - w, 810 - h * 0.5, cx - w * 0.1, 810 - h * 0.6, cx + w * 0.15, 810 - h);
            flame.cubicTo(cx + w * 0.3, 810 - h * 0.6, cx + w, 810 - h * 0.45, cx + w, 810);
            flame.closeSubpath();
            p.drawPath(flame);
        }
    }
    p.restore();
    glow(p, QPointF(800, 760), 260, rgb(0xFFB050, 0.35));
    // The mantel, a garland of fir with small lights, and stockings hanging from it.
    p.setBrush(rgb(0x5A3420));
    p.drawRect(QRectF(400, 330, 800, 46));
    p.setBrush(rgb(0x70442A));
    p.drawRect(QRectF(400, 330, 800, 10));
    for (double x = 400; x <= 1200; x += 16) {
        // Four half waves of the sine over 800 units, made into dips by the absolute value below:
        // no drop at 400, 600, 800 and so on, the full 18 at 500, 700, 900 and 1100. The bulbs
        // repeat this formula to hang along the same curve, so the two must be changed together.
        const double sag = 18 * std::sin((x - 400) / 800 * std::numbers::pi * 4);
        p.setBrush(rgb(0x1F4A2A));
        p.drawEllipse(QPointF(x, 372 + std::abs(sag)), 18, 14);
        p.setBrush(rgb(0x2E6238));
        p.drawEllipse(QPointF(x + 5, 366 + std::abs(sag)), 10, 8);
    }
    const unsigned lights[] = {0xFF4A3A, 0xFFD04A, 0x4AD06A, 0x4AA8FF};
    int li = 0;
    for (double x = 420; x < 1190; x += 38) {
        const double sag = std::abs(18 * std::sin((x - 400) / 800 * std::numbers::pi * 4));
        bulb(p, QPointF(x, 386 + sag), rgb(lights[li++ % 4]), 5);
    }
    const double stockings[] = {520, 680, 920, 1080};
    const unsigned stockingColour[] = {0xC0282C, 0x2C7040, 0xC0282C, 0x2C7040};
    for (int i = 0; i < 4; ++i) {
        const double x = stockings[i];
        // The outline is relative to `x`, with the toe reaching 80 units to the left. The cuff
        // goes on afterwards to cover the square top edge at 400. The stripes run from x - 28 to x
        // + 28 and end at 495, inside the straight leg, so they need no clip.
        QPainterPath sock;
        sock.moveTo(x - 30, 400);
        sock.lineTo(x + 30, 400);
        sock.lineTo(x + 30, 510);
        sock.quadTo(x + 32, 560, x - 10, 560);
        sock.lineTo(x - 60, 560);
        sock.quadTo(x - 80, 530, x - 50, 515);
        sock.lineTo(x - 30, 505);
        sock.closeSubpath();
        p.setBrush(rgb(stockingColour[i]));
        p.drawPath(sock);
        p.setBrush(rgb(0xF4EEE4));
        p.drawRoundedRect(QRectF(x - 36, 392, 72, 30), 8, 8);
        p.setBrush(rgb(0xF4EEE4, 0.8));
        for (int s = 0; s < 3; ++s) p.drawRect(QRectF(x - 28, 450 + s * 20, 56, 5));
    }
    // The floorboards, a rug before the hearth and the arm of a chair on the right, in the glow.
    QLinearGradient floor(0, 850, 0, 1000);
    floor.setColorAt(0, rgb(0x3A1C10));
    floor.setColorAt(1, rgb(0x20100A));
    p.setBrush(floor);
    p.drawRect(QRectF(0, 850, 1600, 150));
    glowEllipse(p, QRectF(300, 830, 1000, 120), rgb(0xFF9040, 0.3));
    p.setBrush(rgb(0x7A1E1C));
    p.drawEllipse(QRectF(380, 860, 840, 200));
    p.setPen(QPen(rgb(0xD8A050, 0.7), 6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(420, 880, 760, 160));
    // The rug's border was the last thing to need a pen; leaving it set would put a gold line
    // round the chair.
    p.setPen(Qt::NoPen);
    QPainterPath chair;
    chair.moveTo(1600, 520);
    chair.cubicTo(1450, 510, 1330, 560, 1320, 640);
    chair.cubicTo(1310, 700, 1360, 720, 1400, 720);
    chair.lineTo(1400, 1000);
    chair.lineTo(1600, 1000);
    chair.closeSubpath();
    QLinearGradient leather(1320, 0, 1600, 0);
    leather.setColorAt(0, rgb(0x9A3A22));
    leather.setColorAt(0.4, rgb(0x6A2214));
    leather.setColorAt(1, rgb(0x2A0C08));
    p.setBrush(leather);
    p.drawPath(chair);
}

// Lays down the striped ground, then two canes from one lambda, the bow, and the dots last. The
// canes and the bow share one scaled frame and so keep their places relative to each other when
// that frame is changed; `r` is only used for the dots.
void paintCandy(QPainter& p, SplitMix& r) {
    // Soft diagonal peppermint stripes behind.
    p.fillRect(QRectF(0, 0, 1600, 1000), rgb(0xFBF3F1));
    p.save();
    p.translate(800, 500);
    p.rotate(-35);
    p.setBrush(rgb(0xF4C4C6));
    // The stripes are drawn in a frame turned about the picture's middle. Its corners lie about
    // 943 units from there, so strips reaching 1100 along and 1200 across still cover them after
    // the turn.
    for (double x = -1200; x < 1200; x += 180) p.drawRect(QRectF(x, -1100, 80, 2200));
    p.restore();
    glow(p, QPointF(800, 500), 700, rgb(0xFFFFFF, 0.6));
    // A cane: a hook and a long straight, white with red spiral stripes and a gloss line.
    auto cane = [&](QPointF top, double angle, bool mirrored) {
        p.save();
        p.translate(top);
        p.rotate(angle);
        if (mirrored) p.scale(-1, 1);
        QPainterPath spine;
        // The curve peaks at the local origin: halfway along, y is (120 - 3 * 40 - 3 * 40 + 120) /
        // 8 = 0. So `top` is where the hook's centre line is highest before turning, and also the
        // pivot for `angle`. Mirroring is applied to the shape before the turn, so it doesn't flip
        // the sign of the angle; a symmetrical pair needs opposite angles as well.
        spine.moveTo(-120, 120);
        spine.cubicTo(-120, -40, 120, -40, 120, 120);
        spine.lineTo(120, 720);
        const double thick = 84;
        QPainterPathStroker stroker;
        stroker.setWidth(thick);
        stroker.setCapStyle(Qt::RoundCap);
        const QPainterPath body = stroker.createStroke(spine);
        // A soft shadow below and to the right.
        p.save();
        p.translate(14, 18);
        p.setBrush(QColor(120, 40, 50, 50));
        p.drawPath(body);
        p.restore();
        p.setBrush(rgb(0xFFFDFB));
        p.drawPath(body);
        p.save();
        p.setClipPath(body);
        p.setBrush(rgb(0xD01E2E));
        // Stripes lean across the cane along its length.
        for (double t = -200; t < 900; t += 62) {
            QPainterPath band;
            band.moveTo(-300, t);
            band.lineTo(300, t - 170);
            band.lineTo(300, t - 170 + 38);
            band.lineTo(-300, t + 38);
            band.closeSubpath();
            p.drawPath(band);
        }
        // Shading across the round, then the gloss.
        QLinearGradient round(90, 0, 150, 0);
        round.setColorAt(0, QColor(0, 0, 0, 0));
        round.setColorAt(1, QColor(80, 0, 10, 80));
        p.setBrush(round);
        p.drawRect(QRectF(88, 110, 70, 700));
        p.restore();
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 200), 9, Qt::SolidLine, Qt::RoundCap));
        QPainterPath gloss;
        gloss.moveTo(-128, 110);
        gloss.cubicTo(-126, -15, 40, -40, 98, 40);
        gloss.moveTo(106, 150);
        gloss.lineTo(106, 690);
        p.drawPath(gloss);
        p.setPen(Qt::NoPen);
        p.restore();
    };
    // Leaning toward each other so that their straights cross under the bow; the pair scaled
    // about its middle to stand inside the height every display keeps.
    p.save();
    // Read from the bottom up: the point (800, 545) goes to the origin, everything shrinks to 0.8,
    // and the origin goes to the picture's middle. The knot at y = 560 thus lands at 500 + 15 *
    // 0.8 = 512.
    p.translate(800, 500);
    p.scale(0.8, 0.8);
    p.translate(-800, -545);
    cane(QPointF(640, 215), -28, true);
    cane(QPointF(960, 215), 28, false);
    // The green ribbon bow where they cross.
    const QPointF knot(800, 560);
    p.setBrush(rgb(0x1E7A3C));
    // One half of the bow, with `side` as -1 or 1 to mirror every x offset about the knot. It
    // fills with whatever brush is current, so the green must be set before the calls; the round
    // knot is painted afterwards to cover where the halves meet.
    auto loop = [&](double side) {
        QPainterPath l;
        l.moveTo(knot);
        l.cubicTo(knot + QPointF(side * 80, -110), knot + QPointF(side * 190, -60), knot + QPointF(side * 150, 10));
        l.cubicTo(knot + QPointF(side * 120, 50), knot + QPointF(side * 50, 20), knot);
        p.drawPath(l);
        QPainterPath tail;
        tail.moveTo(knot);
        tail.cubicTo(knot + QPointF(side * 40, 60), knot + QPointF(side * 60, 120), knot + QPointF(side * 100, 190));
        tail.lineTo(knot + QPointF(side * 60, 180));
        tail.lineTo(knot + QPointF(side * 55, 200));
        tail.cubicTo(knot + QPointF(side * 30, 120), knot + QPointF(side * 10, 60), knot);
        p.drawPath(tail);
    };
    loop(-1);
    loop(1);
    p.setBrush(rgb(0x2E9A50));
    p.drawEllipse(knot, 34, 30);
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawEllipse(knot + QPointF(-120, -45), 40, 12);
    p.drawEllipse(knot + QPointF(110, -45), 40, 12);
    p.restore();
    // A scatter of little peppermint dots.
    for (int i = 0; i < 24; ++i) {
        const QPointF at(between(r, 40, 1560), between(r, 40, 960));
        // Keeps the dots out of a circle of 420 around the canes. A dot at (500, 480) is 300 away
        // and dropped, one at (1300, 480) is 500 away and drawn, so fewer than 24 may appear. The
        // position is drawn from `r` before the test, so a dropped dot uses up as much of the
        // sequence as a kept one.
        if (QLineF(at, QPointF(800, 480)).length() < 420) continue;
        p.setBrush(rgb(0xE8A0A6, 0.6));
        p.drawEllipse(at, 7, 7);
    }
}

// Works from the outdoors inward: the night is painted only within `glass`, the wall goes round it
// with a hole of the same rectangle, and frame, seat and lights cover the seams. Moving the window
// means changing `glass` together with the literal frame, bar and snow coordinates, which are not
// computed from it.
void paintNook(QPainter& p, SplitMix& r) {
    // Outside: the blue night with firs and falling snow.
    const QRectF glass(450, 170, 700, 540);
    verticalFill(p, glass, {{0, rgb(0x0A1636)}, {0.7, rgb(0x1C3468)}, {1, rgb(0x30508A)}});
    p.save();
    // The outermost firs can be pushed to x = 1165, past the glass edge at 1150, and the hills are
    // given a base at 720, below its foot at 710; the clip cuts both.
    p.setClipRect(glass);
    p.setBrush(rgb(0x8A9CCC));
    p.drawPath(ridge({{450, 600}, {700, 575}, {950, 600}, {1150, 580}}, 720));
    for (int i = 0; i < 9; ++i) fir(p, QPointF(470 + i * 85 + between(r, -15, 15), 605 + between(r, -10, 10)), between(r, 110, 210), rgb(0x12203E), rgb(0x8294C4));
    flakes(p, r, glass, 120, 1.5, 4.5, 0.85);
    p.restore();
    // The warm room around it: wood panelling, glowing in the fairy lights.
    QPainterPath wall;
    wall.addRect(QRectF(0, 0, 1600, 1000));
    QPainterPath hole;
    hole.addRect(glass);
    p.setBrush(rgb(0x4A2E1E));
    p.drawPath(wall.subtracted(hole));
    p.setBrush(rgb(0x3C2416));
    for (double x = 0; x < 1600; x += 90) {
        // Plank joints fall at multiples of 90, and those from 450 to 1170 would run down across
        // the window, so they are left out. That leaves 0 to 360 and 1260 to 1530.
        if (x > 400 && x < 1190) continue;
        p.drawRect(QRectF(x, 0, 4, 1000));
    }
    glowEllipse(p, QRectF(250, 50, 1100, 800), rgb(0xFFA850, 0.18));
    // The window's frames: a thick surround and the glazing bars.
    const QColor frame = rgb(0x8A5A36);
    p.setBrush(frame);
    p.drawRect(QRectF(420, 140, 760, 30));
    p.drawRect(QRectF(420, 710, 760, 30));
    p.drawRect(QRectF(420, 140, 30, 600));
    p.drawRect(QRectF(1150, 140, 30, 600));
    p.setBrush(rgb(0x7A4C2C));
    p.drawRect(QRectF(790, 170, 20, 540));
    p.drawRect(QRectF(450, 430, 700, 16));
    // Snow heaped in the corners of the panes.
    p.setBrush(rgb(0xDCE4F6, 0.9));
    // The bar from 790 to 810 splits the 700 units of glass into two panes of 340, starting at 450
    // and 810, and each drift is exactly that wide. The first row rests on the frame at 710, the
    // second on the crossbar at 430.
    for (double x : {450.0, 810.0}) {
        p.drawPath(ridge({{x, 710}, {x + 60, 695}, {x + 170, 705}, {x + 340, 690}}, 711));
        p.drawPath(ridge({{x, 430}, {x + 80, 420}, {x + 200, 428}, {x + 340, 418}}, 431));
    }
    // The seat: a cushion across the bay with two pillows and a mug of cocoa.
    p.setBrush(rgb(0x6A3E24));
    p.drawRect(QRectF(380, 740, 840, 120));
    QLinearGradient cushion(0, 730, 0, 790);
    cushion.setColorAt(0, rgb(0xC04A3E));
    cushion.setColorAt(1, rgb(0x8A2E26));
    p.setBrush(cushion);
    p.drawRoundedRect(QRectF(400, 725, 800, 62), 26, 26);
    p.setBrush(rgb(0xEFE2C8));
    p.save();
    p.translate(520, 690);
    p.rotate(-10);
    p.drawRoundedRect(QRectF(-80, -65, 160, 120), 40, 40);
    p.setBrush(rgb(0xC04A3E, 0.9));
    for (int i = -1; i <= 1; ++i) p.drawRect(QRectF(-70, i * 30 - 4, 140, 8));
    p.restore();
    p.setBrush(rgb(0x2E6240));
    p.save();
    p.translate(655, 705);
    p.rotate(8);
    p.drawRoundedRect(QRectF(-65, -50, 130, 95), 34, 34);
    p.restore();
    p.setBrush(rgb(0x7A2E24));
    p.drawRoundedRect(QRectF(960, 660, 80, 80), 10, 10);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rgb(0x7A2E24), 12));
    // The handle's ring overlaps the mug's side at x = 1040 in the same colour, so its inner part
    // merges with the mug and only the outer loop shows.
    p.drawEllipse(QPointF(1046, 698), 20, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0x5A2E1A));
    p.drawEllipse(QRectF(964, 654, 72, 18));
    p.setBrush(rgb(0xFFF4E4));
    for (int i = 0; i < 4; ++i) p.drawEllipse(QPointF(982 + i * 12, 660 + (i % 2) * 3), 7, 5);
    for (int i = 0; i < 3; ++i) {
        QPainterPath steam;
        const double x = 985 + i * 15;
        steam.moveTo(x, 645);
        steam.cubicTo(x - 15, 615, x + 15, 595, x, 565);
        p.setPen(QPen(QColor(255, 255, 255, 60), 6, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(steam);
    }
    p.setPen(Qt::NoPen);
    // Fairy lights along the frame: a wire dipping between hooks, a warm bulb every little way.
    QPainterPath wire;
    wire.moveTo(430, 740);
    wire.lineTo(430, 150);
    // Ten dips of 74 units take the wire from 430 to exactly 1170, where the right side drops.
    // Each control point is 35 lower than the hooks, but a quadratic curve goes only half way to
    // it, so the wire sinks to 167.5. A new step must divide 740 evenly to keep the corner square.
    for (double x = 430; x < 1170; x += 74) wire.quadTo(x + 37, 185, x + 74, 150);
    wire.lineTo(1170, 740);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rgb(0x2A1A10), 2));
    p.drawPath(wire);
    p.setPen(Qt::NoPen);
    const double length = wire.length();
    for (double d = 12; d < length; d += 34) {
        // A path's percentage isn't proportional to its length where there are curves, so each
        // distance is first turned into a percentage. Stepping the percentage directly would space
        // the bulbs unevenly in the dips.
        const QPointF at = wire.pointAtPercent(wire.percentAtLength(d));
        bulb(p, at, rgb(0xFFC860), 5.5);
    }
}

// Table, sheet and parchment come first, then the cookies from three lambdas, each drawn about its
// own centre, and loose things on top. The lambdas share the `icing` pen and hand the painter back
// without a pen, as the fills that follow need.
void paintCookies(QPainter& p, SplitMix& r) {
    // The wooden table, boards running across with grain.
    p.fillRect(QRectF(0, 0, 1600, 1000), rgb(0x7A4A2C));
    for (int b = 0; b < 7; ++b) {
        const double y = b * 150 - 20;
        p.setBrush(rgb(b % 2 ? 0x85522F : 0x784628));
        p.drawRect(QRectF(0, y, 1600, 146));
        p.setPen(QPen(rgb(0x5E361E, 0.5), 2));
        p.setBrush(Qt::NoBrush);
        for (int g = 0; g < 5; ++g) {
            QPainterPath grain;
            // The offset of 10 to 136 and a bend of at most 8 keep each grain line between 2 and
            // 144, inside a board 146 high. The remaining 4 units of the 150 pitch show the base
            // colour as the gap between boards.
            const double gy = y + between(r, 10, 136);
            grain.moveTo(0, gy);
            for (double x = 200; x <= 1600; x += 200) grain.quadTo(x - 100, gy + between(r, -8, 8), x, gy + between(r, -3, 3));
            p.drawPath(grain);
        }
        p.setPen(Qt::NoPen);
    }
    // The baking sheet with parchment.
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(QRectF(340, 185, 920, 640), 24, 24);
    p.setBrush(rgb(0x9A9CA4));
    p.drawRoundedRect(QRectF(320, 165, 920, 640), 24, 24);
    p.setBrush(rgb(0xEAD8B4));
    p.drawRoundedRect(QRectF(345, 190, 870, 590), 10, 10);
    const QPen icing(rgb(0xFFFFFF), 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    auto gingerbread = [&](QPointF c, double angle) {
        p.save();
        p.translate(c);
        p.rotate(angle);
        QPainterPath man;
        man.addEllipse(QPointF(0, -62), 34, 34);
        man.addRoundedRect(QRectF(-38, -34, 76, 86), 30, 30);
        QPainterPathStroker limbs;
        limbs.setWidth(34);
        limbs.setCapStyle(Qt::RoundCap);
        QPainterPath l;
        l.moveTo(-30, -16);
        l.lineTo(-76, 14);
        l.moveTo(30, -16);
        l.lineTo(76, 14);
        l.moveTo(-18, 40);
        l.lineTo(-38, 100);
        l.moveTo(18, 40);
        l.lineTo(38, 100);
        // The limbs overlap the trunk, and a painter path fills by the odd-even rule by default,
        // so simply adding their outlines would cut holes where they cross. The union gives one
        // solid figure.
        man = man.united(limbs.createStroke(l));
        p.setBrush(rgb(0xA55E2A));
        p.drawPath(man);
        p.setPen(icing);
        p.setBrush(Qt::NoBrush);
        QPainterPath zig;
        for (double side : {-1.0, 1.0}) {
            zig.moveTo(side * 58, -4);
            for (int i = 0; i < 4; ++i) zig.lineTo(side * (62 + (i % 2) * 6), 4 + i * 5);
            zig.moveTo(side * 22, 84);
            for (int i = 0; i < 4; ++i) zig.lineTo(side * (30 + (i % 2) * 6), 84 + i * 5);
        }
        p.drawPath(zig);
        // Arc angles are in sixteenths of a degree, counted anticlockwise from three o'clock. From
        // 200 degrees over 140 more it passes 270, the bottom of the ellipse, which makes a smile.
        p.drawArc(QRectF(-14, -64, 28, 20), 200 * 16, 140 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(rgb(0xFFFFFF));
        p.drawEllipse(QPointF(-11, -70), 4.5, 4.5);
        p.drawEllipse(QPointF(11, -70), 4.5, 4.5);
        const unsigned buttons[] = {0xD02A30, 0x2A9A48, 0xD02A30};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(rgb(buttons[i]));
            p.drawEllipse(QPointF(0, -12 + i * 22), 6, 6);
        }
        p.restore();
    };
    auto starCookie = [&](QPointF c, double angle, QColor glaze) {
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            // Ten corners 36 degrees apart, starting straight up because of the quarter turn taken
            // off, with the radius alternating between 70 and 30. At angle 0 the first is (0, -70)
            // from the centre and the second about (17.6, -24.3).
            const double a = angle * std::numbers::pi / 180 + i * std::numbers::pi / 5 - std::numbers::pi / 2;
            const double rad = i % 2 ? 30 : 70;
            const QPointF pt = c + QPointF(std::cos(a) * rad, std::sin(a) * rad);
            if (i == 0) star.moveTo(pt);
            else star.lineTo(pt);
        }
        star.closeSubpath();
        p.setBrush(rgb(0xD9A060));
        p.drawPath(star);
        QTransform in;
        // The star's corners are already in table coordinates, so shrinking it for the glaze must
        // happen about `c`; a bare scale would pull it toward the picture's top left. The tree
        // cookie needs no such shift, since it is built round the local origin.
        in.translate(c.x(), c.y());
        in.scale(0.8, 0.8);
        in.translate(-c.x(), -c.y());
        p.setBrush(glaze);
        p.drawPath(in.map(star));
        p.setPen(icing);
        p.setBrush(Qt::NoBrush);
        p.drawPath(in.map(star));
        p.setPen(Qt::NoPen);
    };
    auto treeCookie = [&](QPointF c, double angle) {
        p.save();
        p.translate(c);
        p.rotate(angle);
        QPainterPath t;
        t.moveTo(0, -80);
        t.lineTo(40, -25);
        t.lineTo(22, -25);
        t.lineTo(58, 30);
        t.lineTo(12, 30);
        t.lineTo(12, 60);
        t.lineTo(-12, 60);
        t.lineTo(-12, 30);
        t.lineTo(-58, 30);
        t.lineTo(-22, -25);
        t.lineTo(-40, -25);
        t.closeSubpath();
        p.setBrush(rgb(0xD9A060));
        p.drawPath(t);
        QTransform in;
        in.scale(0.82, 0.82);
        p.setBrush(rgb(0x3A9A52));
        p.drawPath(in.map(t));
        p.setPen(icing);
        p.setBrush(Qt::NoBrush);
        QPainterPath garland;
        garland.moveTo(-22, -30);
        garland.quadTo(0, -18, 26, -40);
        garland.moveTo(-40, 18);
        garland.quadTo(0, 30, 40, 6);
        p.drawPath(garland);
        p.setPen(Qt::NoPen);
        p.setBrush(rgb(0xFFD040));
        p.drawEllipse(QPointF(0, -78), 9, 9);
        p.restore();
    };
    gingerbread(QPointF(480, 330), -12);
    gingerbread(QPointF(800, 480), 8);
    gingerbread(QPointF(1100, 640), -6);
    starCookie(QPointF(700, 290), 10, rgb(0xF4D060));
    starCookie(QPointF(1080, 320), -8, rgb(0xE8F0FF));
    starCookie(QPointF(560, 640), 20, rgb(0xE04A50));
    treeCookie(QPointF(900, 280), 6);
    treeCookie(QPointF(1110, 460), -14);
    treeCookie(QPointF(780, 680), 12);
    treeCookie(QPointF(440, 500), -4);
    // Sprinkles over the parchment.
    const unsigned sprinkle[] = {0xE83A3A, 0x3AB05A, 0xFFFFFF, 0xF0C030, 0x4A8AE8};
    for (int i = 0; i < 160; ++i) {
        // The range leaves 15 units to the parchment's edge, more than half a sprinkle's length of
        // 5, so none hangs over at any angle. The remainder taken below has to match the number of
        // colours in `sprinkle`.
        const QPointF at(between(r, 360, 1200), between(r, 205, 765));
        p.save();
        p.translate(at);
        p.rotate(between(r, 0, 180));
        p.setBrush(rgb(sprinkle[r.next() % 5]));
        p.drawRoundedRect(QRectF(-5, -1.8, 10, 3.6), 1.8, 1.8);
        p.restore();
    }
    // The rolling pin beside the sheet, and two cutters with dusted flour.
    p.save();
    p.translate(1390, 520);
    p.rotate(70);
    p.setBrush(rgb(0x5A3A20, 0.5));
    p.drawRoundedRect(QRectF(-300 + 10, -36 + 14, 600, 72), 30, 30);
    QLinearGradient pin(0, -36, 0, 36);
    pin.setColorAt(0, rgb(0xF0D8B0));
    pin.setColorAt(0.5, rgb(0xE0C090));
    pin.setColorAt(1, rgb(0xB08A5A));
    p.setBrush(pin);
    p.drawRoundedRect(QRectF(-200, -40, 400, 80), 14, 14);
    // Each handle reaches 10 units into the barrel's end, so no gap shows at the joint. The
    // gradient is given in the turned frame and therefore runs across the pin, not down the
    // picture.
    p.drawRoundedRect(QRectF(-300, -16, 110, 32), 14, 14);
    p.drawRoundedRect(QRectF(190, -16, 110, 32), 14, 14);
    p.restore();
    glowEllipse(p, QRectF(90, 600, 300, 260), QColor(255, 255, 255, 120));
    glowEllipse(p, QRectF(1280, 120, 240, 200), QColor(255, 255, 255, 90));
    for (int i = 0; i < 260; ++i) {
        const QPointF at(between(r, 100, 380), between(r, 620, 850));
        p.setBrush(QColor(255, 255, 255, 140));
        p.drawEllipse(at, 1.8, 1.8);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rgb(0xC8CCD4), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath heart;
    heart.moveTo(220, 760);
    heart.cubicTo(150, 710, 150, 650, 190, 640);
    heart.cubicTo(210, 636, 220, 650, 220, 660);
    heart.cubicTo(220, 650, 230, 636, 250, 640);
    heart.cubicTo(290, 650, 290, 710, 220, 760);
    p.drawPath(heart);
    QPainterPath starCutter;
    for (int i = 0; i < 10; ++i) {
        const double a = i * std::numbers::pi / 5 - std::numbers::pi / 2;
        const double rad = i % 2 ? 24 : 56;
        const QPointF pt(240 + std::cos(a) * rad, 330 + std::sin(a) * rad);
        if (i == 0) starCutter.moveTo(pt);
        else starCutter.lineTo(pt);
    }
    starCutter.closeSubpath();
    p.drawPath(starCutter);
    p.setPen(Qt::NoPen);
}

// Blurred lights, then branches, then baubles, so each layer hangs in front of the last. The
// branches and baubles are tied only by their literal coordinates: moving a branch means checking
// the threads that end near it.
void paintOrnaments(QPainter& p, SplitMix& r) {
    verticalFill(p, QRectF(0, 0, 1600, 1000), {{0, rgb(0x0C1614)}, {0.6, rgb(0x0A121C)}, {1, rgb(0x080C14)}});
    // Out-of-focus lights far behind.
    const unsigned bokeh[] = {0xFFC060, 0xFF8060, 0xFFE0A0, 0x80C0FF};
    for (int i = 0; i < 46; ++i) {
        const QPointF at(between(r, 0, 1600), between(r, 0, 1000));
        const double radius = between(r, 18, 60);
        QColor c = rgb(bokeh[r.next() % 4], between(r, 0.10, 0.28));
        p.setBrush(c);
        p.drawEllipse(at, radius, radius);
        c.setAlphaF(c.alphaF() * 0.5f);
        glow(p, at, radius * 1.6, c);
    }
    // Fir branches from the top: a curved twig with rows of needles either side.
    auto branch = [&](QPointF from, QPointF to, double bend) {
        QPainterPath twig;
        twig.moveTo(from);
        // The curve passes half way to its control point, so it sags by half of `bend` in the
        // middle. From (-50, 90) to (900, 130) with a bend of 90, the midpoint height of 110
        // becomes 155.
        const QPointF mid = (from + to) / 2 + QPointF(0, bend);
        twig.quadTo(mid, to);
        // Walking the curve by length: a table of its lengths at even steps of the curve's own
        // parameter, read forward as the needles go (the painter path's own search by length
        // costs a hundred times more, and the thumbnails are drawn at launch).
        constexpr int steps = 256;
        auto pointAt = [&](double t) { return (1 - t) * (1 - t) * from + 2 * (1 - t) * t * mid + t * t * to; };
        std::array<double, steps + 1> lengths{};
        for (int i = 1; i <= steps; ++i) {
            const QPointF step = pointAt(double(i) / steps) - pointAt(double(i - 1) / steps);
            lengths[std::size_t(i)] = lengths[std::size_t(i - 1)] + std::hypot(step.x(), step.y());
        }
        const double length = lengths[steps];
        // Needles in two greens, every other pair darker, each green drawn in one call.
        std::array<QVector<QLineF>, 2> needles;
        int k = 0;
        std::size_t i = 1;
        for (double d = 0; d < length; d += 7, ++k) {
            while (i < steps && lengths[i] < d) ++i;
            // `i` is the first table entry at or beyond `d`, and as `d` only grows it never has to
            // go back. The fraction between entries is linear: with lengths 38 at entry 10 and 42
            // at entry 11, d = 40 gives t = (10 + 0.5) / 256, about 0.041. The tiny floor guards
            // against dividing by zero when two entries are equal.
            const double t = (double(i - 1) + (d - lengths[i - 1]) / std::max(lengths[i] - lengths[i - 1], 1e-12)) / steps;
            const QPointF at = pointAt(t);
            const QPointF slope = 2 * (1 - t) * (mid - from) + 2 * t * (to - mid);
            const double a = std::atan2(slope.y(), slope.x());
            for (double side : {-1.0, 1.0}) {
                // Needles shorten to half toward the tip. The added 0.35 radians turns both sides
                // clockwise, so seen along the branch one side lies close, at 0.5 to 0.8 from the
                // twig, and the other stands out at 1.2 to 1.5.
                const double needle = 46 * (1 - 0.5 * d / length) * between(r, 0.75, 1.1);
                const double na = a + side * between(r, 0.85, 1.15) + 0.35;
                needles[std::size_t(k % 2)].append(QLineF(at, at + QPointF(std::cos(na) * needle, std::sin(na) * needle)));
            }
        }
        for (std::size_t g = 0; g < 2; ++g) {
            p.setPen(QPen(g == 0 ? rgb(0x1E4A30) : rgb(0x2A6040), 4.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLines(needles[g]);
        }
        // The twig goes over the needles to hide their roots, and needs an empty brush because a
        // filled path would close the curve into a solid shape.
        p.setPen(QPen(rgb(0x3A2A1A), 6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(twig);
        p.setPen(Qt::NoPen);
    };
    branch(QPointF(-50, 90), QPointF(900, 130), 90);
    branch(QPointF(1650, 60), QPointF(700, 170), 80);
    branch(QPointF(-40, 300), QPointF(380, 190), 20);
    branch(QPointF(1640, 320), QPointF(1240, 190), 30);
    // The baubles on their threads: a cap, a body lit from the upper left, a sharp highlight.
    struct Bauble {
        double x, y, radius, thread;
        unsigned colour, dark;
    };
    const Bauble baubles[] = {{430, 520, 125, 330, 0xD0202C, 0x500008}, {800, 600, 150, 440, 0xE0A020, 0x5A3000},
                              {1170, 500, 118, 310, 0x1E8A48, 0x02301A}, {610, 330, 78, 170, 0x2A5EC8, 0x081A50},
                              {990, 330, 80, 190, 0xC01870, 0x40001E}, {260, 330, 60, 110, 0xE0A020, 0x5A3000},
                              {1350, 330, 64, 130, 0x2A5EC8, 0x081A50}};
    for (const Bauble& b : baubles) {
        const double top = b.y - b.radius;
        p.setPen(QPen(rgb(0xC8A050), 2));
        p.drawLine(QPointF(b.x, top - b.thread + b.radius), QPointF(b.x, top - 14));
        p.setPen(Qt::NoPen);
        glow(p, QPointF(b.x, b.y), b.radius * 1.5, rgb(b.colour, 0.25));
        // The light's centre lies about 0.53 radii off the ball's centre, so the far lower right
        // edge is 1.53 radii from it, just beyond the gradient's 1.45. That is why the `dark`
        // colour is fully reached there and only there.
        QRadialGradient body(QPointF(b.x - b.radius * 0.35, b.y - b.radius * 0.4), b.radius * 1.45);
        body.setColorAt(0, rgb(b.colour).lighter(150));
        body.setColorAt(0.45, rgb(b.colour));
        body.setColorAt(1, rgb(b.dark));
        p.setBrush(body);
        p.drawEllipse(QPointF(b.x, b.y), b.radius, b.radius);
        // A reflected window of light and a rim light from the fire below.
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawEllipse(QPointF(b.x - b.radius * 0.4, b.y - b.radius * 0.45), b.radius * 0.16, b.radius * 0.1);
        glowEllipse(p, QRectF(b.x - b.radius * 0.6, b.y - b.radius * 0.7, b.radius * 0.5, b.radius * 0.4), QColor(255, 255, 255, 90));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 200, 140, 70), b.radius * 0.06));
        // The same angles as the gingerbread's smile, here the lower rim. At 0.94 of the radius
        // with a pen 0.06 wide, the stroke ends at 0.97 and stays inside the ball.
        p.drawArc(QRectF(b.x - b.radius * 0.94, b.y - b.radius * 0.94, b.radius * 1.88, b.radius * 1.88), 200 * 16, 140 * 16);
        p.setPen(Qt::NoPen);
        QLinearGradient cap(b.x - 20, 0, b.x + 20, 0);
        cap.setColorAt(0, rgb(0x8A6A2A));
        cap.setColorAt(0.4, rgb(0xF0D890));
        cap.setColorAt(1, rgb(0x7A5A20));
        p.setBrush(cap);
        const double cw = b.radius * 0.32;
        // The cap reaches from 16 above the ball's top to 6 below it, so it covers the curve
        // without a gap, and the ring drawn next overlaps both its upper edge and the end of the
        // thread.
        p.drawRoundedRect(QRectF(b.x - cw / 2, top - 16, cw, 22), 3, 3);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(rgb(0xC8A050), 2.5));
        p.drawEllipse(QPointF(b.x, top - 22), 6, 7);
        p.setPen(Qt::NoPen);
    }
}

} // namespace tw::WallpaperArt
