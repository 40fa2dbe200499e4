#pragma once

#include "ui/Control.h"
#include "wallpapers/Wallpapers.h"

#include <QImage>
#include <QTimer>

#include <functional>
#include <vector>
#include <optional>

namespace tw {

namespace ui {
class Label;
}

// One painting as a clickable thumbnail: the picture clipped to a continuous rounded rectangle
// with a hairline edge, a small spinner on a light disc while it is prepared, and a red ring
// around it when it is the chosen one. The 3-point margin holds the ring and takes clicks like
// the rest. Checkable, so "chosen" is its accessible checked state; the check follows the model
// (setSelected), never a click. The page or tour that shows the tiles lays them out.
class WallpaperTile : public ui::Control {
    Q_OBJECT
public:
    // Where the thumbnail comes from: the shared manager's, unless a test gives another.
    using Thumbnails = std::function<std::optional<QImage>(const QString& id)>;

    WallpaperTile(Wallpapers::Item item, double corner, QWidget* parent = nullptr, Thumbnails thumbnails = {});

    static constexpr double margin = 3.0;

    const Wallpapers::Item& item() const { return item_; }
    void setSelected(bool selected);
    bool selected() const { return isChecked(); }
    void setBusy(bool busy);
    bool busy() const { return busy_; }
    // Where the thumbnail is drawn: the tile less its margin on every side.
    QRectF pictureRect() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Wallpapers::Item item_;
    double corner_;
    Thumbnails thumbnails_;
    bool busy_ = false;
    int spin_ = 0;
    QTimer spinner_;
};

// Shows the manager's state on a grid of tiles and their names (the same order): the painting in
// use selected, with its name in the tint, and the one being prepared busy.
void showPaintings(const Wallpapers& walls, const std::vector<WallpaperTile*>& tiles,
                   const std::vector<ui::Label*>& names);

} // namespace tw
