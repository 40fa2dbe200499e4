/*
 * Builds the panel's front page once and afterwards only refreshes it. refresh() pulls the present
 * settings into the header, the preview, the rows, the tiles and the caption. The rows write their
 * own settings, while the buttons either move the panel to another page or have it make way before
 * a separate tool opens. While the page shows, a timer rereads the countdown at each local
 * midnight, and midnights_ tells the timer of this showing from those left by earlier ones.
 */
#include "panel/Home.h"

#include "app/L10n.h"
#include "app/Prefs.h"
#include "desk/Countdown.h"
#include "elf/ElfStore.h"
#include "elf/ElfStudio.h"
#include "engine/Engine.h"
#include "lights/StrandEditor.h"
#include "lights/Strands.h"
#include "panel/ControlPanel.h"
#include "panel/DeskTiles.h"
#include "panel/Director.h"
#include "panel/FeatureRow.h"
#include "panel/Header.h"
#include "panel/LivePreview.h"
#include "panel/PageRows.h"
#include "panel/Titled.h"
#include "panel/UpdateNotice.h"
#include "panel/Updates.h"
#include "panel/WideButton.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Workspace.h"
#include "ui/Button.h"
#include "ui/Fonts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace tw {

namespace {
// The sections' opacity while everything is switched off.

// Seconds from the wall-clock moment `now` to the next local midnight (at least one, so a clock
// exactly at midnight waits for the next one rather than spinning).
double untilMidnight(double now) {
    // A clock value that is not finite, or too large to turn into a date sensibly, gets a retry in
    // an hour; casting it to an integer could overflow.
    if (!std::isfinite(now) || std::abs(now) > 1e11) return 3600;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(qint64(now * 1000));
    // Asking the calendar for the next day's start, rather than adding 24 hours, stays right on
    // days made shorter or longer by a clock change.
    const QDateTime next = local.date().addDays(1).startOfDay();
    // At 23:59:30 this gives 30; at 23:59:59.5 the half second left is raised to 1, and the timer
    // fires just after midnight.
    return std::max(1.0, double(local.msecsTo(next)) / 1000);
}
} // namespace

