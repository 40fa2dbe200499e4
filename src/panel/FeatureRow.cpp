/*
 * Binds a painted row to one boolean setting. The value behind isOn_ is the single source: a flip
 * of the switch writes it, and refresh() copies it back into the switch, the badge and the extra
 * button. The row does not subscribe to the setting, so a change made elsewhere shows once the
 * owner calls refresh(). Main measures and paints its badge and texts with the same fitting
 * functions, so its height for a width and its drawing agree.
 */
#include "panel/FeatureRow.h"

#include "app/L10n.h"
#include "gfx/RoundedRect.h"
#include "ui/Button.h"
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
constexpr double badgeSize = 30;
constexpr double badgeGap = 11;
constexpr double chevronSize = 9.5;
constexpr double chevronGap = 5;
constexpr double detailGap = 1;
} // namespace

// The badge and the text block; the whole rectangle is its hit shape. Without a page to open it
// is inert: no pointer, no focus.
class FeatureRow::Main final : public ui::Control {
public:
    Main(const QString& symbol, const QString& title, const QString& detail, bool opens, QWidget* parent)
        : ui::Control(parent), icon_(Badge::symbol(symbol)), detail_(detail), opens_(opens) {
        setTitle(title);
        setFont(ui::font(13.5, QFont::DemiBold, this));
        detailFont_ = ui::font(11.5, QFont::Normal, this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        if (!opens) {
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setFocusPolicy(Qt::NoFocus);
        }
    }
    void setLit(bool lit) {
        if (lit == lit_) return;
        lit_ = lit;
        update();
    }
    double textWidth(int width) const { return std::max(0.0, width - badgeSize - badgeGap); }
    // The chevron's room is kept free here, so the fitted title can't run under it. At a width of
    // 300 the text gets 300 - 30 - 11 = 259, and the title of a row that opens gets 259 - 5 - 9.5
    // = 244.5. The clamp keeps a very narrow row from asking for a negative width.
    double titleRoom(int width) const { return std::max(0.0, textWidth(width) - (opens_ ? chevronGap + chevronSize : 0)); }
    // The title on one line, shrinking to 0.8 of its size; where even that does not fit (a long
    // title beside the extra button), on two lines before anything is cut.
    ui::FittedText title(int width) const {
        ui::FittedText one = ui::fitText(text(), font(), titleRoom(width), 1, 0.8);
        if (!one.cut) return one;
        return ui::fitText(text(), font(), titleRoom(width), 2, 0.8);
    }
    // The detail on as many lines as it takes at its size: two in most rows and languages.
    ui::FittedText detail(int width) const { return ui::fitText(detail_, detailFont_, textWidth(width), 0); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // The taller of badge and text block, rounded up so no fraction of a line is cut. A title
        // 16 high over a detail 28 high gives 16 + 1 + 28 = 45; a block under 30 still leaves the
        // badge its 30.
        return int(std::ceil(std::max(badgeSize, title(width).height() + detailGap + detail(width).height())));
    }
    QSize sizeHint() const override { return QSize(200, heightForWidth(200)); }
    // Wide enough for the badge, the gap and 40 of text: 81 by 30.
    QSize minimumSizeHint() const override { return QSize(int(badgeSize + badgeGap + 40), int(badgeSize)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ui::Colors c = colors();
        Badge{lit_, badgeSize}.paint(p, QPointF(0, (height() - badgeSize) / 2), c, icon_);
        const ui::FittedText title = this->title(width());
        const ui::FittedText detail = this->detail(width());
        const double x = badgeSize + badgeGap;
        // The same sum as in heightForWidth(); a gap added in one place must be added in the
        // other, or the block sits off centre or is cut.
        double y = (height() - (title.height() + detailGap + detail.height())) / 2;
        const QFontMetricsF tm(title.font);
        p.setFont(title.font);
        p.setPen(c.primary);
        for (const QString& line : title.lines) {
            // drawText() takes the baseline, while y is the top of the line, hence the ascent.
            p.drawText(QPointF(x, y + tm.ascent()), line);
            y += title.lineHeight;
        }
        if (opens_) {
            // After the title's last line.
            const QRectF box(x + tm.horizontalAdvance(title.lines.back()) + chevronGap,
                             y - title.lineHeight + (title.lineHeight - chevronSize) / 2, chevronSize, chevronSize);
            ui::Symbols::draw(p, u"chevron.right", box, c.tertiary());
        }
        y += detailGap;
        const QFontMetricsF dm(detail.font);
        p.setFont(detail.font);
        p.setPen(c.secondary);
        for (const QString& line : detail.lines) {
            p.drawText(QPointF(x, y + dm.ascent()), line);
            y += detail.lineHeight;
        }
        // Pulled in by 1 on each side so the ring stays inside the widget.
        paintFocusRing(p, continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8));
    }

private:
    Badge::Icon icon_;
    QString detail_;
    QFont detailFont_;
    bool opens_;
    bool lit_ = false;
};

// The row keeps a reference to `isOn`, which must therefore outlive it.
FeatureRow::FeatureRow(const QString& symbol, const QString& title, const QString& detail, Published<bool>& isOn,
                       std::optional<Extra> extra, std::function<void()> open, QWidget* parent)
    : QWidget(parent), isOn_(isOn), extra_(std::move(extra)), open_(std::move(open)) {
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(11, 9, 11, 9);
    row->setSpacing(10);
    // The parameters `extra` and `open` have been moved from by now, so the body asks the members
    // extra_ and open_ instead.
    main_ = new Main(symbol, title, detail, bool(open_), this);
    const Language language = Lang::shared().current();
    // A row that opens a page is announced as its options, which tells the main button apart from
    // the switch carrying the plain title.
    main_->setAccessibleName(open_ ? fill(localized(QStringLiteral("%@ options"), language), {title}, {}, language) : title);
    if (open_) connect(main_, &QAbstractButton::clicked, this, [this] { open_(); });
    row->addWidget(main_, 1);
    if (extra_) {
        extraButton_ = new ui::Button(extra_->title, ui::Button::Style::borderless, this);
        extraButton_->setFont(ui::font(11.5, QFont::Medium, this));
        extraButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(extraButton_, &QAbstractButton::clicked, this, [this] { extra_->action(); });
        row->addWidget(extraButton_);
    }
    switch_ = new ui::Switch(title, this);
    connect(switch_, &QAbstractButton::toggled, this, [this](bool on) {
        // The setting is written only when it differs, so a toggle that merely matches it causes
        // no new assignment.
        if (isOn_() != on) isOn_ = on;
        refresh();
    });
    row->addWidget(switch_);
    // Needs main_ and switch_ to exist, so it comes last.
    refresh();
}

QAbstractButton& FeatureRow::mainButton() const { return *main_; }

void FeatureRow::refresh() {
    const bool on = isOn_();
    {
        // Without the blocker, setChecked() would emit toggled and run refresh() again from within
        // itself.
        const QSignalBlocker quiet(switch_);
        switch_->setChecked(on);
    }
    main_->setLit(on);
    // The extra button needs the setting on as well; ready() is asked only then.
    if (extraButton_) extraButton_->setEnabled(on && extra_->ready());
}

void FeatureRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRoundedRect(rect(), 14), ui::Colors::of(*this).primaryAt(fillOpacity()));
}

void FeatureRow::enterEvent(QEnterEvent* event) {
    // Moving on to a child, such as the switch, is no leave for the row in Qt, so the fill holds
    // across its whole surface.
    hover_ = true;
    update();
    QWidget::enterEvent(event);
}

void FeatureRow::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace tw
