/*
 * Draws the record player's card with its turntable, bars, song texts, progress line and buttons,
 * and passes clicks on to NowPlaying. Subscriptions copy the track, playing flag, cover and
 * visibility into members, which painting then reads. settle() and follow() keep a display link
 * running while the card is seen and music plays or the motion still settles; its ticks enter
 * frame(), which advances the motion and asks for a repaint of the moving parts. Texts are wrapped
 * in relayout(), outside painting. Screen readers reach the buttons through accessible interfaces
 * that end in the same act() as the mouse.
 */
#include "toys/RecordPlayerCard.h"

#include "app/Look.h"
#include "app/Prefs.h"
#include "desk/Card.h"
#include "gfx/Blur.h"
#include "platform/Clock.h"
#include "platform/DisplayLink.h"
#include "platform/MainQueue.h"
#include "ui/Fonts.h"
#include "ui/Symbols.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QHash>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <functional>

namespace tw {
namespace {

// Seconds from the Unix epoch to 1 January 2001, the moment the bars' wave counts from.
constexpr double referenceDate = 978307200;
// How long the platter coasts and the arm swings home after the music stops.
constexpr double settling = 4;
// The text column ends at 282 + 128 = 410, which leaves 20 of the 430 points in
// RecordPlayer::cardSize.
constexpr double column = 282, columnWidth = 128, top = 16;
// Half of the 46-point disc that playDisc() draws with its own numbers: change both together, or
// the clickable circle and the picture part.
constexpr double playRadius = 23;

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// The play button's red disc with its red shadow, drawn once per scale.
const QImage& playDisc(double scale) {
    // Keyed by the scale in hundredths, so 1.25 is stored under 125. Entries stay for the life of
    // the process, and the reference returned is good only until a later insert, so callers use it
    // at once.
    static QHash<int, QImage> cache;
    const int key = int(std::lround(scale * 100));
    auto it = cache.find(key);
    if (it == cache.end()) {
        const double room = 24; // the shadow's blur and drop around the 46-point disc
        // The picture is 46 + 2 * 24 = 94 points a side, which makes 188 pixels at scale 2.
        const QSize pixels(int(std::ceil((46 + 2 * room) * scale)), int(std::ceil((46 + 2 * room) * scale)));
        QImage disc(pixels, QImage::Format_ARGB32_Premultiplied);
        disc.fill(Qt::transparent);
        {
            // The block around this painter ends it before shadowImage() reads the disc.
            QPainter p(&disc);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(scale, scale);
            p.setPen(Qt::NoPen);
            p.setBrush(Brand::red());
            p.drawEllipse(QPointF(room + 23, room + 23), 23, 23);
        }
        int margin = 0;
        const QImage shadow = shadowImage(disc, 8 * scale / 2, withAlpha(Brand::red(), 0.34), &margin);
        QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        // The shift by the margin lays the shadow back over the disc, and 6 * scale then drops it
        // by 6 points.
        p.drawImage(QPointF(-margin, -margin + 6 * scale), shadow);
        p.drawImage(QPointF(0, 0), disc);
        p.end();
        // Set after the painting: the painter above works in pixels, and a ratio set earlier would
        // make it scale the offsets a second time.
        out.setDevicePixelRatio(scale);
        it = cache.insert(key, out);
    }
    return *it;
}

// A child widget covering `frame` of its parent (rounded outwards to whole points) that paints
// all of it with `paint` (in the parent's coordinates) and lets the mouse through to the parent.
class OpaqueView final : public QWidget {
public:
    OpaqueView(QWidget* parent, const QRectF& frame, std::function<void(QPainter&)> paint)
        : QWidget(parent), paint_(std::move(paint)) {
        // Qt then leaves out the parent's painting beneath this child, so a turntable frame does
        // not redraw the card under it. In return `paint` must fill the whole rectangle, or stale
        // pixels stay.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(frame.toAlignedRect());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Moves the origin to the parent's: a point at pos() in the parent's coordinates lands on
        // this widget's own corner.
        p.translate(-pos());
        paint_(p);
    }

private:
    std::function<void(QPainter&)> paint_;
};

// One of the card's painted buttons as a screen reader finds it: a button with a name, its place
// on the screen and the press action, which does what a click does.
class ButtonAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ButtonAccessible(RecordPlayerCard* card, RecordPlayerCard::Target target) : card_(card), target_(target) {}

