#pragma once

#include "app/Published.h"
#include "panel/Badge.h"
#include "ui/Control.h"
#include "ui/SpringValue.h"

#include <QPainterPath>
#include <QWidget>
#include <vector>

namespace tw {

// The small snowman of the snowman tile, one path filled with the non-zero rule in a frame.
namespace SnowmanGlyph {
QPainterPath path(const QRectF& frame);
void draw(QPainter& painter, const QRectF& frame, const QColor& ink);
} // namespace SnowmanGlyph

// One desk-thing tile: a badge over the title, lit while its setting is on, with a check mark in
// its top-trailing corner; a click flips the setting. For accessibility it is a checkable button
// named by its title whose value is "On" or "Off". A click moves its look to the new value along a
// spring; a change from elsewhere shows at once.
class DeskTile : public ui::Control {
    Q_OBJECT
public:
    struct Sizes {
        double spacing, badge, font, minimumHeight, check, face;
    };
    static Sizes sizes(bool roomy);

    DeskTile(const QString& title, Published<bool>& isOn, bool roomy, Badge::Icon icon, QWidget* parent = nullptr);

    bool isOn() const { return isOn_(); }
    // How lit it is drawn now: 0 off, 1 on.
    double lit() const { return lit_.value(); }
    bool moving() const { return lit_.moving(); }
    // The spring a click moves the look with.
    static constexpr Spring spring{0.2, 0.85};
    // Shows the setting's value again; `title` arrives translated.
    void refresh(const QString& title);
    // The value given to accessibility: "On" or "Off", translated.
    QString accessibleValue() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    Published<bool>& isOn_;
    bool roomy_;
    Badge::Icon icon_;
    ui::SpringValue lit_;
};

// The grid of the six desk things, three equal columns; compact on Home, roomy in the welcome
// tour.
class DeskTiles : public QWidget {
    Q_OBJECT
public:
    explicit DeskTiles(bool roomy, QWidget* parent = nullptr);
    // Shows every setting, the elf's name and the language again.
    void refresh();
    const std::vector<DeskTile*>& tiles() const { return tiles_; }

private:
    std::vector<DeskTile*> tiles_;
};

} // namespace tw
