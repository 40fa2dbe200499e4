#pragma once

#include <QScrollArea>

namespace tw::ui {

// A vertical scrolling column in the kit's look: no scroll bars, but a page longer than the
// column is still reachable with the wheel, the keyboard (a focused control is scrolled into
// view, the page keys move by pages) and by dragging its background; a thin indicator shows
// where it stands while it scrolls and fades a moment after it stops.
class ScrollColumn : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollColumn(QWidget* parent = nullptr);

    // Whether the indicator shows now.
    bool indicating() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void scrolled();
    void placeIndicator();

    class Indicator;
    Indicator* indicator_;
    int dragFrom_ = -1;  // the pointer's y where a drag began, -1 when none runs
    int valueFrom_ = 0;  // the scroll position then
    unsigned shown_ = 0; // counts showings, so only the latest one's fade hides the indicator
};

} // namespace tw::ui
