/*
 * Assembles the panel's rows, tips and cards from labels and controls that become children of the
 * row and are deleted with it. The constructors fix layout and fonts and connect nothing; a page
 * reaches the inner controls through the accessors to wire them. `dimPart` turns a whole part on
 * or off and keeps that state in the part's graphics effect, where `partOpacity` reads it back.
 */
#include "panel/PageRows.h"

#include "gfx/RoundedRect.h"
#include "ui/Colors.h"
#include "ui/Fonts.h"
#include "ui/Slider.h"
#include "ui/Switch.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tw {

QVBoxLayout* pageStack(QWidget* w, int spacing) {
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(spacing);
    return v;
}

namespace {

// A tip's symbol: 16 points wide and one text line high, so that it sits beside the first line
// of the text however many lines follow.
class TipSymbol : public QWidget {
public:
    // Keeps `text` by reference for its font alone, so the label has to be made first and must be
    // there whenever a size is asked for.
    TipSymbol(const QString& name, const ui::Label& text, QWidget* parent) : QWidget(parent), name_(name), text_(text) {
        setFixedWidth(16);
    }
    QSize sizeHint() const override { return QSize(16, lineHeight()); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The symbol at 11 points: its 20-point design box scaled to the font's size.
        const double side = 11 * 1.15;
        // With `side` at 12.65, a width of 16 puts the box 1.675 from the left; it is centred
        // vertically in the same way.
        const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
        const ui::Colors c = ui::Colors::of(*this);
        ui::Symbols::draw(p, name_, box, isEnabled() ? c.tint : c.primaryAt(0.3));
    }

private:
    // Read from the label at each call, and rounded up so that a fractional line height is not
    // cut.
    int lineHeight() const { return int(std::ceil(QFontMetricsF(text_.font()).height())); }
    QString name_;
    const ui::Label& text_;
};

} // namespace

Row::Row(const QString& title, QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    auto* v = pageStack(this, 7);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    title_ = new ui::Label(title, this);
    title_->setFont(ui::font(12, QFont::DemiBold, this));
    detail_ = new ui::Label({}, this);
    detail_->setFont(ui::font(12, QFont::Normal, this));
    detail_->setTone(ui::Label::Tone::secondary);
    detail_->hide();
    head->addWidget(title_);
    head->addWidget(detail_);
    head->addStretch(1);
    v->addLayout(head);
    // The row becomes the content's owner, which lets a page pass a control made without a parent.
    content->setParent(this);
    v->addWidget(content, 0, Qt::AlignLeft);
}

void Row::setTitle(const QString& title) { title_->setText(title); }

void Row::setDetail(const std::optional<QString>& detail) {
    detail_->setText(detail.value_or(QString()));
    // Only `nullopt` hides the label: a detail holding an empty text still counts as one and keeps
    // its place after the title.
    detail_->setVisible(detail.has_value());
}

Tip::Tip(const QString& symbol, const QString& text, QWidget* parent) : QWidget(parent) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    text_ = new ui::Label(text, this);
    text_->setFont(ui::font(11.5, QFont::Normal, this));
    text_->setTone(ui::Label::Tone::secondary);
    text_->setFitting(0);
    // Made after the text, whose font it measures; both are aligned to the top, so a second line
    // of text leaves the symbol where it is.
    symbol_ = new TipSymbol(symbol, *text_, this);
    h->addWidget(symbol_, 0, Qt::AlignTop);
    h->addWidget(text_, 1, Qt::AlignTop);
}

SwitchRow::SwitchRow(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    title_ = new ui::Label(title, this);
    title_->setFont(ui::font(13, QFont::Normal, this));
    title_->setFitting(0);
    switch_ = new ui::Switch(title, this);
    switch_->setControlSize(ui::Switch::Size::small);
    h->addWidget(title_, 1);
    h->addSpacing(8);
    h->addWidget(switch_, 0, Qt::AlignRight | Qt::AlignVCenter);
}

SliderRow::SliderRow(const QString& title, double low, double high, QWidget* parent) : QWidget(parent) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    title_ = new ui::Label(title, this);
    title_->setFont(ui::font(12, QFont::DemiBold, this));
    title_->setFitting(1, 0.8);
    // A fixed box, not the text's own width: 74 and the 12 of spacing start the slider 86 points
    // in, whatever the title.
    title_->setFixedWidth(titleWidth);
    slider_ = new ui::Slider(low, high, this);
    slider_->setAccessibleName(title);
    slider_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    h->addWidget(title_, 0, Qt::AlignVCenter);
    h->addWidget(slider_, 1, Qt::AlignVCenter);
}

void dimPart(QWidget& part, bool dimmed) {
    // Qt passes this on to the children, though a child switched off by itself stays off when the
    // part is switched on again.
    part.setEnabled(!dimmed);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(part.graphicsEffect());
    if (!dimmed) {
        // Passing null also deletes the effect, since the widget owns it.
        if (effect) part.setGraphicsEffect(nullptr);
        return;
    }
    // Already dimmed: a page may call this at every refresh, and the effect in place is kept.
    if (effect) return;
    effect = new QGraphicsOpacityEffect(&part);
    effect->setOpacity(0.45);
    part.setGraphicsEffect(effect);
}

double partOpacity(const QWidget& part) {
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(part.graphicsEffect());
    return effect ? effect->opacity() : 1;
}

CardBox::CardBox(QWidget* parent) : QWidget(parent) {
    content_ = new QVBoxLayout(this);
    content_->setContentsMargins(12, 12, 12, 12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void CardBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRoundedRect(QRectF(rect()), 14), ui::Colors::of(*this).primaryAt(0.05));
}

} // namespace tw
