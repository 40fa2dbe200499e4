/*
 * Lays out, paints and runs the notes card: a title field, one row per note, a field for adding
 * and "Clear done". Clicks and typing change the store; its subscriptions then lead to sync(),
 * which fits the fields and the card's height to the new list. Animations are only start times and
 * springs, kept in toggled_, moving_ and leaving_, and painting works out the current positions
 * from the clock. The frames_ timer asks for repaints, drops what has settled and stops when
 * nothing moves. Hit testing and painting use the same row rectangles.
 */
#include "desk/NotesCard.h"

#include "app/Look.h"
#include "app/Prefs.h"
#include "desk/Card.h"
#include "desk/Holly.h"
#include "gfx/Animation.h"
#include "platform/Clock.h"
#include "platform/x11/DeskPanel.h"
#include "ui/Fonts.h"
#include "ui/Symbols.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace tw {
namespace {

// The spring a tick or an untick moves with.
const Spring tickSpring{0.28, 0.6};
// The springs a remove and "Clear done" close the list up with.
const Spring removeSpring{0.22, 0.85};
const Spring clearSpring{0.25, 0.85};

// Points from the card's top left. rowsTop comes to 20 + 34 + 8 = 62, so row i starts at 62 + 32 ×
// i.
constexpr double left = 22, right = 20, top = 20, titleH = 34, rowsTop = top + titleH + 8, rowH = 32;

QColor with(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// The top of the line under the last note, shared by the plus badge, the add field and "Clear
// done": 62 + 96 + 4 = 162 for three notes.
double addTop(int notes) { return rowsTop + rowH * notes + 4; }

// A text field drawn as plain text: no frame, no background.
QLineEdit* plainField(QWidget* parent, const QFont& font, const QColor& color) {
    auto* field = new QLineEdit(parent);
    field->setFrame(false);
    field->setFont(font);
    field->setAttribute(Qt::WA_TranslucentBackground);
    QPalette p = field->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::PlaceholderText, with(color, 0.45));
    field->setPalette(p);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    return field;
}

} // namespace

NotesCard::NotesCard(DeskWidget::Handle& handle, NotesStore& store, Lang& lang, std::function<void(QSizeF)> resize)
    : store_(store), lang_(lang), resize_(std::move(resize)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, moves arrive only while a button is held, and the hovered row could not be
    // followed.
    setMouseTracking(true);
    title_ = plainField(this, ui::serifFont(23, QFont::DemiBold), Brand::red());
    // The width is 286 − 22 − 20 − 40 = 204, so the field ends at 226, just short of the holly,
    // which starts at 228.
    title_->setGeometry(QRectF(left, top, 286 - left - right - 40, titleH).toRect());
    add_ = plainField(this, ui::font(14.5), Brand::ink());
    // The store cuts at 60 graphemes; the field only keeps a paste from growing without bound.
    add_->setMaxLength(4096);
    for (QLineEdit* f : {title_, add_}) {
        f->installEventFilter(this);
        // Only a click puts the cursor in a field: a window that happens to be activated gives
        // none of them the keyboard.
        f->setFocusPolicy(Qt::ClickFocus);
    }
    // textEdited is sent for the user's edits only, so the setText in the title subscription below
    // does not come back to the store.
    connect(title_, &QLineEdit::textEdited, this, [this](const QString& text) { store_.title = text; });
    // The cursor stays in the field after Return, so several notes can be typed in a row.
    connect(add_, &QLineEdit::returnPressed, this, [this] {
        store_.add(add_->text());
        add_->clear();
        add_->setFocus(Qt::OtherFocusReason);
    });
    // The view is the timer's context object, so a sync still waiting when the view is destroyed
    // is dropped.
    bag_.push_back(store_.items.subscribe([this](const std::vector<NotesStore::Item>&) {
        // After the assignment: the subscribers hear of it before it is stored.
        QTimer::singleShot(0, this, [this] { sync(); });
    }));
    bag_.push_back(store_.title.subscribe([this](const QString& t) {
        // setText moves the cursor to the end. Skipping equal text keeps the cursor in place when
        // the user's own edit comes back from the store.
        if (title_->text() != t) title_->setText(t);
    }));
    // relabel() reads the current language itself and is not handed the new one, so it waits for
    // the next turn of the event loop.
    bag_.push_back(lang_.willChange.subscribe([this] { QTimer::singleShot(0, this, [this] { relabel(); }); }));
    // About 60 frames a second, while something moves; toggle() and closeUp() start the timer and
    // animate() stops it.
    frames_.setInterval(16);
    connect(&frames_, &QTimer::timeout, this, [this] { animate(); });
    relabel();
    sync();
}

