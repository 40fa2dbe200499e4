#pragma once

#include "ui/Colors.h"

#include <QAbstractSlider>

namespace tw::ui {

// A small horizontal, continuous slider in the program's look: a thin track filled in the tint up
// to a round knob, over a range of doubles (0 ... 1 unless given). Inside, Qt's integer slider
// runs at a fine resolution, so that a move of one pixel changes the value by far less than a
// hundredth of the range. It reports every value as the user moves it, by drag, click or key,
// through `moved`; the arrow keys step a hundredth of the range and Page Up and Page Down a
// tenth, Home and End go to the ends. A value the program sets is never reported, so a slider
// writes nothing until the user moves it. Qt's slider gives it its accessibility.
class Slider : public QAbstractSlider {
    Q_OBJECT
public:
    explicit Slider(QWidget* parent = nullptr);
    Slider(double low, double high, QWidget* parent = nullptr);

    double low() const { return low_; }
    double high() const { return high_; }
    double valueF() const;
    // Sets the value without reporting it: a value outside the range shows at the nearest end, one
    // that is not finite at the low end.
    void setValueF(double value);

    QSize sizeHint() const override;

    // The resolution: positions from 0 to this.
    static constexpr int steps = 10000;

Q_SIGNALS:
    // The user moved the slider to this value.
    void moved(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The wheel scrolls the page that holds the slider; it never moves the slider.
    void wheelEvent(QWheelEvent* event) override;

private:
    // The position under a horizontal point in the widget.
    int valueAt(double x) const;
    double knobRadius() const;
    double fraction() const { return double(value()) / steps; }
    double low_ = 0, high_ = 1;
    bool dragging_ = false;
};

} // namespace tw::ui
