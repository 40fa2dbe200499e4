#pragma once

#include "app/ScreenInfo.h"
#include "desk/DeskWidget.h"

#include <QRectF>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tw {

class Lang;
class NowPlaying;
class Prefs;

// A desk thing's visible rectangle as the snow sees it: top-left screen coordinates and the
// display that holds its centre.
struct CardFrame {
    QRectF frame;
    std::uint32_t screen = 0;
};

// What the record player's controller and its card share: whether the panel can be seen, and
// the card's drag.
using DeckState = DeskWidget::Handle;

// The record player on the desktop: the turntable card in its own desk panel, made on first
// show, placed and dragged like the desk cards, with the now-playing model listening to the
// players only while the panel is shown.
class RecordPlayer {
public:
    static RecordPlayer& shared();
    RecordPlayer(NowPlaying& np, Prefs& prefs, Lang& lang);
    ~RecordPlayer();

    // The visible card and the panel's room around it, where the card's shadow falls.
    static constexpr QSizeF cardSize{430, 220};
    static constexpr double inset = 30;
    // The card's first place: this far from the left and the bottom of the first display's
    // visible frame.
    static constexpr double corner = 28;

    // Shows the panel (making it on first show) and starts the model, or hides a shown panel
    // and stops the model; a hide while nothing is shown does nothing at all.
    void setVisible(bool on);
    bool visible() const;

    // The visible card on `screens`, or nothing while no panel is shown.
    std::optional<CardFrame> cardFrame(const std::vector<ScreenInfo>& screens) const;
    // The same for a panel at `panel` (bottom-left coordinates): the card flipped with the
    // height of the first of `screens`, and the first screen whose top-left frame holds its
    // centre; nothing without screens or when no screen holds it.
    static std::optional<CardFrame> cardFrame(const QRectF& panel, const std::vector<ScreenInfo>& screens);

    DeckState& deck() { return widget_->handle(); }
    DeskWidget& widget() { return *widget_; }

private:
    NowPlaying& np_;
    std::unique_ptr<DeskWidget> widget_;
};

} // namespace tw
