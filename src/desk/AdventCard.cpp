/*
 * Shows a month page with a countdown line, and keeps it on the current day with a one-shot timer
 * that each tick starts again. The state is small: the moment shown, the number of months turned
 * away from it, and the row count the widget was last sized for. An AdventPage is built afresh
 * from these whenever one is needed, so nothing cached can go stale. Code that changes the moment
 * or the turn calls fit() and then update(), so that size and picture follow. Painting and clicks
 * share the same arrow rectangles.
 */
#include "desk/AdventCard.h"

#include "app/Look.h"
#include "app/Prefs.h"
#include "desk/Card.h"
#include "desk/Countdown.h"
#include "desk/DeskWidgets.h"
#include "platform/Clock.h"
#include "ui/Fonts.h"
#include "ui/Symbols.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QTimeZone>
#include <cmath>

namespace tw {
namespace {

const QColor green(31, 122, 77);
const QColor ribbonGold(237, 185, 60);
constexpr double left = 22, top = 18, slotW = 31, slotH = 30;
constexpr double headerH = 28, countdownTop = top + headerH + 1, countdownH = 14;
// The heights add up from the top: the countdown starts at 18 + 28 + 1 = 47, the weekday names at
// 47 + 14 + 10 = 71 and the day rows at 87. Six rows of 30 then end at 267.
constexpr double weekdayTop = countdownTop + countdownH + 10, weekdayH = 16, rowsTop = weekdayTop + weekdayH;

QColor with(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

QDate dayOf(double wall) {
    // Keeps the conversion to 64-bit milliseconds in range; AdventPage replaces the invalid date
    // with 1 January 2001.
    if (!std::isfinite(wall) || std::abs(wall) > 1e12) return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(wall)) * 1000, QTimeZone::systemTimeZone()).date();
}

// Qt counts Monday 1 to Sunday 7, while AdventPage wants Sunday 1 to Saturday 7: Sunday gives 7 %
// 7 + 1 = 1 and Monday 2.
int firstWeekday() { return QLocale::system().firstDayOfWeek() % 7 + 1; }

} // namespace

AdventCard::AdventCard(DeskWidget::Handle& handle, Lang& lang, std::function<void(QSizeF)> resize)
    : handle_(handle), lang_(lang), resize_(std::move(resize)), minute_(this) {
    setAttribute(Qt::WA_TranslucentBackground);
    minute_.setSingleShot(true);
    connect(&minute_, &QTimer::timeout, this, [this] { tick(); });
    // Set before page() is first called, because the page, and with it the row count and the size,
    // is worked out from this moment.
    shown_ = DeskWidgets::pretend.value_or(Clock::shared().wall());
    rows_ = page().rows;
    setFixedSize(QSizeF(AdventPage::width, page().height()).toSize());
    // The card is made for a six-row page; this month's may be shorter. Said now, while the
    // view is made, the panel is placed at the size it keeps.
    if (resize_) resize_(QSizeF(AdventPage::width, page().height()));
    // The callbacks use this object's fields; bag_ is the last member, so it is destroyed before
    // them.
    bag_.push_back(handle_.visible.subscribe([this](bool visible) { follow(visible); }));
    // Repaints on a later turn of the event loop, when paintEvent reads the language current by
    // then. With this as the timer's context, nothing runs if the card has gone.
    bag_.push_back(lang_.willChange.subscribe([this] { QTimer::singleShot(0, this, [this] { update(); }); }));
}

Card* AdventCard::makeCard(DeskWidget::Handle& handle, Prefs& prefs, Lang& lang, std::function<void(QSizeF)> resize) {
    auto* view = new AdventCard(handle, lang, std::move(resize));
    // Both lambdas hold their object by reference, so prefs and lang must outlive the card. The
    // menu title is looked up on each call and so follows the language.
    return new Card(handle, [&lang] { return localized(QStringLiteral("Hide Calendar"), lang.current()); }, [&prefs] { prefs.advent = false; }, view);
}

AdventPage AdventCard::page() const { return AdventPage(dayOf(shown_), turned_, firstWeekday(), lang_.current()); }

