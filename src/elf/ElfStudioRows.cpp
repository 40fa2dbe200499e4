// The rows of the workshop's pages, their builders, and the tiles and swatches they hold.
#include "elf/ElfChoices.h"
#include "elf/ElfFigure.h"
#include "elf/ElfStore.h"
#include "elf/ElfStudioParts.h"
#include "gfx/RoundedRect.h"
#include "ui/CheckBox.h"
#include "ui/Fonts.h"
#include "ui/Label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace tw {

namespace {

constexpr double tileRadius = 13;
// The same 60 by 62 is written out in ElfTile::sizeHint() and in the sums that centre the preview;
// the three must change together.
const QSizeF tileSize(60, 62);

// The preview's size inside a tile: a square for a part, a standing figure for the whole elf.
QSize previewSize(ElfArt::Part part) { return part == ElfArt::Part::whole ? QSize(40, 56) : QSize(52, 52); }

// The layout comes back without an owner; the caller must add it to another layout, which then
// takes it over.
QHBoxLayout* row(int spacing) {
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return line;
}

// Installs the layout on `owner`. A widget takes only one layout, so call this once per widget and
// only where none is set.
QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* c = new QVBoxLayout(owner);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(spacing);
    return c;
}

} // namespace

// ---- Tiles and swatches ----

ElfTile::ElfTile(ElfArt::Part part, QWidget* parent) : ui::Control(parent), preview_(new ElfFigureView(this)) {
    setCheckable(true);
    setModelChecked(true);
    setFixedSize(tileSize.toSize());
    const QSize p = previewSize(part);
    // Centres the preview: a 52 by 52 part lands at (4, 5), and the 40 by 56 whole figure at (10,
    // 3).
    preview_->setGeometry((60 - p.width()) / 2, (62 - p.height()) / 2, p.width(), p.height());
    // Lets clicks on the preview through to the tile beneath, which would otherwise not receive
    // them.
    preview_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ElfTile::setFigure(const ElfFigure& figure) { preview_->setFigure(figure); }

const ElfFigure& ElfTile::figure() const { return preview_->figure(); }

// Called for each tile at every refresh of its row; returning early spares the tiles whose mark
// stays the same a repaint of the ring.
void ElfTile::setChosen(bool chosen) {
    if (chosen == isChecked()) return;
    setChecked(chosen);
    // Only the ring changes: the preview inside it need not be painted again.
    update(QRegion(rect()) - QRegion(preview_->geometry().adjusted(2, 2, -2, -2)));
}

// Tests the middle of the pixel against the rounded plate, so a click in a corner outside the
// curve does not count.
bool ElfTile::hitButton(const QPoint& pos) const {
    return continuousRoundedRect(QRectF(rect()), tileRadius).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

// The preview is a child widget and is painted after this, on top of the plate and rings.
void ElfTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::Colors c = colors();
    const QRectF r(QPointF(), tileSize);
    p.fillPath(continuousRoundedRect(r, tileRadius), c.primaryAt(isDown() ? 0.11 : 0.055));
    if (isChecked()) {
        p.setPen(QPen(c.tint, 2));
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so an inset of 1 puts the ring's outer edge
        // exactly on the tile's edge. The radius shrinks by the same 1 to keep the corners
        // parallel.
        p.drawPath(continuousRoundedRect(r.adjusted(1, 1, -1, -1), tileRadius - 1));
    }
    if (keyboardFocus()) {
        // Inside the selection ring, so the two never hide each other.
        p.setPen(QPen(c.primaryAt(0.5), 1.5));
        p.setBrush(Qt::NoBrush);
        // An inset of 3.25 with a pen of 1.5 covers 2.5 to 4 from the edge, clear of the selection
        // ring, which covers 0 to 2.
        p.drawPath(continuousRoundedRect(r.adjusted(3.25, 3.25, -3.25, -3.25), tileRadius - 3));
    }
}

ElfSwatch::ElfSwatch(std::optional<RGB> color, QWidget* parent) : ui::Control(parent), color_(color) {
    setCheckable(true);
    setModelChecked(true);
    setFixedSize(29, 29);
}

void ElfSwatch::setChosen(bool chosen) {
    if (chosen == isChecked()) return;
    setChecked(chosen);
    update();
}

// A click counts within the circle that touches the widget's sides. The pixel (0, 14) is 14 from
// the centre and hits; the corner (0, 0) is about 19.8 away and misses.
bool ElfSwatch::hitButton(const QPoint& pos) const {
    const QPointF d = QPointF(pos) + QPointF(0.5, 0.5) - QPointF(14.5, 14.5);
    return d.x() * d.x() + d.y() * d.y() <= 14.5 * 14.5;
}

void ElfSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::Colors c = colors();
    const QPointF centre(14.5, 14.5);
    if (color_) {
        // The disc, 22 across inside 3.5 of padding, with a thin ring inside its edge.
        p.setPen(Qt::NoPen);
        p.setBrush(color_->color());
        p.drawEllipse(centre, 11, 11);
        p.setPen(QPen(c.primaryAt(0.14), 0.6));
        p.setBrush(Qt::NoBrush);
        // Radius 10.7 plus half the pen's 0.6 makes 11, so the ring ends flush with the disc.
        p.drawEllipse(centre, 10.7, 10.7);
    } else {
        p.setPen(QPen(c.primaryAt(0.3), 1));
        p.setBrush(Qt::NoBrush);
        // Half the pen's width brings this to 11 as well, the same outer size as a coloured disc.
        p.drawEllipse(centre, 10.5, 10.5);
        p.save();
        p.translate(centre);
        // Negative angles turn anticlockwise in Qt, so the bar rises from lower left to upper
        // right. The restore below matters: the rings that follow use `centre` in the widget's own
        // coordinates.
        p.rotate(-45);
        p.fillRect(QRectF(-9, -0.6, 18, 1.2), c.primaryAt(0.4));
        p.restore();
    }
    if (isChecked()) {
        p.setPen(QPen(c.tint, 2));
        p.setBrush(Qt::NoBrush);
        // Covers 12.5 to 14.5 from the centre, reaching the widget's edge and leaving a gap around
        // the disc.
        p.drawEllipse(centre, 13.5, 13.5);
    }
    if (keyboardFocus()) {
        p.setPen(QPen(c.primaryAt(0.5), 1.5));
        p.setBrush(Qt::NoBrush);
        // Covers 11.25 to 12.75, in the gap just outside the disc. It is drawn last and so lies
        // over the innermost 0.25 of the selection ring.
        p.drawEllipse(centre, 12, 12);
    }
}

