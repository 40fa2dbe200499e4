// The paintings set out of doors: Cabin, Snow Day, Village, Tree Farm, Northern Lights and Moonlit
// Sleigh. Each subject stands inside the middle 1330 by 660 units of the 1600 by 1000 box, its
// heart inside the middle 450 units of height.
#include "wallpapers/WallpaperArtPieces.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace tw::WallpaperArt {

namespace {


// Works back to front: a halo reaching 1.6 widths from the centre, the flat pane, a warm centre,
// then the cross bars. glow() also switches the pen off, which is what keeps the rectangles here
// free of outlines.
void window(QPainter& p, const QRectF& r, QColor light, QColor frame) {
    glow(p, r.center(), r.width() * 1.6, rgb(0xFFB347, 0.35));
    p.setBrush(light);
    p.drawRect(r);
    // The warm colour fades to nothing at 0.7 of the width, so a 70 by 60 pane is tinted almost to
    // its corners, while the church's 40 by 56 pane shows its flat colour there.
    QRadialGradient warm(r.center(), r.width() * 0.7);
    warm.setColorAt(0, rgb(0xFFF2C0));
    warm.setColorAt(1, rgb(0xFFB85A, 0));
    p.setBrush(warm);
    p.drawRect(r);
    p.setBrush(frame);
    const double bar = r.width() * 0.09;
    p.drawRect(QRectF(r.center().x() - bar / 2, r.top(), bar, r.height()));
    p.drawRect(QRectF(r.left(), r.center().y() - bar / 2, r.width(), bar));
}

// A gabled roof over [left, right] whose eaves are at `eaves`, apex at `apex`, with snow lying
// thick along its slopes.
void snowyRoof(QPainter& p, double left, double right, double eaves, double apex, QColor roof, double snow) {
    // Heights grow downward, so `apex` must be the smaller number. The pen is left as it was
    // found: callers have to switch it off first or both shapes get an outline.
    const double mid = (left + right) / 2;
    QPainterPath r;
    r.moveTo(left, eaves);
    r.lineTo(mid, apex);
    r.lineTo(right, eaves);
    r.closeSubpath();
    p.setBrush(roof);
    p.drawPath(r);
    QPainterPath s;
    // The snow is one closed band whose outer edge overhangs the roof and whose inner edge lies on
    // it. For the cabin (570 to 1030, eaves 505, apex 370, snow 22) the band starts at x 556.8,
    // peaks at 350.2 and comes back under the ridge at 378.8, with the curves rounding off both
    // eaves.
    s.moveTo(left - snow * 0.6, eaves + snow * 0.2);
    s.lineTo(mid, apex - snow * 0.9);
    s.lineTo(right + snow * 0.6, eaves + snow * 0.2);
    s.quadTo(right + snow * 0.2, eaves + snow * 0.9, right - snow * 0.5, eaves + snow * 0.5);
    s.lineTo(mid, apex + snow * 0.4);
    s.lineTo(left + snow * 0.5, eaves + snow * 0.5);
    s.quadTo(left - snow * 0.2, eaves + snow * 0.9, left - snow * 0.6, eaves + snow * 0.2);
    QLinearGradient g(0, apex, 0, eaves);
    g.setColorAt(0, rgb(0xF4F6FF));
    g.setColorAt(1, rgb(0xC9D2EE));
    p.setBrush(g);
    p.drawPath(s);
}

} // namespace

