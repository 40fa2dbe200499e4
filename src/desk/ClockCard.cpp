#include "desk/ClockCard.h"

#include "app/Look.h"
#include "app/Prefs.h"
#include "desk/Card.h"
#include "desk/DeskWidgets.h"
#include "desk/Holly.h"
#include "gfx/Animation.h"
#include "platform/Clock.h"
#include "platform/x11/DeskPanel.h"
#include "ui/Fonts.h"

#include <QGlyphRun>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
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

// A hand of the dial, pointing up before it turns by `degrees` about the dial's centre.
QRectF handShape(const QRectF& face, double length, double width, double tail) {
    const double r = (face.width() * 0.5 - 6) * 0.84;
    return {-width / 2, -length * r, width, (length + tail) * r};
}

void paintHand(QPainter& p, const QRectF& face, double degrees, double length, double width, double tail, const QColor& color) {
    p.save();
    p.translate(face.center());
    p.rotate(degrees);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(handShape(face, length, width, tail), width / 2, width / 2);
    p.restore();
}

// The three hands with the two dots over their centre, for the local time `ls` (seconds) and the
// second hand at `secondDegrees`; `bounds` (when given) learns what they cover.
void paintHands(QPainter* p, double ls, double secondDegrees, QRectF* bounds = nullptr) {
    struct Hand {
        double degrees, length, width, tail;
        QColor color;
    };
    const Hand hands[] = {{ls / 120, 0.44, 5.4, 0.1, Brand::ink()},
                          {ls / 10, 0.64, 4, 0.1, Brand::ink()},
                          {secondDegrees, 0.72, 1.6, 0.2, Brand::red()}};
    for (const Hand& h : hands) {
        if (p) paintHand(*p, dialFrame, h.degrees, h.length, h.width, h.tail, h.color);
        if (bounds) {
            QTransform turn;
            turn.translate(dialFrame.center().x(), dialFrame.center().y());
            turn.rotate(h.degrees);
            *bounds |= turn.mapRect(handShape(dialFrame, h.length, h.width, h.tail));
        }
    }
    if (bounds) *bounds |= QRectF(dialFrame.center() - QPointF(4.5, 4.5), QSizeF(9, 9));
    if (!p) return;
    p->setPen(Qt::NoPen);
    p->setBrush(gold);
    p->drawEllipse(dialFrame.center(), 4.5, 4.5);
    p->setBrush(Brand::ink());
    p->drawEllipse(dialFrame.center(), 1.7, 1.7);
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

// The numbers face of one minute, laid out once: its texts, their fonts and where they stand.
// Outside the unnamed namespace, as the card's Face keeps one.
struct NumbersLayout {
    QFont big, small;
    QString hour, minute, ampm;
    double baseline = 0, hourX = 0, colonX = 0, minuteX = 0, ampmX = 0;
    QRectF colonBox;
    // The colon's glyphs, shaped once: its fade draws them a dozen times a second. Placed from
    // the top of their line, `colonAscent` above the baseline.
    QList<QGlyphRun> colon;
    double colonAscent = 0;
};

namespace {

NumbersLayout layNumbers(const ClockTime& t, Language language) {
    NumbersLayout n;
    n.big = ui::serifFont(64, QFont::DemiBold);
    n.small = ui::font(13, QFont::Bold);
    n.hour = t.hour;
    n.minute = t.minute;
    n.ampm = t.ampm ? tw::locale(language).toUpper(*t.ampm) : QString();
    auto widthAt = [&](double s) {
        QFont b = n.big, a = n.small;
        b.setPointSizeF(n.big.pointSizeF() * s);
        a.setPointSizeF(n.small.pointSizeF() * s);
        const QFontMetricsF m(b);
        double w = m.horizontalAdvance(t.hour + QStringLiteral(":") + t.minute);
        if (!n.ampm.isEmpty()) w += 6 + QFontMetricsF(a).horizontalAdvance(n.ampm);
        return w;
    };
    const double full = widthAt(1);
    const double s = full > numbersRow.width() ? std::max(0.6, numbersRow.width() / full) : 1.0;
    n.big.setPointSizeF(n.big.pointSizeF() * s);
    n.small.setPointSizeF(n.small.pointSizeF() * s);
    const QFontMetricsF m(n.big);
    n.baseline = numbersRow.top() + (numbersRow.height() - m.height()) / 2 + m.ascent();
    n.hourX = numbersRow.left() + (numbersRow.width() - widthAt(s)) / 2;
    n.colonX = n.hourX + m.horizontalAdvance(t.hour);
    const double colonWidth = m.horizontalAdvance(QStringLiteral(":"));
    n.colonBox = QRectF(n.colonX, n.baseline - 5 - m.ascent(), colonWidth, m.height());
    n.minuteX = n.colonX + colonWidth;
    n.ampmX = n.minuteX + m.horizontalAdvance(t.minute) + 6;
    QTextLayout colon(QStringLiteral(":"), n.big);
    colon.beginLayout();
    const QTextLine line = colon.createLine();
    colon.endLayout();
    n.colon = colon.glyphRuns();
    n.colonAscent = line.ascent();
    return n;
}

void paintColon(QPainter& p, const NumbersLayout& n, double colon) {
    QColor red = Brand::red();
    red.setAlphaF(float(colon));
    p.setPen(red);
    // The same pixels as the text drawn at its baseline, without shaping it again.
    for (const QGlyphRun& run : n.colon) p.drawGlyphRun(QPointF(n.colonX, n.baseline - 5 - n.colonAscent), run);
}

// The whole face, or the still face (all but the colon or the hands), for `wall`. The numbers
// face is drawn from `numbers` when given (laid out for the same minute), else laid out here.
void paintWhole(QPainter& p, bool hands, double wall, Language language, double secondDegrees, double colon,
                const NumbersLayout* numbers, bool still, QRectF* colonBox) {
    // Only what meets the painter's clip is worked out: a frame of the colon's fade asks for
    // the colon alone.
    const QRectF clip = p.hasClipping() ? p.clipBoundingRect() : QRectF(-1e6, -1e6, 2e6, 2e6);
    auto day = [&] { return ClockTime::dayLine(wall, language); };
    auto time = [&] {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(wall)) * 1000, QTimeZone::systemTimeZone());
        return ClockTime(local.time(), language);
    };
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (!hands) {
        const NumbersLayout n = numbers ? *numbers : layNumbers(time(), language);
        p.setFont(n.big);
        p.setPen(Brand::ink());
        p.drawText(QPointF(n.hourX, n.baseline), n.hour);
        if (!still) paintColon(p, n, colon);
        if (colonBox) *colonBox = n.colonBox;
        p.setPen(Brand::ink());
        p.drawText(QPointF(n.minuteX, n.baseline), n.minute);
        if (!n.ampm.isEmpty()) {
            p.setFont(n.small);
            p.setPen(Brand::red());
            p.drawText(QPointF(n.ampmX, n.baseline), n.ampm);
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
    if (!still) paintHands(&p, localSeconds(wall, QTimeZone::systemTimeZone()), secondDegrees);
    const QRectF text(14, dialFrame.bottom() + 8, 174, 24);
    const QRectF dayBox(14, text.bottom() + 1, 174, 20);
    if (clip.intersects(text)) {
        const ClockTime t = time();
        QString shown = t.hour + QStringLiteral(":") + t.minute;
        if (t.ampm) shown += u' ' + *t.ampm;
        p.setPen(Brand::ink());
        centred(p, shown, ui::serifFont(19, QFont::DemiBold), text, 1);
    }
    p.setPen(Brand::red());
    if (clip.intersects(dayBox)) centred(p, day(), dayFont(), dayBox, 0.7);
}

} // namespace

// The face as last painted whole, and the picture of its still part where things move.
struct ClockCard::Face {
    bool hands = false;
    double scale = 1;
    double wall = 0;
    Language language = Language::english;
    NumbersLayout numbers;
    // Where the colon or the hands move, in the view's coordinates; empty when a repaint of it
    // alone cannot match the whole face's (it meets the card's rounded corners, or falls between
    // device pixels).
    QRect box;
    // The still face (the card's cream under it) over `box`, made at the first repaint of the
    // box alone.
    QImage still;
    // The box as one step shows it, for put (kept for its storage).
    QImage step;
};

ClockCard::ClockCard(DeskWidget::Handle& handle, Prefs& prefs, Lang& lang, std::function<void(QSizeF)> resize)
    : handle_(handle), prefs_(prefs), lang_(lang), resize_(std::move(resize)), hands_(prefs.clockHands()), tick_(this),
      frames_(this) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(size(hands_).toSize());
    // Said while the view is made, so the panel is placed at the size it keeps.
    if (resize_) resize_(size(hands_));
    tick_.setSingleShot(true);
    tick_.setTimerType(Qt::PreciseTimer);
    connect(&tick_, &QTimer::timeout, this, [this] { tick(); });
    connect(&frames_, &QTimer::timeout, this, [this] { animate(); });
    put = [this](const QImage& picture, QPoint at) {
        auto* panel = qobject_cast<DeskPanel*>(window());
        return panel && panel->put(picture, at);
    };
    pace();
    shownWall_ = now();
    shownDay_ = ClockTime::dayLine(shownWall_, lang_.current());
    second_.moveTo(localSeconds(shownWall_, QTimeZone::systemTimeZone()));
    springFrom_ = springTo_ = secondShown_ = second_.degrees();
    colonFrom_ = colonTo_ = colonShown_ = colonOpacity(shownWall_);
    paintHands(nullptr, localSeconds(shownWall_, QTimeZone::systemTimeZone()), secondShown_, &handsShown_);
    bag_.push_back(handle_.visible.subscribe([this](bool visible) { follow(visible); }));
    bool first = true;
    bag_.push_back(prefs_.clockHands.subscribe([this, first](bool hands) mutable {
        if (std::exchange(first, false)) return;
        setHands(hands);
    }));
    // One redraw on every language change, once the new language is in force.
    bag_.push_back(lang_.willChange.subscribe([this] { QTimer::singleShot(0, this, [this] {
        shownDay_ = ClockTime::dayLine(shownWall_, lang_.current());
        repaintAsked_ = true;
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

void ClockCard::pace() {
    // The colon fades in steps a fifteenth of a second apart: a 0.7 s fade that looks smooth, at
    // half the cost of thirty (it runs for most of every second). The hand's bounce is short and
    // quick, and keeps thirty.
    frames_.setInterval(hands_ ? 33 : 67);
}

QRect ClockCard::changing() const {
    if (hands_) return QRect(0, int(dialFrame.top()), width(), height() - int(dialFrame.top())) & rect();
    return numbersRow.toAlignedRect().adjusted(-2, -2, 2, 2);
}

void ClockCard::moveHands() {
    // The hands' old place and their new one.
    QRectF now;
    paintHands(nullptr, localSeconds(shownWall_, QTimeZone::systemTimeZone()), secondShown_, &now);
    const QRect damage = (handsShown_ | now).toAlignedRect().adjusted(-2, -2, 2, 2);
    handsShown_ = now;
    redraw(damage);
}

void ClockCard::redraw(const QRect& damage) {
    lastDamage = damage;
    repaintAsked_ = true;
    update(damage);
}

bool ClockCard::putColon() {
    // Only over a still face painted whole for this face and scale, with no repaint on its way
    // (a new minute's face is painted first).
    const double scale = devicePixelRatioF();
    if (!put || repaintAsked_ || !face_ || face_->hands || hands_ || face_->scale != scale || face_->box.isEmpty() ||
        !isVisible())
        return false;
    const QRect& box = face_->box;
    QImage& step = face_->step;
    if (step.isNull()) {
        step = QImage(QSize(int(std::lround(box.width() * scale)), int(std::lround(box.height() * scale))),
                      QImage::Format_ARGB32_Premultiplied);
        step.setDevicePixelRatio(scale);
    }
    {
        QPainter p(&step);
        p.translate(-box.topLeft());
        paintMoving(p);
    }
    if (!put(step, mapTo(window(), box.topLeft()))) return false;
    ++puts;
    return true;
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
    // The texts change with the minute (the day only at midnight, a whole minute everywhere).
    const bool minute = std::floor(wall / 60) != std::floor(shownWall_ / 60);
    shownWall_ = wall;
    secondShown_ = springFrom_;
    colonShown_ = colonFrom_;
    const QString day = minute ? ClockTime::dayLine(wall, lang_.current()) : shownDay_;
    if (day != shownDay_) {
        shownDay_ = day;
        redraw(rect());
    } else if (minute) {
        redraw(changing());
    } else if (moved && hands_) {
        // The hour and minute hands creep on every second; the second hand starts its step.
        moveHands();
    }
    // The colon starts its fade and the second hand its step; each frame repaints what moved.
    if (moved && (spring || colonFrom_ != colonTo_)) {
        animationStart_ = Clock::shared().media();
        frames_.start();
    }
    if (!DeskWidgets::pretend) schedule();
}

void ClockCard::animate() {
    const double t = Clock::shared().media() - animationStart_;
    const double lasting = hands_ ? secondSpring.settlingDuration() : colonFade;
    const bool done = t >= lasting;
    if (done) frames_.stop();
    // The numbers face fades its colon only; the dial springs its second hand.
    if (hands_) {
        secondShown_ = done ? springTo_ : springFrom_ + (springTo_ - springFrom_) * secondSpring.progress(t);
        moveHands();
        return;
    }
    const double colon = done ? colonTo_ : colonFrom_ + (colonTo_ - colonFrom_) * timingCurve(Timing::easeInEaseOut, t / colonFade);
    // A step that changes nothing on screen paints nothing.
    if (colon == colonShown_) return;
    colonShown_ = colon;
    if (putColon()) return;
    if (face_ && !face_->hands)
        redraw(face_->numbers.colonBox.toAlignedRect().adjusted(-2, -2, 2, 2));
    else
        redraw(changing());
}

void ClockCard::setHands(bool hands) {
    if (hands == hands_) return;
    hands_ = hands;
    frames_.stop();
    pace();
    secondShown_ = springTo_;
    colonShown_ = colonTo_;
    setFixedSize(size(hands_).toSize());
    if (resize_) resize_(size(hands_));
    repaintAsked_ = true;
    update();
}

void ClockCard::paintFace(QPainter& p, bool hands, double wall, Language language, double secondDegrees, double colon,
                          QRectF* colonBox) {
    paintWhole(p, hands, wall, language, secondDegrees, colon, nullptr, false, colonBox);
}

void ClockCard::paintMoving(QPainter& p) {
    // The still face under them from its picture, then them. The picture replaces what lies
    // beneath, so the pixels are those of a whole repaint.
    const double scale = face_->scale;
    if (face_->still.isNull()) {
        const QRect& box = face_->box;
        face_->still = QImage(QSize(int(std::lround(box.width() * scale)), int(std::lround(box.height() * scale))),
                              QImage::Format_ARGB32_Premultiplied);
        face_->still.setDevicePixelRatio(scale);
        face_->still.fill(Brand::cream());
        QPainter q(&face_->still);
        q.translate(-box.topLeft());
        paintWhole(q, face_->hands, face_->wall, face_->language, 0, 0, &face_->numbers, true, nullptr);
    }
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(face_->box.topLeft(), face_->still);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (hands_)
        paintHands(&p, localSeconds(shownWall_, QTimeZone::systemTimeZone()), secondShown_);
    else
        paintColon(p, face_->numbers, colonShown_);
}

void ClockCard::paintEvent(QPaintEvent* event) {
    ++paints;
    for (const QRect& r : event->region()) paintedArea += (long long)r.width() * r.height();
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
    repaintAsked_ = false;
    QPainter p(this);
    const double scale = devicePixelRatioF();
    // Only the colon or the hands, over the still face.
    if (face_ && face_->hands == hands_ && face_->scale == scale && !face_->box.isEmpty() &&
        face_->box.contains(event->region().boundingRect())) {
        paintMoving(p);
        return;
    }
    // The whole face, laid out anew.
    auto face = std::make_unique<Face>();
    face->hands = hands_;
    face->scale = scale;
    face->wall = shownWall_;
    face->language = lang_.current();
    if (!hands_) {
        const QDateTime local =
            QDateTime::fromMSecsSinceEpoch(qint64(std::floor(shownWall_)) * 1000, QTimeZone::systemTimeZone());
        face->numbers = layNumbers(ClockTime(local.time(), face->language), face->language);
    }
    paintWhole(p, hands_, shownWall_, face->language, secondShown_, colonShown_, hands_ ? nullptr : &face->numbers,
               false, nullptr);
    face->box = hands_ ? QRectF(dialFrame.center() - QPointF(50, 50), QSizeF(100, 100)).toAlignedRect()
                       : face->numbers.colonBox.toAlignedRect().adjusted(-2, -2, 2, 2);
    // The box must lie on the card's flat cream, and on whole device pixels of the window.
    const int c = int(std::ceil(Card::corner));
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    bool flat = inside.contains(face->box);
    for (const QRect& corner : {QRect(0, 0, c, c), QRect(width() - c, 0, c, c), QRect(0, height() - c, c, c),
                                QRect(width() - c, height() - c, c, c)})
        if (corner.intersects(face->box)) flat = false;
    const QPointF at = QPointF(mapTo(window(), face->box.topLeft())) * scale;
    if (!flat || at.x() != std::round(at.x()) || at.y() != std::round(at.y()) || scale != std::round(scale)) face->box = QRect();
    face_ = std::move(face);
}

} // namespace tw
