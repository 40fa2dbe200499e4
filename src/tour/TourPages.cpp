/*
 * Builds the pages of a welcome tour: a language choice, hint pages, a sound choice, a wallpaper
 * choice and a page of desktop things. The pages share one layout, a centred column that opens
 * with a StepTitle, and the controls on them write straight into the settings or model objects
 * they were given. What the sound, wallpaper and record pages show is then brought up to date
 * through subscriptions to those models. The wallpaper and record pages put off that work to a
 * queued call, guarded by a flag, so they read the models after the change and several changes
 * lead to one refresh.
 */
#include "tour/TourPages.h"

#include "app/Look.h"
#include "app/Prefs.h"
#include "elf/ElfFigure.h"
#include "elf/ElfStore.h"
#include "elf/ElfStudio.h"
#include "gfx/RoundedRect.h"
#include "panel/DeskTiles.h"
#include "platform/MainQueue.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Fonts.h"
#include "ui/Label.h"
#include "ui/Symbols.h"
#include "wallpapers/WallpaperTile.h"
#include "wallpapers/Wallpapers.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tw {

namespace {

// The English text itself is what gets looked up, so changing a literal here also changes what is
// looked up. It is read as UTF-8, which keeps characters outside ASCII intact.
QString t(const char* english) { return localized(QString::fromUtf8(english)); }

// A page's column: the heading first, everything centred under it.
QVBoxLayout* column(QWidget* page) {
    // Giving the page to the constructor installs this as the page's layout, so the page must not
    // have one already. Spacing is zero, so each page adds its own gaps with addSpacing.
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    return stack;
}

// Runs `fn` once on the next turn, however many times a model said it will change meanwhile:
// models tell before they change, so the page reads them after.
template <class W>
void soon(W* widget, bool& queued, void (W::*fn)()) {
    // While a call is waiting, further requests are dropped; the waiting one reads the state as it
    // is when it runs, so nothing is lost. Three changes in one turn give one call of `fn`.
    if (queued) return;
    queued = true;
    // The queued call may run after the widget is gone, and QPointer is null by then. `queued` is
    // captured by reference under that same guard, so it has to be a member of the widget or
    // outlive it.
    QPointer<W> self(widget);
    MainQueue::shared().async([self, fn, &queued] {
        if (!self) return;
        // Cleared before `fn` runs, so a change announced from within `fn` can queue another round
        // instead of being dropped.
        queued = false;
        (self->*fn)();
    });
}

} // namespace

// Stacks the title over the text, 8 apart. `width` applies to the text alone, with any fraction
// cut off; the title is always 570 wide, so pages can narrow their text without moving the
// heading.
StepTitle::StepTitle(const QString& title, const QString& text, double width, QWidget* parent) : QWidget(parent) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    title_ = new ui::Label(title, this);
    title_->setFont(ui::font(26, QFont::Bold, this));
    title_->setAlignment(Qt::AlignHCenter);
    title_->setFitting(2, 0.8);
    title_->setFixedWidth(570);
    text_ = new ui::Label(text, this);
    text_->setFont(ui::font(13.5, QFont::Normal, this));
    text_->setTone(ui::Label::Tone::secondary);
    text_->setAlignment(Qt::AlignHCenter);
    text_->setFitting(0);
    text_->setFixedWidth(int(width));
    stack->addWidget(title_, 0, Qt::AlignHCenter);
    stack->addWidget(text_, 0, Qt::AlignHCenter);
}

// Language page ---------------------------------------------------------------------------------

LanguageStep::Cell::Cell(LanguageStep& page, Language language) : Control(&page), page_(page), language_(language) {
    setTitle(nativeName(language));
    setCheckable(true);
    setModelChecked(true);
    // Three cells of 150 and two gaps of 10 make the grid 470 wide, the same as the width this
    // page gives its introduction.
    setFixedSize(150, 40);
}

