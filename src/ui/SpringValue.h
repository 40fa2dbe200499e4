#pragma once

#include "gfx/Animation.h"

#include <QObject>
#include <QWidget>

#include <memory>

namespace tw {
class DisplayLink;
}

namespace tw::ui {

// A number a widget paints with (a knob's place, how lit a tile is, how far a fade has come),
// moving to a new value along a spring while its widget is on screen.
//
// The move is worked out from the media clock when the widget paints; a display link asks for
// those paints while it runs, and only then. Where the widget is hidden, the move is not asked
// for, or the desktop asks for less motion, the value is at its target at once; hiding the
// widget mid-move ends the move there too, so nothing ticks while it is off the screen.
class SpringValue : public QObject {
public:
    SpringValue(QWidget& owner, Spring spring, double value);
    ~SpringValue() override;

    // The value to paint now (above 1 or below 0 where the spring overshoots a 0 ... 1 move).
    double value() const;
    double target() const { return to_; }
    // Whether a move runs, and with it a display link.
    bool moving() const;

    // Heads for `target`. The same target again changes nothing: a move under way goes on.
    void moveTo(double target, bool animated);
    // Stands at `value` at once (the start of the next move).
    void jumpTo(double value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stop();

    QWidget& owner_;
    Spring spring_;
    double from_, to_;
    double start_ = 0;
    std::unique_ptr<DisplayLink> link_;
};

// The number `t` of the way from `a` to `b`, held to the two (a spring's overshoot past a colour
// or an end of a track stops there); exactly `a` and `b` at 0 and 1, so a finished move paints
// exactly what a still widget does.
double lerp(double a, double b, double t);
// The colour `t` of the way from `a` to `b` (0 ... 1, premultiplied so a faint colour does not
// darken on its way to a strong one); exactly `a` and `b` at the ends.
QColor mix(const QColor& a, const QColor& b, double t);

} // namespace tw::ui
