#pragma once

namespace tw {

// The elf's cabin on the desktop. For now it only keeps whether it is wanted; the panel and the
// elf's life inside come with the cabin itself.
class Cabin {
public:
    static Cabin& shared();

    // Shows or hides the cabin; repeating the current state changes nothing.
    void setVisible(bool visible) { visible_ = visible; }
    bool visible() const { return visible_; }

private:
    bool visible_ = false;
};

} // namespace tw
