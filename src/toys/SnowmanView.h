#pragma once

#include "toys/Snowman.h"
#include "toys/SnowmanArt.h"

#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tw {

class Lang;

// The snowman drawn from his model's published values, 220 × 292 points: the figure with its one
// shadow, the puff of snow at each new piece and the speech bubble. It holds the reactions of its
// own (the wave, the knock's tilt and hat jump) and the transitions of pieces, hat, scarf, blink
// and bubble, each paced by the motion the model published its change in. Frames come only while
// one of them runs; the figure is drawn anew only when what it shows changes.
class SnowmanView : public QWidget {
public:
    explicit SnowmanView(Snowman& model, QWidget* parent = nullptr);

    // The view at the moment `now` (media seconds) on a transparent picture.
    QImage picture(double scale);
    // What the figure shows at `now`.
    SnowmanArt::Figure figure(double now) const;
    // Whether something is moving at `now` (and frames are wanted).
    bool animating(double now) const;
    bool framing() const { return frames_.isActive(); }
    // The figure's draws so far (each a new picture with its shadow).
    int figureDraws() const { return art_.draws; }
    // The knock's tilt in degrees and the hat's jump (0 to 1), the arm's raise (0 to 1) at `now`.
    double tilt(double now) const;
    double hatOff(double now) const;
    double wave(double now) const;

    // The points where what the view draws at `now` is more than half opaque, its soft shadows
    // and edges left out: what a panel without a compositor is cut to.
    QRegion outline(double now);
    // Told whenever what the view draws has changed, once the change is in force (the outline
    // would be another).
    std::function<void()> outlined;
    // How many outlines were worked out (for checks).
    int outlines = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Paints the whole view at `now`.
    void paintAt(QPainter& p, double now, double scale);
    // Works the outline out anew on the next turn of the event loop (when it is wanted).
    void outlineLater();
    Snowman& model_;

private:
    // One value moving from `from` to `to`, paced by a motion from `start`.
    struct Tween {
        double from = 0, to = 0, start = 0;
        std::optional<Snowman::Motion> motion;
        double at(double now) const;
        bool running(double now) const;
        void go(double value, double now, const std::optional<Snowman::Motion>& m);
    };
    void changed();
    void tick();
    void paintBubble(QPainter& p, const QString& text, QPointF centre, double presence, bool fromBottom, double scale);

    SnowmanArt::Picture art_;
    std::array<Tween, SnowmanArt::partCount> parts_;
    std::array<bool, SnowmanArt::partCount> growing_{};
    Tween eyes_, hatChange_, scarfChange_, hint_, bubble_;
    QColor scarfFrom_, scarfTo_;
    std::optional<int> oldHat_;
    int stage_ = 0, hat_ = 0, waves_ = 0, knocks_ = 0, puffs_ = 0;
    std::optional<QString> said_;
    QString lastSaid_;
    double waveAt_ = -1e9, knockAt_ = -1e9, puffAt_ = -1e9;
    int puffStage_ = 1;
    // The last bubble drawn, kept as a picture.
    ui::KeptBubble kept_;
    QTimer frames_{this};
    QTimer outlining_{this};
    QImage outlineImage_;
    Bag bag_;
};

} // namespace tw