// The menu label is a function, so each call reads the language of that moment. lang and prefs are
// captured by reference and must outlive the card.
Card* NotesCard::makeCard(DeskWidget::Handle& handle, NotesStore& store, Prefs& prefs, Lang& lang, std::function<void(QSizeF)> resize) {
    auto* view = new NotesCard(handle, store, lang, std::move(resize));
    return new Card(handle, [&lang] { return localized(QStringLiteral("Hide Notes"), lang.current()); }, [&prefs] { prefs.notes = false; }, view);
}

QRectF NotesCard::tick(int row) { return QRectF(left, rowsTop + rowH * row + 5.5, 21, 21); }
QRectF NotesCard::text(int row) { return QRectF(left + 21 + 11, rowsTop + rowH * row, 286 - right - 20 - 11 - (left + 32), rowH); }
QRectF NotesCard::remove(int row) { return QRectF(286 - right - 20, rowsTop + rowH * row + 6, 20, 20); }

// Empty while no note is done. An empty rectangle contains no point, so the hit tests need no
// check of their own, and sync() takes it as leave to run the add field to the right margin.
QRectF NotesCard::clearDone() const {
    const auto& items = store_.items();
    if (std::none_of(items.begin(), items.end(), [](const NotesStore::Item& n) { return n.done; })) return {};
    QFont f = ui::font(11.5, QFont::Medium);
    const double w = QFontMetricsF(f).horizontalAdvance(localized(QStringLiteral("Clear done"), lang_.current())) + 2;
    return QRectF(286 - right - w, addTop(int(items.size())), w, rowH);
}

void NotesCard::relabel() {
    const Language l = lang_.current();
    title_->setPlaceholderText(localized(QStringLiteral("Title"), l));
    add_->setPlaceholderText(localized(store_.items().size() < NotesStore::maxNotes ? QStringLiteral("Add something…")
                                                                                   : QStringLiteral("That's plenty for now"),
                                       l));
    update();
}

// Brings the view in line with the store. The add field closes at ten notes and, when "Clear done"
// shows, ends 11 points before it.
void NotesCard::sync() {
    const int n = int(store_.items().size());
    add_->setEnabled(n <= 9);
    const QRectF clear = clearDone();
    const double fieldLeft = left + 21 + 11;
    const double fieldRight = clear.isEmpty() ? 286 - right : clear.left() - 11;
    add_->setGeometry(QRectF(fieldLeft, addTop(n), fieldRight - fieldLeft, rowH).toRect());
    relabel();
    // A tick or an untick also leads here but keeps the count, so the panel is resized only when a
    // row comes or goes.
    if (n != count_) {
        count_ = n;
        setFixedSize(size(n).toSize());
        // The first time while the view is made: the panel is then placed at this size.
        if (resize_) resize_(size(n));
    }
    update();
}

// Names the control under a point, or none. The tick's target grows by 5 to each side, which for
// row 0 is 62.5 to 93.5 and still inside the row's 62 to 94, so neighbouring targets do not
// overlap.
std::optional<QString> NotesCard::hit(QPointF at) const {
    const auto& items = store_.items();
    for (int i = 0; i < int(items.size()); ++i) {
        if (tick(i).adjusted(-5, -5, 5, 5).contains(at) || text(i).contains(at)) return QStringLiteral("tick");
        if (remove(i).contains(at)) return QStringLiteral("remove");
    }
    if (clearDone().contains(at)) return QStringLiteral("clear");
    return std::nullopt;
}

