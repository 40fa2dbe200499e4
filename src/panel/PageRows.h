#pragma once

#include "ui/Label.h"

#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace tw {

namespace ui {
class Slider;
class Switch;
} // namespace ui

// The rows the panel's pages are built from (besides `Titled` and `Caption`). Texts arrive
// translated and are shown as given; the rows hold no setting of their own: their pages wire the
// controls to the settings store.

// A vertical stack filling `w` edge to edge, `spacing` points between its items.
QVBoxLayout* pageStack(QWidget* w, int spacing);

// A heading in 12-point semibold, with an optional detail after it in 12-point regular,
// secondary, 6 points apart; the control 7 points under them.
class Row : public QWidget {
    Q_OBJECT
public:
    Row(const QString& title, QWidget* content, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    // No detail shows the title alone.
    void setDetail(const std::optional<QString>& detail);
    ui::Label& titleLabel() const { return *title_; }
    ui::Label& detailLabel() const { return *detail_; }
    QWidget& content() const { return *content_; }

private:
    ui::Label* title_;
    ui::Label* detail_;
    QWidget* content_;
};

// A tip: a drawn symbol in 11-point semibold in the tint, centred in a box 16 points wide, then
// the text 8 points after it in 11.5-point regular, secondary, wrapping onto as many lines as it
// needs; the symbol stays beside the first line.
class Tip : public QWidget {
    Q_OBJECT
public:
    Tip(const QString& symbol, const QString& text, QWidget* parent = nullptr);
    ui::Label& text() const { return *text_; }
    QWidget& symbol() const { return *symbol_; }

private:
    QWidget* symbol_;
    ui::Label* text_;
};

// A title in 13-point regular that wraps as it must, then at least 8 points, then a small switch
// at the trailing edge, centred on the title's height. The switch is named by the title.
class SwitchRow : public QWidget {
    Q_OBJECT
public:
    explicit SwitchRow(const QString& title, QWidget* parent = nullptr);
    ui::Label& titleLabel() const { return *title_; }
    ui::Switch& toggle() const { return *switch_; }

private:
    ui::Label* title_;
    ui::Switch* switch_;
};

// A title in 12-point semibold on one line in a box 74 points wide (shrinking to 80 % before it
// is cut), then 12 points on, a continuous slider over [low, high] filling the rest: so every
// slider of a column starts at the same place.
class SliderRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int titleWidth = 74;
    SliderRow(const QString& title, double low, double high, QWidget* parent = nullptr);
    ui::Label& titleLabel() const { return *title_; }
    ui::Slider& slider() const { return *slider_; }

private:
    ui::Label* title_;
    ui::Slider* slider_;
};

// A page's part that is switched off: inert and drawn at 0.45 while `dimmed`, in place (its
// layout does not move). The opacity effect exists only while it dims: an effect on a widget
// that is not at its window's origin is drawn out of place when the panel is rendered to a
// picture.
void dimPart(QWidget& part, bool dimmed);
// The part's opacity now: 0.45 while dimmed, else 1.
double partOpacity(const QWidget& part);

// The card look: the content padded 12 points on every side, the full width, on a rounded
// rectangle of radius 14 filled with the primary colour at 5 %.
class CardBox : public QWidget {
    Q_OBJECT
public:
    explicit CardBox(QWidget* parent = nullptr);
    QVBoxLayout& content() const { return *content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* content_;
};

} // namespace tw
