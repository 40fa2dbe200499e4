#pragma once

#include "ui/Control.h"

namespace tw::ui {

// A check box of the kit: a small rounded box, filled with the tint and ticked while checked,
// before its title.
class CheckBox : public Control {
    Q_OBJECT
public:
    explicit CheckBox(const QString& title = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace tw::ui