// Accepting the press keeps the release coming to this view; an ignored one passes to the parent
// widget.
void NotesCard::mousePressEvent(QMouseEvent* event) {
    // A press on a control is a click; anywhere else it may start a drag of the card.
    if (event->button() == Qt::LeftButton && hit(event->position())) return event->accept();
    event->ignore();
}

void NotesCard::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // A copy, since toggle() takes the id by reference and the store's own list changes while it
    // runs.
    const std::vector<NotesStore::Item> items = store_.items();
    for (int i = 0; i < int(items.size()); ++i) {
        if (tick(i).adjusted(-5, -5, 5, 5).contains(at) || text(i).contains(at)) return toggle(items[i].id);
        if (remove(i).contains(at)) {
            const QUuid id = items[i].id;
            return closeUp(removeSpring, [&] { store_.remove(id); });
        }
    }
    if (clearDone().contains(at)) return closeUp(clearSpring, [&] { store_.clearDone(); });
    event->ignore();
}

// The start time goes in before the store changes, so once the note has flipped, tickOf() gives
// the start of the spring and not its end.
void NotesCard::toggle(const QUuid& id) {
    toggled_[id] = Clock::shared().media();
    frames_.start();
    store_.toggle(id);
}

double NotesCard::tickProgress(const QUuid& id) const {
    const auto& items = store_.items();
    const auto note = std::find_if(items.begin(), items.end(), [&](const NotesStore::Item& n) { return n.id == id; });
    return note == items.end() ? 0 : tickOf(*note);
}

// How far the note is ticked, from 0 to 1, though the spring may carry it a little past either
// end; paintRow() does the clamping. At a progress of 0.3 a note being ticked gives 0.3 and one
// being unticked 0.7. Without a running spring it is the plain done state.
double NotesCard::tickOf(const NotesStore::Item& note) const {
    const double done = note.done ? 1 : 0;
    const auto started = toggled_.constFind(note.id);
    if (started == toggled_.cend()) return done;
    const double t = Clock::shared().media() - *started;
    if (t >= tickSpring.settlingDuration()) return done;
    const double p = tickSpring.progress(std::max(0.0, t));
    return note.done ? p : 1 - p;
}

// Runs the change at once, then compares the list before and after it. With row 1 of four removed,
// that note goes to leaving_ as a copy, since the store no longer has it, and rows 2 and 3 start
// 32 points low, where they were drawn before. A row still 10 points low from an earlier change
// starts at 42.
void NotesCard::closeUp(const Spring& spring, const std::function<void()>& change) {
    const std::vector<NotesStore::Item> before = store_.items();
    change();
    const auto& after = store_.items();
    const double now = Clock::shared().media();
    for (int i = 0; i < int(before.size()); ++i) {
        const auto stays = std::find_if(after.begin(), after.end(), [&](const NotesStore::Item& n) { return n.id == before[i].id; });
        if (stays == after.end()) {
            leaving_.push_back({before[i], rowsTop + rowH * i, now, spring});
        } else if (const int j = int(stays - after.begin()); j != i) {
            // A row already on its way up goes on from where it is drawn now.
            moving_[before[i].id] = {rowH * (i - j) + lift(before[i].id), now, spring};
        }
    }
    if (!leaving_.empty() || !moving_.isEmpty()) frames_.start();
}

// The fading notes with their opacity, by the formula paintEvent() uses. A settled note is skipped
// even when animate() has not dropped it yet.
std::vector<std::pair<NotesStore::Item, double>> NotesCard::leaving() const {
    std::vector<std::pair<NotesStore::Item, double>> out;
    const double now = Clock::shared().media();
    for (const Leaving& l : leaving_) {
        const double t = now - l.start;
        if (t < l.spring.settlingDuration()) out.emplace_back(l.note, std::clamp(1 - l.spring.progress(std::max(0.0, t)), 0.0, 1.0));
    }
    return out;
}

