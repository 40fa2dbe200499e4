#pragma once

#include "ui/Control.h"
#include "ui/SpringValue.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <vector>

namespace tw::ui {

// One round colour chip: its colours as equal pie slices from the top, clockwise, under a faint
// white outline and a highlight, and a ring in the tint when it is the chosen one. Only the
// circle takes clicks. Its name is its tooltip and accessible name.
class Chip : public Control {
    Q_OBJECT
public:
    Chip(const QList<QColor>& colors, const QString& name, QWidget* parent = nullptr);

    // The chip's side, its colours' side inside it, and the ring's width.
    static constexpr double side = 32, face = 26, ring = 2;

    void setName(const QString& name);
    // Whether it is the chosen one: the ring fades in or out by the spring (or at once).
    void setChosen(bool chosen, bool animated);
    // The ring's opacity now.
    double ringOpacity() const;
    // The spring the ring fades in and out with.
    static constexpr Spring spring{0.25, 0.85};

    QSize sizeHint() const override { return QSize(int(side), int(side)); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QList<QColor> colors_;
    SpringValue ring_{*this, spring, 0};
};

// A row of chips 12 pt apart, one chosen: a click chooses a chip and reports it.
class PaletteChips : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QList<QColor> colors;
        QString name;
    };
    explicit PaletteChips(const std::vector<Entry>& entries, QWidget* parent = nullptr);

    static constexpr double spacing = 12;

    int count() const { return int(chips_.size()); }
    Chip* chip(int index) const { return chips_.value(index); }
    int current() const { return current_; }
    // Chooses a chip without reporting it; the ring moves at once unless `animated`.
    void setCurrent(int index, bool animated = false);
    // Renames the chips in order.
    void setNames(const QStringList& names);

    // How long the ring's spring takes to settle.
    static double settleTime();

Q_SIGNALS:
    // The user clicked a chip (also the chosen one).
    void chosen(int index);

private:
    QList<Chip*> chips_;
    int current_ = -1;
};

} // namespace tw::ui
