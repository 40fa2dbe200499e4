#pragma once

#include "app/L10n.h"
#include "desk/AdventPage.h"
#include "desk/DeskWidget.h"

#include <QTimer>
#include <QWidget>

namespace tw {

class Card;
class Prefs;

// The advent calendar card's view: one month page (AdventPage) with arrows to turn it and the
// holiday countdown line, which brings back today's month. It redraws at each whole minute of
// the wall clock while its panel can be seen, and asks its panel for a new height when the
// number of week rows changes.
class AdventCard : public QWidget {
public:
    AdventCard(DeskWidget::Handle& handle, Lang& lang, std::function<void(QSizeF)> resize);

    // The whole card, with "Hide Calendar" in its menu.
    static Card* makeCard(DeskWidget::Handle& handle, Prefs& prefs, Lang& lang, std::function<void(QSizeF)> resize);

    // The page for today as the card shows it now.
    AdventPage page() const;
    int turned() const { return turned_; }
    void turn(int step);
    void backToToday();
    bool ticking() const { return minute_.isActive(); }
    // One tick now: what the timer runs at each whole minute.
    void tick();

    // Paints a page in the view's own coordinates; the same code paints the panel and renders.
    static void paintPage(QPainter& painter, const AdventPage& page, const QString& countdown, Language language);
    // Where the arrows and the countdown line take clicks.
    static QRectF arrow(int step);
    static QRectF countdownLine();

    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void follow(bool visible);
    void schedule();
    void fit();

    DeskWidget::Handle& handle_;
    Lang& lang_;
    std::function<void(QSizeF)> resize_;
    int turned_ = 0;
    bool seen_ = false;
    QTimer minute_; // a child of the view (see ClockCard)
    double shown_ = 0; // the moment of the page shown
    int rows_ = 0;
    Bag bag_;
};

} // namespace tw
