#pragma once

#include "app/Published.h"
#include "desk/DeskSpot.h"
#include "platform/WindowList.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>

class QMouseEvent;
class QRegion;
class QWidget;

namespace tw {

class DeskPanel;

// The controller of one desk card: its remembered place, its panel (made on first show) and the
// drag that moves the panel. Panel frames and origins here have the bottom-left origin of the
// places (`DeskSpot`); the panel window itself is placed in the desktop's top-left coordinates,
// flipped with the height of the first display.
class DeskWidget {
public:
    // What a card view and its controller share.
    struct Handle {
        // Whether any part of the panel can be seen; cards stop their timers while it is false.
        Published<bool> visible{false};
        // A left press on the view, with where it fell in the panel (top-left points): the
        // point a drag that follows holds under the pointer.
        std::function<void(QPointF)> onPress = [](QPointF) {};
        std::function<void()> onDrag = [] {};
        std::function<void()> onDragEnd = [] {};
    };

    // A left press on a desk thing's view: moved 3 points or more it drags the panel through
    // the handle; released sooner it was a click, and `release` gives where it was pressed.
    class Press {
    public:
        explicit Press(Handle& handle) : handle_(handle) {}
        // Takes a left press (false for any other button).
        bool press(const QMouseEvent& event);
        void move(const QMouseEvent& event);
        std::optional<QPointF> release(const QMouseEvent& event);
        // The pointer went elsewhere (a menu took it): a drag in progress ends there.
        void cancel();

    private:
        Handle& handle_;
        std::optional<QPointF> pressed_;
        bool dragging_ = false;
    };

    // The card's place in the first-run row: given the first display's visible frame and the
    // card size, the card's bottom-left origin.
    using Place = std::function<QPointF(const QRectF& visible, QSizeF size)>;
    // Makes the card's view, for its panel.
    using Build = std::function<QWidget*(Handle& handle)>;

    // The margin around the card inside its panel, where its shadow falls.
    static constexpr double inset = 26;
    // One level above the desktop icons, for every desk panel.
    static constexpr int level = WindowLevel::desktopIcon + 1;
    // When set, every card panel opens there and no card place is read or written.
    static std::optional<QPointF> offstage;

    // What sets one desk thing's panel apart from the cards': the margin around its view (the
    // spot's inset), its first-run anchors, whether its older origin record held the top edge,
    // whether the first-run place moves aside for the program's other panels, the window's name
    // and the shape a panel is cut to without a compositor (given the panel's size). Left out,
    // the window's name and the shape are a card's.
    struct Recipe {
        QString name;
        QSizeF size;
        bool typing = false;
        double margin = inset;
        DeskSpot::Anchor x = DeskSpot::Anchor::high, y = DeskSpot::Anchor::high;
        bool legacyTop = true;
        bool slides = true;
        QString title{};
        std::function<QRegion(QSizeF)> shape{};
    };

    // A card: "notes" gives the spot "notesSpot", the older record "notesOrigin" and the window
    // "notes card".
    DeskWidget(const QString& name, QSizeF size, bool typing, Place place, Build build);
    // Any desk thing; `place` gives the view's bottom-left origin less the margin.
    DeskWidget(Recipe recipe, Place place, Build build);
    ~DeskWidget();
    DeskWidget(const DeskWidget&) = delete;
    DeskWidget& operator=(const DeskWidget&) = delete;

    // Shows the card (making its panel on first show, never taking the keyboard) or hides it.
    // Hiding ends a drag in progress without saving it.
    void setVisible(bool on);
    bool visible() const;
    // The card view's new size: the panel keeps its top edge, and its right edge when
    // `holdingRight` (else its left), and the place is stored; half a point or less does nothing.
    void resize(QSizeF size, bool holdingRight);

    // The drag steps, run by the card view through the handle: the press takes the grab point
    // (`at`, in the panel's top-left points), the panel then follows the pointer with that point
    // under it; the drop makes the display it lies on the card's home.
    void grab(QPointF at);
    void drag();
    void dragEnd();
    // A drag whose end will never come (the pointer grab went to a menu): forgotten, not saved.
    void dragLost();
    bool dragging() const { return dragOffset_.has_value(); }

    // Whether the shown panel can be seen: false while every part of it lies under the windows
    // stacked above it. The handle's `visible` is shown and seen. On X11 it follows the window
    // list by itself; elsewhere it is set by hand.
    void setSeen(bool seen);
    bool seen() const { return seen_; }
    // Whether any part of `panel` shows past `above`, the frames of the windows over it.
    static bool seenPast(const QRectF& panel, const std::vector<QRectF>& above);
    // Works out every shown panel's `seen` from the window list now.
    static void lookAtWindows();

    // Puts the panel where its place says on the displays now connected (after a change).
    void replace();
    // Cuts the panel to its recipe's shape again, worked out only while no compositor runs:
    // what the view shows changed.
    void reshape();

    const DeskSpot& spot() const { return spot_; }
    QSizeF size() const { return size_; }
    bool typing() const { return typing_; }
    Handle& handle() { return handle_; }
    DeskPanel* panel() const { return panel_.get(); }
    // The panel's frame with the bottom-left origin; empty without a panel.
    QRectF panelFrame() const;
    // The visible card in the desktop's top-left coordinates, when the panel is shown.
    std::optional<QRectF> cardFrame() const;

private:
    QSizeF panelSize() const { return {size_.width() + 2 * margin_, size_.height() + 2 * margin_}; }
    QPointF startOrigin() const;
    void makePanel();
    void setFrame(const QRectF& bottomLeft);

    DeskSpot spot_;
    Recipe recipe_;
    double margin_;
    QSizeF size_;
    bool typing_;
    Place place_;
    Build build_;
    Handle handle_;
    std::unique_ptr<DeskPanel> panel_;
    std::optional<QPointF> dragOffset_;
    // The pointer's offset from the panel origin at the last press, for the drag it may start.
    std::optional<QPointF> grabbed_;
    bool seen_ = true;
    std::shared_ptr<DeskWidget*> self_;
};

} // namespace tw
