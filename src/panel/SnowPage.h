#pragma once

#include "panel/PanelPages.h"

#include <vector>

namespace tw {

namespace ui {
class Button;
class Label;
class SegmentedControl;
class Switch;
} // namespace ui

class Caption;
class CardBox;
class ControlPanel;
class SwitchRow;
class Tip;

// The Snow page under its title bar (whose switch is the snow's own): how much falls, whether it
// piles up and falls behind windows, the snowplough with "Send it", and while snow settles a box
// of ways to play with it. While the snow is off all of it is inert and drawn at 0.45; the
// caption about everything being switched off stands outside that.
class SnowPage : public PageBody {
    Q_OBJECT
public:
    explicit SnowPage(ControlPanel& panel);
    void refresh() override;

    QWidget& dimmedPart() const { return *part_; }
    double partOpacity() const;
    ui::SegmentedControl& amount() const { return *amount_; }
    SwitchRow& settles() const { return *settles_; }
    SwitchRow& behind() const { return *behind_; }
    ui::Label& ploughText() const { return *ploughText_; }
    ui::Button& sendIt() const { return *send_; }
    ui::Switch& plough() const { return *plough_; }
    CardBox& playBox() const { return *play_; }
    const std::vector<Tip*>& tips() const { return tips_; }
    Caption& caption() const { return *caption_; }

private:
    QWidget* part_;
    ui::SegmentedControl* amount_;
    SwitchRow* settles_;
    SwitchRow* behind_;
    ui::Label* ploughText_;
    ui::Button* send_;
    ui::Switch* plough_;
    CardBox* play_;
    std::vector<Tip*> tips_;
    Caption* caption_;
};

} // namespace tw
