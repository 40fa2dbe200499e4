/*
 * Paints a tick box with its title to the right, at a fixed size taken from the title. sizeHint()
 * and paintEvent() both build on the three constants below, which keeps the measured and drawn
 * layouts in step. Toggling is left to the base class; painting only reads the resulting state.
 */
#include "ui/CheckBox.h"

#include "gfx/RoundedRect.h"
#include "ui/Fonts.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace tw::ui {

namespace {
constexpr double box = 14;
constexpr double gap = 6;
constexpr double inset = 2; // room for the focus ring
} // namespace

CheckBox::CheckBox(const QString& title, QWidget* parent) : Control(parent) {
    // Buttons are not checkable by default, and setChecked() does nothing until they are.
    setCheckable(true);
    setTitle(title);
    setFont(ui::font(13));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CheckBox::sizeHint() const {
    const QFontMetricsF m(font());
    // A title 50.3 wide gives ceil(2 + 14 + 6 + 50.3) + 1 = 74.
    return QSize(int(std::ceil(inset + box + gap + m.horizontalAdvance(text()))) + 1,
                 int(std::ceil(std::max(box + 2 * inset, m.height()))));
}

void CheckBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors c = colors();
    // Rounded to a whole coordinate to keep the box's edges crisp: in a height of 19 the top is 3,
    // not 2.5.
    const QRectF square(inset, std::round((height() - box) / 2), box, box);
    const QPainterPath shape = continuousRoundedRect(square, 3.5);
    if (isChecked()) {
        QColor fill = c.tint;
        if (isDown()) fill = fill.darker(120);
        if (!isEnabled()) fill.setAlphaF(0.4f);
        p.fillPath(shape, fill);
        Symbols::draw(p, u"checkmark", square.adjusted(1.5, 1.5, -1.5, -1.5), Qt::white);
    } else {
        p.fillPath(shape, c.dark() ? c.primaryAt(isDown() ? 0.2 : 0.1) : (isDown() ? QColor(225, 225, 225) : QColor(Qt::white)));
        p.setPen(QPen(c.primaryAt(0.3), 1));
        // Half a point in, the 1 point outline lies wholly within the box.
        p.drawPath(continuousRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), 3));
    }
    const QFontMetricsF m(font());
    p.setPen(isEnabled() ? c.primary : c.primaryAt(0.4));
    p.setFont(font());
    p.drawText(QPointF(inset + box + gap, (height() - m.height()) / 2 + m.ascent()), text());
    paintFocusRing(p, continuousRoundedRect(square.adjusted(-1.5, -1.5, 1.5, 1.5), 4.5));
}

} // namespace tw::ui