    bool isValid() const override { return card_; }
    // A painted button has no QObject behind it, so Qt cannot look its interface up by object;
    // CardAccessible registers it and finds it by id instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return card_ ? card_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return card_ ? QAccessible::queryAccessibleInterface(card_) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && card_ ? card_->buttonName(target_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    // Screen readers expect screen coordinates: the corner is mapped from the card to the screen,
    // while the size stays as it is.
    QRect rect() const override {
        if (!card_) return {};
        const QRect r = card_->targetRect(target_).toAlignedRect();
        return QRect(card_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.invisible = !card_ || !card_->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && card_) card_->act(target_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Turns null when the card is destroyed. An interface that a screen reader still holds then
    // reports itself invalid, and its press does nothing.
    QPointer<RecordPlayerCard> card_;
    RecordPlayerCard::Target target_;
};

// The card holds its three buttons as children; its painted turntable is no control of its own.
class CardAccessible final : public QAccessibleWidget {
public:
    // Registering hands the interfaces to Qt's accessibility cache, so they are deleted by id in
    // the destructor and not directly. The ids follow the order of RecordPlayerCard::buttons, and
    // renamed() relies on a child's index being its index there.
    explicit CardAccessible(RecordPlayerCard* card) : QAccessibleWidget(card, QAccessible::Grouping) {
        for (const RecordPlayerCard::Target t : RecordPlayerCard::buttons)
            ids_.push_back(QAccessible::registerAccessibleInterface(new ButtonAccessible(card, t)));
    }
    ~CardAccessible() override {
        for (const QAccessible::Id id : ids_) QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return int(ids_.size()); }
    QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < childCount() ? QAccessible::accessibleInterface(ids_[std::size_t(index)]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child) return i;
        return -1;
    }
    // The point is in screen coordinates, as is the rect() it is tested against.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (child(i)->rect().contains(x, y)) return child(i);
        return nullptr;
    }

private:
    std::vector<QAccessible::Id> ids_;
};

// Qt passes the class name with its namespace. If either is renamed, this string must follow, or
// the card gets a plain widget interface without its buttons. Null leaves other classes to the
// other factories.
QAccessibleInterface* cardAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("tw::RecordPlayerCard") && object && object->isWidgetType())
        return new CardAccessible(static_cast<RecordPlayerCard*>(object));
    return nullptr;
}

} // namespace

// Breaks the text into lines once and keeps them for paint(). The result tells whether a layout
// was made: the same text, font, width and limit return false and keep the old lines.
bool TextBlock::set(const QString& text, const QFont& font, double width, int maxLines) {
    if (text == text_ && font == font_ && width == width_ && maxLines == maxLines_) return false;
    text_ = text;
    font_ = font;
    width_ = width;
    maxLines_ = maxLines;
    lines_.clear();
    const QFontMetricsF m(font);
    lineHeight_ = m.lineSpacing();
    ascent_ = m.ascent();
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width has to be set first, since it decides how much text the line takes and so what
        // textLength() gives below.
        line.setLineWidth(width);
        // With a limit of 3, the third pass finds two lines stored and 2 + 1 == 3, so it takes
        // everything from its start to the end of the text. A limit of 1 does so on the first
        // pass.
        if (lines_.size() + 1 == maxLines) {
            // The last line allowed holds the rest, cut with an ellipsis when it does not fit.
            lines_ << m.elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width);
            break;
        }
        lines_ << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return true;
}

void TextBlock::paint(QPainter& p, QPointF topLeft, const QColor& color) const {
    p.setFont(font_);
    p.setPen(color);
    // drawText() wants the baseline, so the ascent is added to the top of the line.
    for (int i = 0; i < lines_.size(); ++i) p.drawText(QPointF(topLeft.x(), topLeft.y() + i * lineHeight_ + ascent_), lines_[i]);
}