void AdventCard::follow(bool visible) {
    // Set before tick(), which does nothing while the card is unseen. Ticking at once also catches
    // up with a day that changed while the timer was stopped.
    seen_ = visible;
    if (!visible) {
        minute_.stop();
        return;
    }
    tick();
}

void AdventCard::schedule() {
    // A pretended moment stands still, so there is no next minute to wait for.
    if (DeskWidgets::pretend) return;
    const double wall = Clock::shared().wall();
    // At 125.3 s the next minute is (2 + 1) * 60 = 180, so the wait is 54.7 s; exactly on a minute
    // it is the full 60. The lower bound of 1 ms keeps a tiny remainder from rounding to a wait of
    // zero.
    const double toNext = (std::floor(wall / 60) + 1) * 60 - wall;
    minute_.start(std::clamp(int(std::lround(toNext * 1000)), 1, 60000));
}

void AdventCard::tick() {
    if (!seen_) return;
    const double now = DeskWidgets::pretend.value_or(Clock::shared().wall());
    const bool changed = dayOf(now) != dayOf(shown_);
    shown_ = now;
    // Within the same day a tick only moves shown_ on and starts the timer again. A turned page
    // stays turned by the same number of months, so it moves on too when a new month begins.
    if (changed) {
        fit();
        update();
    }
    schedule();
}

void AdventCard::fit() {
    const AdventPage p = page();
    // Months with equal row counts leave the panel alone. Going from six rows to five takes the
    // height from 296 to 266.
    if (p.rows == rows_) return;
    rows_ = p.rows;
    setFixedSize(QSizeF(AdventPage::width, p.height()).toSize());
    if (resize_) resize_(QSizeF(AdventPage::width, p.height()));
}

void AdventCard::turn(int step) {
    turned_ += step;
    fit();
    update();
}

void AdventCard::backToToday() {
    turned_ = 0;
    fit();
    update();
}

// The pair ends 6 points outside the right text margin, and the two rectangles share an edge.
// QRectF::contains counts edges as inside, so on that line the left arrow, tested first, wins.
QRectF AdventCard::arrow(int step) { return QRectF(AdventPage::width - left + 6 - 44 + (step > 0 ? 22 : 0), top + 2, 22, 24); }

QRectF AdventCard::countdownLine() { return QRectF(left, countdownTop, AdventPage::width - 2 * left, countdownH); }

void AdventCard::mousePressEvent(QMouseEvent* event) {
    // Presses on the arrows and the line are clicks, not the start of a drag.
    const QPointF at = event->position();
    // An accepted press also makes Qt send the matching release to this widget.
    if (arrow(-1).contains(at) || arrow(1).contains(at) || countdownLine().contains(at)) return event->accept();
    event->ignore();
}

void AdventCard::mouseReleaseEvent(QMouseEvent* event) {
    // The place of the release alone decides: pressing one arrow and letting go on the other turns
    // the way of the second.
    const QPointF at = event->position();
    if (arrow(-1).contains(at)) return turn(-1);
    if (arrow(1).contains(at)) return turn(1);
    if (countdownLine().contains(at)) return backToToday();
    event->ignore();
}

void AdventCard::paintEvent(QPaintEvent*) {
    ++paints;
    QPainter p(this);
    // The countdown is taken from shown_, not from the turned page, so it reads the same on
    // whichever month is open.
    paintPage(p, page(), Countdown::line(shown_, QTimeZone::systemTimeZone(), lang_.current()), lang_.current());
}

