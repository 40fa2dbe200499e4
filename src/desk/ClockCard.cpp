#include "desk/ClockCard.h"

#include "app/Look.h"
#include "app/Prefs.h"
#include "desk/Card.h"
#include "desk/DeskWidgets.h"
#include "desk/Holly.h"
#include "gfx/Animation.h"
#include "platform/Clock.h"
#include "ui/Fonts.h"

#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <cmath>
#include <cstdio>

namespace tw {
namespace {

const Spring secondSpring{0.22, 0.5};
constexpr double colonFade = 0.7;
const QColor gold(237, 185, 60);

// Where things stand on each face, in the view's coordinates.
const QRectF numbersRow(18, 17, 226, 70);
const QRectF dialFrame(18, 12, 166, 166);

QPointF polar(double cx, double cy, double degrees, double radius) {
    const double a = degrees * M_PI / 180;
    return {cx + radius * std::sin(a), cy - radius * std::cos(a)};
}

// The dial with its snow cap and holly, without the hands.
void paintDial(QPainter& p, const QRectF& frame) {
    p.save();
    p.translate(frame.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double w = frame.width(), cx = w / 2, cy = frame.height() / 2, R = w / 2 - 6;
    p.setBrush(QColor(158, 26, 34));
    p.drawEllipse(QPointF(cx, cy), R, R);
    p.setBrush(Brand::red());
    p.drawEllipse(QPointF(cx, cy + 2.4), R, R);
    p.setBrush(QColor(246, 235, 221));
    p.drawEllipse(QPointF(cx, cy), 0.84 * R, 0.84 * R);
    for (int i = 1; i <= 11; ++i) {
        const bool quarter = i % 3 == 0;
        QColor c = quarter ? Brand::red() : Brand::ink();
        if (!quarter) c.setAlphaF(0.35f);
        p.setBrush(c);
        const double r = quarter ? 3 : 1.7;
        p.drawEllipse(polar(cx, cy, 30.0 * i, 0.7 * R), r, r);
    }
    QPainterPath star;
    const QPointF sc(cx, cy - 0.68 * R);
    for (int k = 0; k < 10; ++k) {
        const QPointF pt = polar(sc.x(), sc.y(), 36.0 * k, k % 2 ? 2.8 : 6.4);
        k ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.setBrush(gold);
    p.drawPath(star);
    auto cap = [&](double lift) {
        QPainterPath path(polar(cx, cy, -60, 0.955 * R));
        path.quadTo(polar(cx, cy, -34, 1.1 * R + lift), polar(cx, cy, 0, 1.065 * R + lift));
        path.quadTo(polar(cx, cy, 34, 1.1 * R + lift), polar(cx, cy, 60, 0.955 * R));
        path.quadTo(polar(cx, cy, 49, 0.84 * R), polar(cx, cy, 38, 0.93 * R));
        path.quadTo(polar(cx, cy, 26, 0.8 * R), polar(cx, cy, 14, 0.93 * R));
        path.quadTo(polar(cx, cy, 2, 0.84 * R), polar(cx, cy, -10, 0.93 * R));
        path.quadTo(polar(cx, cy, -23, 0.8 * R), polar(cx, cy, -36, 0.93 * R));
        path.quadTo(polar(cx, cy, -48, 0.84 * R), polar(cx, cy, -60, 0.93 * R));
        path.closeSubpath();
        return path;
    };
    p.save();
    p.translate(0, 1.6);
    p.setBrush(QColor(213, 224, 238));
    p.drawPath(cap(0));
    p.restore();
    p.setBrush(Qt::white);
    p.drawPath(cap(0.6));
    // The holly at the top right, scaled to 0.8 about its centre and 4 to the right.
    const QPointF centre(w - Holly::width / 2 + 4, Holly::height / 2);
    Holly::paint(p, QRectF(centre.x() - 0.4 * Holly::width, centre.y() - 0.4 * Holly::height, 0.8 * Holly::width, 0.8 * Holly::height));
    p.restore();
}

// The dial, drawn once per scale.
const QImage& dialImage(double scale) {
    static QHash<int, QImage> cache;
    const int key = int(std::lround(scale * 100));
    auto it = cache.find(key);
    if (it == cache.end()) {
        QImage image(QSize(int(std::ceil(dialFrame.width() * scale)), int(std::ceil(dialFrame.height() * scale))),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.scale(scale, scale);
        paintDial(p, QRectF(QPointF(0, 0), dialFrame.size()));
        p.end();
        image.setDevicePixelRatio(scale);
        it = cache.insert(key, image);
    }
    return *it;
}

void paintHand(QPainter& p, const QRectF& face, double degrees, double length, double width, double tail, const QColor& color) {
    const double r = (face.width() * 0.5 - 6) * 0.84;
    p.save();
    p.translate(face.center());
    p.rotate(degrees);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(-width / 2, -length * r, width, (length + tail) * r), width / 2, width / 2);
    p.restore();
}

QFont dayFont(double scale = 1) {
    QFont f = ui::font(11.5 * scale, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.7 * scale);
    return f;
}

// A line of text centred in `box`, shrunk down to `least` of its size when it is too wide.
void centred(QPainter& p, const QString& text, QFont font, const QRectF& box, double least) {
    const double w = QFontMetricsF(font).horizontalAdvance(text);
    if (w > box.width() && w > 0) font.setPointSizeF(font.pointSizeF() * std::max(least, box.width() / w));
    p.setFont(font);
    p.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
}

} // namespace

ClockCard::ClockCard(DeskWidget::Handle& handle, Prefs& prefs, Lang& lang, std::function<void(QSizeF)> resize)
    : handle_(handle), prefs_(prefs), lang_(lang), resize_(std::move(resize)), hands_(prefs.clockHands()), tick_(this),
      frames_(this) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(size(hands_).toSize());
    // Said while the view is made, so the panel is placed at the face's size.
    if (resize_) resize_(size(hands_));
    tick_.setSingleShot(true);
    tick_.setTimerType(Qt::PreciseTimer);
    connect(&tick_, &QTimer::timeout, this, [this] { tick(); });
    // Thirty frames a second: the colon's 0.7 s fade and the hand's bounce stay smooth, at half
    // the cost of sixty (the fade runs for most of every second).
    frames_.setInterval(33);
    connect(&frames_, &QTimer::timeout, this, [this] { animate(); });
    shownWall_ = now();
    shownDay_ = ClockTime::dayLine(shownWall_, lang_.current());
    second_.moveTo(localSeconds(shownWall_, QTimeZone::systemTimeZone()));
    springFrom_ = springTo_ = second_.degrees();
    colonFrom_ = colonTo_ = colonOpacity(shownWall_);
    bag_.push_back(handle_.visible.subscribe([this](bool visible) { follow(visible); }));
    bool first = true;
    bag_.push_back(prefs_.clockHands.subscribe([this, first](bool hands) mutable {
        if (std::exchange(first, false)) return;
        setHands(hands);
    }));
    // One redraw on every language change, once the new language is in force.
    bag_.push_back(lang_.willChange.subscribe([this] { QTimer::singleShot(0, this, [this] {
        shownDay_ = ClockTime::dayLine(shownWall_, lang_.current());
        update();
    }); }));
}

ClockCard::~ClockCard() = default;

Card* ClockCard::makeCard(DeskWidget::Handle& handle, Prefs& prefs, Lang& lang, std::function<void(QSizeF)> resize) {
    auto* face = new ClockCard(handle, prefs, lang, std::move(resize));
    auto* card = new Card(handle, [&lang] { return localized(QStringLiteral("Hide Clock"), lang.current()); }, [&prefs] { prefs.clock = false; }, face);
    card->more = [&prefs, &lang] {
        const bool hands = prefs.clockHands();
        return std::optional<Card::Item>(Card::Item{
            localized(hands ? QStringLiteral("Show the Time in Numbers") : QStringLiteral("Show a Clock with Hands"), lang.current()),
            [&prefs] { prefs.clockHands = !prefs.clockHands(); }});
    };
    return card;
}

double ClockCard::now() const { return DeskWidgets::pretend.value_or(Clock::shared().wall()); }

void ClockCard::follow(bool visible) {
    // (Told before the handle holds the new value.)
    seen_ = visible;
    if (!visible) {
        tick_.stop();
        frames_.stop();
        return;
    }
    tick();
}

void ClockCard::schedule() {
    // Worked out afresh from the wall clock each time, so a suspend or a clock change is caught
    // at the next tick.
    const double wall = Clock::shared().wall();
    const double toNext = std::ceil(wall + 1e-3) - wall;
    tick_.start(std::clamp(int(std::lround(toNext * 1000)), 1, 1000));
}

QRect ClockCard::changing() const {
    if (hands_) return QRect(0, int(dialFrame.top()), width(), height() - int(dialFrame.top())).adjusted(0, 0, 0, 0) & rect();
    return numbersRow.toAlignedRect().adjusted(-2, -2, 2, 2);
}

void ClockCard::tick() {
    if (!seen_) return;
    const double wall = now();
    const double local = localSeconds(wall, QTimeZone::systemTimeZone());
    const double before = second_.degrees();
    const bool spring = second_.moveTo(local);
    springFrom_ = spring ? before : second_.degrees();
    springTo_ = second_.degrees();
    colonFrom_ = colonOpacity(shownWall_);
    colonTo_ = colonOpacity(wall);
    const bool moved = std::floor(wall) != std::floor(shownWall_);
    shownWall_ = wall;
    const QString day = ClockTime::dayLine(wall, lang_.current());
    if (day != shownDay_) {
        shownDay_ = day;
        lastDamage = rect();
        update();
    } else if (moved) {
        lastDamage = changing();
        update(lastDamage);
    }
    if (moved && (spring || colonFrom_ != colonTo_)) {
        animationStart_ = Clock::shared().media();
        frames_.start();
    }
    if (!DeskWidgets::pretend) schedule();
}

void ClockCard::animate() {
    const double t = Clock::shared().media() - animationStart_;
    if (t >= std::max(colonFade, secondSpring.settlingDuration())) frames_.stop();
    // The numbers face fades its colon only; the dial springs its second hand.
    if (!hands_ && !colonBox_.isEmpty())
        update(colonBox_.toAlignedRect().adjusted(-2, -2, 2, 2));
    else
        update(dialFrame.toAlignedRect().adjusted(-2, -2, 2, 2));
}

void ClockCard::setHands(bool hands) {
    if (hands == hands_) return;
    hands_ = hands;
    setFixedSize(size(hands_).toSize());
    if (resize_) resize_(size(hands_));
    update();
}

void ClockCard::paintFace(QPainter& p, bool hands, double wall, Language language, double secondDegrees, double colon,
                          QRectF* colonBox) {
    // Only what meets the painter's clip is worked out: a frame of the colon's fade asks for
    // the colon alone.
    const QRectF clip = p.hasClipping() ? p.clipBoundingRect() : QRectF(-1e6, -1e6, 2e6, 2e6);
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(wall)) * 1000, QTimeZone::systemTimeZone());
    const ClockTime t(local.time(), language);
    auto day = [&] { return ClockTime::dayLine(wall, language); };
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (!hands) {
        QFont big = ui::serifFont(64, QFont::DemiBold);
        QFont small = ui::font(13, QFont::Bold);
        const QString ampm = t.ampm ? tw::locale(language).toUpper(*t.ampm) : QString();
        auto widthAt = [&](double s) {
            QFont b = big, a = small;
            b.setPointSizeF(big.pointSizeF() * s);
            a.setPointSizeF(small.pointSizeF() * s);
            const QFontMetricsF m(b);
            double w = m.horizontalAdvance(t.hour + QStringLiteral(":") + t.minute);
            if (!ampm.isEmpty()) w += 6 + QFontMetricsF(a).horizontalAdvance(ampm);
            return w;
        };
        const double full = widthAt(1);
        const double s = full > numbersRow.width() ? std::max(0.6, numbersRow.width() / full) : 1.0;
        big.setPointSizeF(big.pointSizeF() * s);
        small.setPointSizeF(small.pointSizeF() * s);
        const QFontMetricsF m(big);
        const double baseline = numbersRow.top() + (numbersRow.height() - m.height()) / 2 + m.ascent();
        double x = numbersRow.left() + (numbersRow.width() - widthAt(s)) / 2;
        p.setFont(big);
        p.setPen(Brand::ink());
        p.drawText(QPointF(x, baseline), t.hour);
        x += m.horizontalAdvance(t.hour);
        QColor red = Brand::red();
        red.setAlphaF(float(colon));
        p.setPen(red);
        p.drawText(QPointF(x, baseline - 5), QStringLiteral(":"));
        if (colonBox) *colonBox = QRectF(x, baseline - 5 - m.ascent(), m.horizontalAdvance(QStringLiteral(":")), m.height());
        x += m.horizontalAdvance(QStringLiteral(":"));
        p.setPen(Brand::ink());
        p.drawText(QPointF(x, baseline), t.minute);
        x += m.horizontalAdvance(t.minute);
        if (!ampm.isEmpty()) {
            p.setFont(small);
            p.setPen(Brand::red());
            p.drawText(QPointF(x + 6, baseline), ampm);
        }
        p.setPen(Brand::red());
        const QRectF dayBox(numbersRow.left(), numbersRow.bottom() + 2, numbersRow.width(), 20);
        if (clip.intersects(dayBox)) centred(p, day(), dayFont(), dayBox, 0.7);
        // The holly at the top right, scaled to 0.86 about its centre, moved by (−8, 4).
        const QPointF c(262 - Holly::width / 2 - 8, Holly::height / 2 + 4);
        Holly::paint(p, QRectF(c.x() - 0.43 * Holly::width, c.y() - 0.43 * Holly::height, 0.86 * Holly::width, 0.86 * Holly::height));
        return;
    }
    const double scale = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    p.drawImage(dialFrame.topLeft(), dialImage(scale));
    const double ls = localSeconds(wall, QTimeZone::systemTimeZone());
    paintHand(p, dialFrame, ls / 120, 0.44, 5.4, 0.1, Brand::ink());
    paintHand(p, dialFrame, ls / 10, 0.64, 4, 0.1, Brand::ink());
    paintHand(p, dialFrame, secondDegrees, 0.72, 1.6, 0.2, Brand::red());
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    p.drawEllipse(dialFrame.center(), 4.5, 4.5);
    p.setBrush(Brand::ink());
    p.drawEllipse(dialFrame.center(), 1.7, 1.7);
    QString time = t.hour + QStringLiteral(":") + t.minute;
    if (t.ampm) time += u' ' + *t.ampm;
    p.setPen(Brand::ink());
    const QRectF text(14, dialFrame.bottom() + 8, 174, 24);
    centred(p, time, ui::serifFont(19, QFont::DemiBold), text, 1);
    p.setPen(Brand::red());
    const QRectF dayBox(14, text.bottom() + 1, 174, 20);
    if (clip.intersects(dayBox)) centred(p, day(), dayFont(), dayBox, 0.7);
}

void ClockCard::paintEvent(QPaintEvent*) {
    ++paints;
    // A line for the desktop tests, in the style of the engine's trace: the paints so far, at
    // most four times a second, so a clock that stopped painting writes no more lines.
    static const bool trace = !qEnvironmentVariableIsEmpty("TINDLEWICK_DESK_TRACE");
    if (trace) {
        const double at = Clock::shared().media();
        if (at - tracedAt_ >= 0.25) {
            tracedAt_ = at;
            std::fprintf(stderr, "Tindlewick desk: clock paints %d\n", paints);
        }
    }
    QPainter p(this);
    double second = second_.degrees(), colon = colonTo_;
    if (frames_.isActive()) {
        const double t = Clock::shared().media() - animationStart_;
        second = springFrom_ + (springTo_ - springFrom_) * secondSpring.progress(t);
        const double k = timingCurve(Timing::easeInEaseOut, t / colonFade);
        colon = colonFrom_ + (colonTo_ - colonFrom_) * k;
    }
    paintFace(p, hands_, shownWall_, lang_.current(), second, colon, &colonBox_);
}

} // namespace tw
