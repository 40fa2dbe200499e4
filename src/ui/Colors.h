#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace tw::ui {

// The kit's colours, taken from the palette of the widget that paints (which it inherits from
// the window holding it): the primary is the window text, the secondary the placeholder-text
// role (which the holder sets to the primary at its own opacity, see holdKit), the tint the
// highlight, the background the window colour. So a control follows the desktop's light or dark
// palette and needs nothing from the program's models.
struct Colors {
    QColor primary, secondary, tint, background;

    static Colors of(const QWidget& widget);
    // The primary colour at `opacity` (of its own alpha).
    QColor primaryAt(double opacity) const;
    // The tertiary style: the primary at a quarter of its opacity (chevrons, faint marks).
    QColor tertiary() const { return primaryAt(0.25); }
    // Whether the background is a dark one.
    bool dark() const;
};

// Gives `root` and everything in it the kit's colours: `tint` as the highlight, and the secondary
// as the primary at `secondaryOpacity`. The rest follows the desktop's palette, and the tint and
// secondary are set again whenever that palette changes.
void holdKit(QWidget& root, const QColor& tint, double secondaryOpacity);

// The control panel's look: an opaque grey of 0.16 (dark) or 0.93 (light) behind white or black
// text, the secondary style as that text at 55 %, and `tint` for every control. The disabled
// group keeps the same colours: the kit's controls dim themselves when disabled.
QPalette panelPalette(bool dark, const QColor& tint);
// Whether the desktop's palette is a dark one (its window colour is darker than middle grey).
bool desktopIsDark();

// A fixed light or dark palette, for pictures that must come out the same on every desktop.
QPalette fixedPalette(bool dark);

} // namespace tw::ui
