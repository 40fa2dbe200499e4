#pragma once

#include "ui/Colors.h"

#include <QAbstractSlider>

namespace tw::ui {

// A small horizontal slider over 0 ... 1 in the program's look: a thin track filled in the tint up
// to a round knob. It reports every value as it moves, by drag, click or key, through `moved`;
// Qt's slider gives it the arrow, page and Home/End keys and its accessibility.
class Slider : public QAbstractSlider {
    Q_OBJECT
public:
    explicit Slider(QWidget* parent = nullptr);

    double valueF() const;
    // Sets the value without reporting it; a value that is not a number counts as 0, others are
    // held to 0 ... 1.
    void setValueF(double value);

    QSize sizeHint() const override;

Q_SIGNALS:
    // The user moved the slider to this value.
    void moved(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The value under a horizontal position in the widget.
    int valueAt(double x) const;
    double knobRadius() const;
    bool dragging_ = false;
};

} // namespace tw::ui
