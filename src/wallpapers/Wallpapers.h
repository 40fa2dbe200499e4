#pragma once

namespace tw {

// The wallpaper manager. No painting has been set yet, so there is nothing to re-prepare.
class Wallpapers {
public:
    static Wallpapers& shared();

    // Re-prepares the paintings shown on displays whose pixel size changed. Returns at once.
    void freshen() {}
};

} // namespace tw
