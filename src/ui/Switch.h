#pragma once

#include "ui/Control.h"

namespace tw::ui {

// An on/off switch of the kit: a capsule, the tint while on and the primary colour faintly while
// off, with a white knob at the end it is set to. Its title is its accessible name only (the
// label is hidden: the row or title bar beside it says what it switches). Space flips it when it
// has the focus.
class Switch : public Control {
    Q_OBJECT
public:
    enum class Size { small, regular };

    explicit Switch(const QString& title = {}, QWidget* parent = nullptr);

    void setControlSize(Size size);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    Size size_ = Size::small;
};

} // namespace tw::ui
