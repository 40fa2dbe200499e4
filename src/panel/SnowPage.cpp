/*
 * Lets the user set how the snow falls and settles, and shows which of those settings can be used
 * now. Apart from "Send it", the handlers just write to `Prefs`; `refresh` reads it and sets each
 * control's value, then what is enabled and shown. The constructor leaves these states unset, so
 * `refresh` has to run before the page shows the settings. `part_` holds everything but the
 * caption, so dimming it takes in all the controls at once.
 */
#include "panel/SnowPage.h"

#include "app/L10n.h"
#include "app/Prefs.h"
#include "engine/Engine.h"
#include "panel/ControlPanel.h"
#include "panel/Cue.h"
#include "panel/PageRows.h"
#include "panel/Titled.h"
#include "ui/Button.h"
#include "ui/Fonts.h"
#include "ui/Label.h"
#include "ui/SegmentedControl.h"
#include "ui/Switch.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <array>

namespace tw {

namespace {
// Paired by index with the names below: segment 2 reads Blizzard and stores `blizzard`. The two
// lists must keep the same order and length.
constexpr std::array amounts{SnowAmount::light, SnowAmount::snowy, SnowAmount::blizzard};
constexpr std::array<const char*, 3> amountNames{"Flurries", "Snowfall", "Blizzard"};
} // namespace

SnowPage::SnowPage(ControlPanel& panel) : PageBody(&panel) {
    const Language language = Lang::shared().current();
    const auto t = [language](const char* english) { return localized(QString::fromLatin1(english), language); };
    auto* stack = pageStack(this, ControlPanel::spacing);
    part_ = new QWidget(this);
    auto* partStack = pageStack(part_, ControlPanel::spacing);

    QStringList segments;
    for (const char* n : amountNames) segments << t(n);
    amount_ = new ui::SegmentedControl(segments);
    amount_->setAccessibleName(t("How much"));
    partStack->addWidget(new Row(t("How much"), amount_, part_));
    // Indexed without a check: the segments made above match `amounts` one to one.
    connect(amount_, &ui::SegmentedControl::chosen, this,
            [](int i) { Prefs::shared().snowAmount = amounts[std::size_t(i)]; });

    auto* switches = new QWidget(part_);
    auto* switchStack = pageStack(switches, 9);
    settles_ = new SwitchRow(t("It piles up on windows and the Dock"), switches);
    behind_ = new SwitchRow(t("It falls behind my windows"), switches);
    switchStack->addWidget(settles_);
    switchStack->addWidget(behind_);
    // `clicked` follows the user's click, not `setChecked`, so `refresh` does not write the
    // settings back through these.
    connect(&settles_->toggle(), &QAbstractButton::clicked, this, [](bool on) { Prefs::shared().snowSettles = on; });
    connect(&behind_->toggle(), &QAbstractButton::clicked, this, [](bool on) { Prefs::shared().snowBehind = on; });

    auto* ploughRow = new QHBoxLayout;
    ploughRow->setSpacing(8);
    ploughText_ = new ui::Label(t("A snowplow clears it when it's deep"), switches);
    ploughText_->setFont(ui::font(13, QFont::Normal, this));
    ploughText_->setFitting(2);
    send_ = new ui::Button(t("Send it"), ui::Button::Style::borderless, switches);
    send_->setFont(ui::font(11.5, QFont::Medium, this));
    send_->setTone(ui::Button::Tone::tint);
    // Never wrapped or squeezed: the text beside it gives way.
    send_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(send_, &QAbstractButton::clicked, this, [] { Cue::sendPlough(Engine::shared()); });
    // Has a name of its own, since the text beside it is a sentence in a separate label.
    plough_ = new ui::Switch(t("Snowplow"), switches);
    plough_->setControlSize(ui::Switch::Size::small);
    connect(plough_, &QAbstractButton::clicked, this, [](bool on) { Prefs::shared().snowPlow = on; });
    ploughRow->addWidget(ploughText_, 1);
    ploughRow->addWidget(send_, 0, Qt::AlignVCenter);
    ploughRow->addWidget(plough_, 0, Qt::AlignVCenter);
    switchStack->addLayout(ploughRow);
    partStack->addWidget(switches);

    play_ = new CardBox(part_);
    play_->content().setSpacing(7);
    auto* heading = new ui::Label(t("Go on, play with it"), play_);
    heading->setFont(ui::font(12, QFont::DemiBold, this));
    heading->setFitting(0);
    play_->content().addWidget(heading);
    const struct {
        const char* symbol;
        const char* text;
    } tips[] = {
        {"hand.draw", "Sweep the pointer through a drift to brush it off."},
        {"option", "Hold Alt and sweep to roll a snowball. Let go to throw it."},
        {"square.stack.3d.up", "Set three down on top of each other for a little snowman."},
        {"arrow.left.arrow.right", "Shake a window, or the pointer, and see what happens."},
    };
    for (const auto& tip : tips) {
        // `tips_` only points to the tips; the box owns them as their parent.
        tips_.push_back(new Tip(QString::fromLatin1(tip.symbol), t(tip.text), play_));
        play_->content().addWidget(tips_.back());
    }
    partStack->addWidget(play_);
    stack->addWidget(part_);

    caption_ = new Caption(t("Everything is switched off. Flip the switch at the top to bring it all back."), this);
    stack->addWidget(caption_);
}

// The `tw::` is needed: without it the name would find this member, which takes no argument.
double SnowPage::partOpacity() const { return tw::partOpacity(*part_); }

void SnowPage::refresh() {
    const Prefs& prefs = Prefs::shared();
    const bool snow = prefs.snow(), settles = prefs.snowSettles(), enabled = prefs.enabled();
    dimPart(*part_, !snow);
    for (std::size_t i = 0; i < amounts.size(); ++i)
        if (amounts[i] == prefs.snowAmount()) amount_->setCurrent(int(i));
    const std::pair<ui::Switch*, bool> states[] = {
        {&settles_->toggle(), settles}, {&behind_->toggle(), prefs.snowBehind()}, {plough_, prefs.snowPlow()}};
    for (const auto& [s, on] : states) {
        // Lives for one turn of the loop, so each switch can emit again as soon as its state is
        // set.
        const QSignalBlocker quiet(s);
        s->setChecked(on);
    }
    // While the snow is off the whole part is disabled, and this just records the state the row
    // takes once the part is enabled.
    behind_->setEnabled(settles);
    // Needs three things: `enabled`, settling and, through the part, the snow itself.
    send_->setEnabled(enabled && settles);
    play_->setVisible(settles);
    // Snow on with `enabled` off shows it; with the snow off it stays hidden whatever `enabled`
    // says.
    caption_->setVisible(snow && !enabled);
}

} // namespace tw
