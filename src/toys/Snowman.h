#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace tw {

// The desk snowman. For now it keeps whether it is wanted and counts the pieces snowballs build
// and the waves; without a panel it is never a target, has no hand to throw with and says nothing.
// Its panel, its drawing and its eye timer come with the snowman itself.
class Snowman {
public:
    static Snowman& shared();

    // Shows or hides the snowman; repeating the current state changes nothing.
    void setVisible(bool visible) { visible_ = visible; }
    bool visible() const { return visible_; }

    // How far snow covers the desktop (0 to 1), for the snow cap on the hat. Only a visible panel
    // shows it, and there is no panel yet: nothing happens.
    void setSnow(double cover) {}

    // Pieces built, 0 to 10 (complete), and the waves played so far.
    int stage = 0;
    int waves = 0;
    // Whether his panel exists and is visible: never, yet.
    bool panelShown() const { return false; }
    // His hit box and throwing hand in top-left points: none without a panel.
    std::optional<QRectF> target(double primaryHeight) const { return std::nullopt; }
    std::optional<QPointF> throwingHand(double primaryHeight) const { return std::nullopt; }
    // A snowball hit him: a complete snowman counts a knock, one not yet complete builds a piece.
    void pelted() {
        if (stage < 10) ++stage;
        else ++knocks;
    }
    // With his panel shown and three pieces or more, a wave and the line; otherwise nothing.
    void cheer(const QString& line) {
        if (panelShown() && stage >= 3) ++waves;
    }
    // Shown in his speech bubble: there is none yet.
    void say(const QString& line) {}
    int knocks = 0;

private:
    bool visible_ = false;
};

} // namespace tw
