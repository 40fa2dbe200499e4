/*
 * A combo box that paints its own button and builds a fresh QMenu from its rows at each opening. A
 * triggered action queues a call that sets the index and then emits the combo box's own signals,
 * so handlers run from the event loop and not from inside the menu. The menu deletes itself on
 * closing, and the guarded pointer to it then turns null, which lets the next opening through.
 * Painting asks the same pointer whether to show the button as open.
 */
#include "ui/PopUpMenu.h"

#include "gfx/RoundedRect.h"
#include "ui/Colors.h"
#include "ui/Fonts.h"

#include <QActionGroup>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tw::ui {

namespace {
constexpr double plateHeight = 22;
constexpr double padding = 9;
constexpr double arrowsWidth = 14; // the two chevrons' column, after a gap of 6
constexpr double radius = 6;
} // namespace

PopUpMenu::PopUpMenu(QWidget* parent) : QComboBox(parent) {
    setFont(ui::font(13));
    setFocusPolicy(Qt::StrongFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

QSize PopUpMenu::sizeHint() const {
    const QFontMetricsF m(font());
    double widest = 0;
    // Measures every row, not just the current one, so the button keeps its width when the choice
    // changes. A widest text of 60 gives 18 + 60 + 6 + 14 = 98.
    for (int i = 0; i < count(); ++i) widest = std::max(widest, m.horizontalAdvance(itemText(i)));
    return QSize(int(std::ceil(2 * padding + widest + 6 + arrowsWidth)), int(plateHeight));
}

void PopUpMenu::showPopup() {
    if (menu_) return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFont(font());
    // An action group is exclusive by default, which makes the check marks behave as one choice.
    auto* group = new QActionGroup(menu);
    for (int i = 0; i < count(); ++i) {
        // The separators of a combo box are rows of its model with the separator's role.
        if (itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator")) {
            menu->addSeparator();
            continue;
        }
        // `i` stays the combo box's row, separators counted: with a separator in row 2, the item
        // after it reports 3 although it is the third action.
        QAction* a = menu->addAction(itemText(i));
        a->setCheckable(true);
        a->setChecked(i == currentIndex());
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] {
            // Reported once the menu has gone: a handler may rebuild the window that holds this.
            QMetaObject::invokeMethod(
                this,
                [this, i] {
                    // The index is set before the signals, so their handlers read the new choice.
                    // Choosing the current item again still emits both. With the button as its
                    // receiver, the queued call is dropped if the button is destroyed first.
                    setCurrentIndex(i);
                    Q_EMIT activated(i);
                    Q_EMIT textActivated(itemText(i));
                },
                Qt::QueuedConnection);
        });
    }
    menu_ = menu;
    // The plate is darker while the menu is open, so hiding the menu has to repaint the button.
    connect(menu, &QMenu::aboutToHide, this, [this] { update(); });
    // Under the button, its chosen item where the menu style puts it.
    menu->popup(mapToGlobal(QPoint(0, int(plateHeight) + 2)));
    update();
}

void PopUpMenu::hidePopup() {
    if (menu_) menu_->close();
}

void PopUpMenu::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason r = event->reason();
    // Only focus that came by keyboard or from code draws the ring; a click, a closing popup or
    // window activation brings another reason and clears the flag.
    keyboardFocus_ = r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason ||
                     r == Qt::OtherFocusReason;
    QComboBox::focusInEvent(event);
}

void PopUpMenu::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QComboBox::focusOutEvent(event);
}

void PopUpMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors c = Colors::of(*this);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath plate = continuousRoundedRect(r, radius);
    const bool open = menu_ && menu_->isVisible();
    p.fillPath(plate, c.primaryAt(open ? 0.14 : underMouse() ? 0.1 : 0.07));
    p.setPen(QPen(c.primaryAt(0.12), 1));
    p.drawPath(plate);

    const QColor ink = isEnabled() ? c.primary : c.primaryAt(0.4);
    p.setPen(ink);
    p.setFont(font());
    // What the chevrons and the paddings leave: at the hinted width of 98 that is 60, exactly the
    // widest text, so eliding starts only when the button is narrower.
    const QRectF textBox(padding, 0, width() - 2 * padding - 6 - arrowsWidth, height());
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font()).elidedText(currentText(), Qt::ElideRight, textBox.width()));

    // Two small chevrons, up over down: the sign of a menu that opens in place.
    const double cx = width() - padding - arrowsWidth / 2, cy = height() / 2;
    p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath arrows;
    arrows.moveTo(cx - 3, cy - 2);
    arrows.lineTo(cx, cy - 5);
    arrows.lineTo(cx + 3, cy - 2);
    arrows.moveTo(cx - 3, cy + 2);
    arrows.lineTo(cx, cy + 5);
    arrows.lineTo(cx + 3, cy + 2);
    p.drawPath(arrows);

    if (keyboardFocus_ && hasFocus()) {
        // The path lies 1 inside the edge in all, so the 2 wide pen fills the outermost two pixels
        // and is not clipped.
        p.setPen(QPen(c.tint, 2));
        p.drawPath(continuousRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius));
    }
}

} // namespace tw::ui
