/*
 * Shows the name, the status line and the master switch bound to the enabled setting. For the
 * status, current() gathers the inputs, status() turns them into phrases, line() chooses what
 * fits, and showStatus() touches the label only if the text differs. Each showing starts a chain
 * of ticks that queue one another. ticks_ grows at every show and hide, so a tick left from an
 * earlier showing ends its chain instead of running beside the new one.
 */
#include "panel/Header.h"

#include "app/MenuIcon.h"
#include "app/Prefs.h"
#include "lights/LightShow.h"
#include "platform/MainQueue.h"
#include "ui/Fonts.h"
#include "ui/Label.h"
#include "ui/Switch.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace tw {

namespace {
constexpr double iconSize = 38;
constexpr double tickEvery = 0.5; // s
const QString separator = QStringLiteral(" \u00B7 ");
} // namespace

QStringList Header::status(const Inputs& in, Language language) {
    const auto t = [language](const char* english) { return localized(QString::fromLatin1(english), language); };
    // Switched off overrides all the rest, whatever the single settings say.
    if (!in.enabled) return {t("Switched off")};
    QStringList phrases;
    // Lights count only with a place to hang. With the Dock alone, music rhythm, a presence of 0.2
    // and snow, the phrases are "Waiting for music" and "Snowing".
    if (in.lights && (in.windowLights || in.dock)) {
        switch (in.rhythm) {
        case Rhythm::music:
            // Not a number is never above a half.
            phrases << (in.presence > 0.5 ? t("Dancing to your music") : t("Waiting for music"));
            break;
        case Rhythm::twinkle:
            phrases << t("Twinkling");
            break;
        case Rhythm::steady:
            phrases << t("Glowing steady");
            break;
        }
    }
    if (in.snow) phrases << t("Snowing");
    // Keeps the list from ever being empty.
    if (phrases.isEmpty()) phrases << t("On, and keeping quiet");
    return phrases;
}

QString Header::line(const QStringList& phrases, const QFont& font, double width) {
    const QString joined = phrases.join(separator);
    // A single phrase is returned even if too wide, and the size check also keeps front() from an
    // empty list. Of three phrases that don't fit, only the first stays, not the first two.
    if (QFontMetricsF(font).horizontalAdvance(joined) <= width || phrases.size() < 2) return joined;
    return phrases.front();
}

Header::Inputs Header::current() {
    const Prefs& p = Prefs::shared();
    // Filled by position: the order must follow the fields of Inputs, where neighbouring bools
    // could be swapped unnoticed.
    return {p.enabled(), p.lights(), p.windowLights(), p.dock(), p.rhythm(), LightShow::shared().presence, p.snow()};
}

Header::Header(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The cane is painted in the room the layout keeps for it.
    row->addSpacing(int(iconSize));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new ui::Label(QStringLiteral("Tindlewick"), this);
    name->setFont(ui::font(16, QFont::Bold, this));
    texts->addWidget(name);
    status_ = new ui::Label({}, this);
    status_->setTone(ui::Label::Tone::secondary);
    status_->setFont(ui::font(12, QFont::Normal, this));
    status_->setMinimumWidth(0);
    // The label takes the width the layout gives it rather than asking for its text's, so a long
    // status can't widen the header, and line() has a fixed width to measure against.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(status_);
    row->addLayout(texts, 1);
    switch_ = new ui::Switch(QStringLiteral("Tindlewick"), this);
    switch_->setControlSize(ui::Switch::Size::regular);
    connect(switch_, &QAbstractButton::toggled, this, [this](bool on) {
        if (Prefs::shared().enabled() != on) Prefs::shared().enabled = on;
        refresh();
    });
    row->addWidget(switch_);
    setMinimumHeight(int(iconSize));
    refresh();
}

void Header::refresh() {
    const bool on = Prefs::shared().enabled();
    {
        // Keeps setChecked() from emitting toggled, whose handler would call refresh() again.
        const QSignalBlocker quiet(switch_);
        switch_->setChecked(on);
    }
    switch_->setToolTip(localized(on ? QStringLiteral("Switch everything off") : QStringLiteral("Switch everything on")));
    showStatus(true);
}

QString Header::statusText() const { return status_->text(); }

void Header::showStatus(bool fade) {
    const QString text = line(status(current(), Lang::shared().current()), status_->font(), status_->width());
    // Most ticks should end here, with no repaint and no fade.
    if (text == status_->text()) return;
    if (fade)
        status_->fadeTo(text);
    else
        status_->setText(text);
    static const bool trace = qEnvironmentVariableIsSet("TINDLEWICK_PANEL_TRACE");
    if (trace && isVisible()) std::fprintf(stderr, "Tindlewick panel: status %s\n", qPrintable(text));
}

void Header::tick(bool fade) {
    showStatus(fade);
    // The queue may still hold the callback after the header is destroyed; the guarded pointer is
    // then null.
    QPointer<Header> self(this);
    const unsigned showing = ticks_;
    MainQueue::shared().after(tickEvery, [self, showing] {
        if (self && self->ticks_ == showing && self->isVisible()) self->tick(true);
    });
}

void Header::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Counted before tick() captures the number. Shown, hidden and shown again gives 1, 2, 3: a
    // tick queued under 1 finds 3 and stops.
    ++ticks_;
    // What the status says on opening shows as it is; only later changes cross-fade.
    tick(false);
}

void Header::hideEvent(QHideEvent* event) {
    ++ticks_;
    QWidget::hideEvent(event);
}

void Header::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width can change which phrases fit; that is no change of state, so it doesn't fade.
    showStatus(false);
}

void Header::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double scale = devicePixelRatioF();
    // Rendered in device pixels and then marked with the ratio, so it stays sharp: at 1.5 the
    // image is 57 pixels wide and still covers 38 points.
    QImage cane = MenuIcon::tray(int(std::lround(iconSize * scale)), QColor());
    cane.setDevicePixelRatio(scale);
    p.drawImage(QPointF(0, (height() - iconSize) / 2), cane);
}

} // namespace tw
