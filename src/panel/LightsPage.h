#pragma once

#include "panel/PanelPages.h"

#include <vector>

namespace tw {

namespace ui {
class PaletteChips;
class SegmentedControl;
} // namespace ui

class ControlPanel;
class Hints;
class Row;
class SliderRow;
class SwitchRow;

// The Lights page under its title bar (whose switch is the lights' own): the bulbs, colours,
// rhythm and drape pickers; the Glow and Swing sliders; where the lights hang; then the advice
// cards. While the lights are off the three groups are inert and drawn at 0.45, keeping their
// places; the cards stand outside them. Every control writes its one setting and nothing else.
class LightsPage : public PageBody {
    Q_OBJECT
public:
    explicit LightsPage(ControlPanel& panel);
    void refresh() override;

    QWidget& groups() const { return *groups_; }
    double groupsOpacity() const;
    ui::SegmentedControl& bulbs() const { return *bulbs_; }
    Row& colorsRow() const { return *colorsRow_; }
    ui::PaletteChips& chips() const { return *chips_; }
    ui::SegmentedControl& rhythm() const { return *rhythm_; }
    ui::SegmentedControl& drape() const { return *drape_; }
    SliderRow& glow() const { return *glow_; }
    SliderRow& swing() const { return *swing_; }
    // On my windows, Only on the window I'm using, On the Dock, Sway in a gentle breeze.
    const std::vector<SwitchRow*>& switches() const { return switches_; }
    Hints& hints() const { return *hints_; }

private:
    void showPaletteName();

    ControlPanel& panel_;
    QWidget* groups_;
    ui::SegmentedControl* bulbs_;
    Row* colorsRow_;
    ui::PaletteChips* chips_;
    ui::SegmentedControl* rhythm_;
    ui::SegmentedControl* drape_;
    SliderRow* glow_;
    SliderRow* swing_;
    std::vector<SwitchRow*> switches_;
    Hints* hints_;
};

} // namespace tw
