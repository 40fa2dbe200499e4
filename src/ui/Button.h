#pragma once

#include "ui/Control.h"

namespace tw::ui {

// A push button of the kit: an optional drawn symbol (ui::Symbols) before a one-line title,
// centred; the title shrinks to a given share of its size and is then cut with an ellipsis
// when the button is too narrow for it.
class Button : public Control {
    Q_OBJECT
public:
    enum class Style {
        plain,      // the title alone, in its tone
        borderless, // the same, dimmed while pressed
        bordered,   // on a light rounded plate of the primary colour
        prominent,  // white on the tint: the window's main action
        capsule,    // on a capsule of the primary colour
    };
    enum class Size { regular, large };
    enum class Tone { primary, secondary, tint };

    explicit Button(const QString& title = {}, Style style = Style::bordered, QWidget* parent = nullptr);

    void setSymbol(const QString& name);
    void setControlSize(Size size);
    void setTone(Tone tone);
    // The least share of its size the title may shrink to before it is cut (1: never shrinks).
    void setMinimumTextScale(double scale);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QPainterPath plate(const QRectF& r) const;
    double padding() const;

    Style style_;
    Size size_ = Size::regular;
    Tone tone_ = Tone::primary;
    QString symbol_;
    double minimumScale_ = 1;
};

} // namespace tw::ui
