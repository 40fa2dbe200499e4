#pragma once

#include "ui/Control.h"

#include <QList>
#include <QStringList>
#include <QWidget>

namespace tw::ui {

// One segment of a SegmentedControl: a checkable button, so that the chosen one is the checked
// one for keyboard and accessibility alike (a radio button named by its title).
class Segment : public Control {
    Q_OBJECT
public:
    explicit Segment(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// A row of mutually exclusive segments on a rounded track, the chosen one raised on a plate of
// the window's background. Left and Right move the choice to the neighbouring segment and report
// it as a click does. For accessibility the row is a group, named by `setAccessibleName` (the
// title of the row that holds it).
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList& titles, QWidget* parent = nullptr);

    int count() const { return int(segments_.size()); }
    Segment* segment(int index) const { return segments_.value(index); }
    int current() const;
    // Chooses a segment without reporting it.
    void setCurrent(int index);
    // Renames the segments in order, keeping the choice.
    void setTitles(const QStringList& titles);

    QSize sizeHint() const override;

    // The user's choice, as a click on the segment or Left and Right would make it.
    void choose(int index);

Q_SIGNALS:
    // The user chose another segment.
    void currentChanged(int index);
    // The user chose a segment, by a click or a key; the chosen one clicked again is reported
    // again.
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Segment*> segments_;
};

} // namespace tw::ui