// Paints strictly from far to near, since later shapes hide earlier ones; moving a block changes
// what covers what. The random numbers come from one running sequence, so adding or removing a
// draw also shifts everything scattered after it.
void paintCabin(QPainter& p, SplitMix& r) {
    verticalFill(p, QRectF(0, 0, 1600, 1000),
                 {{0, rgb(0x14143A)}, {0.3, rgb(0x2E2A66)}, {0.5, rgb(0x5A4A8C)}, {0.62, rgb(0xB07E9E)}, {0.7, rgb(0xD9A0A0)}});
    // Besides the stars, this call leaves the painter without a pen, and the ridges that follow
    // rely on that to be filled without an outline.
    stars(p, r, QRectF(0, 0, 1600, 330), 140, 1.8);
    // Far hills and a line of firs.
    p.setBrush(rgb(0x6F6E9E));
    p.drawPath(ridge({{0, 560}, {300, 500}, {650, 540}, {1000, 480}, {1350, 530}, {1600, 500}}, 1000));
    for (int i = 0; i < 26; ++i) {
        // 26 firs at 64 units apart run from 0 to 1600, so the row spans the full width before the
        // jitter of up to 20 either way.
        const double x = i * 64 + between(r, -20, 20);
        fir(p, QPointF(x, 555 + between(r, -25, 15)), between(r, 60, 110), rgb(0x2C3556), rgb(0x8B8DBE));
    }
    // The hillside the cabin stands on.
    QLinearGradient snow(0, 560, 0, 1000);
    snow.setColorAt(0, rgb(0xB8BCE0));
    snow.setColorAt(0.5, rgb(0xD9DCF2));
    snow.setColorAt(1, rgb(0xEEEFFA));
    p.setBrush(snow);
    p.drawPath(ridge({{0, 700}, {400, 640}, {800, 660}, {1200, 620}, {1600, 680}}, 1000));
    // Big firs either side of the cabin.
    const double firsX[] = {190, 330, 420, 1160, 1270, 1400};
    const double firsH[] = {330, 260, 200, 240, 330, 280};
    // Odd entries stand 12 units lower, at 712 instead of 700, so that the feet do not line up.
    for (int i = 0; i < 6; ++i) fir(p, QPointF(firsX[i], 700 + (i % 2) * 12), firsH[i], rgb(0x1E3A3C), rgb(0xE6E9FA));
    // The cabin: log walls, a door and two windows.
    const QRectF wall(600, 500, 400, 190);
    glow(p, QPointF(800, 600), 330, rgb(0xFFA850, 0.18));
    p.setBrush(rgb(0x5A3823));
    p.drawRect(wall);
    p.setPen(QPen(rgb(0x3A2314), 3.0));
    // The grooves start at 516 and step by 19, which gives ten lines, the last at 687, just inside
    // the wall's foot at 690.
    for (double y = wall.top() + 16; y < wall.bottom(); y += 19) p.drawLine(QPointF(wall.left(), y), QPointF(wall.right(), y));
    // The pen has to go off again here: the log ends, the chimney and snowyRoof() are all meant to
    // be plain fills.
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0x6E4429));
    // Uses the same step of 19 as the grooves, so each log end falls between two of them: the
    // first is centred at 509, above the groove at 516. Change both steps together.
    for (double y = wall.top() + 6; y < wall.bottom(); y += 19) {
        p.drawEllipse(QPointF(wall.left() - 4, y + 3), 9, 8);
        p.drawEllipse(QPointF(wall.right() + 4, y + 3), 9, 8);
    }
    // The chimney, then the roof with its load of snow.
    p.setBrush(rgb(0x5E4B48));
    // Drawn before the roof, which hides the lower part: the slope crosses the chimney between
    // roughly 417 and 444, well above its foot at 480.
    p.drawRect(QRectF(880, 360, 46, 120));
    p.setBrush(rgb(0xEEF0FF));
    p.drawRoundedRect(QRectF(872, 350, 62, 18), 9, 9);
    // The roof reaches 30 units past the wall on each side, and its eaves at 505 lie 5 below the
    // wall's top edge at 500, so no sky shows between them.
    snowyRoof(p, 570, 1030, 505, 370, rgb(0x3B2A24), 22);
    window(p, QRectF(640, 560, 70, 60), rgb(0xFFC860), rgb(0x3A2314));
    window(p, QRectF(890, 560, 70, 60), rgb(0xFFC860), rgb(0x3A2314));
    p.setBrush(rgb(0x3A2314));
    p.drawRect(QRectF(765, 575, 70, 115));
    p.setBrush(rgb(0xFFD27A));
    p.drawEllipse(QPointF(822, 635), 4, 4);
    // Snow along the foot of the wall.
    p.setBrush(rgb(0xE4E7F8));
    // A low bottom of 712 makes this a thin drift rather than a hill. The crest stays level at 690
    // from 760 to 840, exactly the door's foot, so the snow banks up under the windows but leaves
    // the door clear.
    p.drawPath(ridge({{590, 690}, {680, 676}, {760, 690}, {840, 690}, {930, 674}, {1010, 690}}, 712));
    // Smoke curling up from the chimney.
    for (int i = 0; i < 9; ++i) {
        // t runs from 0 at the chimney to 1 at the top. The last puff, at t = 1, sits near (955,
        // 110) with radius 52 and opacity 0.114, against 22 and 0.38 for the first.
        const double t = i / 8.0;
        const QPointF at(903 + 40 * std::sin(t * 5.0) + t * 90, 330 - t * 220);
        glow(p, at, 22 + 30 * t, rgb(0xC8C4DC, 0.38 * (1 - t * 0.7)));
    }
    // Footprints from the door down the hill.
    p.setBrush(rgb(0x9FA3CF));
    for (int i = 0; i < 14; ++i) {
        // The squared term in y spreads the prints as they come nearer, and s enlarges them to
        // match. The first lies at (790, 712) at normal size; the last is 2.6 times larger near
        // (847, 1012), just beyond the bottom edge, so the trail leaves the picture. Odd and even
        // prints step to either side of the path.
        const double t = i / 13.0;
        const double x = 800 + 120 * std::sin(t * 2.2) - t * 60 + (i % 2 ? 10 : -10);
        const double y = 712 + t * t * 270 + t * 30;
        const double s = 1 + t * 1.6;
        p.drawEllipse(QPointF(x, y), 6 * s, 3.5 * s);
    }
}