// ---- Rows ----

ElfStudioRow::ElfStudioRow(const char* title, QWidget* parent) : QWidget(parent), title_(title) {
    // The object name is the untranslated title, so it stays the same when the language changes.
    // title_ keeps the pointer rather than a copy, so the string must outlive the row.
    setObjectName(QString::fromLatin1(title));
}

// Looks the English text up in language_, which is why each relabel() sets language_ before asking
// for any text.
QString ElfStudioRow::text(const char* english) const { return localized(QString::fromUtf8(english), language_); }

ElfStudioHeading::ElfStudioHeading(const char* title, QWidget* parent)
    : ElfStudioRow(title, parent), titleLabel_(new ui::Label({}, this)), noteLabel_(new ui::Label({}, this)) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    titleLabel_->setFont(ui::font(12.5, QFont::DemiBold, this));
    noteLabel_->setFont(ui::font(12.5, QFont::Normal, this));
    noteLabel_->setTone(ui::Label::Tone::secondary);
    titleLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    noteLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    line->addWidget(titleLabel_);
    line->addWidget(noteLabel_);
    line->addStretch(1);
    // Stays hidden until setNote() is given a note.
    noteLabel_->hide();
}

// Keeps the English note so that relabel() can translate it again. Only an absent note hides the
// label; an empty string still counts as one.
void ElfStudioHeading::setNote(std::optional<const char*> note) {
    note_ = note;
    noteLabel_->setText(note ? text(*note) : QString());
    noteLabel_->setVisible(note.has_value());
}

// Asks about visibility within the heading, so the answer holds even while the page or window is
// hidden.
QString ElfStudioHeading::shownNote() const { return noteLabel_->isVisibleTo(this) ? noteLabel_->text() : QString(); }

