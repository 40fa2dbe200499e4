#pragma once

#include "app/L10n.h"
#include "desk/ClockTime.h"
#include "desk/DeskWidget.h"

#include <QTimer>
#include <QWidget>

#include <memory>

namespace tw {

class Card;
class Prefs;

// The clock card's view: the time in large numbers with the day below (262 × 124), or a small
// dial with hands, the time in small digits and the day (202 × 244), as `Prefs::clockHands`
// says. It ticks at each whole second of the wall clock while its panel can be seen, and
// repaints only what changed: within a minute the colon's fade steps or the hands, over a
// picture of the still face kept since the face was last painted whole (once a minute, or on a
// change of language, face or size); the digits and the day with the minute. The dial, drawn
// once per scale, is kept.
class ClockCard : public QWidget {
public:
    ClockCard(DeskWidget::Handle& handle, Prefs& prefs, Lang& lang, std::function<void(QSizeF)> resize);
    ~ClockCard() override;

    // The whole card: the face on its cream card, with the face item and "Hide Clock" in its
    // menu. `resize` hears the face's new size when the user switches faces.
    static Card* makeCard(DeskWidget::Handle& handle, Prefs& prefs, Lang& lang, std::function<void(QSizeF)> resize);

    static QSizeF size(bool hands) { return hands ? QSizeF(202, 244) : QSizeF(262, 124); }
    bool hands() const { return hands_; }
    bool ticking() const { return tick_.isActive(); }
    // The moment shown: the pretended one when set, else the wall clock.
    double now() const;

    // Paints the face for `wall` into `painter`, in the view's own coordinates; the same code
    // paints the panel and the renders. `colonBox` (when given) learns where the colon stands.
    static void paintFace(QPainter& painter, bool hands, double wall, Language language, double secondDegrees, double colon,
                          QRectF* colonBox = nullptr);

    // One tick now: what the timer runs at each whole second.
    void tick();

    int paints = 0; // how many times the view painted (for checks)
    long long paintedArea = 0; // the square points those paints covered
    QRect lastDamage;

    // Shows a picture (at the view's pixel ratio) at a place of the view's window (points)
    // without a repaint; false when it cannot. The colon's fade steps go this way: by default
    // through the desk panel (DeskPanel::put), else they are repainted.
    std::function<bool(const QImage& picture, QPoint at)> put;
    int puts = 0; // fade steps shown through `put` (for checks)

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(bool visible);
    void schedule();
    void animate();
    void pace();
    void setHands(bool hands);
    QRect changing() const;
    void moveHands();
    void redraw(const QRect& damage);
    // The colon or the hands over the still face, within the face's moving box.
    void paintMoving(QPainter& painter);
    // Shows the colon's new step through `put`; false when it must be repainted instead.
    bool putColon();

    DeskWidget::Handle& handle_;
    Prefs& prefs_;
    Lang& lang_;
    std::function<void(QSizeF)> resize_;
    bool hands_;
    bool seen_ = false;
    // The timers are the view's children, so a test can find them and run them by a manual clock.
    QTimer tick_;
    QTimer frames_; // while the colon fades or the second hand springs
    double shownWall_ = 0;
    QString shownDay_;
    SecondHand second_;
    double springFrom_ = 0, springTo_ = 0, springStart_ = 0;
    double colonFrom_ = 1, colonTo_ = 1, animationStart_ = -1;
    // What the next paint shows, set when its repaint is asked for: a paint a little later
    // draws what was damaged for.
    double secondShown_ = 0, colonShown_ = 1;
    QRectF handsShown_; // what the hands covered as last asked for
    bool repaintAsked_ = false; // a repaint was asked for and has not come yet
    struct Face;
    std::unique_ptr<Face> face_;
    double tracedAt_ = -1;
    Bag bag_;
};

} // namespace tw
