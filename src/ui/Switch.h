#pragma once

#include "ui/Control.h"
#include "ui/SpringValue.h"

namespace tw::ui {

// An on/off switch of the kit: a capsule, the tint while on and the primary colour faintly while
// off, with a white knob at the end it is set to. Its title is its accessible name only (the
// label is hidden: the row or title bar beside it says what it switches). Space flips it when it
// has the focus. A flip by the user slides the knob and shades the track along a spring; a
// change from the program shows at once.
class Switch : public Control {
    Q_OBJECT
public:
    enum class Size { small, regular };

    explicit Switch(const QString& title = {}, QWidget* parent = nullptr);

    void setControlSize(Size size);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // How far the knob is on its way to the on end now: 0 off, 1 on.
    double knob() const { return knob_.value(); }
    bool moving() const { return knob_.moving(); }

    // The spring a flip moves with.
    static constexpr Spring spring{0.2, 0.85};

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void nextCheckState() override;
    void checkStateSet() override;

private:
    Size size_ = Size::small;
    SpringValue knob_{*this, spring, 0};
    bool flipping_ = false; // the user's flip is under way
};

} // namespace tw::ui
