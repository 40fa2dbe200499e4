#include "ui/Label.h"

#include "ui/Colors.h"
#include "ui/SpringValue.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace tw::ui {

namespace {

QString oneLine(QString text) {
    for (QChar& c : text)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = u' ';
    return text;
}

// The lines of `text` wrapped at `width` (at word boundaries where it can, anywhere where a word
// is wider than the line, unless `wordsWhole`), and where each starts. A line that ends at a
// soft hyphen shows a hyphen there.
struct Wrapped {
    QStringList lines;
    QList<int> starts;
    bool overflows = false; // a whole word is wider than the line
};

Wrapped wrap(const QString& text, const QFont& font, double width, bool wordsWhole = false) {
    QString laid = text;
    laid.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(wordsWhole ? QTextOption::WordWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    Wrapped w;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width));
        QString part = text.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && (part.back().isSpace() || part.back() == QChar::LineSeparator)) part.chop(1);
        if (part.endsWith(QChar::SoftHyphen) && line.textStart() + line.textLength() < text.size()) part.back() = u'-';
        w.overflows = w.overflows || line.naturalTextWidth() > std::max(1.0, width);
        w.lines << part;
        w.starts << line.textStart();
    }
    layout.endLayout();
    if (w.lines.isEmpty()) {
        w.lines << QString();
        w.starts << 0;
    }
    return w;
}

QFont scaled(const QFont& font, double scale) {
    QFont f = font;
    if (font.pointSizeF() > 0)
        f.setPointSizeF(font.pointSizeF() * scale);
    else if (font.pixelSize() > 0)
        f.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * scale))));
    return f;
}

// Whether `text` fits in `width` on `maxLines` lines without breaking a word.
bool fits(const QString& text, const QFont& font, double width, int maxLines) {
    if (maxLines == 1) return QFontMetricsF(font).horizontalAdvance(text) <= width;
    const Wrapped w = wrap(text, font, width, true);
    return !w.overflows && w.lines.size() <= maxLines;
}

} // namespace

FittedText fitText(const QString& given, const QFont& font, double width, int maxLines, double minimumScale) {
    const QString text = maxLines == 1 ? oneLine(given) : given;
    minimumScale = std::clamp(std::isfinite(minimumScale) ? minimumScale : 1.0, 0.1, 1.0);
    QFont f = font;
    if (maxLines > 0 && minimumScale < 1 && !fits(text, f, width, maxLines)) {
        // The largest size between the smallest allowed and the full one that fits.
        double lo = minimumScale, hi = 1;
        if (fits(text, scaled(font, lo), width, maxLines)) {
            for (int i = 0; i < 8; ++i) {
                const double mid = (lo + hi) / 2;
                (fits(text, scaled(font, mid), width, maxLines) ? lo : hi) = mid;
            }
        }
        f = scaled(font, lo);
    }

    FittedText out;
    out.font = f;
    const QFontMetricsF metrics(f);
    out.lineHeight = std::ceil(metrics.lineSpacing());
    if (maxLines == 1) {
        out.lines << metrics.elidedText(text, Qt::ElideRight, std::max(0.0, width));
        out.cut = out.lines[0] != text;
    } else {
        const Wrapped w = wrap(text, f, width);
        if (maxLines > 0 && w.lines.size() > maxLines) {
            out.lines = w.lines.mid(0, maxLines - 1);
            out.lines << metrics.elidedText(oneLine(text.mid(w.starts[maxLines - 1])), Qt::ElideRight,
                                            std::max(0.0, width));
            out.cut = true;
        } else {
            out.lines = w.lines;
        }
    }
    for (const QString& line : out.lines) out.width = std::max(out.width, metrics.horizontalAdvance(line));
    return out;
}

Label::Label(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

Label::~Label() = default;

void Label::setText(const QString& text) {
    if (fade_) fade_->jumpTo(1);
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void Label::fadeTo(const QString& text) {
    if (text == text_) return;
    const QString before = text_;
    setText(text);
    before_ = before;
    if (!fade_) fade_ = std::make_unique<SpringValue>(*this, fade, 1);
    fade_->jumpTo(0);
    fade_->moveTo(1, true);
}

double Label::fading() const { return fade_ ? std::clamp(fade_->value(), 0.0, 1.0) : 1; }

void Label::setTone(Tone tone) {
    tone_ = tone;
    update();
}

void Label::setInk(std::optional<QColor> ink) {
    ink_ = ink;
    update();
}

void Label::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void Label::setFitting(int lines, double minimumScale) {
    lines_ = std::max(0, lines);
    minimumScale_ = minimumScale;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(lines_ != 1);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

QSize Label::sizeHint() const {
    const QFontMetricsF metrics(font());
    if (lines_ == 1) {
        const double w = std::ceil(metrics.horizontalAdvance(fitText(text_, font(), 1e6).lines[0]));
        return QSize(int(w), int(std::ceil(metrics.lineSpacing())));
    }
    // A wrapping label is as tall as its text at its fixed width, else at the width of its
    // longest paragraph; a layout gives it the height its width needs (heightForWidth). Its
    // current width is no guide: before the first layout it is narrow, and a height taken from
    // it (many lines) would hold a scrolling column open.
    int w = minimumWidth() == maximumWidth() ? maximumWidth() : 0;
    if (w <= 0) {
        double longest = 0;
        for (const QString& paragraph : text_.split(u'\n')) longest = std::max(longest, metrics.horizontalAdvance(paragraph));
        w = int(std::ceil(longest));
    }
    return QSize(w, heightForWidth(w));
}

QSize Label::minimumSizeHint() const {
    // A label can always be squeezed: it shrinks and then cuts its text.
    return QSize(0, sizeHint().height());
}

int Label::heightForWidth(int width) const {
    // A layout may offer more than the label can take (an item aligned in a wider column): the
    // text wraps at the width the label will have.
    width = std::min(width, maximumWidth());
    return int(std::ceil(fitText(text_, font(), width, lines_, minimumScale_).height()));
}

void Label::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Colors colors = Colors::of(*this);
    const QColor ink = ink_ ? *ink_ : tone_ == Tone::primary ? colors.primary : colors.secondary;
    const double f = fading();
    if (f >= 1) {
        paintText(p, text_, ink);
        return;
    }
    p.setOpacity(1 - f);
    paintText(p, before_, ink);
    p.setOpacity(f);
    paintText(p, text_, ink);
}

void Label::paintText(QPainter& p, const QString& text, const QColor& ink) const {
    const FittedText t = fitText(text, font(), width(), lines_, minimumScale_);
    p.setPen(ink);
    p.setFont(t.font);
    const QFontMetricsF metrics(t.font);
    // Vertically centred in the widget, line by line.
    double y = (height() - t.height()) / 2 + (t.lineHeight - metrics.height()) / 2 + metrics.ascent();
    for (const QString& line : t.lines) {
        const double w = metrics.horizontalAdvance(line);
        double x = 0;
        if (alignment_ & Qt::AlignHCenter)
            x = (width() - w) / 2;
        else if (alignment_ & Qt::AlignRight)
            x = width() - w;
        p.drawText(QPointF(x, y), line);
        y += t.lineHeight;
    }
}

void Label::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}

} // namespace tw::ui
