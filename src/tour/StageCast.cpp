/*
 * Supplies the desk scene's own models and paints its small record player and cards. Each drawing
 * is split in two: the parts that stand still go through Art::kept under a key, and the moving
 * part, the glint or the clock's digits, is painted over them on each call. One routine lays out
 * the cards for both passes, so the digits land on their card. Measures are nearly all multiples
 * of the scale k, and the size functions must agree with what the painters cover, since the
 * scene's layout relies on them.
 */
#include "tour/StageCast.h"

#include "app/L10n.h"
#include "app/Look.h"
#include "app/Prefs.h"
#include "cabin/ElfLife.h"
#include "gfx/RoundedRect.h"
#include "toys/Snowman.h"
#include "tour/Art.h"
#include "ui/Symbols.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace tw {

// Copies the settings as they are now; a later change shows only in a newly made value.
DeskThings::DeskThings(const Prefs& prefs)
    : record(prefs.recordPlayer()), snowman(prefs.snowman()), cabin(prefs.cabin()), notes(prefs.notes()),
      clock(prefs.clock()), advent(prefs.advent()) {}

// Made on the first call and then shared by all callers, so a change made through the reference
// stays. It is held by a plain static pointer and never deleted, which keeps it out of the
// destructors run at exit.
ElfLife& StageCast::life() {
    static ElfLife* made = [] {
        auto* life = new ElfLife();
        life->doing = ElfLife::Doing::home;
        life->x = 170;
        // No clock time reaches infinity, so the stay at home has no end.
        life->until = std::numeric_limits<double>::infinity();
        life->words = std::nullopt;
        return life;
    }();
    return *made;
}

Snowman& StageCast::snowman() {
    static Snowman* made = [] {
        // Its own model: these assignments only publish, nothing is saved.
        auto* s = new Snowman();
        s->stage = 10;
        s->hat = 0;
        s->scarf = 0;
        s->snow = 0;
        s->greeting = std::nullopt;
        return s;
    }();
    return *made;
}

namespace {

// Replaces the colour's alpha rather than multiplying it.
QColor at(const QColor& c, double alpha) {
    QColor out = c;
    out.setAlphaF(float(alpha));
    return out;
}

// A soft shadow under a card: black at 0.35, 5k wide, 2k down.
void cardShadow(QPainter& p, const QPainterPath& shape, double k) {
    constexpr int steps = 4;
    p.save();
    p.setPen(Qt::NoPen);
    // Fakes a blur with four stacked fills at 0.0875 each. A stroke reaches half its width
    // outwards, so they extend 2.5k, 1.875k, 1.25k and 0.625k past the shape. Where all four
    // overlap they add up to about 0.31, and the edge thins out in steps.
    for (int i = steps; i >= 1; --i) {
        QPainterPathStroker stroker;
        stroker.setWidth(2 * 2.5 * k * i / steps);
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.35f / steps));
        p.drawPath(stroker.createStroke(shape).united(shape).translated(0, 2 * k));
    }
    p.restore();
}

} // namespace

// Comes to 95k by 54k: padding, the 42k record, a gap, the 30k lines and the right margin.
// playerBody places its parts by the same numbers, so the two change together.
QSizeF MiniRecordPlayer::size(double k) { return {6 * k + 42 * k + 7 * k + 30 * k + 6 * k + 4 * k, 42 * k + 12 * k}; }

namespace {

// Everything of the record player but the glint, with its top left at `o`.
void playerBody(QPainter& p, QPointF o, double k) {
    const QSizeF s = MiniRecordPlayer::size(k);
    const QPainterPath plate = continuousRoundedRect(QRectF(o, s), 10 * k);
    cardShadow(p, plate, k);
    p.fillPath(plate, Brand::cream());
    const QPointF centre = o + QPointF(6 * k + 21 * k, 6 * k + 21 * k);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(29, 27, 28));
    p.drawEllipse(centre, 21 * k, 21 * k);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.1f), 0.6));
    // The rings have radii of 16k and 12k, less 0.3, half the pen's width, so that the stroke
    // stays inside them.
    for (double inset : {5.0, 9.0}) p.drawEllipse(centre, 21 * k - inset * k - 0.3, 21 * k - inset * k - 0.3);
    p.setPen(Qt::NoPen);
    p.setBrush(Brand::red());
    p.drawEllipse(centre, 7 * k, 7 * k);
    p.setBrush(Brand::cream());
    p.drawEllipse(centre, 1.3 * k, 1.3 * k);

    const double x = o.x() + 6 * k + 42 * k + 7 * k;
    // The height of both lines, the play sign and the gaps, 25.5k, which centres the column on the
    // record. It must match the steps of `y` below.
    const double lines = 4 * k + 4 * k + 3.5 * k + 4 * k + 2 * k + 8 * k;
    double y = centre.y() - lines / 2;
    p.fillPath(continuousRoundedRect(QRectF(x, y, 30 * k, 4 * k), 2 * k), at(Brand::ink(), 0.55));
    y += 4 * k + 4 * k;
    p.fillPath(continuousRoundedRect(QRectF(x, y, 22 * k, 3.5 * k), 1.75 * k), at(Brand::ink(), 0.25));
    y += 3.5 * k + 4 * k + 2 * k;
    ui::Symbols::draw(p, u"play.fill", QRectF(x, y, 8 * k, 8 * k), Brand::red());
}

} // namespace