// Draws the plate, then the centred name, with a checkmark before it when selected. The hover tint
// comes from the page's `hover` and not from the cell, so at most one cell is tinted; a selected
// cell is filled solid and ignores hovering.
void LanguageStep::Cell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::Colors c = colors();
    const bool selected = isChecked();
    const QPainterPath plate = continuousRoundedRect(QRectF(rect()), 11);
    const bool over = page_.hover == language_;
    p.fillPath(plate, selected ? Brand::red() : c.primaryAt(over ? 0.09 : 0.05));
    if (!selected) {
        p.setPen(QPen(c.primaryAt(0.07), 1));
        // Inset by half the pen's width so the one-wide line falls wholly inside the widget
        // instead of being clipped at its edge. The radius shrinks by the same half, from 11 to
        // 10.5, to stay parallel to the plate.
        p.drawPath(continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10.5));
    }
    const QFont f = ui::font(14, selected ? QFont::DemiBold : QFont::Normal, this);
    const QFontMetricsF m(f);
    // Room for the tick, 11 wide, and a gap of 6. Tick and name are centred as one group: a name
    // 60 wide gives w = 77 and x = 36.5 in a cell of 150, so the tick starts at 36.5 and the name
    // at 53.5.
    const double tick = selected ? 11 + 6 : 0;
    const double w = tick + m.horizontalAdvance(text());
    double x = (width() - w) / 2;
    const QColor ink = selected ? QColor(Qt::white) : c.primary;
    if (selected) {
        ui::Symbols::draw(p, u"checkmark", QRectF(x, (height() - 11) / 2.0, 11, 11), ink);
        x += tick;
    }
    p.setFont(f);
    p.setPen(ink);
    p.drawText(QRectF(x, 0, w, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    paintFocusRing(p, plate);
}

void LanguageStep::Cell::enterEvent(QEnterEvent* event) {
    Control::enterEvent(event);
    // The page keeps the hover because a move between neighbours concerns two cells: the one
    // gaining the tint and the one losing it.
    page_.entered(language_);
}

void LanguageStep::Cell::leaveEvent(QEvent* event) {
    Control::leaveEvent(event);
    page_.left(language_);
}

LanguageStep::LanguageStep(Lang& lang, QWidget* parent) : QWidget(parent), lang_(lang) {
    QVBoxLayout* stack = column(this);
    stack->addWidget(new StepTitle(t("Welcome to Tindlewick"),
                                   t("Choose your language. You can change it any time from Tindlewick's icon in the panel."),
                                   470, this),
                     0, Qt::AlignHCenter);
    stack->addSpacing(22);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // Read once while the page is built: it decides which cell starts out checked.
    const Language current = lang_.current();
    int i = 0;
    for (Language language : allCases<Language>()) {
        auto* cell = new Cell(*this, language);
        cell->setChecked(language == current);
        // Chosen even when it is the one in force already: the choice is then stored.
        connect(cell, &QAbstractButton::clicked, this, [this, language] { lang_.chosen = language; });
        // Fills rows of three from the left: the cell with index 4 lands in row 1, column 1.
        grid->addWidget(cell, i / 3, i % 3);
        cells_.push_back(cell);
        ++i;
    }
    stack->addLayout(grid);
    // The alignment is set on the grid's entry in the column, so this has to follow addLayout;
    // before that the column does not know the grid.
    stack->setAlignment(grid, Qt::AlignHCenter);
}

void LanguageStep::entered(Language language) {
    hover = language;
    // Repaints every cell, since the one that was tinted before must lose its tint as well.
    for (Cell* cell : cells_) cell->update();
}

void LanguageStep::left(Language language) {
    // The pointer may have entered the next cell before this one heard it leave.
    if (hover == language) hover.reset();
    for (Cell* cell : cells_) cell->update();
}

// Hint pages ------------------------------------------------------------------------------------

namespace {

// The hint in its capsule: the text and the symbol after it, in the tint.
class Hint : public QWidget {
public:
    // Measures the text and fixes the widget's size to it, so the font has to be set before the
    // metrics are taken. The text is drawn by hand, hence the accessible name for screen readers.
    Hint(const QString& text, const QString& symbol, QWidget* parent) : QWidget(parent), text_(text), symbol_(symbol) {
        setFont(ui::font(12.5, QFont::DemiBold, this));
        setAccessibleName(text);
        const QFontMetricsF m(font());
        setFixedSize(int(std::ceil(14 + m.horizontalAdvance(text_) + 5 + m.height() + 14)), int(std::ceil(m.height() + 16)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor wash = Brand::red();
        wash.setAlphaF(0.1);
        // Half the height as the radius makes both ends fully round.
        p.fillPath(continuousRoundedRect(QRectF(rect()), height() / 2.0), wash);
        const QFontMetricsF m(font());
        p.setFont(font());
        p.setPen(Brand::red());
        p.drawText(QRectF(14, 0, m.horizontalAdvance(text_) + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
        // Starts where the text ends plus the gap of 5, and is centred vertically in a square with
        // the line's height as its side.
        ui::Symbols::draw(p, symbol_, QRectF(14 + m.horizontalAdvance(text_) + 5, (height() - m.height()) / 2, m.height(), m.height()),
                          Brand::red());
    }

private:
    QString text_, symbol_;
};

} // namespace

TourStep::TourStep(const QString& title, const QString& text, const QString& hintText, const QString& symbolName,
                   QWidget* parent)
    : QWidget(parent), hint(hintText), symbol(symbolName) {
    QVBoxLayout* stack = column(this);
    stack->addWidget(new StepTitle(title, text, 480, this), 0, Qt::AlignHCenter);
    stack->addSpacing(20);
    // Hint keeps its own copies of both strings and its size is fixed when it is built, so
    // assigning to `hint` or `symbol` later does not alter the capsule.
    stack->addWidget(new Hint(hint, symbol, this), 0, Qt::AlignHCenter);
}

// Sound page ------------------------------------------------------------------------------------

Choice::Choice(const QString& symbol, const QString& title, const QString& detail, bool on, std::function<void()> action,
               QWidget* parent)
    : Control(parent), symbol_(symbol), detail_(detail) {
    setTitle(title);
    setCheckable(true);
    setModelChecked(true);
    setChecked(on);
    // The action is moved into the handler and lives as long as the connection. It must hold
    // something callable: calling an empty std::function throws.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The height is the disc of 36 with 12 above and below, plus 2, so 62. With the vertical policy
// Fixed this is the card's height, while the width may grow beyond 254.
QSize Choice::sizeHint() const { return {254, 12 + 36 + 12 + 2}; }

// Matches the rounded plate that is painted, so a press in the cut-off corners does not count as a
// press on the card.
bool Choice::hitButton(const QPoint& pos) const {
    return continuousRoundedRect(QRectF(rect()), 14).contains(QPointF(pos));
}

// Lays out disc, words and check circle from the two ends inwards. On a card 254 wide the disc
// spans 12 to 48 and the circle starts at 226, so the words begin at 60 and get a width of 154.
void Choice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::Colors c = colors();
    const bool on = isChecked();
    const QRectF r(rect());
    const QPainterPath plate = continuousRoundedRect(r, 14);
    QColor fill = on ? Brand::red() : c.primary;
    // setAlphaF replaces the alpha instead of scaling it, so the off state multiplies by the alpha
    // the primary colour already has.
    fill.setAlphaF(on ? 0.07 : 0.04 * c.primary.alphaF());
    p.fillPath(plate, fill);
    const double line = on ? 1.5 : 1;
    QColor edge = on ? Brand::red() : c.primaryAt(0.08);
    p.setPen(QPen(edge, line));
    // The inset and the smaller radius keep the whole stroke inside the widget. When on, the line
    // of 1.5 is moved in by 0.75 and drawn with a radius of 13.25.
    p.drawPath(continuousRoundedRect(r.adjusted(line / 2, line / 2, -line / 2, -line / 2), 14 - line / 2));

    // The symbol in its disc.
    const QRectF disc(12, (r.height() - 36) / 2, 36, 36);
    QColor discFill = Brand::red();
    if (!on) discFill.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(discFill);
    p.drawEllipse(disc);
    ui::Symbols::draw(p, symbol_, disc.adjusted(9, 9, -9, -9), on ? QColor(Qt::white) : Brand::red());

    // The check circle at the trailing end.
    const QRectF check(r.width() - 12 - 16, (r.height() - 16) / 2, 16, 16);
    ui::Symbols::draw(p, on ? u"checkmark.circle.fill" : u"circle", check, on ? Brand::red() : c.tertiary());

    // Title over detail, each at most two lines, shrinking to 0.85 before cutting.
    const double x = disc.right() + 12, w = check.left() - 12 - x;
    const ui::FittedText title = ui::fitText(text(), ui::font(13, QFont::DemiBold, this), w, 2, 0.85);
    const ui::FittedText detail = ui::fitText(detail_, ui::font(11.5, QFont::Normal, this), w, 2, 0.85);
    // Both texts are fitted before anything is drawn, because their combined height, with 2
    // between them, decides where the first line goes. One line or two, the block stays centred.
    double y = (r.height() - title.height() - 2 - detail.height()) / 2;
    p.setPen(c.primary);
    p.setFont(title.font);
    for (const QString& l : title.lines) {
        p.drawText(QRectF(x, y, w, title.lineHeight), Qt::AlignLeft | Qt::AlignVCenter, l);
        y += title.lineHeight;
    }
    y += 2;
    p.setPen(c.secondary);
    p.setFont(detail.font);
    for (const QString& l : detail.lines) {
        p.drawText(QRectF(x, y, w, detail.lineHeight), Qt::AlignLeft | Qt::AlignVCenter, l);
        y += detail.lineHeight;
    }
    paintFocusRing(p, plate);
}

SoundStep::SoundStep(Prefs& prefs, QWidget* parent) : QWidget(parent) {
    QVBoxLayout* stack = column(this);
    stack->addWidget(new StepTitle(t("Lights that dance"),
                                   t("Tindlewick can listen to whatever your computer plays, from Spotify to YouTube, "
                                     "and turn it into light. The sound is never recorded and never leaves your "
                                     "computer."),
                                   500, this),
                     0, Qt::AlignHCenter);
    stack->addSpacing(20);
    auto* row = new QWidget(this);
    // The gap of 12 leaves 508 for the two cards, 254 each, which is the width in
    // Choice::sizeHint.
    row->setFixedWidth(520);
    auto* cards = new QHBoxLayout(row);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    // Both cards are built unchecked; their state is set in the subscription below. The handlers
    // hold `prefs` by reference, so it must outlive the page.
    music_ = new Choice(QStringLiteral("music.note"), t("Dance to my music"), t("Follows the beat"), false,
                        [&prefs] { prefs.rhythm = Rhythm::music; }, row);
    // A steady rhythm chosen elsewhere shows here as twinkling, and choosing it makes it so.
    twinkle_ = new Choice(QStringLiteral("sparkles"), t("Just twinkle"), t("No listening at all"), false,
                          [&prefs] { prefs.rhythm = Rhythm::twinkle; }, row);
    cards->addWidget(music_);
    cards->addWidget(twinkle_);
    stack->addWidget(row, 0, Qt::AlignHCenter);
    // The cards show the rhythm as it is published, whoever sets it: these cards, the panel's
    // Lights page or the director.
    rhythm_ = prefs.rhythm.subscribe([this](Rhythm rhythm) {
        music_->setChecked(rhythm == Rhythm::music);
        twinkle_->setChecked(rhythm != Rhythm::music);
    });
}

// Wallpaper page --------------------------------------------------------------------------------

namespace {

// "Keep my own wallpaper": while it is not shown it keeps its place but takes no click and no
// focus, so a click on the empty space under the paintings never puts an old picture back.
class RestoreButton : public ui::Button {
public:
    RestoreButton(const QString& title, QWidget* parent) : Button(title, Style::borderless, parent) {
        setFont(ui::font(12.5, QFont::Normal, this));
        setTone(Tone::tint);
        // sizePolicy() returns a copy, so the flag takes effect only once the changed policy is
        // set back.
        QSizePolicy keep = sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        setSizePolicy(keep);
    }
};

} // namespace

WallpaperStep::WallpaperStep(Wallpapers& walls, QWidget* parent) : QWidget(parent), walls_(walls) {
    QVBoxLayout* stack = column(this);
    stack->addWidget(new StepTitle(t("Pick a wallpaper"),
                                   t("Twelve paintings made to go with the lights. Change it any time from "
                                     "Tindlewick's icon in the panel."),
                                   470, this),
                     0, Qt::AlignHCenter);
    stack->addSpacing(18);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const std::vector<Wallpapers::Item>& items = Wallpapers::all();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Wallpapers::Item& item = items[i];
        auto* cell = new QVBoxLayout;
        cell->setSpacing(3);
        auto* tile = new WallpaperTile(item, 8, this, [&walls](const QString& id) { return walls.thumbnail(id); });
        // Six tiles of 88 with five gaps of 8 make a grid 568 wide. The name below has the same
        // fixed width, so a long one cannot widen its column.
        tile->setFixedSize(88, 58);
        // The handler holds a copy of the id and hands it to the model; the tile's look is not
        // touched here but in refresh().
        connect(tile, &QAbstractButton::clicked, this, [this, id = item.id] { walls_.apply(id); });
        auto* name = new ui::Label(localized(item.name), this);
        name->setFont(ui::font(10.5, QFont::Normal, this));
        name->setTone(ui::Label::Tone::secondary);
        name->setAlignment(Qt::AlignHCenter);
        name->setFitting(1, 0.8);
        name->setFixedWidth(88);
        cell->addWidget(tile);
        cell->addWidget(name);
        // Rows of six: the painting with index 7 goes to row 1, column 1.
        grid->addLayout(cell, int(i / 6), int(i % 6));
        // Tiles and names are added in pairs, so one index means the same painting in both lists.
        // refresh() depends on that.
        tiles_.push_back(tile);
        names_.push_back(name);
    }
    stack->addLayout(grid);
    stack->setAlignment(grid, Qt::AlignHCenter);
    stack->addSpacing(12);
    restore_ = new RestoreButton(t("Keep my own wallpaper"), this);
    // The condition is tested again on the click because the button's visibility is updated a turn
    // late: the model may have changed since the last refresh.
    connect(restore_, &QAbstractButton::clicked, this, [this] {
        if (restoreShown()) walls_.restore();
    });
    stack->addWidget(restore_, 0, Qt::AlignHCenter);
    // Subscribed once the tiles and the button exist, since refresh() uses them all. The direct
    // call that follows fills the page the first time, without waiting for a change.
    changes_ = walls_.willChange.subscribe([this] { soon(this, queued_, &WallpaperStep::refresh); });
    refresh();
}

WallpaperStep::~WallpaperStep() = default;

// Needs both a painting in use and something to go back to. The button's visibility and its click
// handler share this test, so they cannot follow different rules.
bool WallpaperStep::restoreShown() const { return walls_.current().has_value() && walls_.canRestore(); }

void WallpaperStep::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // What the desktop shows may have changed outside the program.
    if (!event->spontaneous()) walls_.refresh();
}

void WallpaperStep::refresh() {
    // Comes first because the loop below picks each name's weight from its tile's selected().
    showPaintings(walls_, tiles_, names_);
    // The name of the painting in use in semibold as well.
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        names_[i]->setFont(ui::font(10.5, tiles_[i]->selected() ? QFont::DemiBold : QFont::Normal, this));
    // Hidden, the button keeps its place (the page does not jump) and takes neither clicks nor
    // the focus.
    restore_->setVisible(restoreShown());
}

// Record page -----------------------------------------------------------------------------------

namespace {

// The elf's card: a faint rounded plate behind the figure and its words.
class ElfCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The colour is asked for at each paint, not stored, so a repaint uses the colours that
        // apply at that moment.
        p.fillPath(continuousRoundedRect(QRectF(rect()), 12), ui::Colors::of(*this).primaryAt(0.045));
    }
};

// Starts from ElfPose's defaults and sets three values; whatever is not named here keeps its
// default.
ElfPose waving() {
    ElfPose pose;
    pose.armRight = 2.35;
    pose.bob = 0.8;
    pose.mouth = 1;
    return pose;
}

} // namespace

RecordStep::RecordStep(Prefs& prefs, ElfStore& elf, QWidget* parent) : QWidget(parent), prefs_(prefs), elf_(elf) {
    QVBoxLayout* stack = column(this);
    stack->addWidget(new StepTitle(t("Choose what lives on your desktop"),
                                   t("Click a thing to put it out or away. Each one can be dragged wherever you like, "
                                     "and they're all behind Tindlewick's icon in the panel whenever you change your "
                                     "mind."),
                                   540, this),
                     0, Qt::AlignHCenter);
    stack->addSpacing(16);
    // The grid is not kept in a member; the `later` handler below holds on to it in order to
    // refresh it.
    auto* tiles = new DeskTiles(true, this);
    tiles->setFixedWidth(568);
    stack->addWidget(tiles, 0, Qt::AlignHCenter);
    stack->addSpacing(12);

    auto* row = new QWidget(this);
    row->setFixedWidth(568);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(14);
    auto* toggles = new QVBoxLayout;
    toggles->setSpacing(8);
    snow_ = new ui::CheckBox(t("Let it snow over my windows"), row);
    login_ = new ui::CheckBox(t("Open Tindlewick when I log in"), row);
    for (ui::CheckBox* box : {snow_, login_}) {
        box->setFont(ui::font(12.5, QFont::Normal, box));
        box->setCheckable(true);
        box->setModelChecked(true);
        toggles->addWidget(box);
    }
    // The new value is the opposite of the stored preference, not the state of the box. refresh()
    // copies preferences to boxes, so the preference stays the one source of truth. The same goes
    // for the login box.
    connect(snow_, &QAbstractButton::clicked, this, [this] { prefs_.snow = !prefs_.snow(); });
    connect(login_, &QAbstractButton::clicked, this, [this] { prefs_.openAtLogin = !prefs_.openAtLogin(); });
    line->addLayout(toggles);
    line->addStretch(1);

    card_ = new ElfCard(row);
    card_->setFixedWidth(272);
    auto* cardLine = new QHBoxLayout(card_);
    cardLine->setContentsMargins(11, 8, 11, 8);
    cardLine->setSpacing(10);
    figure_ = new ElfFigureView(card_);
    figure_->setFixedSize(30, 43);
    cardLine->addWidget(figure_);
    auto* words = new QVBoxLayout;
    words->setSpacing(5);
    // Created empty, like the button below: both contain the elf's name, which refresh() fills in
    // and renews when it changes.
    elfText_ = new ui::Label(QString(), card_);
    elfText_->setFont(ui::font(11.5, QFont::Normal, elfText_));
    elfText_->setTone(ui::Label::Tone::secondary);
    elfText_->setFitting(0);
    design_ = new ui::Button(QString(), ui::Button::Style::bordered, card_);
    design_->setFont(ui::font(11, QFont::Normal, design_));
    // A long name is cut with an ellipsis; the card never grows.
    design_->setMinimumTextScale(1);
    // Maximum makes the size hint the widest the button may get while letting it be narrower, so a
    // long name does not push the card beyond its fixed 272.
    design_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    design_->setMinimumWidth(0);
    connect(design_, &QAbstractButton::clicked, this, [] { ElfStudio::shared().show(); });
    words->addWidget(elfText_);
    words->addWidget(design_, 0, Qt::AlignLeft);
    cardLine->addLayout(words, 1);
    line->addWidget(card_);
    stack->addWidget(row, 0, Qt::AlignHCenter);

    // Works like soon(), but refreshes the tile grid too. Both subscriptions share `queued_`, so a
    // change in the preferences and one in the elf during the same turn lead to a single refresh.
    const auto later = [this, tiles] {
        if (queued_) return;
        queued_ = true;
        QPointer<RecordStep> self(this);
        QPointer<DeskTiles> grid(tiles);
        MainQueue::shared().async([self, grid] {
            // The page is tested before its members are touched, as it may have been destroyed
            // while the call waited. The grid has its own guarded pointer for the same reason.
            if (!self) return;
            self->queued_ = false;
            self->refresh();
            if (grid) grid->refresh();
        });
    };
    bag_.push_back(prefs_.willChange.subscribe(later));
    bag_.push_back(elf_.willChange.subscribe(later));
    // Fills in checks, texts and figure once by hand, since the subscriptions act only when
    // something changes.
    refresh();
}

RecordStep::~RecordStep() = default;

double RecordStep::elfCardOpacity() const { return prefs_.cabin() ? 1 : 0.5; }

// Copies the whole state from the models into the widgets and keeps nothing from the last run, so
// it can be called at any time and any number of times.
void RecordStep::refresh() {
    snow_->setChecked(prefs_.snow());
    login_->setChecked(prefs_.openAtLogin());
    // One local copy serves the sentence, the button and the figure, so all three show the same
    // elf.
    const ElfLook look = elf_.look();
    const Language language = Lang::shared().current();
    // The name is an argument of the format, never the format: a "%" in it shows as it is.
    elfText_->setText(fill(localized(QStringLiteral("This is %@. He lives in the cabin, and he's yours to design.")),
                           {look.name}, {}, language));
    design_->setTitle(fill(localized(QStringLiteral("Design %@…")), {look.name}, {}, language));
    figure_->setFigure(ElfFigure{look, waving(), ElfArt::Part::whole});
    // Dimmed while the cabin is away, and still usable; no effect at all while it is not.
    if (elfCardOpacity() < 1) {
        // The card takes ownership of the effect and deletes the one it had, so a new one on each
        // refresh does not pile up. The effect covers the child widgets too, fading figure, words
        // and button together.
        auto* dim = new QGraphicsOpacityEffect(card_);
        dim->setOpacity(elfCardOpacity());
        card_->setGraphicsEffect(dim);
    } else {
        // Removes and deletes an effect left from an earlier refresh; with none set it does
        // nothing.
        card_->setGraphicsEffect(nullptr);
    }
    card_->update();
}

} // namespace tw
