/*
 * A scroll area whose bars are hidden but still hold the position. Wheel, keys and background
 * drags all end in a change of the vertical bar's value, whose signal places the indicator, shows
 * it and books its hiding. A counter of showings and the drag's start decide, when a booked hiding
 * comes due, whether it still applies.
 */
#include "ui/ScrollColumn.h"

#include "platform/MainQueue.h"
#include "ui/Colors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

namespace tw::ui {

namespace {
constexpr int indicatorWidth = 3;
constexpr int indicatorMargin = 3;
constexpr double fadeAfter = 0.9; // seconds after the last movement
} // namespace

class ScrollColumn::Indicator final : public QWidget {
public:
    explicit Indicator(QWidget* parent) : QWidget(parent) {
        // The indicator lies over the page, so presses must pass through it to what is below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Colors::of(*this).primaryAt(0.35));
        p.drawRoundedRect(QRectF(rect()), width() / 2.0, width() / 2.0);
    }
};

ScrollColumn::ScrollColumn(QWidget* parent) : QScrollArea(parent), indicator_(new Indicator(this)) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrolled(); });
    // A page that grows or shrinks changes the thumb's length without moving the value, so the
    // range needs a connection of its own.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { placeIndicator(); });
}

bool ScrollColumn::indicating() const { return indicator_->isVisible(); }

void ScrollColumn::scrolled() {
    placeIndicator();
    if (verticalScrollBar()->maximum() <= 0) return;
    indicator_->show();
    indicator_->raise();
    // Each showing outdates the hidings booked before it: after movements at 0 s and 0.5 s, the
    // call at 0.9 s finds a newer count and does nothing, and the one at 1.4 s hides. The guarded
    // pointer covers a column destroyed in the meantime.
    const unsigned showing = ++shown_;
    QPointer<ScrollColumn> self(this);
    MainQueue::shared().after(fadeAfter, [self, showing] {
        if (self && self->shown_ == showing && self->dragFrom_ < 0) self->indicator_->hide();
    });
}

void ScrollColumn::placeIndicator() {
    const QScrollBar* bar = verticalScrollBar();
    const int range = bar->maximum() - bar->minimum();
    const int track = height() - 2 * indicatorMargin;
    if (range <= 0 || track <= 0) {
        indicator_->hide();
        return;
    }
    // The thumb is as long, relative to the track, as the visible part is of the whole page.
    const int page = bar->pageStep();
    // With a track, a page step and a range of 400 each, the thumb is 400 * 400 / 800 = 200 long.
    // The minimum of 24 keeps it visible on very long pages.
    const int length = std::max(24, int(double(track) * page / double(range + page)));
    // The thumb travels over the track less its own length, so it ends at the track's end even
    // when the minimum applies. Halfway in the example above, at value 200, the top is 3 + 200 / 2
    // = 103.
    const int top = indicatorMargin + int(double(track - length) * (bar->value() - bar->minimum()) / range);
    indicator_->setGeometry(width() - indicatorWidth - indicatorMargin, top, indicatorWidth, length);
}

void ScrollColumn::resizeEvent(QResizeEvent* event) {
    // The base class first brings the bar's range and page step up to date; the thumb is computed
    // from them.
    QScrollArea::resizeEvent(event);
    placeIndicator();
}

// Presses that no control took (on the page's background, headings, notes) come here: they drag
// the page.
void ScrollColumn::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || verticalScrollBar()->maximum() <= 0) {
        QScrollArea::mousePressEvent(event);
        return;
    }
    dragFrom_ = int(event->position().y());
    valueFrom_ = verticalScrollBar()->value();
    event->accept();
}

void ScrollColumn::mouseMoveEvent(QMouseEvent* event) {
    if (dragFrom_ < 0) {
        QScrollArea::mouseMoveEvent(event);
        return;
    }
    // Measured from the press, not from the last move, so pulling past an end adds up no error.
    // Pressed at y 100 with value 50, a move to 70 gives 50 + 30 = 80; a move to 180 gives -30,
    // which the bar clamps to its minimum.
    verticalScrollBar()->setValue(valueFrom_ - (int(event->position().y()) - dragFrom_));
    event->accept();
}

void ScrollColumn::mouseReleaseEvent(QMouseEvent* event) {
    if (dragFrom_ < 0) {
        QScrollArea::mouseReleaseEvent(event);
        return;
    }
    // Hidings that came due during the drag were skipped, so the release has to book a new one.
    dragFrom_ = -1;
    scrolled(); // fade from now
    event->accept();
}

} // namespace tw::ui