void AdventCard::paintPage(QPainter& p, const AdventPage& page, const QString& countdown, Language language) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // This flag is about today, not the month on the page: on 25 December the heading is green on
    // other months too.
    const QColor accent = page.christmasDay ? green : Brand::red();
    const double inner = AdventPage::width - 2 * left;

    // The month and the year on one baseline, the arrows at the right.
    QFont month = ui::serifFont(22, QFont::DemiBold);
    const double arrowsLeft = arrow(-1).left();
    const double room = arrowsLeft - left - 6 - QFontMetricsF(ui::font(13)).horizontalAdvance(page.year) - 6;
    const double mw = QFontMetricsF(month).horizontalAdvance(page.monthName);
    // Shrinks a long name to fit, but not below 0.7 of its size: with room for 120, a width of 150
    // gives 0.8, while 200 would give 0.6 and stays at 0.7.
    if (mw > room && mw > 0) month.setPointSizeF(month.pointSizeF() * std::max(0.7, room / mw));
    // Measured after the shrinking, since the baseline and the place of the year depend on the
    // final font.
    const QFontMetricsF mm(month);
    const double baseline = top + (headerH - mm.height()) / 2 + mm.ascent();
    p.setFont(month);
    p.setPen(accent);
    p.drawText(QPointF(left, baseline), page.monthName);
    p.setFont(ui::font(13));
    p.setPen(with(Brand::ink(), 0.45));
    p.drawText(QPointF(left + mm.horizontalAdvance(page.monthName) + 6, baseline), page.year);
    ui::Symbols::draw(p, u"chevron.left", arrow(-1).adjusted(5, 6, -5, -6), with(Brand::ink(), 0.55));
    ui::Symbols::draw(p, u"chevron.right", arrow(1).adjusted(5, 6, -5, -6), with(Brand::ink(), 0.55));

    QFont line = ui::font(11, QFont::Bold);
    line.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    p.setFont(line);
    p.setPen(accent);
    p.drawText(QRectF(left, countdownTop, inner, countdownH), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               tw::locale(language).toUpper(countdown));

    p.setFont(ui::font(10.5, QFont::DemiBold));
    p.setPen(with(Brand::ink(), 0.4));
    for (int i = 0; i < 7; ++i)
        p.drawText(QRectF(left + slotW * i, weekdayTop, slotW, weekdayH), Qt::AlignCenter, page.weekdays[i]);

    const QFont regular = ui::font(13), bold = ui::font(13, QFont::Bold);
    for (int r = 0; r < page.rows; ++r) {
        for (int c = 0; c < 7; ++c) {
            const AdventPage::Cell cell = page.cell(r, c);
            // Day 0 marks a slot before the first or after the last of the month.
            if (!cell.day) continue;
            // The middle of the slot: row 1, column 2 gives x = 22 + 62 + 15.5 = 99.5 and y = 87 +
            // 30 + 15 = 132.
            const QPointF centre(left + slotW * c + slotW / 2, rowsTop + slotH * r + slotH / 2);
            p.setPen(Qt::NoPen);
            if (cell.christmasDay) {
                p.setBrush(ribbonGold);
                p.drawEllipse(centre, 13.5, 13.5);
                ui::Symbols::draw(p, u"star.fill", QRectF(centre.x() + 9.5 - 3.5, centre.y() - 9.5 - 3.5, 7, 7), Brand::red());
            }
            if (cell.today) {
                p.setBrush(Brand::red());
                // Smaller on Christmas Day, so that 3 points of the gold disc beneath (radius 13.5
                // against 10.5) stay visible as a ring.
                const double d = cell.christmasDay ? 21 : 26;
                p.drawEllipse(centre, d / 2, d / 2);
            } else if (cell.christmasEve) {
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(with(Brand::red(), 0.55), 1.4));
                // Half the 1.4-point pen lies outside the path, so the ring's outer edge is at 13,
                // the radius of the usual disc for today.
                p.drawEllipse(centre, 13 - 0.7, 13 - 0.7);
                p.setPen(Qt::NoPen);
            }
            p.setFont(cell.today || cell.christmasDay ? bold : regular);
            p.setPen(cell.today ? QColor(Qt::white) : cell.christmasDay ? Brand::ink() : with(Brand::ink(), 0.86));
            p.drawText(QRectF(centre.x() - slotW / 2, centre.y() - slotH / 2, slotW, slotH), Qt::AlignCenter, QString::number(cell.day));
            // Opened days come before today, so this red dot never lands on today's red disc.
            if (cell.opened) {
                p.setPen(Qt::NoPen);
                p.setBrush(Brand::red());
                p.drawEllipse(centre + QPointF(0, 11), 1.7, 1.7);
            }
        }
    }
}

} // namespace tw