// Sky, ridge and hills go down first, then the sled and the snowman on top of them, and the
// falling flakes last so that they pass in front of everything.
void paintSnowDay(QPainter& p, SplitMix& r) {
    verticalFill(p, QRectF(0, 0, 1600, 1000), {{0, rgb(0x4E8FD6)}, {0.35, rgb(0x8CC0EC)}, {0.55, rgb(0xD6EAF8)}});
    // Soft clouds: clusters of faint round puffs.
    const QPointF clouds[] = {{300, 170}, {820, 120}, {1300, 200}, {1050, 290}};
    // Each cloud is seven translucent puffs that overlap, so it grows denser where they pile up.
    // The random offsets place a puff's left and top edges, not its centre, which is why the x
    // range leans to the left.
    for (const QPointF& c : clouds)
        for (int i = 0; i < 7; ++i)
            glowEllipse(p, QRectF(c.x() + between(r, -140, 100), c.y() + between(r, -30, 20), between(r, 140, 260), between(r, 60, 110)),
                        rgb(0xFFFFFF, 0.55));
    // Distant firs on a far ridge.
    p.setBrush(rgb(0xBFD3EC));
    p.drawPath(ridge({{0, 520}, {500, 480}, {1000, 505}, {1600, 470}}, 1000));
    for (int i = 0; i < 40; ++i) fir(p, QPointF(i * 41 + between(r, -10, 10), 515 + between(r, -18, 10)), between(r, 40, 80), rgb(0x5E7FA0), rgb(0xE8F0FA));
    // Rolling white hills, each with a blue shadow on its far side.
    auto hill = [&](std::initializer_list<QPointF> crest, double shadowFrom) {
        // Only y matters to this gradient: white down to `shadowFrom`, then pale blue by 260 units
        // lower, and that blue from there on. The first hill therefore turns from white at 560 to
        // full blue at 820.
        QLinearGradient g(0, shadowFrom, 0, shadowFrom + 260);
        g.setColorAt(0, rgb(0xFFFFFF));
        g.setColorAt(0.35, rgb(0xF4F8FD));
        g.setColorAt(1, rgb(0xD3E2F3));
        p.setBrush(g);
        p.drawPath(ridge(crest, 1000));
    };
    hill({{0, 560}, {450, 600}, {900, 545}, {1600, 600}}, 560);
    // The nearer hill must follow the farther one, because each is filled all the way down to
    // 1000.
    hill({{0, 690}, {500, 640}, {1100, 700}, {1600, 650}}, 640);
    // Blue shadows in the hollows.
    glowEllipse(p, QRectF(950, 640, 700, 110), rgb(0xA9C4E6, 0.6));
    glowEllipse(p, QRectF(-100, 800, 900, 160), rgb(0xB7CDEA, 0.5));
    // The sled's tracks, then the sled.
    p.setPen(QPen(rgb(0xAFC7E4), 5, Qt::SolidLine, Qt::RoundCap));
    // Qt fills an open path as if it were closed, so without this the curved tracks would become
    // solid shapes.
    p.setBrush(Qt::NoBrush);
    for (int k = 0; k < 2; ++k) {
        QPainterPath t;
        // The pair starts 40 units apart at the sled and ends 60 apart at y 1010, past the bottom
        // edge, which gives the widening of perspective.
        t.moveTo(1040 + k * 40, 770);
        t.cubicTo(1000 + k * 40, 850, 820 + k * 50, 900, 700 + k * 60, 1010);
        p.drawPath(t);
    }
    p.setPen(QPen(rgb(0x7A1E1A), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(1010, 760), QPointF(1170, 752));
    p.drawLine(QPointF(1170, 752), QPointF(1190, 735));
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0xC8362E));
    p.drawRoundedRect(QRectF(1020, 718, 150, 26), 8, 8);
    p.setBrush(rgb(0x8E2420));
    // The two struts run from 742 to 758, overlapping the seat, which ends at 744, and the runner
    // line near 757.
    p.drawRect(QRectF(1040, 742, 8, 16));
    p.drawRect(QRectF(1140, 742, 8, 16));
    // The snowman: three balls shaded on their right, a red scarf, coal eyes, a carrot, a hat.
    auto ball = [&](QPointF c, double radius) {
        // The gradient is centred up and to the left of the ball and is 1.3 radii long. The lower
        // right edge lies farther away than that, so it keeps the full blue shade.
        QRadialGradient g(c + QPointF(-radius * 0.35, -radius * 0.4), radius * 1.3);
        g.setColorAt(0, rgb(0xFFFFFF));
        g.setColorAt(0.6, rgb(0xF0F5FC));
        g.setColorAt(1, rgb(0xB9CDE6));
        p.setBrush(g);
        p.drawEllipse(c, radius, radius * 0.96);
    };
    glowEllipse(p, QRectF(640, 735, 300, 60), rgb(0x9DB8DE, 0.7));
    // Drawn from the bottom up, each ball overlapping the one below: the lowest tops out near 592
    // while the middle one reaches down to about 620.
    ball(QPointF(780, 680), 92);
    ball(QPointF(780, 555), 68);
    ball(QPointF(780, 455), 50);
    p.setPen(QPen(rgb(0x5A3A22), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(725, 545), QPointF(640, 480));
    p.drawLine(QPointF(660, 496), QPointF(640, 500));
    p.drawLine(QPointF(835, 545), QPointF(920, 490));
    p.drawLine(QPointF(900, 503), QPointF(915, 470));
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0xD22B2B));
    // Spans 490 to 514, which covers the seam where the head, ending near 503, meets the middle
    // ball.
    p.drawRoundedRect(QRectF(728, 490, 104, 24), 12, 12);
    QPainterPath tail;
    tail.moveTo(805, 505);
    tail.lineTo(840, 580);
    tail.lineTo(815, 585);
    tail.lineTo(788, 510);
    p.drawPath(tail);
    p.setBrush(rgb(0xF3E6D0));
    for (int i = 0; i < 3; ++i) p.drawRect(QRectF(812 + i * 7.5, 568 - i * 14, 18, 4));
    p.setBrush(rgb(0x222230));
    p.drawEllipse(QPointF(763, 445), 5, 5);
    p.drawEllipse(QPointF(797, 445), 5, 5);
    for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(780, 545 + i * 24), 5, 5);
    // The brim begins at 395 and the crown ends at 397, so the two overlap; the red band at 385
    // then sits just above the brim.
    p.drawRect(QRectF(745, 395, 70, 12));
    p.drawRect(QRectF(755, 345, 50, 52));
    p.setBrush(rgb(0xD22B2B));
    p.drawRect(QRectF(755, 385, 50, 8));
    p.setBrush(rgb(0xF08A2C));
    QPainterPath nose;
    nose.moveTo(780, 458);
    nose.lineTo(826, 466);
    nose.lineTo(780, 470);
    p.drawPath(nose);
    flakes(p, r, QRectF(0, 0, 1600, 1000), 70, 2.0, 4.5, 0.8);
}

