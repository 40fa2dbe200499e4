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

private:
    bool visible_ = false;
};

} // namespace tw