Home::Home(ControlPanel& panel) : PageBody(&panel), panel_(panel) {
    const Language language = Lang::shared().current();
    // Texts made through this keep the language current at construction; refresh() doesn't set
    // them again.
    const auto t = [language](const char* english) { return localized(QString::fromLatin1(english), language); };
    Prefs& prefs = Prefs::shared();

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(ControlPanel::spacing);

    header_ = new Header(this);
    stack->addWidget(header_);
    notice_ = new UpdateNotice(Updates::shared(), Workspace::shared(), this);
    stack->addWidget(notice_);
    preview_ = new LivePreview(this);
    stack->addWidget(preview_);

    // Both groups share one parent so that refresh() can dim them in a single step, leaving the
    // header with its switch outside.
    sections_ = new QWidget(this);
    auto* sectionStack = new QVBoxLayout(sections_);
    sectionStack->setContentsMargins(0, 0, 0, 0);
    sectionStack->setSpacing(14);

    const auto opener = [this](PanelPage page) -> std::function<void()> {
        // An empty function makes FeatureRow draw no chevron and leave its main button inert, so a
        // page without a body can't be reached from its row.
        if (!bodyBuilt(page)) return {};
        return [this, page] { panel_.go(page); };
    };
    auto* screen = new Titled(t("On your screen"), sections_);
    screen->content().setSpacing(6);
    rows_.push_back(new FeatureRow(QStringLiteral("lightbulb.fill"), t("Lights"), t("Bulbs, colors and rhythm"),
                                   prefs.lights, std::nullopt, opener(PanelPage::lights), screen));
    rows_.push_back(new FeatureRow(QStringLiteral("snowflake"), t("Snow"), t("How much falls, and where it lands"),
                                   prefs.snow, std::nullopt, opener(PanelPage::snow), screen));
    rows_.push_back(new FeatureRow(QStringLiteral("gift.fill"), t("Santa Claus"), t("Flies by now and then"), prefs.santa,
                                   FeatureRow::Extra{t("Send him"), [] { Engine::shared().santa.send(); }}, {}, screen));
    // Must run before the hanging lights' row joins rows_, or that row would be added to this
    // group as well.
    for (FeatureRow* row : rows_) screen->content().addWidget(row);
    sectionStack->addWidget(screen);

    auto* desktop = new Titled(t("On your desktop"), sections_);
    desktop->content().setSpacing(6);
    rows_.push_back(new FeatureRow(QStringLiteral("lightbulb.2.fill"), t("Hanging lights"),
                                   t("Hang them anywhere on your desktop"), Strands::shared().on,
                                   FeatureRow::Extra{t("Hang"),
                                                     [this] {
                                                         panel_.makeWay();
                                                         StrandEditor::shared().begin();
                                                     }},
                                   {}, desktop));
    desktop->content().addWidget(rows_.back());
    tiles_ = new DeskTiles(false, desktop);
    desktop->content().addWidget(tiles_);
    sectionStack->addWidget(desktop);
    stack->addWidget(sections_);

    caption_ = new Caption(t("Everything is switched off. Flip the switch at the top to bring it all back."), this);
    stack->addWidget(caption_);

    auto* pair = new QHBoxLayout;
    pair->setSpacing(8);
    // Created without a title, since the title names the current elf; the first refresh() fills it
    // in.
    design_ = new WideButton(QStringLiteral("paintbrush.fill"), {}, this);
    connect(design_, &QAbstractButton::clicked, this, [this] {
        panel_.makeWay();
        ElfStudio::shared().show();
    });
    wallpapers_ = new WideButton(QStringLiteral("photo.fill"), t("Wallpapers"), this);
    // Disabled when the page has no body, so a click can't lead to it.
    wallpapers_->setEnabled(bodyBuilt(PanelPage::wallpapers));
    connect(wallpapers_, &QAbstractButton::clicked, this, [this] { panel_.go(PanelPage::wallpapers); });
    pair->addWidget(design_, 1);
    pair->addWidget(wallpapers_, 1);
    stack->addLayout(pair);

    // The director's panel keeps its Spanish name in every language.
    director_ = new WideButton(QStringLiteral("video.fill"), QStringLiteral("Estudio de grabación"), this);
    connect(director_, &QAbstractButton::clicked, this, [this] {
        panel_.makeWay();
        Director::shared().show();
    });
    stack->addWidget(director_);

    auto* footer = new QHBoxLayout;
    settings_ = new ui::Button(t("Settings"), ui::Button::Style::borderless, this);
    settings_->setSymbol(QStringLiteral("gearshape.fill"));
    quit_ = new ui::Button(t("Quit"), ui::Button::Style::borderless, this);
    for (ui::Button* b : {settings_, quit_}) {
        b->setFont(ui::font(12, QFont::Normal, this));
        b->setTone(ui::Button::Tone::secondary);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    settings_->setEnabled(bodyBuilt(PanelPage::settings));
    connect(settings_, &QAbstractButton::clicked, this, [this] { panel_.go(PanelPage::settings); });
    // Every setting was stored when it changed; the strands' last change may still wait for its
    // write.
    connect(quit_, &QAbstractButton::clicked, this, [] { Strands::shared().flush(); });
    // Queued, so the application quits from the event loop once the click has been handled. The
    // flush above is a direct call and is connected first, so it has finished by then.
    connect(quit_, &QAbstractButton::clicked, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    footer->addWidget(settings_);
    footer->addStretch(1);
    footer->addWidget(quit_);
    stack->addLayout(footer);
}

double Home::sectionsOpacity() const { return partOpacity(*sections_); }

void Home::refresh() {
    const Language language = Lang::shared().current();
    const Prefs& prefs = Prefs::shared();
    const bool enabled = prefs.enabled();
    header_->refresh();
    // The master switch masks the single settings without changing them: with lights on but
    // everything off, the preview shows no lights, and they return when it is switched on.
    preview_->setScene(LivePreview::scene(prefs.style(), prefs.palette(), enabled && prefs.lights(), enabled && prefs.snow()));
    for (FeatureRow* row : rows_) row->refresh();
    tiles_->refresh();
    dimPart(*sections_, !enabled);
    // The caption explains the dimmed sections, so it shows exactly while they are dimmed.
    caption_->setVisible(!enabled);
    // Worded afresh each time, because both the elf's name and the language may have changed.
    design_->setTitle(fill(localized(QStringLiteral("Design %@"), language), {ElfStore::shared().look().name}, {}, language));
    readCountdown();
}

void Home::readCountdown() { preview_->setCountdown(Countdown::line(Clock::shared().wall())); }

void Home::atMidnight() {
    QPointer<Home> self(this);
    // The number is captured by value, so the callback can tell whether its showing is still the
    // current one.
    const unsigned showing = midnights_;
    MainQueue::shared().after(untilMidnight(Clock::shared().wall()), [self, showing] {
        // `self` is tested first: the page may be gone by the time a wait of up to a day is over.
        if (!self || self->midnights_ != showing || !self->isVisible()) return;
        self->readCountdown();
        // Each midnight measures the wait to the next from the wall clock again, so neither a late
        // timer nor a day of unusual length adds up.
        self->atMidnight();
    });
}

void Home::showEvent(QShowEvent* event) {
    PageBody::showEvent(event);
    // Raised before atMidnight() captures it, or the new timer would carry the number of the
    // hidden state before.
    ++midnights_;
    // Midnight may have passed while the page was hidden and no timer was active for it.
    readCountdown();
    atMidnight();
}

void Home::hideEvent(QHideEvent* event) {
    // Makes a waiting timer stale at once; it still fires, but returns without rereading or
    // queuing another.
    ++midnights_;
    PageBody::hideEvent(event);
}

} // namespace tw
