/*
 * A row of checkable buttons of which Qt keeps one checked, painted as plates on a common track.
 * The choice is stored nowhere else: it is read back from the buttons. Clicks, arrow keys and the
 * accessibility action all go through a button's click(), which emits `currentChanged` if the
 * choice moved and then `chosen`; setCurrent moves the choice silently. The constructors install
 * the accessibility factory, which gives the buttons and the row their roles.
 */
#include "ui/SegmentedControl.h"

#include "gfx/RoundedRect.h"
#include "ui/Fonts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

namespace tw::ui {

namespace {
constexpr double controlHeight = 28;
constexpr double track = 2; // the track's margin around the segments
// The track's own radius. The plates inside take 8 - 2 = 6, so their corners run parallel to the
// track's.
constexpr double segmentRadius = 8;

// A segment reads as a radio button of its group: checkable, checked when chosen, pressed by the
// accessibility's press action as by a click.
class SegmentAccessible final : public QAccessibleWidget {
public:
    explicit SegmentAccessible(Segment* segment) : QAccessibleWidget(segment, QAccessible::RadioButton) {}
    Segment* segment() const { return static_cast<Segment*>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return segment()->accessibleName();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = segment()->isChecked();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // Going through click() makes an assistive press emit the same signals as the mouse.
        if (name == pressAction() && segment()->isEnabled()) segment()->click();
    }
};

// Qt offers the factory objects of other classes too, and null leaves those to other factories.
// The strings must equal the names in the meta-objects, namespace included: renaming a class or
// the namespace without them loses the roles.
QAccessibleInterface* accessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("tw::ui::Segment") && object->isWidgetType())
        return new SegmentAccessible(static_cast<Segment*>(object));
    if (className == QLatin1String("tw::ui::SegmentedControl") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    return nullptr;
}

void installAccessibility() {
    // Each constructor calls this, but the static's initialiser runs once, so the factory is
    // registered a single time.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    (void)installed;
}
} // namespace

Segment::Segment(const QString& title, QWidget* parent) : Control(parent) {
    installAccessibility();
    setCheckable(true);
    // Exclusivity works among checkable buttons with the same parent, so the segments must stay
    // direct children of their row. It also keeps a click on the checked segment from unchecking
    // it.
    setAutoExclusive(true);
    setTitle(title);
    setFont(ui::font(13));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize Segment::sizeHint() const {
    const QFontMetricsF m(font());
    // A title 40 wide gives 40 + 28 = 68 by 28 - 4 = 24. Painting elides at the width less 8, here
    // 60, which leaves room for the heavier weight of a checked title.
    return QSize(int(std::ceil(m.horizontalAdvance(text()) + 28)), int(controlHeight - 2 * track));
}

void Segment::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors c = colors();
    const QRectF r = QRectF(rect());
    if (isChecked()) {
        // The raised plate: the window's background, lifted a little in a dark window, with a
        // soft edge below.
        const QPainterPath plate = continuousRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), segmentRadius - track);
        // The shadow is the same shape 0.6 lower, painted first so that the plate covers all but
        // its lower edge.
        p.fillPath(plate.translated(0, 0.6), c.primaryAt(0.12));
        p.fillPath(plate, c.dark() ? c.background.lighter(165) : QColor(Qt::white));
    } else if (isDown() || hovered()) {
        p.fillPath(continuousRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), segmentRadius - track),
                   c.primaryAt(isDown() ? 0.08 : 0.04));
    }
    QFont f = font();
    if (isChecked()) f.setWeight(QFont::Medium);
    p.setFont(f);
    p.setPen(isEnabled() ? c.primary : c.primaryAt(0.4));
    const QFontMetricsF m(f);
    p.drawText(r, Qt::AlignCenter, m.elidedText(text(), Qt::ElideRight, r.width() - 8));
    paintFocusRing(p, continuousRoundedRect(r.adjusted(1, 1, -1, -1), segmentRadius - track - 1));
}

