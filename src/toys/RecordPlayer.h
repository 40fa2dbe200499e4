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

// The record player on the desktop. For now it keeps whether it is wanted and runs the
// now-playing monitor while it is; its panel comes with the record player itself.
class RecordPlayer {
public:
    static RecordPlayer& shared();

    // Shows or hides the record player. Showing starts the now-playing monitor (which does
    // nothing when already started); hiding a shown one stops it, so a hidden record player says
    // nothing on the bus. Hiding a hidden one does nothing at all.
    void setVisible(bool visible);
    bool visible() const { return visible_; }

    // The visible record card on `screens`, or nothing while no panel is shown (there is no
    // panel yet, so always nothing).
    std::optional<CardFrame> cardFrame(const std::vector<ScreenInfo>& screens) const { return std::nullopt; }

private:
    bool visible_ = false;
};

} // namespace tw
