#pragma once

#include "app/ScreenInfo.h"

#include <QRectF>
#include <cstdint>
#include <vector>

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

// A visible card: its number (0xFFFFFF10 plus its index: notes 0, clock 1, advent 2), its
// rectangle in top-left screen coordinates and the display holding its centre.
struct CardEntry {
    std::uint32_t id = 0;
    QRectF frame;
    std::uint32_t screen = 0;
};

// The cards whose panel is visible. No card has a panel yet, so the list is empty.
std::vector<CardEntry> frames(const std::vector<ScreenInfo>& screens);
} // namespace DeskWidgets

} // namespace tw
