#pragma once

#include "app/L10n.h"
#include "app/Published.h"
#include "desk/DeskWidget.h"
#include "toys/Deck.h"
#include "toys/DeckMotion.h"
#include "toys/NowPlaying.h"

#include <QFont>
#include <QImage>
#include <QRegion>
#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

namespace tw {

class Card;
class DisplayLink;
class Prefs;

// Title and subtitle lines laid out once per change of text, font, width or line limit; the
// last line that fits ends in an ellipsis when the text goes on.
class TextBlock {
public:
    // Lays the text out anew when anything changed; answers whether it did.
    bool set(const QString& text, const QFont& font, double width, int maxLines);
    double height() const { return lines_.size() * lineHeight_; }
    void paint(QPainter& p, QPointF topLeft, const QColor& color) const;
    const QStringList& lines() const { return lines_; }

private:
    QString text_;
    QFont font_;
    double width_ = -1;
    int maxLines_ = 0;
    QStringList lines_;
    double lineHeight_ = 0, ascent_ = 0;
};

// The record player's card (430 × 220): the turntable on the left; on the right the status,
// what plays, the progress and the transport. It shows `np` as it changes. Its frames run at
// most 30 times a second through a display link, and only while `visible` holds and the
// platter moves: while music plays and for the 4 seconds of coasting after it stops. A frame
// repaints the turntable, the three bars and the progress bar only. The turntable is a child
// widget that paints the whole of its rectangle, the card's cream around the plinth included,
// so that a frame's repaint of it is one plain rectangle with nothing painted beneath it.
class RecordPlayerCard : public QWidget {
    Q_OBJECT
public:
    RecordPlayerCard(NowPlaying& np, Published<bool>& visible, Lang& lang, QWidget* parent = nullptr);
    ~RecordPlayerCard() override;

    // The card on its cream card, with "Hide Record Player" in its menu (turning the setting off).
    // `margin` is the room around the card inside its panel.
    static Card* makeCard(DeskWidget::Handle& deck, NowPlaying& np, Prefs& prefs, Lang& lang, double margin);

    static constexpr double width = 430, height = 220;
    // Where things stand, in the card's coordinates.
    static QRectF deckFrame() { return {16, 16.25, 250, 187.5}; }
    static QPointF playCentre() { return {346, 181}; }
    static QRectF previousFrame() { return {282, 166, 30, 30}; }
    static QRectF nextFrame() { return {380, 166, 30, 30}; }
    static QRectF progressFrame() { return {282, 142, 128, 4}; }

    // Whether the frames run now.
    bool running() const { return link_ != nullptr; }
    // One frame: the motion and the progress brought to now, the moving parts marked for
    // repainting. The display link calls it; renders call it on their own clock.
    void frame();

    // What a press lands on.
    enum class Target { none, deck, play, previous, next };
    // The transport buttons, drawn and pressed by the card itself, as a screen reader finds
    // them: in the card's order (left to right), each with its name in the language in force
    // ("Pause" while music plays, else "Play"), where it stands and what a press does.
    static constexpr std::array<Target, 3> buttons{Target::previous, Target::play, Target::next};
    QString buttonName(Target button) const;
    QRectF targetRect(Target target) const;
    void act(Target target);

    const Deck& deck() const { return deck_; }
    const DeckMotion& motion() const { return motion_; }
    // For checks: frames run, text layouts made, paints, and the rectangle a frame repaints.
    int frames = 0;
    int layouts = 0;
    int paints = 0;
    QRegion frameDamage() const;
    QString titleText() const;
    QString subtitleText() const;
    const TextBlock& titleBlock() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void paintTurntable(QPainter& p);
    Target targetAt(QPointF at) const;
    // Tells a screen reader that the buttons' names changed (all, or only the play button's).
    void renamed(bool all);
    void follow();
    void settle();
    void relayout();
    QRectF statusFrame() const;
    QRectF barsFrame() const;
    double progressNow() const;

    NowPlaying& np_;
    Published<bool>& visible_;
    Lang& lang_;
    Deck deck_;
    DeckMotion motion_;
    DeckMotion::Pose pose_;
    double progress_ = 0;
    double eqTime_ = 0;
    // What the model said last (the subscriptions hear a value before the model holds it).
    std::optional<NowPlaying::Track> track_;
    bool playing_ = false;
    std::optional<QImage> cover_;
    bool seen_ = false;
    bool settled_ = true;
    unsigned settling_ = 0;
    std::unique_ptr<DisplayLink> link_;
    QWidget* turntable_ = nullptr;
    TextBlock title_, subtitle_;
    QString status_;
    QString traced_;
    QFont statusFont_;
    QRegion damage_;
    Target pressed_ = Target::none, hover_ = Target::none;
    std::shared_ptr<RecordPlayerCard*> self_;
    Bag bag_;
};

} // namespace tw