void Segment::keyPressEvent(QKeyEvent* event) {
    auto* row = qobject_cast<SegmentedControl*>(parentWidget());
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    // The keypad modifier is let through because some platforms set it on the ordinary arrow keys;
    // with another modifier held, the key goes to the base class.
    if (!row || !step || event->modifiers() & ~Qt::KeypadModifier) return Control::keyPressEvent(event);
    // The segments read left to right in a right-to-left layout too: the arrow moves on screen.
    const int from = int(row->findChildren<Segment*>(Qt::FindDirectChildrenOnly).indexOf(this));
    // `from` relies on the children standing in the order they were created, the order of the
    // row's own list; raising a segment would change that. In a right-to-left layout the row is
    // mirrored, so Left on segment 0 gives 0 + 1 = 1, its neighbour on the left.
    const int to = from + (isRightToLeft() ? -step : step);
    if (to >= 0 && to < row->count()) {
        // Focus moves before the click, so handlers of the click's signals find it on the new
        // segment.
        row->segment(to)->setFocus(Qt::TabFocusReason);
        row->choose(to);
    }
    // Accepted at the ends as well, so an arrow with nowhere to go does not reach the base class
    // or the parent.
    event->accept();
}

SegmentedControl::SegmentedControl(const QStringList& titles, QWidget* parent) : QWidget(parent) {
    installAccessibility();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(track), int(track), int(track), int(track));
    row->setSpacing(0);
    for (const QString& title : titles) {
        auto* s = new Segment(title, this);
        const int index = int(segments_.size());
        segments_ << s;
        row->addWidget(s);
        // One change toggles two segments. Going from 0 to 2, segment 0 reports off and only
        // repaints, segment 2 reports on, and `currentChanged` comes once, with 2.
        connect(s, &QAbstractButton::toggled, this, [this, index](bool on) {
            update();
            if (on) Q_EMIT currentChanged(index);
        });
        // Also runs for a click on the segment already chosen, where no toggle happens: `chosen`
        // then comes without `currentChanged`.
        connect(s, &QAbstractButton::clicked, this, [this, index] { Q_EMIT chosen(index); });
    }
    // Nothing can be connected to the control yet, so this first choice goes unheard; a row
    // without titles has none, and current() gives -1.
    if (!segments_.isEmpty()) segments_.front()->setChecked(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int SegmentedControl::current() const {
    for (int i = 0; i < count(); ++i)
        if (segments_[i]->isChecked()) return i;
    return -1;
}

void SegmentedControl::setCurrent(int index) {
    Segment* s = segment(index);
    if (!s || s->isChecked()) return;
    // Blocks only the control's own signals. The segments still emit theirs, so the old one is
    // unchecked and repainted as usual.
    const QSignalBlocker quiet(this);
    s->setChecked(true);
    update();
}

void SegmentedControl::choose(int index) {
    // Unlike setCurrent, this reports as a user's click does; a missing or disabled segment is
    // left alone.
    if (Segment* s = segment(index); s && s->isEnabled()) s->click();
}

void SegmentedControl::setTitles(const QStringList& titles) {
    for (int i = 0; i < count() && i < titles.size(); ++i) segments_[i]->setTitle(titles[i]);
    // The width follows from the titles, so the layout has to ask for it again.
    updateGeometry();
}

QSize SegmentedControl::sizeHint() const {
    int w = 0;
    // Every segment is allowed the widest one's width: hints of 68, 50 and 60 give 3 * 68 + 4 =
    // 208.
    for (const Segment* s : segments_) w = std::max(w, s->sizeHint().width());
    return QSize(w * count() + int(2 * track), int(controlHeight));
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors c = Colors::of(*this);
    p.fillPath(continuousRoundedRect(QRectF(rect()), segmentRadius), c.primaryAt(c.dark() ? 0.1 : 0.07));
    // Hairlines between neighbours that are both unchosen.
    const int chosen = current();
    p.setPen(QPen(c.primaryAt(0.14), 1));
    for (int i = 1; i < count(); ++i) {
        // The line at `i` stands between `i - 1` and `i`. Of three segments with the first chosen,
        // only the line before the third is drawn; with the middle one chosen, none is.
        if (i == chosen || i - 1 == chosen) continue;
        const double x = segments_[i]->geometry().left();
        p.drawLine(QPointF(x, 8), QPointF(x, height() - 8));
    }
}

} // namespace tw::ui
