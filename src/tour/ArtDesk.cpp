// The miniature desktop of the welcome stage: windows, the panel with its icons, the bulb chain
// on its bough, a light strand, music notes and Santa.
#include "app/Prefs.h"
#include "app/SplitMix.h"
#include "gfx/RoundedRect.h"
#include "snow/SantaArt.h"
#include "tour/Art.h"
#include "ui/Symbols.h"

#include <cmath>

namespace tw::Art {

namespace {

// A plate (a continuous rounded rectangle) on a soft shadow of a few spread copies, enough at the
// stage's small sizes. A copy spread by g is the plate's rectangle grown by g with its radius
// grown by g: what an outline stroked g wide around the plate covers, without the cost of
// joining the two shapes.
void shadowed(QPainter& p, const QRectF& rect, double radius, const QColor& fill, double blur, double dy, double opacity) {
    // Each copy carries a sixth of the opacity, so the shadow is faintest at the rim, where only
    // the largest copy reaches, and darkens inward as they overlap. At opacity 0.45 one copy has
    // alpha 0.075 and all six together about 0.37.
    constexpr int steps = 6;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0, 0, 0, float(opacity / steps)));
    for (int i = steps; i >= 1; --i) {
        const double grow = blur * i / steps;
        p.drawPath(continuousRoundedRect(rect.adjusted(-grow, -grow, grow, grow).translated(0, dy), radius + grow));
    }
    p.restore();
    p.fillPath(continuousRoundedRect(rect, radius), fill);
}

} // namespace

void window(QPainter& p, const QRectF& r, bool dark, double k, bool dim) {
    const QColor body = dark ? (dim ? QColor(32, 32, 36) : QColor(41, 41, 45)) : (dim ? QColor(228, 230, 236) : Qt::white);
    const QColor side = dark ? (dim ? QColor(42, 42, 47) : QColor(54, 54, 60)) : (dim ? QColor(217, 220, 227) : QColor(240, 241, 245));
    const QPainterPath plate = continuousRoundedRect(r, 11 * k);
    shadowed(p, r, 11 * k, body, 12 * k / 2, 5 * k, 0.45);
    const QRectF S(r.left() + 5 * k, r.top() + 5 * k, 0.27 * r.width(), r.height() - 10 * k);
    p.fillPath(continuousRoundedRect(S, 7 * k), side);
    const double o = dim ? 9 * k : 20 * k;
    const QColor ink = dark ? Qt::white : Qt::black;
    const auto inkAt = [&](double a) {
        QColor c = ink;
        c.setAlphaF(float(a));
        return c;
    };
    const QColor dots[3] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        QColor c = dots[i];
        c.setAlphaF(dim ? 0.55f : 1.0f);
        p.setBrush(c);
        p.drawEllipse(QPointF(S.left() + 9 * k + 10 * k * i, S.top() + o), 3.2 * k, 3.2 * k);
    }
    for (int j = 0; j < 5; ++j) {
        const QRectF row(S.left() + 8 * k, S.top() + o + 16 * k + 12 * k * j, S.width() - 16 * k - (j % 2 ? 10 * k : 0), 5 * k);
        // Rows only move down, so the first one too low ends the loop. With k = 1 and a window 100
        // high that is not dim, rows would end 41, 53, 65, 77 and 89 below the top of S; the limit
        // is 86, so four are drawn.
        if (!(row.bottom() < S.bottom() - 4 * k)) break;
        p.fillPath(continuousRoundedRect(row, 2.5 * k), inkAt(0.1));
    }
    const double xc = S.right() + 14 * k, wc = r.right() - 16 * k - xc;
    p.fillPath(continuousRoundedRect(QRectF(xc, r.top() + o + 6 * k, 0.42 * wc, 7 * k), 3.5 * k), inkAt(0.18));
    const double widths[6] = {1.0, 0.9, 0.96, 0.66, 0.84, 0.5};
    for (int i = 0; i < 6; ++i) {
        const QRectF line(xc, r.top() + o + 26 * k + 13 * k * i, widths[i] * wc, 5 * k);
        if (!(line.bottom() < r.bottom() - 8 * k)) break;
        p.fillPath(continuousRoundedRect(line, 2.5 * k), inkAt(0.09));
    }
    p.strokePath(plate, QPen(dark ? QColor::fromRgbF(1, 1, 1, 0.12f) : QColor::fromRgbF(0, 0, 0, 0.08f), 0.5));
}

