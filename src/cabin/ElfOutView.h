#pragma once

#include "cabin/ElfOutFigure.h"
#include "platform/StackedWindow.h"
#include "ui/Bubble.h"

#include <QRegion>
#include <QString>

#include <functional>
#include <optional>

namespace tw {

// What fills the outdoor elf's window (230 by 250 points, his body centre in its middle): the
// figure, which takes the clicks, the Z's while he naps and his speech bubble above him. It paints
// only what changed: a standing elf whose figure is the same paints nothing.
//
// A press on him that moves 2 points or more picks him up at its first move and lets him go at
// its release; a press released without moving greets him. Clicks beside his figure, on the
// bubble or on the Z's go to the windows below.
class ElfOutView {
public:
    // What the model publishes for a frame.
    struct Frame {
        ElfOutFigure figure;
        std::optional<double> zzz;     // the Z's phase while he naps
        std::optional<QString> words;  // his bubble's line
        friend bool operator==(const Frame&, const Frame&) = default;
    };
    struct Gestures {
        std::function<void()> greet, pickUp, letGo;
    };

    // Where things stand in the window (points, y down).
    static constexpr double panelWidth = 230, panelHeight = 250;
    static constexpr QPointF figureAt{115, 125 - ElfOutFigure::bodyDrop};
    static constexpr QPointF zAt{115 + 16, 125 - 40};
    static constexpr QPointF bubbleAt{115, 125 - 76};
    // The widest his bubble is on one line: the window less 8 points on either side. A wider line
    // wraps onto a second, centred, instead of losing both ends past the window's sides.
    static constexpr double bubbleRoom = panelWidth - 2 * 8;

    ElfOutView(StackedWindow& window, Gestures gestures);
    ~ElfOutView();
    ElfOutView(const ElfOutView&) = delete;
    ElfOutView& operator=(const ElfOutView&) = delete;

    // Shows `frame` at media time `now`: damages what changed since the last frame (the bubble
    // while it comes or goes, too), and sets the window's input region and shape when the
    // figure's drawing changed.
    void show(const Frame& frame, double now);
    // The same in the look last set: the model's frame, which keeps the look until it changes.
    void show(const ElfPose& pose, double turn, double squash, std::optional<double> zzz,
              const std::optional<QString>& words, double now);
    // The look he is drawn in from the next frame on.
    void setLook(const ElfLook& look) { next_.figure.look = look; }
    // What the last frame showed.
    const Frame& shown() const { return frame_; }
    // The pictures of him it keeps.
    const ElfOutFigureCache& pictures() const { return cache_; }
    // Lets his pictures go while he is indoors (a walk's take a few megabytes).
    void rest() { cache_.clear(); }
    // Whether a drag has him (between its first move and its release).
    bool carrying() const { return carrying_; }
    // The bubble's capsule at the last frame, window points; empty without one.
    QRectF bubbleRect() const;

    // The bubble's type, padding and shadow: the cabin's (drawn without its tail).
    static const ui::BubbleStyle& bubbleStyle();

private:
    void paint(QPainter& painter, const QRegion& damage);
    void input(const StackedPointerEvent& event);
    double bubblePresence(double now) const;
    bool bubbleMoving(double now) const;
    // What the frame draws, window points.
    QRect drawnArea() const;

    StackedWindow& window_;
    Gestures gestures_;
    ElfOutFigureCache cache_{ElfOutFigureCache::windowBudget};
    Frame frame_;
    Frame next_; // the frame being put together, with the kept look
    bool painted_ = false;  // a frame was shown since the window was made
    double now_ = 0;
    double scale_ = 0;      // the pixel ratio the input region was made at
    QRegion outline_;       // the figure's, where he takes the pointer
    QRect figureArea_;      // what the figure covers

    // The bubble: its text, and when it last came or went.
    QString bubbleWords_;
    bool bubbleShown_ = false;
    double bubbleSince_ = -1e9;
    ui::KeptBubble bubble_;

    // The press on him: where it began (global points), and whether it moved far enough to pick
    // him up.
    bool pressed_ = false, carrying_ = false;
    QPointF pressAt_;
};

} // namespace tw
