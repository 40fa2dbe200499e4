#pragma once

#include "desk/DeskWidget.h"
#include "ui/ContextMenu.h"
#include "toys/SnowmanView.h"

#include <functional>
#include <optional>
#include <vector>

namespace tw {

// The root of the snowman's panel: his figure, with a click building the next piece (or, on a
// complete snowman, changing the hat or scarf when it lands on them), a press moved 3 points or
// more dragging the panel, the context menu and one accessible element for the whole view.
class PlacedSnowman : public SnowmanView {
public:
    PlacedSnowman(Snowman& model, DeskWidget::Handle& handle, QWidget* parent = nullptr);

    // Where a click on a complete snowman changes his hat or scarf (view coordinates).
    static constexpr QRectF hatZone{76, 42, 82, 50};
    static constexpr QRectF scarfZone{80, 119, 62, 48};

    // A click at `at` in the view.
    void tap(QPointF at);

    using Item = ui::MenuItem;
    // The context menu's items as they would show now.
    std::vector<Item> menu() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void relabel();

    DeskWidget::Press press_;
    Bag bag_;
};

} // namespace tw
