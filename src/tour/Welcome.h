#pragma once

namespace tw {

// The welcome tour. For now it only keeps whether it was asked to open; its window and steps come
// with the tour itself.
class Welcome {
public:
    static Welcome& shared();

    void show() { open_ = true; }
    bool open() const { return open_; }

private:
    bool open_ = false;
};

} // namespace tw
