#pragma once

namespace tw {

// The record player on the desktop. For now it only keeps whether it is wanted; its panel and the
// now-playing monitor come with the record player itself.
class RecordPlayer {
public:
    static RecordPlayer& shared();

    // Shows or hides the record player; repeating the current state changes nothing.
    void setVisible(bool visible) { visible_ = visible; }
    bool visible() const { return visible_; }

private:
    bool visible_ = false;
};

} // namespace tw