// How far below its resting place a row is drawn: from 32, at a progress of 0.25, it is 24. Zero
// for a row that is not moving.
double NotesCard::lift(const QUuid& id) const {
    const auto m = moving_.constFind(id);
    if (m == moving_.cend()) return 0;
    const double t = Clock::shared().media() - m->start;
    if (t >= m->spring.settlingDuration()) return 0;
    return m->from * (1 - m->spring.progress(std::max(0.0, t)));
}

// Repaints are requested before settled entries are dropped. The last request therefore covers
// rows that have just settled, and the paint that follows draws them at rest.
void NotesCard::animate() {
    const double now = Clock::shared().media();
    const auto& items = store_.items();
    if (!leaving_.empty() || !moving_.isEmpty()) {
        // The list closes up: its rows repaint, down to the lowest row a note left.
        double bottom = rowsTop + rowH * double(items.size());
        for (const Leaving& l : leaving_) bottom = std::max(bottom, l.y + rowH);
        // Starts one row above the list, as leaving notes end there. With three notes left and one
        // gone from row 3, bottom is 190 and the strip runs from 30 to 190.
        update(QRectF(0, rowsTop - rowH, width(), bottom - rowsTop + rowH).toAlignedRect());
    }
    // The rows whose tick springs repaint, one more time once their spring has settled.
    for (int i = 0; i < int(items.size()); ++i)
        if (toggled_.contains(items[i].id)) update(QRectF(0, rowsTop + rowH * i, width(), rowH).toAlignedRect());
    toggled_.removeIf([&](const auto& entry) { return now - entry.value() >= tickSpring.settlingDuration(); });
    moving_.removeIf([&](const auto& entry) { return now - entry.value().start >= entry.value().spring.settlingDuration(); });
    std::erase_if(leaving_, [&](const Leaving& l) { return now - l.start >= l.spring.settlingDuration(); });
    if (toggled_.isEmpty() && moving_.isEmpty() && leaving_.empty()) frames_.stop();
}

// The hovered note is kept by id, not by row, so the mark stays with its note when the list
// shifts. A repaint is asked for only when the note changes, not on every move.
void NotesCard::mouseMoveEvent(QMouseEvent* event) {
    const auto& items = store_.items();
    std::optional<QUuid> over;
    for (int i = 0; i < int(items.size()); ++i)
        if (QRectF(0, rowsTop + rowH * i, width(), rowH).contains(event->position())) over = items[i].id;
    if (over != hovered_) {
        hovered_ = over;
        update();
    }
    // Passed on to the parent widget, as a drag of the card needs the moves as well.
    event->ignore();
}

void NotesCard::leaveEvent(QEvent*) {
    if (hovered_) {
        hovered_.reset();
        update();
    }
}

bool NotesCard::eventFilter(QObject* watched, QEvent* event) {
    // A press in a text field: the panel takes the keyboard itself (it never takes it
    // otherwise, so a click anywhere else leaves it with the application in front).
    if (event->type() == QEvent::MouseButtonPress && (watched == title_ || watched == add_)) {
        auto* field = static_cast<QLineEdit*>(watched);
        // A disabled add field, with the list full, does not make the panel take the keyboard.
        if (field->isEnabled()) {
            if (auto* panel = qobject_cast<DeskPanel*>(window()))
                panel->takeKeyboard(static_cast<QMouseEvent*>(event)->timestamp());
            field->setFocus(Qt::MouseFocusReason);
        }
    }
    // The filter lets the press through, so the field still puts its cursor where the click fell.
    return QWidget::eventFilter(watched, event);
}

