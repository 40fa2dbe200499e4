#pragma once

namespace tw {

// The desk snowman. For now it only keeps whether it is wanted; its panel, its pieces and its eye
// timer come with the snowman itself.
class Snowman {
public:
    static Snowman& shared();

    // Shows or hides the snowman; repeating the current state changes nothing.
    void setVisible(bool visible) { visible_ = visible; }
    bool visible() const { return visible_; }

    // How far snow covers the desktop (0 to 1), for the snow cap on the hat. Only a visible panel
    // shows it, and there is no panel yet: nothing happens.
    void setSnow(double cover) {}

private:
    bool visible_ = false;
};

} // namespace tw
