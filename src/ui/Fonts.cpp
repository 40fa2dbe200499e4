/*
 * Builds fonts from the application's own, replacing size and weight, and for the serif also the
 * family. Pixels become points through a logical DPI taken from the widget, else the primary
 * screen, else 96.
 */
#include "ui/Fonts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tw::ui {

namespace {

double logicalDpi(const QWidget* widget) {
    if (widget) return widget->logicalDpiY();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->logicalDotsPerInchY();
    return 96;
}

void size(QFont& f, double pixels, QFont::Weight weight, const QWidget* widget) {
    const double dpi = logicalDpi(widget);
    // At 96 DPI, 11.5 pixels become 8.625 points; a DPI of zero or less counts as 96, avoiding a
    // division by zero.
    f.setPointSizeF(pixels * 72.0 / (dpi > 0 ? dpi : 96));
    f.setWeight(weight);
}

} // namespace

double fontDpi() { return logicalDpi(nullptr) > 0 ? logicalDpi(nullptr) : 96; }

QFont font(double pixels, QFont::Weight weight, const QWidget* widget) {
    QFont f = QGuiApplication::font();
    size(f, pixels, weight, widget);
    return f;
}

QFont serifFont(double pixels, QFont::Weight weight, const QWidget* widget) {
    QFont f = QGuiApplication::font();
    f.setFamilies({QStringLiteral("serif")});
    f.setStyleHint(QFont::Serif);
    size(f, pixels, weight, widget);
    return f;
}

} // namespace tw::ui
