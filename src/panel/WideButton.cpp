/*
 * Configures a ui::Button in its constructor and adds no behaviour of its own.
 */
#include "panel/WideButton.h"

#include "ui/Fonts.h"

namespace tw {

WideButton::WideButton(const QString& symbol, const QString& title, QWidget* parent)
    : ui::Button(title, ui::Button::Style::bordered, parent) {
    setSymbol(symbol);
    setControlSize(ui::Button::Size::large);
    setFont(ui::font(12.5, QFont::Medium, this));
    setMinimumTextScale(0.75);
    // Ignored drops the width hint, so a long title can't widen the row.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

} // namespace tw
