#include "ui/TextField.h"

#include "ui/Colors.h"

#include <QEvent>
#include <QPainter>

namespace tw::ui {

TextField::TextField(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    adoptColors();
}

// The line edit paints its plate in the base colour and its text in the text colour; the kit's
// field has no plate and writes in the window's text colour. Set again whenever the window's
// palette reaches the field, since only these two roles are the field's own.
void TextField::adoptColors() {
    QPalette p = palette();
    bool changed = false;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (p.color(group, QPalette::Base) != QColor(Qt::transparent)) {
            p.setColor(group, QPalette::Base, Qt::transparent);
            changed = true;
        }
        const QColor text = p.color(group, QPalette::WindowText);
        if (p.color(group, QPalette::Text) != text) {
            p.setColor(group, QPalette::Text, text);
            changed = true;
        }
    }
    if (changed) setPalette(p);
}

void TextField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) adoptColors();
}

void TextField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!hasFocus()) return;
    QPainter p(this);
    p.fillRect(QRectF(0, height() - 1.0, width(), 1.0), Colors::of(*this).primaryAt(0.15));
}

} // namespace tw::ui
