#pragma once

#include "tour/StageCast.h"

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace tw {

namespace ui {
class SpringValue;
}
class DisplayLink;
class OnScreen;

// What the stage shows.
struct StageScene {
    enum class Kind { night, mac, desk };
    Kind kind = Kind::night;
    bool snow = false;
    bool music = false;
    std::optional<QString> wallpaper;
    DeskThings things;
    friend bool operator==(const StageScene&, const StageScene&) = default;
};

// The miniature desktop's layout in a stage of `size` with `icons` icons on its panel.
struct MacLayout {
    double k;
    QRectF window, behind, dock;
    double iconSize;
    MacLayout(QSizeF size, int icons);
};

// The stage's live state, apart from what a scene draws: the pointer and when the snow began.
struct StageState {
    // Where the pointer is over the stage (its own points), none while it is elsewhere. Written
    // by the pointer's moves, read only by the next tick: a move rebuilds nothing.
    struct Hover {
        std::optional<QPointF> point;
    };
    Hover hover;
    // Seconds since 1 January 2001 at which the snow began.
    double snowFrom = 0;
};

// The drawing of the stage: still layers, cached as images, and live layers drawn each tick.
namespace StageLayers {
// Seconds since 1 January 2001 by the wall clock.
double now();
// The scene's layers that stand still, for a stage of `size` (drawn once per size, scale,
// scheme, palette and painting).
void still(QPainter& p, QSizeF size, const StageScene& scene, bool dark);
// The scene's layers that move, at time `t`.
void live(QPainter& p, QSizeF size, const StageScene& scene, const StageState& state, double t);
// One set of falling flakes.
void flakes(QPainter& p, QSizeF size, int count, unsigned long long seed, double t, double k,
            std::optional<QPointF> pointer);
// Where flake `i` of a set stands at `t`, pushed aside by the pointer.
QPointF flakeCentre(double x0, double phase, double speed, int i, double t, double height,
                    std::optional<QPointF> pointer);
// A snow cap along a top edge; nothing unless it is deep and wide enough to see.
void snowCap(QPainter& p, double x0, double x1, double top, double depth, unsigned long long seed, double k);
// The night scene's scale for a stage `height` points high; the mac and desk scenes' is MacLayout's.
double nightScale(double height);
} // namespace StageLayers

// The animated stage across the top of the welcome window. It ticks 24 times a second only while
// it can be seen; its still layers are drawn once per size and kept.
class WelcomeStage : public QWidget {
public:
    explicit WelcomeStage(QWidget* parent = nullptr);
    ~WelcomeStage() override;

    const StageScene& scene() const { return scene_; }
    // A new kind of scene starts afresh (new state, a cross-fade); the same kind keeps its state,
    // and turning the snow on starts it from nothing.
    void setScene(const StageScene& scene);
    const StageState& state() const { return state_; }
    // The height the scene is laid out for (the stage's own unless given): while the stage grows
    // or shrinks to a new height, its scene is drawn for the height it heads for, cut to the
    // room it has.
    void setLayoutHeight(double height);
    QSizeF layoutSize() const;
    bool ticking() const;
    // Draws ahead the still layers of `scene` laid out `layoutHeight` high, for a step the user
    // may go to next: its first frame then only copies them. Only while the stage is shown.
    void prepare(const StageScene& scene, double layoutHeight);
    // How many times the still layers were drawn (for the tests).
    int stillDraws() const { return stillDraws_; }
    // How many times it was painted (for the tests).
    int paints() const { return paints_; }
    // The picture at `t` (for renders and tests), `scale` pixels a point.
    QImage picture(double t, double scale);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintAt(QPainter& p, double t, double scale);
    const QImage& stillImage(double scale);
    QString stillKey(const StageScene& scene, QSizeF size, double scale) const;
    QImage drawStill(const StageScene& scene, QSizeF size, double scale);
    void tickWhile(bool seen);

    StageScene scene_;
    StageState state_;
    QImage still_;
    QString stillKey_;
    // Still layers drawn ahead, or kept from the scene before.
    struct Still {
        QString key;
        QImage image;
    };
    std::vector<Still> ready_;
    int stillDraws_ = 0;
    int paints_ = 0;
    std::unique_ptr<DisplayLink> link_;
    double layoutHeight_ = 0;
    // The old scene's picture while a new kind fades in over it.
    QImage fadeFrom_;
    std::unique_ptr<ui::SpringValue> fade_;
    OnScreen* onScreen_ = nullptr;
};

} // namespace tw
