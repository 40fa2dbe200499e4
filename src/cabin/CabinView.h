#pragma once

#include "app/Look.h"
#include "cabin/ElfLife.h"
#include "elf/ElfLook.h"
#include "elf/ElfSprites.h"
#include "gfx/PixelRegion.h"
#include "platform/DisplayLink.h"
#include "ui/Bubble.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace tw {

// The living cabin scene: the cabin and its yard (kept as a picture with its shadow), the
// animated front, the elf in the pose his life gives each tick, the Z's and the speech bubble.
// The scene is 340 × 262 units, drawn scaled to the view's width. While `awake` and not frozen a
// tick comes every 1/24 s while the life is brisk, else every 0.1 s, from a display link; a tick
// steps the life and repaints only what changed.
class CabinView : public QWidget {
public:
    static constexpr double sceneWidth = 340, sceneHeight = 262;

    using Frozen = std::pair<double, ElfLife::World>;

    CabinView(ElfLife& life, const ElfLook& look, bool awake, bool invite, std::optional<Frozen> frozen,
              QWidget* parent = nullptr);
    ~CabinView() override;

    // The world around the live cabin now.
    static ElfLife::World world();
    // The scene's snow level (0 … 4) for a snow cover of 0 … 1.
    static int snowLevel(double cover);
    // Night: before 08:00 or from 17:00.
    static bool night(int hour) { return hour < 8 || hour > 16; }

    void setLook(const ElfLook& look);
    void setAwake(bool awake);
    void setInvite(bool invite);
    bool awake() const { return awake_; }
    // The view's scale: its width over the scene's.
    double scale() const { return width() / sceneWidth; }

    // One tick at home-clock `time`: samples the world (or takes the frozen one), steps the life
    // and marks what changed for repainting.
    void tick(double time);
    // Whether the timer runs, and its pace (ticks a second).
    bool ticking() const { return link_ && link_->valid(); }
    double pace() const { return ticking() ? link_->preferredFrameRateRange().preferred : 0; }

    // The whole scene at the last tick (or at the frozen moment) drawn `points` wide and high on
    // a transparent picture of `pixelsPerPoint`.
    QImage picture(QSizeF points, double pixelsPerPoint);
    // Paints the scene at the last tick with `painter` scaled to scene units; `pixelsPerUnit` is
    // the device pixels a scene unit, for the kept pictures. With `areas` (view points) the kept
    // back is copied only there: what a repaint's region covers.
    void paintScene(QPainter& painter, double pixelsPerUnit, std::span<const QRect> areas = {});

    // Paints the figures of the last tick over the scene with `painter` scaled to scene units:
    // the elf, the Z's (those of a sleep inside only with `sleepingZs`: the front layer draws
    // them) and the bubble.
    void paintFigures(QPainter& painter, double pixelsPerUnit, bool sleepingZs);
    // Where the figures may reach at the last tick (view points), and whether the last tick
    // moved any of them.
    QRect figuresArea() const;
    bool figuresMoved() const { return figuresMoved_; }

    // The back layer with its shadow at the view's own scale (one pixel a view point).
    const QImage& backPicture() { return backImage(scale()); }

    // For tests: how many times the back was drawn, and the region marked at the last tick
    // (view points).
    int backDraws() const { return backDraws_; }
    // How many pictures of the elf's pieces were drawn so far.
    std::size_t piecesMade() const { return sprites_.made(); }
    QRegion lastDamage() const;
    // The rectangles marked at the last tick (view points, inside the view; they may overlap).
    std::span<const QRect> lastDamageRects() const { return {lastDamage_.data(), std::size_t(lastDamageCount_)}; }
    // The bubble's rectangle at the last tick in scene units; none without one.
    std::optional<QRectF> bubbleRect() const;
    // The centre of a bubble `width` units wide over the elf at `x`.
    static double bubbleX(double x, double width);
    // The elf's bubble: its type, padding, tail and shadow (the outdoor elf's too, without the tail).
    static const ui::BubbleStyle& bubbleStyle();
    // The text the bubble shows now (the words, else the invitation), if any.
    std::optional<QString> bubbleText() const;