// Depth comes from alternating buildings and snow: church, back row, shaded snow, front row,
// street. Each layer of snow is laid over or against the feet of the buildings before it, so the
// order must hold.
void paintVillage(QPainter& p, SplitMix& r) {
    verticalFill(p, QRectF(0, 0, 1600, 1000), {{0, rgb(0x0A1232)}, {0.45, rgb(0x1C2E62)}, {0.7, rgb(0x34497E)}});
    stars(p, r, QRectF(0, 0, 1600, 380), 110, 1.6);
    // The church behind the houses, its steeple in the middle.
    p.setBrush(rgb(0x2A2E4C));
    p.drawRect(QRectF(730, 330, 140, 260));
    QPainterPath spire;
    spire.moveTo(715, 335);
    spire.lineTo(800, 185);
    spire.lineTo(885, 335);
    p.setBrush(rgb(0x22243E));
    p.drawPath(spire);
    p.setBrush(rgb(0xDDE3F6));
    QPainterPath spireSnow;
    // The cap's corners lie just inside the spire's slopes. At y 260 the left slope is at x 757.5
    // and the snow turns at 760.
    spireSnow.moveTo(800, 185);
    spireSnow.lineTo(760, 260);
    spireSnow.quadTo(800, 248, 820, 225);
    spireSnow.closeSubpath();
    p.drawPath(spireSnow);
    window(p, QRectF(780, 360, 40, 56), rgb(0xFFC65A), rgb(0x2A2E4C));
    p.setBrush(rgb(0x8890B0));
    // The upright ends at 190, 5 units below the spire's tip at 185, so the cross stays attached.
    p.drawRect(QRectF(797, 160, 6, 30));
    p.drawRect(QRectF(788, 168, 24, 5));
    // Two rows of gabled houses: the back row smaller and bluer.
    struct House {
        // Left edge and width, then the heights of eaves and apex, measured downward, so the apex
        // is the smaller. The wall colour is kept as a plain number for rgb() to convert.
        double x, w, eaves, apex;
        unsigned wall;
    };
    // Both rows leave a gap in the middle, 600 to 920 here and 700 to 900 in front, so the church
    // at 730 to 870 is never covered by a wall.
    const House back[] = {{150, 150, 470, 400, 0x4B3A5E}, {300, 120, 490, 430, 0x3E5068}, {430, 170, 460, 385, 0x5E3A3A},
                          {920, 150, 470, 400, 0x3D5548}, {1070, 130, 490, 425, 0x5C4A36}, {1210, 170, 460, 390, 0x443E60}};
    const House front[] = {{120, 200, 560, 450, 0x8C2F2C}, {330, 170, 590, 490, 0x2E5C48}, {510, 190, 570, 470, 0x355286},
                           {900, 190, 575, 470, 0x9A6B2E}, {1100, 170, 590, 490, 0x6A3A6C}, {1280, 210, 560, 450, 0x2E5C48}};
    auto house = [&](const House& h, double ground, bool near) {
        // A factor of 100 leaves the colour as it is; 130 dims the back row.
        p.setBrush(rgb(h.wall).darker(near ? 100 : 130));
        p.drawRect(QRectF(h.x, h.eaves, h.w, ground - h.eaves));
        // The roof overhangs by 10 on each side, with its eaves 4 below the top of the wall to
        // close the join.
        snowyRoof(p, h.x - 10, h.x + h.w + 10, h.eaves + 4, h.apex, rgb(0x2A2230), near ? 16 : 11);
        // Only front houses wider than 175 get three windows; the back row's widest is 170.
        const int cols = h.w > 175 ? 3 : 2;
        const double ww = near ? 30 : 22, wh = near ? 38 : 28;
        for (int c = 0; c < cols; ++c) {
            // Splits the wall into equal columns and takes each one's middle. The first front
            // house (x 120, width 200) gets centres at about 153, 220 and 287.
            const double cx = h.x + h.w * (c + 0.5) / cols;
            window(p, QRectF(cx - ww / 2, h.eaves + (near ? 26 : 18), ww, wh), rgb(0xFFC65A), rgb(0x3A2A22));
        }
    };
    for (const House& h : back) house(h, 600, false);
    // The snow between the rows lies in the houses' shade.
    QLinearGradient shade(0, 590, 0, 720);
    shade.setColorAt(0, rgb(0x6E7AA8));
    shade.setColorAt(1, rgb(0x9AA4CC));
    p.setBrush(shade);
    // The crest near 600 buries the feet of the back row, whose walls are drawn down to 600.
    p.drawPath(ridge({{0, 600}, {800, 590}, {1600, 600}}, 1000));
    for (const House& h : front) house(h, 720, true);
    // A door with a wreath on the red house.
    p.setBrush(rgb(0x3A2418));
    // Belongs to the first front house: centred on its middle window at 220, below that window's
    // lower edge at 624, and ending at the ground line of 720. Moving the house means moving these
    // numbers too.
    p.drawRoundedRect(QRectF(195, 640, 50, 80), 4, 4);
    // An unfilled circle with a pen 9 wide makes the wreath a ring, from 9.5 to 18.5 units out,
    // with the door showing through.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rgb(0x2F6B3A), 9));
    p.drawEllipse(QPointF(220, 662), 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0xD8342C));
    p.drawEllipse(QPointF(213, 675), 5, 4);
    p.drawEllipse(QPointF(227, 675), 5, 4);
    // Six berries 60 degrees apart, on the same radius of 14 as the ring's centre line.
    for (int i = 0; i < 6; ++i) p.drawEllipse(QPointF(220 + 14 * std::cos(i * std::numbers::pi / 3), 662 + 14 * std::sin(i * std::numbers::pi / 3)), 2.5, 2.5);
    // The snowy street, lamps with haloes along it.
    QLinearGradient street(0, 700, 0, 1000);
    street.setColorAt(0, rgb(0x9AA6D2));
    street.setColorAt(1, rgb(0xD4DAF0));
    p.setBrush(street);
    p.drawPath(ridge({{0, 725}, {800, 715}, {1600, 725}}, 1000));
    glowEllipse(p, QRectF(200, 760, 1200, 120), rgb(0xFFCB80, 0.25));
    for (double x : {260.0, 800.0, 1340.0}) {
        p.setBrush(rgb(0x1C1C2A));
        p.drawRect(QRectF(x - 4, 600, 8, 160));
        p.drawRect(QRectF(x - 14, 585, 28, 8));
        // glow() leaves its own gradient in the brush, so the lantern's colour has to be set after
        // it.
        glow(p, QPointF(x, 598), 80, rgb(0xFFD690, 0.55));
        p.setBrush(rgb(0xFFF0C8));
        p.drawEllipse(QPointF(x, 598), 10, 12);
    }
    flakes(p, r, QRectF(0, 0, 1600, 1000), 120, 1.5, 3.5, 0.7);
}

