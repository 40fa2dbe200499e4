#pragma once

#include "app/Published.h"
#include "panel/PanelPages.h"

#include <vector>

namespace tw {

namespace ui {
class Button;
class Label;
} // namespace ui

class Wallpapers;
class WallpaperTile;

// The panel's page of the twelve paintings: a grid of tiles in three columns, each with its
// name under it (red when it is the one shown), the chosen one ringed and the one being prepared
// spinning; a click sets that painting. Under the grid a caption, and "Use my own" while a
// painting shows and the user's own pictures can be put back. Each time it comes on screen it
// asks the manager what the first display really shows.
class WallpapersPage : public PageBody {
    Q_OBJECT
public:
    // `walls` is the shared manager unless a test gives another.
    explicit WallpapersPage(Wallpapers& walls, QWidget* parent = nullptr);
    void refresh() override;

    static constexpr int gap = 8;
    static constexpr double corner = 8;

    WallpaperTile& tile(std::size_t i) const { return *tiles_[i]; }
    ui::Label& name(std::size_t i) const { return *names_[i]; }
    ui::Button& useMyOwn() const { return *useMyOwn_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Wallpapers& walls_;
    std::vector<WallpaperTile*> tiles_;
    std::vector<ui::Label*> names_;
    ui::Button* useMyOwn_;
    bool refreshQueued_ = false;
    Subscription changes_;
};

} // namespace tw