// Icons run from the left at a pitch of s + 6k and nothing shrinks or clips them, so `d` has to be
// wide enough: nine pictures at s = 20 and k = 1 take 7 + 180 + 48 + 7 = 242 points.
void dock(QPainter& p, const QRectF& d, double s, double k) {
    const QPainterPath plate = continuousRoundedRect(d, 0.4 * d.height());
    shadowed(p, d, 0.4 * d.height(), QColor::fromRgbF(142 / 255.f, 155 / 255.f, 184 / 255.f, 0.42f), 8 * k / 2, 2 * k, 0.3);
    p.strokePath(plate, QPen(QColor::fromRgbF(1, 1, 1, 0.4f), 0.75));
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    double x = d.left() + 7 * k;
    for (const QImage& picture : dockIcons()) {
        p.drawImage(QRectF(x, d.center().y() - s / 2, s, s), picture);
        x += s + 6 * k;
    }
    p.restore();
}

// Cutting the quotient down keeps bulbs at least 19k apart until the minimum of four takes over.
// With k = 1, a width of 218 leaves a span of 190 and gives 10 bulbs; a width of 80 gives 2,
// raised to 4. lumvine() spreads them over the same span, so the 14k insets must change together.
int lumvineBulbs(const QRectF& d, double k) {
    const double x0 = d.left() + 14 * k, x1 = d.right() - 14 * k;
    return std::max(4, int((x1 - x0) / (19 * k)));
}

namespace {

// The bough under the bulbs: the branch and its needles, which stand still.
void bough(QPainter& p, const QRectF& d, double k) {
    const double y0 = d.top() + 1, x0 = d.left() + 14 * k, x1 = d.right() - 14 * k;
    QPen branch(needle.color(), 7 * k);
    branch.setCapStyle(Qt::RoundCap);
    p.setPen(branch);
    p.drawLine(QPointF(x0, y0), QPointF(x1, y0));
    // The same seed every time: the needles stand still from frame to frame.
    SplitMix rng(3340);
    QPainterPath needles;
    for (double x = x0 - 2 * k; x < x1 + 2 * k; x += 1.7 * k) {
        // Two draws per needle in a fixed order: one draw more or less would change every needle
        // after it. A u1 of 0, 0.5 or 1 gives an angle of -2.6, 0 or 2.6 radians.
        const double u1 = rng.unit(), u2 = rng.unit();
        const double a = 5.2 * u1 - 2.6, L = (3.5 + 2 * u2) * k;
        needles.moveTo(x, y0);
        needles.lineTo(x + 0.6 * L * std::cos(a), y0 + L * std::sin(a));
    }
    QPen needlePen(pine.color(), 1.4 * k);
    needlePen.setCapStyle(Qt::RoundCap);
    p.strokePath(needles, needlePen);
}

} // namespace

