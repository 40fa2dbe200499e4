#pragma once

#include "cabin/CabinView.h"
#include "desk/DeskWidget.h"
#include "ui/ContextMenu.h"

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;

namespace tw {

class Cabin;

// The cabin panel's view: the scene at 1.2 points a unit, a click turned into a click on the
// elf, the door, the ground or the sign, a press moved 3 points or more into carrying the elf
// out (when it began on him standing outdoors) or moving the panel, the context menu, one
// accessible element and the name field on the sign.
class PlacedCabin : public CabinView {
public:
    PlacedCabin(Cabin& cabin, DeskWidget::Handle& handle, QWidget* parent = nullptr);
    ~PlacedCabin() override;

    // The sign, grown by 8 on every side: where a click counts as on the sign (scene units).
    static constexpr QRectF signZone{18, 180, 68, 35};

    // A click at `at` in the view (points); `timestamp` is the press's X time, for the keyboard.
    void tap(QPointF at, unsigned long timestamp = 0);
    // Whether a press at `at` (view points) picks the elf up.
    bool picksUp(QPointF at) const;

    using Item = ui::MenuItem;
    std::vector<Item> menu() const;

    QLineEdit* nameField() const { return field_; }
    // What the panel is cut to without a compositor (view points).
    QRegion outline();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relabel();
    void startNaming(unsigned long timestamp);
    void commit();
    void afterTick();

    Cabin& cabin_;
    DeskWidget::Handle& handle_;
    QLineEdit* field_ = nullptr;
    // The press: where it fell (view points), and once moved 3 points what it became.
    std::optional<QPointF> pressed_;
    std::optional<bool> carrying_;
    unsigned long pressTime_ = 0;
    // The region of the back picture, made once per back picture, and what the outline was
    // last made of.
    QRegion backRegion_;
    int backRegionFor_ = -1;
    QRect outlineKey_[2];
    Bag bag_;
};

} // namespace tw
