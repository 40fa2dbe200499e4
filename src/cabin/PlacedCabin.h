#pragma once

#include "cabin/CabinView.h"
#include "desk/DeskWidget.h"
#include "ui/ContextMenu.h"

#include <QPixmap>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QVariantAnimation;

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
    // How far the name field has come in (0 … 1): it fades in and grows from 0.6 of its size
    // about its centre as it shows, and out again as it goes.
    double fieldPresence() const { return fieldPresence_; }
    // What the panel is cut to without a compositor (view points).
    QRegion outline();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relabel();
    void startNaming(unsigned long timestamp);
    void commit();
    void afterTick();
    // Runs the name field's transition towards `shown`.
    void fieldTransition(bool shown);
    void fieldSettled();
    // Paints the field's picture as it stands in its transition (or settled, at full presence).
    void paintField(QPainter& painter) const;
    // The points where the field is drawn now more than half opaque (view points).
    const QRegion& fieldOutline();

    Cabin& cabin_;
    DeskWidget::Handle& handle_;
    QLineEdit* field_ = nullptr;
    // The field's transition: its picture drawn fading and growing (or shrinking) over the scene
    // while the field itself, already taking the keys, is drawn transparent. The picture is kept
    // once the field has settled: the outline is worked out from it.
    QPixmap fieldPicture_;
    QRect fieldArea_;
    double fieldPresence_ = 0;
    bool fieldMoving_ = false;
    QVariantAnimation* fieldAnimation_ = nullptr;
    // The field's outline and the presence it was worked out for (none yet for this picture).
    QRegion fieldOutline_;
    std::optional<double> fieldOutlineAt_;
    // The press: where it fell (view points), and once moved 3 points what it became.
    std::optional<QPointF> pressed_;
    std::optional<bool> carrying_;
    unsigned long pressTime_ = 0;
    // The region of the back picture, made once per back picture.
    QRegion backRegion_;
    int backRegionFor_ = -1;
    Bag bag_;
};

} // namespace tw
