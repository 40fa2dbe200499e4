/*
 * Sizes, paints and hit-tests a push button whose style decides its padding, its outline and its
 * ink. The setters store a value and ask for a repaint, and those that alter the size hint also
 * tell the layout. One outline from plate() serves painting, clicks and the focus ring, so these
 * follow the same shape. The title is measured for the hint at full size, then fitted again to the
 * real width when painting.
 */
#include "ui/Button.h"

#include "gfx/RoundedRect.h"
#include "ui/Fonts.h"
#include "ui/Label.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace tw::ui {

namespace {
constexpr double symbolGap = 6;
} // namespace

Button::Button(const QString& title, Style style, QWidget* parent) : Control(parent), style_(style) {
    setTitle(title);
    setFont(ui::font(13, QFont::Normal));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void Button::setSymbol(const QString& name) {
    symbol_ = name;
    updateGeometry();
    update();
}

void Button::setControlSize(Size size) {
    size_ = size;
    updateGeometry();
    update();
}

void Button::setTone(Tone tone) {
    tone_ = tone;
    update();
}

// Both size hints ignore this scale, so a repaint is enough and the layout is left alone.
void Button::setMinimumTextScale(double scale) {
    minimumScale_ = scale;
    update();
}

double Button::padding() const {
    if (style_ == Style::plain || style_ == Style::borderless) return 0;
    return size_ == Size::large ? 14 : 10;
}

QSize Button::sizeHint() const {
    const QFontMetricsF m(font());
    double w = 2 * padding() + std::ceil(m.horizontalAdvance(text()));
    // The symbol takes a square as high as a line of text; the gap counts only when there is a
    // title to part it from.
    if (!symbol_.isEmpty()) w += m.height() + (text().isEmpty() ? 0 : symbolGap);
    const double plain = std::ceil(m.height()) + 4;
    const double h = style_ == Style::plain || style_ == Style::borderless ? plain
                     : size_ == Size::large                                  ? std::max(30.0, plain + 10)
                                                                             : std::max(22.0, plain + 4);
    return QSize(int(std::ceil(w)), int(h));
}

// Leaves no width for the title, so a layout may squeeze the button down to its padding and
// symbol.
QSize Button::minimumSizeHint() const {
    const QSize hint = sizeHint();
    return QSize(int(2 * padding() + (symbol_.isEmpty() ? 0 : QFontMetricsF(font()).height())), hint.height());
}

QPainterPath Button::plate(const QRectF& r) const {
    QPainterPath path;
    switch (style_) {
    case Style::plain:
    case Style::borderless:
        path.addRect(r);
        break;
    case Style::bordered:
    case Style::prominent:
        path = continuousRoundedRect(r, size_ == Size::large ? 8 : 6);
        break;
    case Style::capsule:
        path = continuousRoundedRect(r, r.height() / 2);
        break;
    }
    return path;
}

// Half a pixel is added to test the pixel's centre rather than its top left corner. Clicks in the
// cut-off corners of a rounded plate miss.
bool Button::hitButton(const QPoint& pos) const { return plate(rect()).contains(QPointF(pos) + QPointF(0.5, 0.5)); }

void Button::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors c = colors();
    const bool down = isDown();
    const QPainterPath shape = plate(rect());

    QColor ink;
    switch (style_) {
    case Style::plain:
    case Style::borderless:
        ink = tone_ == Tone::tint ? c.tint : tone_ == Tone::secondary ? c.secondary : c.primary;
        if (down && style_ == Style::borderless) ink.setAlphaF(ink.alphaF() * 0.55f);
        break;
    case Style::bordered:
    case Style::capsule: {
        const double base = style_ == Style::capsule ? 0.07 : (c.dark() ? 0.14 : 0.08);
        // Pressed wins over hovered: on a light background a bordered plate goes from 0.08 to
        // 0.112 under the pointer and 0.16 when down.
        p.fillPath(shape, c.primaryAt(down ? base * 2 : hovered() ? base * 1.4 : base));
        ink = tone_ == Tone::tint ? c.tint : c.primary;
        break;
    }
    case Style::prominent: {
        QColor fill = c.tint;
        if (down) fill = fill.darker(125);
        p.fillPath(shape, fill);
        ink = Qt::white;
        break;
    }
    }
    if (!isEnabled()) ink.setAlphaF(ink.alphaF() * 0.4f);

    // Symbol and title as one group, centred; the title fitted into what is left.
    const QFontMetricsF m(font());
    const double symbolSize = symbol_.isEmpty() ? 0 : m.height();
    const double inner = width() - 2 * padding();
    // A regular bordered button 100 wide with a symbol of 16 leaves 100 - 20 - 16 - 6 = 58 for the
    // title.
    const double room = inner - symbolSize - (symbol_.isEmpty() || text().isEmpty() ? 0 : symbolGap);
    const FittedText t = fitText(text(), font(), std::max(0.0, room), 1, minimumScale_);
    const double group = symbolSize + (symbolSize > 0 && !t.lines[0].isEmpty() ? symbolGap : 0) + t.width;
    double x = (width() - group) / 2;
    if (symbolSize > 0) {
        Symbols::draw(p, symbol_, QRectF(x, (height() - symbolSize) / 2, symbolSize, symbolSize), ink);
        x += symbolSize + symbolGap;
    }
    if (!t.lines[0].isEmpty()) {
        const QFontMetricsF fm(t.font);
        p.setFont(t.font);
        p.setPen(ink);
        // The point given to drawText is the baseline, hence the ascent; the metrics are those of
        // the fitted font, which may be smaller than the widget's.
        p.drawText(QPointF(x, (height() - fm.height()) / 2 + fm.ascent()), t.lines[0]);
    }
    // Drawn one point in, so that the outer half of the ring's 2 point line stays inside the
    // widget.
    paintFocusRing(p, plate(QRectF(rect()).adjusted(1, 1, -1, -1)));
}

} // namespace tw::ui