void MiniRecordPlayer::draw(QPainter& p, QPointF o, double k, double t) {
    const QSizeF s = size(k);
    // Room for the shadow around the plate.
    const double m = 6 * k;
    // The shadow reaches 2.5k outwards and 2k down, 4.5k at most, so the 6k margin holds it whole.
    Art::kept(p, QRectF(o - QPointF(m, m), s + QSizeF(2 * m, 2 * m)), QStringLiteral("player"),
              [&](QPainter& q) { playerBody(q, o, k); });
    const QPointF centre = o + QPointF(6 * k + 21 * k, 6 * k + 21 * k);
    // In radians for `t` in seconds: one turn takes about 1.9 s.
    const double a = 3.3 * t;
    p.setPen(Qt::NoPen);
    p.setBrush(at(Brand::cream(), 0.85));
    p.drawEllipse(centre + QPointF(6.5 * k * std::cos(a), 6.5 * k * std::sin(a)), 1.1 * k, 1.1 * k);
}

double MiniCards::width(const DeskThings& things, double k) {
    const int n = int(things.notes) + int(things.clock) + int(things.advent);
    // Three cards take 166k and one takes 50k; the lower bound of 0 keeps an empty row from coming
    // out at -8k. The step of 58k in cardRow follows the same sums.
    return (50.0 * n + 8.0 * std::max(n - 1, 0)) * k;
}

QString MiniCards::clockText(double wall, const QLocale& locale) {
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(wall)) * 1000);
    // The locale's own order of hour and minute, without the day period.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // The pairs go first, as removing a lone A from AP would leave a P behind. With the marker
    // gone Qt counts h from 0 to 23, so 3:05 PM under "h:mm AP" reads 15:05.
    format.remove(QStringLiteral("AP")).remove(QStringLiteral("ap")).remove(QStringLiteral("A")).remove(QStringLiteral("a"));
    format.remove(QStringLiteral("t"));
    format = format.trimmed();
    if (format.isEmpty()) format = QStringLiteral("H:mm");
    return locale.toString(when.time(), format);
}

