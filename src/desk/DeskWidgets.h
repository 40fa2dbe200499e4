#pragma once

namespace tw {

// One desk card's panel controller. For now it only keeps whether the card is wanted on the
// desktop; the card itself and its panel come with the desk cards.
class DeskWidget {
public:
    // Shows or hides the card; showing a shown card or hiding a hidden one changes nothing.
    void setVisible(bool visible) { visible_ = visible; }
    bool visible() const { return visible_; }

private:
    bool visible_ = false;
};

// The three desk cards, each made on first use.
namespace DeskWidgets {
DeskWidget& notes();
DeskWidget& clock();
DeskWidget& advent();
} // namespace DeskWidgets

} // namespace tw