void lumvine(QPainter& p, const QRectF& d, double k, double time) {
    const double y0 = d.top() + 1, x0 = d.left() + 14 * k, x1 = d.right() - 14 * k;
    {
        // The bough is drawn once per place and size and copied each frame: its needles come
        // from a fixed seed, so every frame would draw the same ones.
        const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1;
        // Room for the farthest needle, taking unit() as at most 1: it starts up to 2k past the
        // branch, reaches 0.6 * 5.5k = 3.3k sideways and its pen adds 0.7k, 6k in all. Longer
        // needles would be cut off at the picture's edge.
        const double margin = 8 * k;
        const QRectF area(x0 - margin, y0 - margin, x1 - x0 + 2 * margin, 2 * margin);
        static QImage cached;
        static QString cachedKey;
        const QString key = QStringLiteral("%1 %2 %3 %4 %5").arg(area.x()).arg(area.y()).arg(area.width()).arg(k).arg(dpr);
        // Only the latest bough is kept; a new place, size or pixel ratio replaces it. Its colours
        // are constants, so the key leaves them out.
        if (key != cachedKey) {
            cached = QImage((area.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            cached.setDevicePixelRatio(dpr);
            cached.fill(Qt::transparent);
            QPainter b(&cached);
            b.setRenderHint(QPainter::Antialiasing);
            b.translate(-area.topLeft());
            bough(b, d, k);
            cachedKey = key;
        }
        p.drawImage(area.topLeft(), cached);
    }

    const Palette palette = Prefs::shared().palette();
    const auto cs = colors(palette);
    const int m = int(cs.size());
    const int n = lumvineBulbs(d, k);
    for (int j = 0; j < n; ++j) {
        const QPointF at(x0 + (j + 0.5) * (x1 - x0) / n, y0 + (j % 2 == 0 ? -1.2 * k : 1.2 * k));
        // Numbered from 40 where strand() starts at 0, so bulbs of the same index there and here
        // differ in phase. Speeds cycle through 0.8, 1.1, 1.4 and 1.7, which keeps neighbours from
        // twinkling in step.
        const int color = j % m, q = j + 40;
        const double phase = 1.9 * q, speed = 0.8 + 0.3 * (q % 4);
        const double f = bulbLevel(q, color, m, phase, speed, time);
        const RGB& c = cs[std::size_t(color)];
        glow(p, at, 8 * k, c, f, 0.5, 0.1);
        p.setPen(Qt::NoPen);
        p.setBrush(litColor(c, f));
        p.drawEllipse(at, 2.5 * k, 2.5 * k);
    }
    bow(p, {x0 - 3 * k, y0}, k, ribbon(palette));
    bow(p, {x1 + 3 * k, y0}, k, ribbon(palette));
}

void bow(QPainter& p, QPointF at, double k, const RGB& c) {
    const double x = at.x(), y = at.y();
    const QColor darkC = QColor::fromRgbF(float(c.r * 0.8), float(c.g * 0.8), float(c.b * 0.8));
    p.setPen(Qt::NoPen);
    p.setBrush(darkC);
    p.drawPolygon(QPolygonF({QPointF(x - k, y), QPointF(x - 4.5 * k, y + 8 * k), QPointF(x - 1.5 * k, y + 7 * k)}));
    p.drawPolygon(QPolygonF({QPointF(x + k, y), QPointF(x + 4.5 * k, y + 8 * k), QPointF(x + 1.5 * k, y + 7 * k)}));
    p.setBrush(c.color());
    // The loops turn about their own centres by 0.35 radians, some 20 degrees, in opposite senses,
    // so both outer ends dip toward the tails. The save and restore keep one loop's turn out of
    // the next.
    for (int side : {-1, 1}) {
        p.save();
        p.translate(x + side * 3.6 * k, y - 0.5 * k);
        p.rotate(side * 0.35 * 180 / M_PI);
        p.drawEllipse(QPointF(), 3.8 * k, 2.6 * k);
        p.restore();
    }
    p.setBrush(darkC);
    p.drawEllipse(at, 1.9 * k, 1.9 * k);
}

double strandCordWidth(BulbStyle style, double scale) {
    // Below a scale of 0.7 the cord stops thinning: at 0.4 it is still 0.7 * 1.5 = 1.05 wide, or
    // 0.63 for the fairy style.
    return std::max(scale, 0.7) * (style == BulbStyle::fairy ? 0.9 : 1.5);
}

namespace {

RGB towardWhite(const RGB& c, double w) { return RGB{c.r + (1 - c.r) * w, c.g + (1 - c.g) * w, c.b + (1 - c.b) * w}; }

// One strand bulb in its own space (its cap at the origin, hanging down y), lit with `lit`.
void strandBulb(QPainter& p, BulbStyle style, const RGB& cord, const QColor& lit) {
    // strand() keeps this drawing in a box from -7.6 to 7.6 across and -2 to 19.6 down, so a new
    // shape must fit inside it. The lowest point now is the globe's, at 17.6.
    p.setPen(Qt::NoPen);
    switch (style) {
    case BulbStyle::classic: {
        p.setBrush(towardWhite(cord, 0.1).color());
        p.drawRoundedRect(QRectF(-2.1, 0, 4.2, 5), 1, 1);
        QPainterPath glass;
        glass.moveTo(-2.1, 4.4);
        glass.cubicTo(-4.4, 7, -2.9, 13, 0, 16.5);
        glass.cubicTo(2.9, 13, 4.4, 7, 2.1, 4.4);
        glass.closeSubpath();
        p.fillPath(glass, lit);
        break;
    }
    case BulbStyle::fairy:
        p.setBrush(lit);
        p.drawEllipse(QPointF(), 1.6, 1.6);
        break;
    case BulbStyle::globe: {
        p.setBrush(cord.color());
        p.drawRoundedRect(QRectF(-2.6, 0, 5.2, 5), 1, 1);
        QColor glass = lit;
        glass.setAlphaF(0.95f);
        p.setBrush(glass);
        p.drawEllipse(QRectF(-5.6, 6.4, 11.2, 11.2));
        break;
    }
    }
}

} // namespace

void strand(QPainter& p, QPointF A, QPointF B, int n, double d, int count, double time, double s) {
    n = std::max(n, 1);
    const auto P = [&](double u) {
        // `f` is the position within one swag, and the cap keeps u = 1 in the last swag. 4f(1 - f)
        // is 0 at a swag's ends and 1 in its middle, so `d` is the full sag: with n = 2 and d =
        // 10, u = 0.25 gives f = 0.5 and a point 10 below the straight line.
        const double q = std::min(u * n, n - 0.0001);
        const double f = q - std::floor(q);
        return QPointF(A.x() + (B.x() - A.x()) * u, A.y() + (B.y() - A.y()) * u + 4 * d * f * (1 - f));
    };
    const Prefs& prefs = Prefs::shared();
    const BulbStyle style = prefs.style();
    const Palette palette = prefs.palette();
    const RGB cord = cordColor(palette, style);
    // The strand's own key: its place, shape, bulbs and looks.
    const QString key = QStringLiteral("strand %1 %2 %3 %4 %5 %6 %7 %8 %9")
                            .arg(A.x()).arg(A.y()).arg(B.x()).arg(B.y()).arg(n).arg(d).arg(s)
                            .arg(rawValue(style)).arg(rawValue(palette));
    const double cordWidth = strandCordWidth(style, s);
    {
        // The cord hangs still: drawn once and copied.
        const QRectF area = QRectF(A, B).normalized().adjusted(-cordWidth - 1, -cordWidth - 1, cordWidth + 1, d + cordWidth + 1);
        // The area reaches `d` further down because the cord can hang that far below its lower
        // end. Its margin also gives a level strand some height; an empty area would make kept()
        // draw afresh.
        kept(p, area, key + QStringLiteral(" cord %1").arg(count), [&](QPainter& q) {
            QPainterPath line;
            line.moveTo(P(0));
            for (int j = 1; j <= 90; ++j) line.lineTo(P(j / 90.0));
            QPen cordPen(towardWhite(cord, 0.12).color(0.9), cordWidth);
            cordPen.setCapStyle(Qt::RoundCap);
            cordPen.setJoinStyle(Qt::RoundJoin);
            q.strokePath(line, cordPen);
        });
    }

    const auto cs = colors(palette);
    const int m = int(cs.size());
    for (int i = 0; i < count; ++i) {
        const double u = (i + 0.5) / count;
        const QPointF a = P(std::clamp(u - 0.01, 0.0, 1.0)), b = P(std::clamp(u + 0.01, 0.0, 1.0));
        const double theta = std::atan2(b.y() - a.y(), b.x() - a.x());
        const int color = i % m;
        const double phase = 1.9 * i, speed = 0.8 + 0.3 * (i % 4);
        const double f = bulbLevel(i, color, m, phase, speed, time);
        const RGB& c = cs[std::size_t(color)];
        // The bulb follows 0.6 of the cord's slope and leans 0.18 radians to alternate sides: a
        // slope of 0.5 turns an even bulb by 0.12 and an odd one by 0.48.
        const double turn = 0.6 * theta + (i % 2 == 0 ? -0.18 : 0.18);
        // The glow is round: drawn upright at its centre, turned with the bulb.
        const double glowY = style == BulbStyle::classic ? 10 : style == BulbStyle::globe ? 12 : 0;
        const double glowR = style == BulbStyle::classic ? 18 : style == BulbStyle::globe ? 22 : 9;
        // The offset is (0, glowY) under the same turn as `place`, so the glow stays on the glass;
        // 12 is the globe's centre, 6.4 + 5.6. It takes `f` unrounded, unlike the bulb.
        glow(p, P(u) + QPointF(-std::sin(turn) * glowY * s, std::cos(turn) * glowY * s), glowR * s, c, f, 0.55, 0.12);
        // The bulb at one of 33 brightnesses, each drawn once and copied: a step of 1/32 moves
        // its colour by a level or two, where a turned shape filled anew each frame would cost
        // as much as the rest of the strand.
        const int level = int(std::lround(std::clamp(f, 0.0, 1.0) * 32));
        QTransform place;
        place.translate(P(u).x(), P(u).y());
        place.rotateRadians(turn);
        place.scale(s, s);
        const QRectF area = place.mapRect(QRectF(-7.6, -2, 15.2, 21.6));
        kept(p, area, key + QStringLiteral(" bulb %1/%2 %3").arg(i).arg(count).arg(level), [&](QPainter& q) {
            // Combined with the transform already set, which holds the device scale and the kept
            // picture's offset; replacing it would misplace the bulb.
            q.setTransform(place, true);
            strandBulb(q, style, cord, litColor(c, level / 32.0));
        });
    }
}

void notes(QPainter& p, const QRectF& F, double k, double t) {
    const auto cs = colors(Prefs::shared().palette());
    const int m = int(cs.size());
    for (int i = 0; i < 6; ++i) {
        const double period = 3.4 + 0.37 * i;
        // Progress through the note's own period, staggered by 1.13 * i. fmod keeps the sign of
        // its input, so a negative time needs the shift below: -0.25 becomes 0.75.
        double u = std::fmod((1.13 * i + t) / period, 1.0);
        if (u < 0) u += 1;
        const double start = i % 2 == 0 ? F.left() + 4 * k : F.right() - 4 * k;
        const double dir = i % 2 == 0 ? -1 : 1;
        const double a = 46 + 18 * (i / 2);
        const double h = 80 + 14 * i - 42 * (i / 3);
        const double x = start + dir * (a * u * k + 10 * k) + 5 * k * std::sin(i + 1.6 * t);
        const double y = F.center().y() - h * u * k;
        // Full after a quarter of the way, then fading from the middle to nothing: u of 0.125 and
        // of 0.75 both give 0.5. The jump back to the start therefore happens unseen.
        double opacity = std::min(4 * u, 1.0);
        if (u > 0.5) opacity *= 2 * (1 - u);
        const RGB& c = cs[std::size_t(i % m)];
        const double size = i % 2 == 0 ? 17 * k : 15 * k;
        p.save();
        p.setOpacity(opacity);
        ui::Symbols::draw(p, i % 2 == 0 ? u"music.note" : u"music.quarternote.3",
                          QRectF(x - size / 2, y - size / 2, size, size),
                          RGB{c.r + (1 - c.r) * 0.35, c.g + (1 - c.g) * 0.35, c.b + (1 - c.b) * 0.35}.color());
        p.restore();
    }
}

bool santaShown(double t) {
    if (!(t > 1.6)) return false;
    // Counted from 1.6 s, he is drawn for the first 7.5 s of every 14: t = 2.6 gives phase 1 and
    // shows him, t = 10 gives 8.4 and does not.
    const double phase = std::fmod(t + 14 - 1.6, 14.0);
    return phase < 7.5;
}

void santa(QPainter& p, QSizeF size, double t, double k) {
    if (!santaShown(t)) return;
    const double ph = std::fmod(t + 14 - 1.6, 14.0);
    const double s = 0.42 * k, W = size.width();
    // At phase 0 this is -200s, which puts the right edge of the lead's picture at 0; at 7.5 it is
    // W + 60s, with the sleigh's left edge at W + 4s. The 1.6, 14 and 7.5 must match santaShown(),
    // or he would appear or vanish in mid-stage.
    const double x = (W + 260 * s) * ph / 7.5 - 200 * s;
    const double y = 24 * k + 30 + 3 * k * std::sin(2.4 * ph) - 8 * k * ph / 7.5;
    // Eleven steps a second through eight pictures: phase 1 gives 11 % 8 = 3. The lead runs three
    // pictures ahead, here at 6, so the two do not step together.
    const int g = int(std::floor(11 * ph)) % 8;
    const QPointF rd(x + 98 * s, y - 10 * s), lead(x + 162 * s, y - 12 * s);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const auto& sparkles = SantaArt::sparkles();
    for (int i = 0; i < 4; ++i) {
        const double side = (1 - 0.15 * i) * 14 * s;
        const QPointF c(x - 54 * s - 20 * s * i, y + 6 * s + 4 * s * std::sin(6 * ph + i));
        p.setOpacity(0.85 - 0.2 * i);
        drawFitted(p, sparkles[std::size_t(i % 2)], QRectF(c.x() - side / 2, c.y() - side / 2, side, side));
    }
    p.setOpacity(1);
    QPainterPath reins;
    reins.moveTo(x + 40 * s, y + 15 * s);
    reins.lineTo(rd.x() - 20 * s, rd.y() + s);
    reins.moveTo(rd.x() + 11.6 * s, rd.y() + 5 * s);
    reins.lineTo(lead.x() - 20 * s, lead.y() + s);
    // Stroked before the sleigh and both animals, whose pictures then lie over the rein ends. The
    // minimum of 0.6 applies up to a k of about 1.3, since s is 0.42k.
    p.strokePath(reins, QPen(QColor(217, 183, 122), std::max(1.1 * s, 0.6)));
    drawFitted(p, SantaArt::sleigh(), QRectF(x - 56 * s, y - 44 * s, 112 * s, 88 * s));
    drawFitted(p, SantaArt::reindeer()[std::size_t(g)], QRectF(rd.x() - 38 * s, rd.y() - 38 * s, 76 * s, 76 * s));
    drawFitted(p, SantaArt::rudolph()[std::size_t((g + 3) % 8)], QRectF(lead.x() - 38 * s, lead.y() - 38 * s, 76 * s, 76 * s));
    p.restore();
}

} // namespace tw::Art
