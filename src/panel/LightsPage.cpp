/*
 * Builds the page of light settings and keeps its controls in step with Prefs. The constructor
 * lays out pickers, sliders and switches inside one group widget, puts the advice cards below it,
 * and connects each control so that a user's choice goes straight into Prefs. The way back is
 * refresh, which reads the settings again, sets the controls, dims the group while the lights are
 * off and has the cards evaluated. Pickers speak in positions, so value tables and name tables
 * must keep the same order.
 */
#include "panel/LightsPage.h"

#include "app/L10n.h"
#include "app/Prefs.h"
#include "lights/LightChoices.h"
#include "panel/ControlPanel.h"
#include "panel/Hints.h"
#include "panel/PageRows.h"
#include "ui/PaletteChips.h"
#include "ui/SegmentedControl.h"
#include "ui/Slider.h"
#include "ui/Switch.h"

#include <QVBoxLayout>

#include <array>
#include <cstdio>

namespace tw {

namespace {

// Position i here pairs with position i of rhythmNames: the names fill the picker and the chosen
// index picks the value, so both tables change together. The same holds for drapes and drapeNames.
constexpr std::array rhythms{Rhythm::music, Rhythm::twinkle, Rhythm::steady};
constexpr std::array<const char*, 3> rhythmNames{"Music", "Twinkle", "Steady"};
constexpr std::array drapes{Drape::swags, Drape::drape, Drape::frame};
constexpr std::array<const char*, 3> drapeNames{"Swags", "Drape", "Frame"};

// A value missing from the table gives 0, so the picker then shows its first choice instead of an
// invalid index. Among the rhythms, Rhythm::steady gives 2.
template <class T, std::size_t N>
int indexOf(const std::array<T, N>& all, T value) {
    for (std::size_t i = 0; i < N; ++i)
        if (all[i] == value) return int(i);
    return 0;
}

// Translates in table order, so position i of the list still stands for value i of the matching
// table.
template <std::size_t N>
QStringList names(const std::array<const char*, N>& english, Language language) {
    QStringList out;
    for (const char* e : english) out << localized(QString::fromLatin1(e), language);
    return out;
}
} // namespace

// Texts are translated here once, in the language current at this moment; refresh renews only the
// palette's name.
LightsPage::LightsPage(ControlPanel& panel) : PageBody(&panel), panel_(panel) {
    const Language language = Lang::shared().current();
    const auto t = [language](const char* english) { return localized(QString::fromLatin1(english), language); };
    Prefs& prefs = Prefs::shared();

    // The groups and the cards, with no gap of their own: the cards bring theirs when they show.
    auto* stack = pageStack(this, 0);
    groups_ = new QWidget(this);
    auto* groupStack = pageStack(groups_, ControlPanel::spacing);

    // A picker carries its row's title as its name for accessibility.
    const auto picker = [&](const QStringList& titles, const char* row) {
        auto* p = new ui::SegmentedControl(titles);
        p->setAccessibleName(t(row));
        return p;
    };
    auto* pickers = new QWidget(groups_);
    auto* pickerStack = pageStack(pickers, 13);
    bulbs_ = picker(names(LightChoices::styleNames, language), "Bulbs");
    pickerStack->addWidget(new Row(t("Bulbs"), bulbs_, pickers));
    chips_ = new ui::PaletteChips(LightChoices::paletteChips());
    chips_->setNames(names(LightChoices::paletteNames, language));
    chips_->setAccessibleName(t("Colors"));
    colorsRow_ = new Row(t("Colors"), chips_, pickers);
    pickerStack->addWidget(colorsRow_);
    rhythm_ = picker(names(rhythmNames, language), "Rhythm");
    pickerStack->addWidget(new Row(t("Rhythm"), rhythm_, pickers));
    drape_ = picker(names(drapeNames, language), "How they hang");
    pickerStack->addWidget(new Row(t("How they hang"), drape_, pickers));
    groupStack->addWidget(pickers);

    auto* sliders = new QWidget(groups_);
    auto* sliderStack = pageStack(sliders, 10);
    glow_ = new SliderRow(t("Glow"), 0.4, 1.3, sliders);
    swing_ = new SliderRow(t("Swing"), 0, 1, sliders);
    sliderStack->addWidget(glow_);
    sliderStack->addWidget(swing_);
    groupStack->addWidget(sliders);

    auto* where = new QWidget(groups_);
    auto* whereStack = pageStack(where, 9);
    // The order matters to refresh, which fills the switches from an array in the same order and
    // addresses the second one by its index.
    const struct {
        const char* title;
        Published<bool>* setting;
    } toggles[] = {
        {"On my windows", &prefs.windowLights},
        {"Only on the window I'm using", &prefs.frontOnly},
        {"On the Dock", &prefs.dock},
        {"Sway in a gentle breeze", &prefs.breeze},
    };
    for (const auto& s : toggles) {
        auto* row = new SwitchRow(t(s.title), where);
        // The pointer is copied out so that the lambda holds the setting's address in Prefs and
        // not a reference to the local table, which is gone once the constructor returns.
        Published<bool>* setting = s.setting;
        // A click emits clicked but setChecked does not, so refresh can set the switch without
        // writing the setting back.
        connect(&row->toggle(), &QAbstractButton::clicked, this, [setting](bool on) { *setting = on; });
        whereStack->addWidget(row);
        switches_.push_back(row);
    }
    groupStack->addWidget(where);
    stack->addWidget(groups_);

    hints_ = new Hints(Hints::live, [this] { panel_.close(); }, this);
    stack->addWidget(hints_);
    // The desktop tests watch the cards come and go.
    if (qEnvironmentVariableIsSet("TINDLEWICK_PANEL_TRACE")) {
        hints_->changed = [](const std::vector<Note>& notes) {
            QStringList names;
            for (const Note& n : notes) names << (n.card == Note::Card::music ? "music" : "dock");
            if (names.isEmpty()) names << "none";
            std::fprintf(stderr, "Tindlewick panel: cards %s\n", qPrintable(names.join(u' ')));
            std::fflush(stderr);
        };
    }

    // Each control assigns its own setting and nothing else.
    connect(bulbs_, &ui::SegmentedControl::chosen, this,
            [](int i) { Prefs::shared().style = LightChoices::styles[std::size_t(i)]; });
    // The setting is written first, because showPaletteName reads the palette back from Prefs.
    connect(chips_, &ui::PaletteChips::chosen, this, [this](int i) {
        Prefs::shared().palette = LightChoices::palettes[std::size_t(i)];
        showPaletteName();
    });
    connect(rhythm_, &ui::SegmentedControl::chosen, this, [](int i) { Prefs::shared().rhythm = rhythms[std::size_t(i)]; });
    connect(drape_, &ui::SegmentedControl::chosen, this, [](int i) { Prefs::shared().drape = drapes[std::size_t(i)]; });
    connect(&glow_->slider(), &ui::Slider::moved, this, [](double v) { Prefs::shared().brightness = v; });
    connect(&swing_->slider(), &ui::Slider::moved, this, [](double v) { Prefs::shared().swing = v; });
}

double LightsPage::groupsOpacity() const { return partOpacity(*groups_); }

void LightsPage::showPaletteName() {
    colorsRow_->setDetail(localized(QString::fromLatin1(LightChoices::name(Prefs::shared().palette())), Lang::shared().current()));
}

void LightsPage::refresh() {
    const Prefs& prefs = Prefs::shared();
    const bool on = prefs.lights();
    // Only the look and the response of the groups change here; the controls are still filled in
    // below, so they show the stored choices while the lights are off.
    dimPart(*groups_, !on);

    bulbs_->setCurrent(indexOf(LightChoices::styles, prefs.style()));
    chips_->setCurrent(indexOf(LightChoices::palettes, prefs.palette()), isVisible());
    showPaletteName();
    rhythm_->setCurrent(indexOf(rhythms, prefs.rhythm()));
    drape_->setCurrent(indexOf(drapes, prefs.drape()));
    glow_->slider().setValueF(prefs.brightness());
    swing_->slider().setValueF(prefs.swing());

    // Same order as the toggles table in the constructor, one state per switch: a fifth switch
    // needs a fifth entry here, or the loop reads past the array.
    const bool states[] = {prefs.windowLights(), prefs.frontOnly(), prefs.dock(), prefs.breeze()};
    for (std::size_t i = 0; i < switches_.size(); ++i) {
        // setChecked emits toggled when the state changes; the blocker holds that back for this
        // one switch, until the end of the loop's turn.
        const QSignalBlocker quiet(&switches_[i]->toggle());
        switches_[i]->toggle().setChecked(states[i]);
    }
    // Shown as stored, but only to be changed while the lights go on windows at all.
    switches_[1]->setEnabled(prefs.windowLights());
    hints_->evaluate();
}

} // namespace tw