    // Called after each tick with the life's trace values changed.
    std::function<void()> ticked;
    // What the scene shows at the last tick.
    struct State {
        double time = 0;
        ElfLife::World world;
        ElfPose pose;
        bool night = false, lit = false;
        int snow = 0;
        double door = 0;
        bool lightsOn = true;
        Palette palette = Palette::classic;
        ElfLife::Doing doing = ElfLife::Doing::idle;
        bool away = false;
        double x = 196;
    };
    const State& state() const { return state_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage& backImage(double pixelsPerPoint);
    void arm();
    void bubbleChanged(const std::optional<QString>& words);
    double bubblePresence(double media) const;
    bool bubbleMoving(double media) const;
    QRectF elfBox(const State& s) const;
    QRectF zBox(const State& s) const;
    // Asleep inside (before 06:00 at home, or napping): Z's rise by the right window.
    static bool asleepInside(const State& s);
    void damage(const QRectF& scene);
    // Marks `pixels` (device pixels at `ratio` a view point).
    void damagePixels(const QRect& pixels, double ratio);
    void mark(QRect view);
    // The elf as the scene draws him at `pps` device pixels a unit: his pose (a walk's stride in
    // steps) and his rectangle (on whole device pixels).
    static std::pair<ElfPose, QRectF> drawnElf(const State& s, double pps);
    // Where his pictures land at `pps`; nothing while he is not drawn.
    const ElfSprites::Footprint& elfFootprint(const State& s, double pps);
    // The peeking head's rectangle, drawn clipped to the window.
    static constexpr QRectF peekRect{194, 168, 42, 47};
    // The bubble's size for `text` (scene units), measured once per text.
    QSizeF bubbleSize(const QString& text) const;
    // The invitation in the current language.
    const QString& invitation() const;

    ElfLife& life_;
    ElfLook look_;
    bool awake_;
    bool invite_;
    std::optional<Frozen> frozen_;
    ElfSprites sprites_;
    State state_;
    bool ticked_ = false;
    bool figuresMoved_ = true;

    // The back picture and what it was drawn for.
    struct BackKey {
        bool night = false, lit = false;
        int snow = -1;
        QString name;
        double scale = 0;
        bool operator==(const BackKey&) const = default;
    };
    BackKey backKey_;
    QImage back_;
    int backDraws_ = 0;

    // The bubble: its text, and when it last came in or went out (media seconds).
    QString bubbleWords_;
    bool bubbleShown_ = false;
    double bubbleSince_ = -1e9;
    ui::KeptBubble kept_;
    std::optional<QRectF> lastBubble_;
    // Where the elf's pictures landed at the last tick, and the device pixels a point of the
    // last paint.
    ElfSprites::Footprint elfPrint_;
    double ratio_ = 1, printRatio_ = 1;
    // The last footprint worked out and what it was worked out for.
    struct PrintKey {
        ElfPose pose;
        QRectF rect;
        double pps = 0;
        bool peek = false;
        bool operator==(const PrintKey&) const = default;
    };
    std::optional<PrintKey> printKey_;
    ElfSprites::Footprint print_;

    std::array<QRgb, 16> bulbs_{};
    // What a tick marks for repainting, kept in place so that a tick allocates nothing: a few
    // rectangles, the last grown to take in any beyond the room.
    std::array<QRect, 24> damage_{}, lastDamage_{};
    int damageCount_ = 0, lastDamageCount_ = 0;
    // The marked rectangles as one region for the widget's update, both kept in place.
    std::vector<QRect> repaintRects_;
    PixelRegion repaint_;
    // The bubble's last measured text and size, the invitation and its language.
    mutable QString measuredText_;
    mutable QSizeF measuredSize_;
    mutable QString invitation_;
    mutable int invitationLanguage_ = -1;
    // The timer: a display link at the view's pace, which calls without making anything a tick.
    // One stopped from inside its own call is kept until the next is made.
    std::unique_ptr<DisplayLink> link_, stoppedLink_;
    Bag bag_;
};

} // namespace tw