void NotesCard::paintRow(QPainter& p, const NotesStore::Item& n, double y, double opacity) const {
    // One note's row with its top at `y`.
    p.save();
    p.setOpacity(opacity);
    const QFont font = ui::font(14.5);
    // The tick springs between open (0) and ticked (1): the red disc and its checkmark
    // grow from the middle as the open ring fades, the text dims and the strike runs along it.
    const double k = tickOf(n);
    const double shown01 = std::clamp(k, 0.0, 1.0);
    // Row 0's rectangles are moved to y, which lets a row be drawn at any height between two
    // resting places.
    const QRectF t = tick(0).translated(0, y - rowsTop);
    if (shown01 < 1) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(with(Brand::ink(), 0.28 * (1 - shown01)), 1.6));
        p.drawEllipse(t.adjusted(0.8, 0.8, -0.8, -0.8));
    }
    if (k > 0) {
        // The disc may outgrow its ring while the spring overshoots, up to 10.5 × 1.2 = 12.6 in
        // radius. The checkmark's inset scales along: at k = 0.5 the radius is 5.25 and the inset
        // 2.5.
        const double r = t.width() / 2 * std::min(k, 1.2);
        const QRectF disc(t.center() - QPointF(r, r), QSizeF(2 * r, 2 * r));
        p.setPen(Qt::NoPen);
        p.setBrush(Brand::red());
        p.drawEllipse(disc);
        ui::Symbols::draw(p, u"checkmark", disc.adjusted(5 * r / 10.5, 5 * r / 10.5, -5 * r / 10.5, -5 * r / 10.5), Qt::white);
    }
    const QRectF r = text(0).translated(0, y - rowsTop);
    p.setFont(font);
    p.setPen(with(Brand::ink(), 1 - 0.55 * shown01));
    const QString shown = QFontMetricsF(font).elidedText(n.text, Qt::ElideRight, r.width());
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    if (shown01 > 0) {
        // Measured on the shortened text, so a full strike ends with the visible words.
        const double w = QFontMetricsF(font).horizontalAdvance(shown) * shown01;
        p.setPen(QPen(with(Brand::red(), 0.55), 1.2));
        p.drawLine(QPointF(r.left(), r.center().y() + 0.5), QPointF(r.left() + w, r.center().y() + 0.5));
    }
    if (hovered_ == n.id) ui::Symbols::draw(p, u"xmark", remove(0).translated(0, y - rowsTop).adjusted(5, 5, -5, -5), with(Brand::ink(), 0.45));
    p.restore();
}

void NotesCard::paintEvent(QPaintEvent*) {
    ++paints;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The holly after the title, 6 right and 8 up.
    Holly::paint(p, QRectF(286 - right - Holly::width + 6, top - 8, Holly::width, Holly::height));
    const auto& items = store_.items();
    for (int i = 0; i < int(items.size()); ++i) paintRow(p, items[i], rowsTop + rowH * i + lift(items[i].id), 1);
    // A note that goes fades out moving to the top edge of the list.
    const double now = Clock::shared().media();
    for (const Leaving& l : leaving_) {
        const double t = now - l.start;
        if (t >= l.spring.settlingDuration()) continue;
        const double k = l.spring.progress(std::max(0.0, t));
        // A note from row 2 starts at 126 and travels 126 − 62 + 32 = 96 points, ending at 30, one
        // row above the list.
        paintRow(p, l.note, l.y - (l.y - rowsTop + rowH) * k, std::clamp(1 - k, 0.0, 1.0));
    }
    // The plus badge in its dashed ring.
    const QRectF badge(left, addTop(int(items.size())) + 5.5, 21, 21);
    QPen dashed(with(Brand::red(), 0.45), 1.4, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt counts dash lengths in pen widths, so dividing by 1.4 gives dashes of 3 points and gaps
    // of 2.6.
    dashed.setDashPattern({3 / 1.4, 2.6 / 1.4});
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    // Half the pen's width in from the edge, so the stroke stays inside the 21-point badge.
    p.drawEllipse(badge.adjusted(0.7, 0.7, -0.7, -0.7));
    ui::Symbols::draw(p, u"plus", badge.adjusted(5, 5, -5, -5), Brand::red());
    const QRectF clear = clearDone();
    if (!clear.isEmpty()) {
        p.setFont(ui::font(11.5, QFont::Medium));
        p.setPen(Brand::red());
        p.drawText(clear, Qt::AlignRight | Qt::AlignVCenter, localized(QStringLiteral("Clear done"), lang_.current()));
    }
}

} // namespace tw