RecordPlayerCard::RecordPlayerCard(NowPlaying& np, Published<bool>& visible, Lang& lang, QWidget* parent)
    : QWidget(parent), np_(np), visible_(visible), lang_(lang), track_(np.track()), playing_(np.playing()), cover_(np.artwork()),
      seen_(visible()), self_(std::make_shared<RecordPlayerCard*>(this)) {
    // The static's initialiser runs once for the process, however many cards are made.
    static const bool factory = [] {
        QAccessible::installFactory(cardAccessible);
        return true;
    }();
    (void)factory;
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(int(width), int(height));
    // Without tracking, Qt sends moves only while a button is held, and the hover colour would not
    // follow the pointer.
    setMouseTracking(true);
    turntable_ = new OpaqueView(this, deckFrame(), [this](QPainter& p) { paintTurntable(p); });
    statusFont_ = ui::font(10.5, QFont::Bold);
    statusFont_.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    // What a frame repaints, made once: the three rectangles never move.
    damage_ = QRegion(turntable_->geometry());
    // This rectangle and the next must stay the same as those frame() updates, or frameDamage()
    // would report another region than the one repainted. The extra point on each side leaves room
    // for smoothed edges.
    damage_ += barsFrame().toAlignedRect().adjusted(-1, -1, 1, 1);
    damage_ += progressFrame().toAlignedRect().adjusted(-1, -1, 1, 1);
    relayout();
    // The first look: the motion's first step, drawn once; the frames start when it moves.
    frame();
    bag_.push_back(np_.track.subscribe([this](const std::optional<NowPlaying::Track>& t) {
        // An equal track changes neither the texts nor the progress line's presence, so the layout
        // and the full repaint are skipped.
        if (t == track_) return;
        track_ = t;
        relayout();
        update();
    }));
    bag_.push_back(np_.playing.subscribe([this](bool on) {
        if (on == playing_) return;
        playing_ = on;
        settle();
        update();
        // Of the three names only the play button's depends on the playing flag.
        renamed(false);
    }));
    bag_.push_back(np_.artwork.subscribe([this](const std::optional<QImage>& cover) {
        cover_ = cover;
        // The cover is drawn by the turntable alone, so the rest of the card is left as it is.
        turntable_->update();
    }));
    bag_.push_back(visible_.subscribe([this](bool on) {
        seen_ = on;
        follow();
    }));
    // Once the new language is in force, the texts are laid out again.
    std::weak_ptr<RecordPlayerCard*> weak = self_;
    // The timer has no receiver that would cancel it, so the weak handle is what keeps it off a
    // card deleted before it fires. A language change touches the three button names, hence
    // renamed(true).
    bag_.push_back(lang_.willChange.subscribe([weak] {
        QTimer::singleShot(0, [weak] {
            if (auto self = weak.lock()) {
                (*self)->relayout();
                (*self)->update();
                (*self)->renamed(true);
            }
        });
    }));
    settle();
}

RecordPlayerCard::~RecordPlayerCard() {
    if (link_) link_->invalidate();
}

// The label is a function, so it is made in the language current when it is asked for. Both
// functions hold references: `lang` and `prefs` must outlive the card.
Card* RecordPlayerCard::makeCard(DeskWidget::Handle& deck, NowPlaying& np, Prefs& prefs, Lang& lang, double margin) {
    auto* view = new RecordPlayerCard(np, deck.visible, lang);
    // The menu turns the setting off; the visibility rule then hides the panel.
    return new Card(deck, [&lang] { return localized(QStringLiteral("Hide Record Player"), lang.current()); },
                    [&prefs] { prefs.recordPlayer = false; }, view, margin);
}

// Keeps the frames going for a while after the music stops. Say it pauses at 0 s, plays at 1 s and
// pauses at 2 s: the first wait ends at 4 s, finds a newer number and does nothing; the last sets
// settled_ at 6 s and follow() then stops the link.
void RecordPlayerCard::settle() {
    // Each change of the playing flag starts the settling anew; the wait of an older one ends
    // without effect.
    const unsigned mine = ++settling_;
    if (playing_) {
        settled_ = false;
        follow();
        return;
    }
    std::weak_ptr<RecordPlayerCard*> weak = self_;
    MainQueue::shared().after(settling, [weak, mine] {
        auto self = weak.lock();
        if (!self || (*self)->settling_ != mine) return;
        (*self)->settled_ = true;
        (*self)->follow();
    });
    follow();
}

// Brings the display link in line with the state and may be called at any time, as it does nothing
// when they already agree. A card hidden while settling loses its link at once; shown again before
// the wait ends, it gets a new one. The use of link_ below relies on running() being true exactly
// when a link exists.
void RecordPlayerCard::follow() {
    const bool run = seen_ && (playing_ || !settled_);
    if (run == running()) return;
    if (!run) {
        link_->invalidate();
        link_.reset();
        return;
    }
    std::weak_ptr<RecordPlayerCard*> weak = self_;
    link_ = DisplayLink::make(0, [weak](DisplayLink&) {
        if (auto self = weak.lock()) (*self)->frame();
    });
    link_->setPreferredFrameRateRange({30, 30, 30});
}

