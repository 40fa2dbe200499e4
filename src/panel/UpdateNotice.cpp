/*
 * Shows or hides itself as the known release changes. The constructor builds the row once with
 * empty texts, and each value published by `updates_.available` goes through `refresh`, which
 * fills them in. A click doesn't use what `refresh` was given: it reads the stored release again,
 * so the address opened is the current one.
 */
#include "panel/UpdateNotice.h"

#include "app/L10n.h"
#include "app/Look.h"
#include "gfx/RoundedRect.h"
#include "panel/Updates.h"
#include "platform/Workspace.h"
#include "ui/Button.h"
#include "ui/Fonts.h"
#include "ui/Label.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tw {

namespace {

// The red arrow into its circle, 18 points.
class DownloadMark : public QWidget {
public:
    explicit DownloadMark(QWidget* parent) : QWidget(parent) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        ui::Symbols::draw(p, u"arrow.down.circle.fill", QRectF(rect()), Brand::red());
    }
};

} // namespace

// The subscription comes last because `refresh` uses the labels and the button, whose pointers are
// unset until the lines above have run.
UpdateNotice::UpdateNotice(Updates& updates, Workspace& workspace, QWidget* parent)
    : QWidget(parent), updates_(updates), workspace_(workspace) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    row->addWidget(new DownloadMark(this), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    title_ = new ui::Label(QString(), this);
    title_->setFont(ui::font(12.5, QFont::DemiBold, this));
    title_->setFitting(1);
    notes_ = new ui::Label(QString(), this);
    notes_->setFont(ui::font(11, QFont::Normal, this));
    notes_->setTone(ui::Label::Tone::secondary);
    notes_->setFitting(2);
    column->addWidget(title_);
    column->addWidget(notes_);
    row->addLayout(column, 1);
    // Added to the row's own spacing of 10, so 16 points separate the texts from the button.
    row->addSpacing(6);
    download_ = new ui::Button(localized(QStringLiteral("Download")), ui::Button::Style::bordered, this);
    download_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(download_, 0, Qt::AlignVCenter);
    connect(download_, &QAbstractButton::clicked, this, [this] {
        // Checked again at the moment it leaves for the browser.
        if (const auto& r = updates_.available(); r && Updates::openable(r->download)) workspace_.openUrl(r->download);
    });
    // Subscribers hear the new value before it is stored: the notice shows the value handed.
    subscription_ = updates_.available.subscribe([this](const std::optional<Updates::Release>& r) { refresh(r); });
}

// `subscription_` goes with the members, before QWidget's destructor deletes the child labels that
// its callback writes to.
UpdateNotice::~UpdateNotice() = default;

void UpdateNotice::refresh(const std::optional<Updates::Release>& release) {
    setVisible(release.has_value());
    // Without a release the old texts stay in place, unseen, until the next one overwrites them.
    if (!release) return;
    const Language language = Lang::shared().current();
    title_->setText(fill(localized(QStringLiteral("Tindlewick %@ is out"), language), {release->version}, {}, language));
    // Missing notes and empty notes are treated alike: the label is hidden, and the title stands
    // alone.
    const QString notes = release->notes.value_or(QString());
    notes_->setText(notes);
    notes_->setVisible(!notes.isEmpty());
    download_->setTitle(localized(QStringLiteral("Download"), language));
}

void UpdateNotice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor fill = Brand::red();
    // An 8% tint, so whatever lies behind shows through.
    fill.setAlphaF(0.08f);
    p.setBrush(fill);
    p.drawPath(continuousRoundedRect(QRectF(rect()), 12));
}

} // namespace tw
