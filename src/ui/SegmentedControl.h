#pragma once

#include "ui/Control.h"

#include <QList>
#include <QStringList>
#include <QWidget>

namespace tw::ui {

// One segment of a SegmentedControl: a checkable button, so that the chosen one is the checked
// one for keyboard and accessibility alike.
class Segment : public Control {
    Q_OBJECT
public:
    explicit Segment(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A row of mutually exclusive segments on a rounded track, the chosen one raised on a plate of
// the window's background. The arrow keys move the choice between segments.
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

Q_SIGNALS:
    // The user chose another segment.
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Segment*> segments_;
};

} // namespace tw::ui
