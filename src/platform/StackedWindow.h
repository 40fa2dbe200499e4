#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>

class QPainter;

namespace tw {

// A press, a move or a release of the pointer on a stacked window. While a button is held the
// window keeps hearing the pointer wherever it goes (the press's grab), also when the window
// moves under it.
struct StackedPointerEvent {
    enum class Kind { press, move, release };
    Kind kind = Kind::press;
    QPointF position;       // points, in the window (top-left origin)
    QPointF global;         // points, global top-left coordinates
    unsigned buttons = 0;   // as Pointer::Button, after the event
};

// A small transparent window that stands wherever in the stack of windows its owner orders it:
// above everything, among the desk panels, or just above one given window, so that the windows
// in front of that one hide it. It has no frame, is never focused, is on every workspace, is in
// no window list, and may stand over panels and partly off every screen. It is made hidden and
// comes on screen at its first order into the stack.
//
// Its owner paints it through `paint` and hears the pointer through `input`; the pointer goes
// only to the input region, everywhere else it reaches the windows below. Where no compositor
// makes the window translucent it is cut to `setShapes`' region, the parts that are drawn.
class StackedWindow {
public:
    // Paints the damaged region, already cleared to transparent and clipped, in points.
    using Paint = std::function<void(QPainter& painter, const QRegion& damage)>;
    using Input = std::function<void(const StackedPointerEvent& event)>;

    virtual ~StackedWindow() = default;

    Paint paint;
    Input input;

    // The window's size in points, as made.
    virtual QSize size() const = 0;
    // The window's top-left corner, global top-left points.
    virtual QPoint origin() const = 0;
    // Moves the window's top-left corner to `origin`: one request, sent only when it moves.
    virtual void moveTo(QPoint origin) = 0;

    // Takes the window off screen; it keeps its contents and its place's orders are forgotten.
    virtual void orderOut() = 0;
    // Above every window, the panels and the program's overlays; under the program's own
    // pop-ups while one shows.
    virtual void orderTop() = 0;
    // Among the desk panels: just above the highest kept-below window, else just above the
    // desktop window, else at the bottom.
    virtual void orderDesk() = 0;
    // Just above the window numbered `window` (a client window; the window it stands above is
    // the frame the window manager keeps it in). A window that is gone leaves the stacking as
    // it was.
    virtual void orderAbove(std::uint32_t window) = 0;
    // Whether the window is on screen (ordered in and not out since).
    virtual bool shown() const = 0;
    // Puts the window back in its place when the stack changed under it and its place is
    // wrong. For its owner's frame: costs nothing while the stack holds still.
    virtual void keepPlace() = 0;

    // The part that takes the pointer, in the window's points.
    virtual void setInputRegion(const QRegion& region) = 0;
    // The part that is drawn, in the window's points: what shows where no compositor runs.
    virtual void setShapes(const QRegion& region) = 0;
    // Asks `paint` for `damage` (window points) at the next chance.
    virtual void update(const QRect& damage) = 0;
    // Device pixels a point on the display the window stands on.
    virtual double pixelRatio() const = 0;
    // The window's number on the display server; 0 where there is none.
    virtual std::uint32_t number() const = 0;
    // Restack requests sent since the window was made, and how many of them put it back in its
    // place after the stack changed under it (for the traces and the benches).
    virtual int restacks() const { return 0; }
    virtual int placesKept() const { return 0; }

    // Makes a hidden window of `size` points.
    static std::unique_ptr<StackedWindow> make(QSize size);

    // What makes the windows: the real one unless another was installed (nullptr restores it).
    class Maker {
    public:
        virtual ~Maker() = default;
        virtual std::unique_ptr<StackedWindow> make(QSize size) = 0;
    };
    static void install(Maker* maker);
};

} // namespace tw