void ElfStudioHeading::relabel(Language language) {
    language_ = language;
    titleLabel_->setText(text(title_));
    // Runs the kept note through setNote() again, now in the new language.
    setNote(note_);
}

// Takes over a heading made without a parent. The tiles start without labels, figures or marks:
// relabel() brings the first, refresh() the other two.
ElfStylesRow::ElfStylesRow(ElfStudioHeading* heading, std::span<const char* const> options, qint64 ElfLook::*field,
                           ElfArt::Part part, QWidget* parent)
    : ElfStudioRow(heading->title(), parent), heading(heading), options_(options), field_(field), part_(part) {
    heading->setParent(this);
    auto* c = column(this, 8);
    c->addWidget(heading);
    auto* line = row(8);
    for (std::size_t i = 0; i < options.size(); ++i) {
        auto* tile = new ElfTile(part, this);
        tiles << tile;
        line->addWidget(tile);
    }
    c->addLayout(line);
}

// Each tile shows the current look with one field changed, so a change anywhere in the look gives
// every tile here a new figure.
void ElfStylesRow::refresh(const ElfLook& look) {
    const qint64 value = look.*field_;
    heading->setNote(ElfStudioView::styleNote(options_, value));
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        ElfFigure figure{look, {}, part_};
        // If the look has hat 2, tile 0 shows the same elf with hat 0, and tile 2 shows him as he
        // is and gets the ring.
        figure.look.*field_ = i;
        tiles[i]->setFigure(figure);
        tiles[i]->setChosen(value == i);
    }
}

void ElfStylesRow::relabel(Language language) {
    language_ = language;
    heading->relabel(language);
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        // The tiles paint no text, so the option's name reaches the user through the tooltip and
        // the accessible name.
        const QString label = text(options_[std::size_t(i)]);
        tiles[i]->setToolTip(label);
        tiles[i]->setAccessibleName(label);
    }
}

// Makes only the heading; ElfStudioView::swatches() fills the list and adds the line of swatches
// below it.
ElfSwatchesRow::ElfSwatchesRow(ElfStudioHeading* heading, std::span<const char* const> names, bool none,
                               qint64 ElfLook::*field, QWidget* parent)
    : ElfStudioRow(heading->title(), parent), heading(heading), names_(names), none_(none), field_(field) {
    heading->setParent(this);
    auto* c = column(this, 8);
    c->addWidget(heading);
}

void ElfSwatchesRow::refresh(const ElfLook& look) {
    const qint64 value = look.*field_;
    heading->setNote(names_.empty() ? std::nullopt : ElfStudioView::swatchNote(names_, none_, value));
    // Swatch k stores k: with a None swatch first, colour i is swatch i + 1 and stores i + 1.
    for (qsizetype k = 0; k < swatches.size(); ++k) swatches[k]->setChosen(value == k);
}

void ElfSwatchesRow::relabel(Language language) {
    language_ = language;
    heading->relabel(language);
    for (qsizetype k = 0; k < swatches.size(); ++k) {
        QString label;
        // With a None swatch, k = 0 gives -1 and the label "None", and k = 1 gives 0, the first
        // colour. When names are given there must be one for each colour, as the index is not
        // checked. Colours without names are numbered from 1.
        const qsizetype i = none_ ? k - 1 : k; // the colour's index
        if (i < 0)
            label = text("None");
        else if (!names_.empty())
            label = text(names_[std::size_t(i)]);
        else
            label = fill(text("Color %d"), {}, {static_cast<long long>(i + 1)}, language);
        swatches[k]->setToolTip(label);
        swatches[k]->setAccessibleName(label);
    }
}

ElfTogglesRow::ElfTogglesRow(const char* title, QWidget* parent) : ElfStudioRow(title, parent) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(22);
    line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Takes over the box as a child. Its title is set only by relabel(), so that must run after the
// last add().
void ElfTogglesRow::add(const char* title, bool ElfLook::*field, ui::CheckBox* box) {
    box->setParent(this);
    toggles << Toggle{title, field, box};
    // Relies on the QHBoxLayout installed by the constructor.
    static_cast<QHBoxLayout*>(layout())->addWidget(box);
}

