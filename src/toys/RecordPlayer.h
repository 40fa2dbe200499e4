#pragma once

#include "app/ScreenInfo.h"

#include <QRectF>
#include <cstdint>
#include <optional>
#include <vector>

namespace tw {

// A desk thing's visible rectangle as the snow sees it: top-left screen coordinates and the
// display that holds its centre.
struct CardFrame {
    QRectF frame;
    std::uint32_t screen = 0;
};

// The record player on the desktop. For now it only keeps whether it is wanted; its panel and the
// now-playing monitor come with the record player itself.
class RecordPlayer {
public:
    static RecordPlayer& shared();

    // Shows or hides the record player; repeating the current state changes nothing.
    void setVisible(bool visible) { visible_ = visible; }
    bool visible() const { return visible_; }

    // The visible record card on `screens`, or nothing while no panel is shown (there is no
    // panel yet, so always nothing).
    std::optional<CardFrame> cardFrame(const std::vector<ScreenInfo>& screens) const { return std::nullopt; }

private:
    bool visible_ = false;
};

} // namespace tw