double RecordPlayerCard::progressNow() const {
    // Written as a negation so that a NaN duration is turned away along with zero and negative
    // ones.
    if (!track_ || !(track_->duration > 0)) return 0;
    const double p = np_.elapsed(Clock::shared().wall()) / track_->duration;
    // 45 s into a 180 s song gives 0.25. A position past the end is held at 1, and one before the
    // start at 0.
    return std::isfinite(p) ? std::clamp(p, 0.0, 1.0) : 0;
}

// Takes the moment's progress, pose and wave time once and stores them, so a repaint between two
// frames, for a hover or a press, shows the same moment as the last frame.
void RecordPlayerCard::frame() {
    ++frames;
    progress_ = progressNow();
    pose_ = motion_.step(Clock::shared().media(), playing_, progress_);
    eqTime_ = Clock::shared().wall() - referenceDate;
    turntable_->update();
    update(barsFrame().toAlignedRect().adjusted(-1, -1, 1, 1));
    update(progressFrame().toAlignedRect().adjusted(-1, -1, 1, 1));
}

QRegion RecordPlayerCard::frameDamage() const { return damage_; }

QString RecordPlayerCard::titleText() const {
    return track_ ? track_->title : localized(QStringLiteral("Ready when you are"), lang_.current());
}

// Falls through in order: the hint when there is no track, then the artist, the player's own name,
// the fixed name for a Spotify source, and at last an empty text.
QString RecordPlayerCard::subtitleText() const {
    if (!track_) return localized(QStringLiteral("Press play, or start a song in your music player."), lang_.current());
    if (!track_->artist.isEmpty()) return track_->artist;
    // A track without an artist names its player, by the player's own name where it gives one.
    const QString identity = np_.identity();
    if (!identity.isEmpty()) return identity;
    return track_->source == NowPlaying::Source::spotify ? QStringLiteral("Spotify") : QString();
}

// The play button is named after what a press would do, so it reads Pause while music plays. The
// deck and none have no name.
QString RecordPlayerCard::buttonName(Target button) const {
    const Language l = lang_.current();
    switch (button) {
    case Target::play: return localized(playing_ ? QStringLiteral("Pause") : QStringLiteral("Play"), l);
    case Target::previous: return localized(QStringLiteral("Previous song"), l);
    case Target::next: return localized(QStringLiteral("Next song"), l);
    case Target::deck:
    case Target::none: break;
    }
    return {};
}

