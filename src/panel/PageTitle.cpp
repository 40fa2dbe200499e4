/*
 * Builds a page's title bar and keeps its switch and the bound setting in step both ways: a toggle
 * writes the setting, and `refresh` copies the setting back with the switch's signals held. The
 * back capsule works out its size, its drawing and its hit shape from the same few distances, so a
 * change to one has to be made in the others.
 */
#include "panel/PageTitle.h"

#include "app/L10n.h"
#include "gfx/RoundedRect.h"
#include "ui/Control.h"
#include "ui/Fonts.h"
#include "ui/Label.h"
#include "ui/Switch.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

namespace tw {

namespace {

// The "Back" capsule: a chevron and the word, padded 5 above and below, 8 before and 11 after,
// on a capsule of the primary colour at 0.07; the capsule is the hit shape.
class BackButton final : public ui::Control {
public:
    explicit BackButton(QWidget* parent) : ui::Control(parent) {
        setTitle(localized(QStringLiteral("Back")));
        setFont(ui::font(12.5, QFont::Medium, this));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetricsF m(font());
        // Left padding, chevron, gap, word, right padding: a word 40 wide gives 8 + 11.5 + 3 + 40
        // + 11 = 73.5, rounded up to 74.
        const double w = 8 + chevron() + 3 + m.horizontalAdvance(text()) + 11;
        return QSize(int(std::ceil(w)), int(std::ceil(m.height() + 10)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ui::Colors c = colors();
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        const QPainterPath capsule = continuousRoundedRect(r, r.height() / 2);
        // Pressed is tested first, as a pressed button is usually hovered too.
        p.fillPath(capsule, c.primaryAt(isDown() ? 0.14 : hovered() ? 0.1 : 0.07));
        const QFontMetricsF m(font());
        const double size = chevron();
        ui::Symbols::draw(p, u"chevron.left", QRectF(8, (height() - size) / 2, size, size), c.primary);
        p.setFont(font());
        p.setPen(c.primary);
        // `drawText` wants the baseline: the top of the centred line plus the ascent.
        p.drawText(QPointF(8 + size + 3, (height() - m.height()) / 2 + m.ascent()), text());
        paintFocusRing(p, capsule);
    }
    // Same inset and radius as in `paintEvent`, so a click in a corner outside the capsule does
    // not count.
    bool hitButton(const QPoint& pos) const override {
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        return continuousRoundedRect(r, r.height() / 2).contains(pos);
    }

private:
    // The chevron drawn at 11.5 points.
    static double chevron() { return 11.5; }
};

} // namespace

PageTitle::PageTitle(const QString& title, Published<bool>* isOn, std::function<void()> back, QWidget* parent)
    : QWidget(parent), isOn_(isOn) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    backButton_ = new BackButton(this);
    // `back` is called without a check, so it must hold a callable.
    connect(backButton_, &QAbstractButton::clicked, this, [back = std::move(back)] { back(); });
    row->addWidget(backButton_);
    title_ = new ui::Label(title, this);
    title_->setFont(ui::font(16, QFont::Bold, this));
    row->addWidget(title_, 1);
    if (isOn_) {
        switch_ = new ui::Switch(title, this);
        connect(switch_, &QAbstractButton::toggled, this, [this](bool on) {
            if ((*isOn_)() != on) *isOn_ = on;
        });
        row->addWidget(switch_);
    }
    refresh();
}

void PageTitle::refresh() {
    // No switch means `isOn_` was null, so this also guards the dereference below.
    if (!switch_) return;
    const QSignalBlocker quiet(switch_);
    switch_->setChecked((*isOn_)());
}

} // namespace tw