void ElfTogglesRow::refresh(const ElfLook& look) {
    // setChecked() does not emit clicked(), so showing the look here never sends an edit back
    // through pick().
    for (const Toggle& t : toggles) t.box->setChecked(look.*t.field);
}

void ElfTogglesRow::relabel(Language language) {
    language_ = language;
    for (const Toggle& t : toggles) t.box->setTitle(text(t.title));
}

ElfNoteRow::ElfNoteRow(const char* note, QWidget* parent) : ElfStudioRow(note, parent), label(new ui::Label({}, this)) {
    auto* c = column(this, 0);
    label->setFont(ui::font(11.5, QFont::Normal, this));
    label->setTone(ui::Label::Tone::secondary);
    label->setFitting(0);
    c->addWidget(label);
}

void ElfNoteRow::relabel(Language language) {
    language_ = language;
    label->setText(text(title_));
}

// ---- The builders ----

ElfStudioHeading* ElfStudioView::heading(const char* title) {
    auto* h = new ElfStudioHeading(title);
    h->relabel(language_);
    return h;
}

// Wires each tile to store its own index in `field`. The view is the connection's context object,
// so the connections end with it.
ElfStudioRow* ElfStudioView::styles(const char* title, std::span<const char* const> options, qint64 ElfLook::*field,
                                    ElfArt::Part part) {
    auto* r = new ElfStylesRow(heading(title), options, field, part);
    for (qsizetype i = 0; i < r->tiles.size(); ++i)
        connect(r->tiles[i], &QAbstractButton::clicked, this, [this, field, i] { pick(field, i); });
    r->relabel(language_);
    return r;
}

ElfStudioRow* ElfStudioView::swatches(const char* title, std::span<const RGB> colors, qint64 ElfLook::*field,
                                      std::span<const char* const> names, bool none) {
    auto* r = new ElfSwatchesRow(heading(title), names, none, field);
    auto* line = row(7);
    // Gives the swatches their first marks; later ones come from the row's refresh().
    const qint64 v = look_.*field;
    if (none) {
        // Comes before the colours, because refresh() takes a swatch's position in the list as the
        // value it stands for.
        r->swatches << swatch(std::nullopt, v == 0, "None", [this, field] { pick(field, 0); });
        line->addWidget(r->swatches.back());
    }
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // With a None swatch the first colour stores 1 and the fifth 5; without one they store 0
        // and 4.
        const qint64 stored = none ? qint64(i) + 1 : qint64(i);
        r->swatches << swatch(colors[i], v == stored, nullptr, [this, field, stored] { pick(field, stored); });
        line->addWidget(r->swatches.back());
    }
    // The swatches were made without a parent; adding their line to the row's layout makes them
    // children of the row.
    static_cast<QVBoxLayout*>(r->layout())->addLayout(line);
    r->relabel(language_); // labels the swatches by name or number
    return r;
}

// A null `label` leaves the swatch without tooltip or accessible name until the row's relabel()
// sets them. The parameter `pick` hides the member function of that name, so the connection runs
// the caller's function.
ElfSwatch* ElfStudioView::swatch(std::optional<RGB> color, bool chosen, const char* label, std::function<void()> pick) {
    auto* s = new ElfSwatch(color);
    s->setChosen(chosen);
    if (label) {
        s->setToolTip(text(label));
        s->setAccessibleName(text(label));
    }
    connect(s, &QAbstractButton::clicked, this, [pick = std::move(pick)] { pick(); });
    return s;
}

ui::CheckBox* ElfStudioView::flagBox(bool ElfLook::*field) {
    auto* box = new ui::CheckBox;
    box->setModelChecked(true);
    // The new value is the opposite of what the store holds at the moment of the click, not what
    // the box displays, so the edit does not depend on the box having been refreshed.
    connect(box, &QAbstractButton::clicked, this, [this, field] { pick(field, !(store_.look().*field)); });
    return box;
}

// Builds a row with a single box, wired and labelled like the longer rows that build() puts
// together itself.
ElfStudioRow* ElfStudioView::toggle(const char* title, bool ElfLook::*field) {
    auto* r = new ElfTogglesRow(title);
    r->add(title, field, flagBox(field));
    r->relabel(language_);
    return r;
}

} // namespace tw