void RecordPlayerCard::renamed(bool all) {
    // Nothing to tell while no screen reader listens (nor any interface made for it).
    if (!QAccessible::isActive()) return;
    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(this);
    if (!card) return;
    for (int i = 0; i < int(buttons.size()); ++i) {
        if (!all && buttons[std::size_t(i)] != Target::play) continue;
        // Child i of the card's interface is buttons[i], as CardAccessible registered them in that
        // order.
        QAccessibleEvent event(card->child(i), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

// Must run after each change of track or language, since painting uses the stored lines and does
// not look at the sources again.
void RecordPlayerCard::relayout() {
    const Language language = lang_.current();
    // A line for the desktop tests, in the style of the engine's trace: the title shown.
    static const bool trace = !qEnvironmentVariableIsEmpty("TINDLEWICK_DESK_TRACE");
    // The last title printed is kept, so a relayout that leaves it unchanged prints nothing.
    if (trace && titleText() != traced_) {
        traced_ = titleText();
        std::fprintf(stderr, "Tindlewick desk: record title %s\n", qPrintable(traced_));
    }
    // Upper case goes by the language's own locale, since the rules differ: a Turkish i becomes a
    // dotted capital.
    status_ = tw::locale(language).toUpper(localized(track_ ? QStringLiteral("Now playing") : QStringLiteral("Record player"), language));
    if (title_.set(titleText(), ui::serifFont(19, QFont::DemiBold), columnWidth, 3)) ++layouts;
    // An artist gets one line and is cut if too long; the longer hint shown without a track may
    // take three. `layouts` counts real layouts only, as set() returns false for unchanged input.
    if (subtitle_.set(subtitleText(), ui::font(12.5), columnWidth, track_ ? 1 : 3)) ++layouts;
}

QRectF RecordPlayerCard::statusFrame() const {
    // At least 10 high, so that the 10-point bars centred in it do not stick out.
    const double h = std::max(10.0, QFontMetricsF(statusFont_).height());
    return {column, top, columnWidth, h};
}

QRectF RecordPlayerCard::barsFrame() const {
    const QRectF s = statusFrame();
    // Three bars 2.5 wide at steps of 4.5 make 2 * 4.5 + 2.5 = 11.5.
    return {s.left(), s.center().y() - 5, 11.5, 10};
}

void RecordPlayerCard::paintEvent(QPaintEvent* event) {
    ++paints;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRegion& region = event->region();

    // The three bars: a wave while playing, still otherwise.
    const QRectF bars = barsFrame();
    p.setPen(Qt::NoPen);
    p.setBrush(Brand::red());
    for (int i = 0; i < 3; ++i) {
        // The sine is brought to 0..1, so a bar runs from 3 to 10 points, the full height of
        // barsFrame(). One wave takes 0.9 s and each bar lags the one before by 2.1 radians. At
        // eqTime_ 0 the first bar is 3 + 7 * 0.5 = 6.5 high.
        const double h = playing_ ? 3 + 7 * (0.5 + 0.5 * std::sin(2 * M_PI * eqTime_ / 0.9 - 2.1 * i)) : 4;
        p.drawRoundedRect(QRectF(bars.left() + i * 4.5, bars.bottom() - h, 2.5, h), 1, 1);
    }

    const QRectF progress = progressFrame();
    if (track_) {
        p.setBrush(withAlpha(Brand::ink(), 0.1));
        p.drawRoundedRect(progress, 2, 2);
        if (progress_ > 0) {
            p.setBrush(Brand::red());
            p.drawRoundedRect(QRectF(progress.topLeft(), QSizeF(progress.width() * progress_, progress.height())), 2, 2);
        }
    }

    // Texts and buttons only where the paint reaches them: a frame does not.
    const QRectF status = statusFrame();
    const QRectF texts(column, status.top(), columnWidth, progress.top() - status.top());
    if (region.intersects(texts.toAlignedRect())) {
        const QFontMetricsF m(statusFont_);
        p.setFont(statusFont_);
        p.setPen(Brand::red());
        // Centres the letters on the bars' middle: with an ascent of 10 and a descent of 3 the
        // baseline lies 3.5 below it, and the text reaches 6.5 both up and down.
        p.drawText(QPointF(bars.right() + 6, status.center().y() + (m.ascent() - m.descent()) / 2), status_);
        const double titleTop = status.bottom() + 8;
        title_.paint(p, QPointF(column, titleTop), Brand::ink());
        // Placed by the title's real height, so the subtitle moves up under a title of fewer
        // lines.
        subtitle_.paint(p, QPointF(column, titleTop + title_.height() + 4), withAlpha(Brand::ink(), 0.55));
    }
    const QRectF controls(column, previousFrame().top() - 8, columnWidth, 46 + 16);
    if (region.intersects(controls.toAlignedRect())) {
        // Shrinks a held button about its own centre; without the two translations it would slide
        // towards the card's corner. The save and restore around each button keep the scale from
        // reaching the next.
        auto pressScale = [&](Target t, QPointF about) {
            if (pressed_ != t) return;
            p.translate(about);
            p.scale(0.92, 0.92);
            p.translate(-about);
        };
        p.save();
        pressScale(Target::play, playCentre());
        const double ratio = Deck::pixelRatio(p);
        const QImage& disc = playDisc(ratio);
        // The disc's size is in pixels, so half of it in points is the size over twice the ratio:
        // 188 / 4 = 47 at ratio 2, half of the 94-point picture.
        p.drawImage(playCentre() - QPointF(disc.width(), disc.height()) / (2 * ratio), disc);
        ui::Symbols::draw(p, playing_ ? u"pause.fill" : u"play.fill",
                          QRectF(playCentre() - QPointF(9.5, 9.5), QSizeF(19, 19)), Qt::white);
        p.restore();
        for (Target t : {Target::previous, Target::next}) {
            const QRectF box = targetRect(t);
            p.save();
            pressScale(t, box.center());
            const QColor c = hover_ == t ? Brand::red() : withAlpha(Brand::ink(), 0.45);
            ui::Symbols::draw(p, t == Target::previous ? u"backward.end.fill" : u"forward.end.fill", box.adjusted(6.5, 6.5, -6.5, -6.5), c);
            p.restore();
        }
    }
}

void RecordPlayerCard::paintTurntable(QPainter& p) {
    // The card's cream where the plinth's rounded corners leave it showing.
    p.fillRect(turntable_->geometry(), Brand::cream());
    // The pose comes from the last frame() and is not advanced here. Without a cover the deck is
    // given a null image.
    deck_.paint(p, deckFrame(), pose_, playing_, cover_ ? *cover_ : QImage());
}

// Serves repaints, drawing and the screen reader's rectangles. For the play button it is the
// square around the disc, wider than what targetAt() accepts; none gives an empty rectangle.
QRectF RecordPlayerCard::targetRect(Target target) const {
    switch (target) {
    case Target::play: return {playCentre() - QPointF(playRadius, playRadius), QSizeF(2 * playRadius, 2 * playRadius)};
    case Target::previous: return previousFrame();
    case Target::next: return nextFrame();
    case Target::deck: return deckFrame();
    case Target::none: break;
    }
    return {};
}

RecordPlayerCard::Target RecordPlayerCard::targetAt(QPointF at) const {
    const QPointF d = at - playCentre();
    // Measured as a circle: a corner of the play button's square is about 32.5 points from the
    // centre, beyond the radius of 23, and does not count.
    if (std::hypot(d.x(), d.y()) <= playRadius) return Target::play;
    if (previousFrame().contains(at)) return Target::previous;
    if (nextFrame().contains(at)) return Target::next;
    // Deck::toggles() gets the point relative to the deck's corner and decides which parts of the
    // turntable answer to a click.
    if (Deck::toggles(at - deckFrame().topLeft(), deckFrame().size())) return Target::deck;
    return Target::none;
}

// Shared by the mouse and the screen reader's press. It leaves playing_ alone: the icon and the
// name change once np_ publishes the new state.
void RecordPlayerCard::act(Target target) {
    switch (target) {
    case Target::play:
    case Target::deck: np_.toggle(); break;
    case Target::previous: np_.previous(); break;
    case Target::next: np_.next(); break;
    case Target::none: break;
    }
}

void RecordPlayerCard::mousePressEvent(QMouseEvent* event) {
    const Target t = event->button() == Qt::LeftButton ? targetAt(event->position()) : Target::none;
    // A press elsewhere belongs to the card around: it may start a drag.
    if (t == Target::none) return event->ignore();
    // The press stays accepted, so the moves and the release that follow come here and the card
    // around cannot start a drag from a button.
    pressed_ = t;
    update(targetRect(t).toAlignedRect().adjusted(-2, -2, 2, 2));
}

void RecordPlayerCard::mouseMoveEvent(QMouseEvent* event) {
    Target over = targetAt(event->position());
    // Only the previous and next buttons change colour under the pointer, so other targets count
    // as no hover and cause no repaint.
    if (over != Target::previous && over != Target::next) over = Target::none;
    if (over != hover_) {
        for (Target t : {hover_, over})
            if (t != Target::none) update(targetRect(t).toAlignedRect().adjusted(-2, -2, 2, 2));
        hover_ = over;
    }
    // With no button of this view held, the move goes on to the card around, which needs it for a
    // drag.
    if (pressed_ == Target::none) event->ignore();
}

void RecordPlayerCard::mouseReleaseEvent(QMouseEvent* event) {
    if (pressed_ == Target::none) return event->ignore();
    // Cleared before acting, so the repaint shows the button at its full size again, even when the
    // release does nothing.
    const Target t = std::exchange(pressed_, Target::none);
    update(targetRect(t).toAlignedRect().adjusted(-2, -2, 2, 2));
    // A press released off its button does nothing, as buttons do.
    if (event->button() == Qt::LeftButton && targetAt(event->position()) == t) act(t);
}

void RecordPlayerCard::leaveEvent(QEvent*) {
    if (hover_ == Target::none) return;
    // Asked for while hover_ still names the button. update() only schedules, so the paint comes
    // after hover_ is cleared and draws the plain colour.
    update(targetRect(hover_).toAlignedRect().adjusted(-2, -2, 2, 2));
    hover_ = Target::none;
}

} // namespace tw