namespace {

// The row of cards with its top left at `o`: everything but the clock's digits, which stand
// still; or, with `time`, the clock's digits alone.
void cardRow(QPainter& p, QPointF o, const DeskThings& things, double k, std::optional<double> time) {
    double x = o.x();
    // Lays out one card and moves `x` on in both passes, even when the body draws nothing. With
    // notes and clock on at k = 1, the clock's digits therefore start 58 to the right, where its
    // card stands.
    const auto card = [&](auto&& body) {
        const QRectF r(x, o.y(), 50 * k, 58 * k);
        const QRectF inside(r.left(), r.top() + 8 * k, r.width(), r.height() - 8 * k);
        x += 50 * k + 8 * k;
        if (time) {
            body(inside);
            return;
        }
        const QPainterPath shape = continuousRoundedRect(r, 8 * k);
        // Drawn before the clip is set, which would cut off the part outside the card.
        cardShadow(p, shape, k);
        p.save();
        p.setClipPath(shape);
        p.fillRect(r, Brand::cream());
        p.fillRect(QRectF(r.left(), r.top(), r.width(), 8 * k), Brand::red());
        body(inside);
        p.restore();
    };
    if (things.notes) card([&](const QRectF& b) {
        // The test sits inside the body, not around the call, so that the card still takes its
        // place in the row when only digits are drawn.
        if (time) return;
        double y = b.top() + 4 * k;
        for (int i = 0; i < 3; ++i) {
            // Each row is centred by its own width, 36k or 30k, so the short middle one starts 3k
            // further in.
            const double lineW = i == 1 ? 20 * k : 26 * k;
            const double rowW = 6 * k + 4 * k + lineW;
            const double left = b.center().x() - rowW / 2;
            const QRectF box(left, y, 6 * k, 6 * k);
            if (i == 0) p.fillPath(continuousRoundedRect(box, 1.5 * k), Brand::red());
            else p.strokePath(continuousRoundedRect(box.adjusted(0.4, 0.4, -0.4, -0.4), 1.5 * k), QPen(at(Brand::ink(), 0.35), 0.8));
            p.fillPath(continuousRoundedRect(QRectF(left + 10 * k, y + 1.5 * k, lineW, 3 * k), 1.5 * k),
                       at(Brand::ink(), i == 0 ? 0.2 : 0.4));
            y += 6 * k + 5 * k;
        }
    });
    if (things.clock) card([&](const QRectF& b) {
        // Leaves the kept picture with a blank clock face, so it need not be redrawn when the
        // minute changes.
        if (!time) return;
        const double wall = *time;
        QFont f = p.font();
        // Qt refuses a pixel size of 0, hence the lower bound for tiny scales.
        f.setPixelSize(std::max(1, int(std::lround(14 * k))));
        f.setBold(true);
        f.setStyleHint(QFont::Monospace);
        p.setFont(f);
        p.setPen(Brand::ink());
        // Digits of equal width, so the time does not shift as it changes.
        QString text = MiniCards::clockText(wall, locale(Lang::shared().current()));
        const QFontMetricsF m(f);
        double digit = 0;
        // Finds the widest digit; each digit then gets that much room, while other characters keep
        // their own width.
        for (QChar c = u'0'; c <= u'9'; c = QChar(c.unicode() + 1)) digit = std::max(digit, m.horizontalAdvance(c));
        double w = 0;
        for (QChar c : text) w += c.isDigit() ? digit : m.horizontalAdvance(c);
        // Shrinks to half its size at most to fit.
        const double fit = std::clamp(b.width() / std::max(w, 1.0), 0.5, 1.0);
        p.save();
        // The origin moves to the middle of the text before scaling, so a shrunk time stays
        // centred. A text 60 wide on a card of 50 is scaled by 0.83.
        p.translate(b.center().x(), b.top() + 4 * k + 9 * k);
        p.scale(fit, fit);
        double cx = -w / 2;
        for (QChar c : text) {
            const double adv = c.isDigit() ? digit : m.horizontalAdvance(c);
            p.drawText(QRectF(cx, -9 * k, adv, 18 * k), Qt::AlignCenter, QString(c));
            cx += adv;
        }
        p.restore();
    });
    if (things.advent) card([&](const QRectF& b) {
        if (time) return;
        double y = b.top() + 4 * k;
        // Four doors of 6k and three gaps of 2.5k make 31.5k, which centres the row; the 8.5k step
        // below is one door and one gap.
        const double rowW = 4 * 6 * k + 3 * 2.5 * k;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c) {
                const QRectF door(b.center().x() - rowW / 2 + c * 8.5 * k, y, 6 * k, 6 * k);
                p.fillPath(continuousRoundedRect(door, k), r == 2 && c == 1 ? Art::gold.color() : at(Brand::ink(), 0.14));
            }
            y += 6 * k + 2.5 * k;
        }
    });
}

} // namespace

void MiniCards::draw(QPainter& p, QPointF o, const DeskThings& things, double k, double wall) {
    const double m = 6 * k;
    // The flags are part of the key, so that another choice of cards gets a picture of its own:
    // notes and advent without the clock give "cards 101".
    const QString key = QStringLiteral("cards %1%2%3").arg(int(things.notes)).arg(int(things.clock)).arg(int(things.advent));
    Art::kept(p, QRectF(o - QPointF(m, m), QSizeF(width(things, k) + 2 * m, 58 * k + 2 * m)), key,
              [&](QPainter& q) { cardRow(q, o, things, k, std::nullopt); });
    // Passing a time selects the digits alone. It needs the same origin, things and scale as the
    // kept row, and has to follow it to lie on top.
    if (things.clock) cardRow(p, o, things, k, wall);
}

} // namespace tw