// The low sun on the left governs the scene: slopes darken to the right and shadows fall that way.
// Rows are painted from the farthest to the nearest, then the foreground with the hut and sled.
void paintTreeFarm(QPainter& p, SplitMix& r) {
    verticalFill(p, QRectF(0, 0, 1600, 1000),
                 {{0, rgb(0x7FA6CE)}, {0.25, rgb(0xB6C6D8)}, {0.38, rgb(0xF1D6B4)}, {0.48, rgb(0xF4DCBE)}});
    // The core of 0.08 keeps full strength for about 34 units, giving a small bright sun inside
    // the wide haze. This call also turns the pen off for the slopes.
    glow(p, QPointF(260, 400), 420, rgb(0xFFE2A8, 0.8), 0.08);
    // Slopes, lit warm on the sun's side and blue in the shade, with rows of firs receding.
    const double rowsY[] = {470, 510, 560, 620, 690};
    // These tables run in step with the row heights above, farthest row first; all three need an
    // entry for each of the five rows.
    const double rowsH[] = {45, 65, 90, 125, 165};
    const unsigned slope[] = {0xE9D9C8, 0xEFE1D2, 0xF3E8DC, 0xF6EEE6, 0xF9F4EF};
    for (int row = 0; row < 5; ++row) {
        const double y = rowsY[row];
        QLinearGradient g(0, y - 30, 1600, y);
        // The gradient runs almost level across the width, so the shading goes from left to right
        // rather than down the slope.
        g.setColorAt(0, rgb(slope[row]));
        g.setColorAt(1, rgb(slope[row]).darker(108));
        p.setBrush(g);
        p.drawPath(ridge({{0, y - 10 + row * 3}, {500, y - 25}, {1100, y - 5}, {1600, y - 20}}, 1000));
        const double h = rowsH[row];
        const double step = h * 0.8;
        // The two extra trees carry the row past the right edge despite rounding and jitter. In
        // the nearest row h is 165 and the step 132, so 12 + 2 = 14 trees, the last near x 1716.
        const int n = static_cast<int>(1600 / step) + 2;
        for (int i = 0; i < n; ++i) {
            // Odd rows shift by half a step so their trees stand in the gaps of the row behind.
            const double x = i * step + (row % 2) * step / 2 + between(r, -step * 0.12, step * 0.12);
            const double hh = h * between(r, 0.85, 1.1);
            // Long blue shadows fall away from the low sun on the left.
            p.save();
            // Qt applies these to the points in reverse: the triangle is flattened first, then
            // slanted, then moved to the tree. For a tree 100 high the tip lands 35 units to the
            // right and 22 below the foot. Reordering the calls changes the slant.
            p.translate(x, y + 4);
            p.shear(1.6, 0);
            p.scale(1.0, 0.22);
            p.setBrush(rgb(0x8A9CC4, 0.28));
            QPainterPath tri;
            tri.moveTo(-hh * 0.2, 0);
            tri.lineTo(0, hh);
            tri.lineTo(hh * 0.2, 0);
            p.drawPath(tri);
            p.restore();
            // Drawn after its own shadow, so the trunk covers where the shadow begins.
            fir(p, QPointF(x, y + 4), hh, row % 2 ? rgb(0x2B6A3C) : rgb(0x23603A), rgb(0xF6EEE0, 0.35), 0.5);
        }
    }
    // The white foreground.
    QLinearGradient front(0, 780, 0, 1000);
    front.setColorAt(0, rgb(0xF8F3EC));
    front.setColorAt(1, rgb(0xFFFFFF));
    p.setBrush(front);
    p.drawPath(ridge({{0, 790}, {600, 770}, {1200, 795}, {1600, 780}}, 1000));
    // A small hut with a lit lantern.
    p.setBrush(rgb(0x7A4A2A));
    p.drawRect(QRectF(300, 680, 150, 105));
    snowyRoof(p, 285, 465, 690, 620, rgb(0x4A2E20), 14);
    p.setBrush(rgb(0x4A2C1A));
    p.drawRect(QRectF(390, 715, 40, 70));
    glow(p, QPointF(362, 722), 60, rgb(0xFFB040, 0.6));
    p.setBrush(rgb(0xFFD88A));
    p.drawRoundedRect(QRectF(354, 712, 16, 22), 4, 4);
    // The red sled with a cut tree lying on it.
    glowEllipse(p, QRectF(920, 815, 380, 50), rgb(0x9AAAD0, 0.6));
    p.save();
    p.translate(1080, 790);
    // The two turns add up to 94 degrees anticlockwise, laying the tree on its side with the tip
    // to the left. Its foot at (0, 170) ends up near (1250, 778) and its tip near (950, 799),
    // slightly lower.
    p.rotate(-4);
    p.rotate(-90);
    fir(p, QPointF(0, 170), 300, rgb(0x2B6A3C), rgb(0xF6EEE0, 0.3), 0.3);
    p.restore();
    p.setBrush(rgb(0xC0302A));
    // The deck goes over the tree, hiding the branches that hang below y 805, so the tree appears
    // to rest in the sled.
    p.drawRoundedRect(QRectF(900, 805, 330, 26), 10, 10);
    p.setPen(QPen(rgb(0x6E1814), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(890, 845), QPointF(1230, 845));
    p.drawLine(QPointF(1230, 845), QPointF(1255, 815));
    p.drawLine(QPointF(940, 831), QPointF(940, 845));
    p.drawLine(QPointF(1190, 831), QPointF(1190, 845));
    p.setPen(Qt::NoPen);
}

// The lake is not blurred or copied from pixels: the sky and mountains are simply painted a second
// time upside down, then dimmed. Anything added to the two lambdas therefore shows up in the water
// as well.
void paintAurora(QPainter& p, SplitMix& r) {
    const double shore = 640;
    // The sky and its lights, drawn once above the shore and again mirrored in the lake.
    auto sky = [&](SplitMix& rr) {
        verticalFill(p, QRectF(0, 0, 1600, shore), {{0, rgb(0x040818)}, {0.6, rgb(0x0A1A36)}, {1, rgb(0x123050)}});
        stars(p, rr, QRectF(0, 0, 1600, shore - 60), 260, 1.7);
        // Curtains: thin vertical rays along two wavy bands, bright at their foot and fading
        // upward, green below and violet at the top.
        struct Band {
            // `base` and `amp` place the wavy foot, `height` is the tallest ray and `alpha` the
            // peak opacity. `freq` counts half waves across the width, so 2.2 gives just over one
            // full wave.
            double base, amp, phase, freq, height, alpha;
        };
        const Band bands[] = {{330, 70, 0.3, 2.2, 230, 0.5}, {430, 50, 1.7, 3.1, 190, 0.4}, {260, 40, 3.0, 1.5, 170, 0.25}};
        for (const Band& b : bands) {
            // Rays are 7 wide but only 6 apart, so neighbours overlap by one unit and leave no
            // gaps.
            for (double x = -20; x < 1620; x += 6) {
                const double t = x / 1600;
                const double foot = b.base + b.amp * std::sin(t * b.freq * std::numbers::pi + b.phase);
                // The factor stays between 0.3 and 1, so a ray never vanishes or turns over. For
                // the first band at x 800 the foot is near 290 and h near 112, so the ray starts
                // at about 178.
                const double h = b.height * (0.65 + 0.35 * std::sin(t * 11 + b.phase));
                QLinearGradient g(0, foot - h, 0, foot);
                g.setColorAt(0, rgb(0x9A5CFF, 0));
                g.setColorAt(0.35, rgb(0xA06CFF, b.alpha * 0.5));
                g.setColorAt(0.8, rgb(0x5CFFA8, b.alpha));
                g.setColorAt(1, rgb(0x5CFFA8, 0));
                p.setBrush(g);
                p.drawRect(QRectF(x, foot - h, 7, h));
            }
            QPainterPath glowLine;
            for (double x = -20; x <= 1620; x += 20) {
                const double y = b.base + b.amp * std::sin(x / 1600 * b.freq * std::numbers::pi + b.phase) - 12;
                // Only the first x, -20, is negative, so it alone opens the path. The loop has to
                // keep starting below zero, or the line would begin at the origin.
                if (x < 0) glowLine.moveTo(x, y);
                else glowLine.lineTo(x, y);
            }
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(rgb(0x7DFFB8, b.alpha * 0.35), 16, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(glowLine);
            // Needed before the next band, whose rays would otherwise be outlined with the wide
            // green pen.
            p.setPen(Qt::NoPen);
        }
    };
    // Copied before sky(r) draws from the sequence, so the reflection starts from the same state
    // and its stars match those above. Taking the copy later would scatter different ones.
    SplitMix mirrorSeed = r;
    sky(r);
    // The lake: the same sky flipped about the shore, darker and a little blue.
    p.save();
    // The clip is set before the flip, while coordinates still mean the picture's own. The flip
    // then sends y to 1280 - y: the shore stays at 640 and a height of 280 lands on 1000, so only
    // the sky below 280 appears in the lake.
    p.setClipRect(QRectF(0, shore, 1600, 1000 - shore));
    p.translate(0, 2 * shore);
    p.scale(1, -1);
    sky(mirrorSeed);
    p.restore();
    verticalFill(p, QRectF(0, shore, 1600, 1000 - shore), {{0, rgb(0x0A1830, 0.45)}, {1, rgb(0x050A18, 0.55)}});
    // Dark mountains with snowy shoulders, and their reflection.
    auto mountains = [&](double sign) {
        p.save();
        if (sign < 0) {
            p.translate(0, 2 * shore);
            p.scale(1, -1);
        }
        p.setBrush(rgb(0x1A2442));
        // Ending one unit past the shore makes the upright and mirrored mountains overlap at the
        // waterline instead of merely touching.
        p.drawPath(ridge({{0, 560}, {180, 470}, {330, 540}, {520, 430}, {700, 545}, {900, 470}, {1080, 555}, {1280, 440}, {1450, 530}, {1600, 480}}, shore + 1));
        p.setBrush(rgb(0x0C1226));
        p.drawPath(ridge({{0, 610}, {250, 570}, {600, 615}, {950, 585}, {1300, 620}, {1600, 590}}, shore + 1));
        p.restore();
    };
    mountains(1);
    // Snow on the peaks: pale triangles under each summit.
    p.setBrush(rgb(0x8C9CC4, 0.8));
    // These repeat the four summits of the far ridge above; if that crest is edited, the snow must
    // follow.
    const QPointF peaks[] = {{180, 470}, {520, 430}, {900, 470}, {1280, 440}};
    for (const QPointF& pk : peaks) {
        QPainterPath s;
        s.moveTo(pk);
        s.lineTo(pk + QPointF(45, 38));
        s.lineTo(pk + QPointF(15, 30));
        s.lineTo(pk + QPointF(-10, 42));
        s.lineTo(pk + QPointF(-40, 34));
        s.closeSubpath();
        p.drawPath(s);
    }
    p.save();
    // Lets the darkened lake show through the reflection; the save and restore around it keep the
    // opacity from reaching the sheen.
    p.setOpacity(0.6);
    mountains(-1);
    p.restore();
    // The still water's sheen along the shore.
    p.setBrush(rgb(0xA8C8E8, 0.25));
    p.drawRect(QRectF(0, shore, 1600, 2));
    for (int i = 0; i < 12; ++i)
        p.drawRect(QRectF(between(r, 0, 1500), between(r, shore + 20, 980), between(r, 60, 220), 1.2));
}

// The moon is the backdrop for the silhouette, so it comes first; the sleigh team is then drawn in
// its own tilted frame, and the dark hills return to plain coordinates.
void paintSleigh(QPainter& p, SplitMix& r) {
    verticalFill(p, QRectF(0, 0, 1600, 1000), {{0, rgb(0x06102E)}, {0.5, rgb(0x13275A)}, {0.75, rgb(0x1E3A74)}});
    stars(p, r, QRectF(0, 0, 1600, 600), 160, 1.5);
    // The moon: a wide glow, the pale disc, a few soft darker seas.
    const QPointF moon(800, 362);
    const double radius = 190;
    glow(p, moon, radius * 2.4, rgb(0xBFD0F0, 0.28));
    QRadialGradient disc(moon + QPointF(-40, -50), radius * 1.2);
    disc.setColorAt(0, rgb(0xFFFBEA));
    disc.setColorAt(1, rgb(0xE8E2C8));
    p.setBrush(disc);
    p.drawEllipse(moon, radius, radius);
    const QPointF seas[] = {{-70, -60}, {50, -90}, {80, 40}, {-30, 70}, {-110, 30}};
    // Matches `seas` entry by entry. Each patch stays within the disc: the farthest reaching, at
    // (80, 40) with radius 55, extends about 144 units from the centre of a 190 radius.
    const double seaR[] = {48, 30, 55, 28, 22};
    for (int i = 0; i < 5; ++i) glow(p, moon + seas[i], seaR[i], rgb(0xC8C0A0, 0.45), 0.5);
    // Santa's sleigh and reindeer in silhouette, flying up across the moon.
    const QColor ink = rgb(0x0B1430);
    // Set before the save so that the reindeer, which change only the pen, fill their bodies and
    // heads with it.
    p.setBrush(ink);
    p.save();
    // The origin moves to (650, 392) and the turn makes the frame's rightward direction climb. The
    // leading reindeer, at (320, 10) in this frame, ends up near (965, 335) in the picture.
    p.translate(moon + QPointF(-150, 30));
    p.rotate(-12);
    // Draws one animal facing right around its own origin. `stride` pushes the hind hooves back
    // and the fore hooves forward by the same amount, and the pen is off again on return.
    auto reindeer = [&](double x, double y, double stride) {
        p.save();
        p.translate(x, y);
        p.drawEllipse(QRectF(-26, -10, 52, 21));
        p.setPen(QPen(ink, 4.5, Qt::SolidLine, Qt::RoundCap));
        // Legs stretched in a gallop.
        p.drawLine(QPointF(-18, 5), QPointF(-36 - stride, 18));
        p.drawLine(QPointF(-14, 6), QPointF(-30 - stride, 22));
        p.drawLine(QPointF(18, 5), QPointF(36 + stride, 14));
        p.drawLine(QPointF(14, 6), QPointF(32 + stride, 20));
        // Neck, head and antlers.
        p.setPen(QPen(ink, 8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(20, -4), QPointF(34, -20));
        p.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(34, -24), QPointF(28, -42));
        p.drawLine(QPointF(30, -34), QPointF(22, -38));
        p.drawLine(QPointF(36, -24), QPointF(42, -42));
        p.drawLine(QPointF(40, -34), QPointF(48, -37));
        p.drawLine(QPointF(-24, -2), QPointF(-34, -8));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(30, -26, 20, 11));
        p.restore();
    };
    // Alternate animals are set lower and stretch farther, so the team does not look stamped out.
    // The four stand at (110, 0), (184, 14), (246, -4) and (320, 10).
    for (int i = 0; i < 4; ++i) reindeer(110 + i * 68 + (i % 2) * 6, (i % 2) * 16 - i * 2, (i % 2) * 6);
    // The reins, then the sleigh with Santa and his sack.
    p.setPen(QPen(ink, 1.6));
    p.drawLine(QPointF(40, 10), QPointF(330, 0));
    p.setPen(Qt::NoPen);
    QPainterPath sleigh;
    sleigh.moveTo(-60, -10);
    sleigh.lineTo(40, -10);
    sleigh.quadTo(60, -10, 56, -30);
    sleigh.lineTo(66, -30);
    sleigh.quadTo(70, 20, 30, 22);
    sleigh.lineTo(-50, 22);
    sleigh.quadTo(-72, 20, -74, -20);
    sleigh.quadTo(-76, -40, -62, -42);
    sleigh.closeSubpath();
    p.drawPath(sleigh);
    p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
    // The runner is an open curve and must not be filled; the ink brush comes back below for the
    // solid figures.
    p.setBrush(Qt::NoBrush);
    QPainterPath runner;
    runner.moveTo(-80, 34);
    runner.lineTo(50, 34);
    runner.quadTo(74, 34, 76, 18);
    p.drawPath(runner);
    // The two struts bridge the gap between the hull's underside at 22 and the runner at 34.
    p.drawLine(QPointF(-40, 22), QPointF(-40, 34));
    p.drawLine(QPointF(20, 22), QPointF(20, 34));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QRectF(-8, -52, 40, 48));
    p.drawEllipse(QRectF(2, -74, 24, 26));
    QPainterPath hat;
    hat.moveTo(2, -64);
    hat.quadTo(12, -92, 34, -86);
    hat.lineTo(26, -62);
    // The hat's path is left open; filling closes it with a straight edge along the brow.
    p.drawPath(hat);
    p.drawEllipse(QRectF(-60, -62, 52, 56));
    // Ends the tilted frame; the landscape below is placed in picture coordinates again.
    p.restore();
    // Snowy hills with firs and a few far lit windows.
    p.setBrush(rgb(0x5C6E9E));
    p.drawPath(ridge({{0, 700}, {300, 660}, {700, 690}, {1100, 650}, {1600, 690}}, 1000));
    for (int i = 0; i < 30; ++i) fir(p, QPointF(i * 56 + between(r, -14, 14), 690 + between(r, -30, 10)), between(r, 50, 95), rgb(0x16213E), rgb(0x6E80B0));
    const QPointF houses[] = {{420, 700}, {470, 706}, {1180, 690}, {1240, 698}};
    for (const QPointF& h : houses) {
        p.setBrush(rgb(0x1A2240));
        // The point is the house's middle near the ground, with the wall reaching 18 above it and
        // 2 below. The glow comes between wall and window, so the window stays crisp on top.
        p.drawRect(QRectF(h.x() - 16, h.y() - 18, 32, 20));
        glow(p, h + QPointF(0, -8), 22, rgb(0xFFC060, 0.5));
        p.setBrush(rgb(0xFFCF70));
        p.drawRect(QRectF(h.x() - 4, h.y() - 12, 8, 7));
    }
    QLinearGradient front(0, 760, 0, 1000);
    front.setColorAt(0, rgb(0x8494C4));
    front.setColorAt(1, rgb(0xA8B4DA));
    p.setBrush(front);
    // Painted over the far hills and the feet of anything there below its crest of 750 to 800,
    // which sets the nearer ground in front.
    p.drawPath(ridge({{0, 800}, {450, 760}, {900, 790}, {1300, 750}, {1600, 780}}, 1000));
    for (double x : {140.0, 230.0, 1380.0, 1470.0}) fir(p, QPointF(x, 820), x < 800 ? 230 : 260, rgb(0x101A34), rgb(0xAAB6DC));
}

} // namespace tw::WallpaperArt
