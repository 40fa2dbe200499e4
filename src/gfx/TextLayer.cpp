#include "gfx/TextLayer.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace tw {

namespace {

// Text is laid out in a font 64 times larger and drawn scaled down, so that a size in points
// needs no rounding to whole pixels and no screen resolution enters the layout.
constexpr double fine = 64.0;

QFont fineFont(QFont font, double size) {
    font.setPixelSize(std::max(1, int(std::lround(size * fine))));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

void TextLayer::setString(const QString& s) {
    if (s == string_) return;
    string_ = s;
    changed();
}

void TextLayer::setFont(const QFont& f) {
    if (f == font_) return;
    font_ = f;
    changed();
}

void TextLayer::setFontSize(double s) {
    if (s == fontSize_) return;
    fontSize_ = s;
    changed();
}

void TextLayer::setForegroundColor(const QColor& c) {
    if (c == colour_) return;
    colour_ = c;
    changed();
}

void TextLayer::setAlignment(Alignment a) {
    if (a == alignment_) return;
    alignment_ = a;
    changed();
}

void TextLayer::setWrapped(bool w) {
    if (w == wrapped_) return;
    wrapped_ = w;
    changed();
}

QSizeF TextLayer::measure(const QString& text, const QFont& font, double fontSize) {
    const QFontMetricsF m(fineFont(font, fontSize));
    return QSizeF(m.horizontalAdvance(text) / fine, m.height() / fine);
}

void TextLayer::drawContent(DrawContext& context) const {
    if (string_.isEmpty() || !colour_.isValid() || colour_.alpha() == 0 || bounds().isEmpty()) return;
    QPainter& painter = context.painter;
    const QRectF b = bounds();
    const QTransform old = painter.worldTransform();
    // Upright: y down from the top (maxY) of the bounds, in the fine units of the font.
    painter.setWorldTransform(QTransform(1 / fine, 0, 0, -1 / fine, b.left(), b.bottom()) * old);
    int flags = Qt::AlignTop;
    switch (alignment_) {
    case Alignment::natural:
    case Alignment::left: flags |= Qt::AlignLeft; break;
    case Alignment::right: flags |= Qt::AlignRight; break;
    case Alignment::center: flags |= Qt::AlignHCenter; break;
    case Alignment::justified: flags |= Qt::AlignJustify; break;
    }
    if (wrapped_) flags |= Qt::TextWordWrap;
    painter.setFont(fineFont(font_, fontSize_));
    painter.setPen(colour_);
    painter.drawText(QRectF(0, 0, b.width() * fine, b.height() * fine), flags, string_);
    painter.setWorldTransform(old);
}

} // namespace tw
