#include "cabin/ElfOutView.h"

#include "cabin/CabinView.h"
#include "gfx/Animation.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

// His bubble comes in on the cabin's spring and goes out easing over 0.25 s.
const Spring outBubbleIn{0.3, 0.62};
constexpr double outBubbleOut = 0.25;

// The capsule's outline in whole points, for a window cut to what it draws.
QRegion capsuleRegion(const QRectF& r) {
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return QRegion(path.toFillPolygon().toPolygon());
}

} // namespace

const ui::BubbleStyle& ElfOutView::bubbleStyle() { return CabinView::bubbleStyle(); }

ElfOutView::ElfOutView(StackedWindow& window, Gestures gestures) : window_(window), gestures_(std::move(gestures)) {
    window_.paint = [this](QPainter& p, const QRegion& damage) { paint(p, damage); };
    window_.input = [this](const StackedPointerEvent& e) { input(e); };
}

ElfOutView::~ElfOutView() {
    window_.paint = nullptr;
    window_.input = nullptr;
}

double ElfOutView::bubblePresence(double now) const {
    const double t = std::max(now - bubbleSince_, 0.0);
    if (bubbleShown_) return t >= outBubbleIn.settlingDuration() ? 1 : outBubbleIn.progress(t);
    if (t >= outBubbleOut) return 0;
    return 1 - timingCurve(Timing::easeOut, t / outBubbleOut);
}

bool ElfOutView::bubbleMoving(double now) const {
    const double t = now - bubbleSince_;
    return bubbleShown_ ? t < outBubbleIn.settlingDuration() : t < outBubbleOut;
}

QRectF ElfOutView::bubbleRect() const {
    if (bubbleWords_.isEmpty() || !(bubbleShown_ || bubblePresence(now_) > 0)) return {};
    return ui::bubbleRect(bubbleStyle(), bubbleWords_, bubbleAt, bubbleRoom);
}

QRect ElfOutView::drawnArea() const {
    QRect area = figureArea_;
    if (frame_.zzz) area |= snoozeBounds(zAt).toAlignedRect();
    if (const QRectF b = bubbleRect(); !b.isEmpty()) {
        // Its shadow, and the spring's overshoot past its full size.
        const double m = bubbleStyle().shadowRadius * 1.5 + bubbleStyle().shadowDrop + 0.1 * b.width();
        area |= b.adjusted(-m, -m, m, m).toAlignedRect();
    }
    return area;
}

void ElfOutView::show(const Frame& frame, double now) {
    // The bubble comes when a line is set and goes when it is cleared; a new line shows at once.
    if (frame.words) {
        if (!bubbleShown_) {
            bubbleShown_ = true;
            bubbleSince_ = now;
        }
        bubbleWords_ = *frame.words;
    } else if (bubbleShown_) {
        bubbleShown_ = false;
        bubbleSince_ = now;
    }
    const bool moving = bubbleMoving(now) || bubbleMoving(now_);
    const double scale = window_.pixelRatio();
    if (painted_ && frame == frame_ && !moving && scale == scale_) {
        now_ = now;
        return;
    }
    const bool figureChanged = !painted_ || !(frame.figure == frame_.figure) || scale != scale_;
    const bool partsChanged = figureChanged || frame.words != frame_.words || frame.zzz.has_value() != frame_.zzz.has_value();
    // What was drawn and what will be, as one rectangle: they are much the same.
    QRect damage = painted_ ? drawnArea() : QRect();
    frame_ = frame;
    now_ = now;
    painted_ = true;
    if (figureChanged) {
        scale_ = scale;
        // His outline and what he covers need his picture at this scale: made here rather than
        // at the paint.
        frame.figure.prepare(cache_, figureAt, QTransform::fromScale(scale, scale));
        figureArea_ = cache_.area().toAlignedRect();
        outline_ = frame.figure.silhouette(figureAt, cache_);
        window_.setInputRegion(outline_);
    }
    window_.update(damage | drawnArea());
    if (partsChanged) {
        // What shows where no compositor runs: the figure, the Z's and the bubble.
        QRegion shapes = outline_; // (a copy of a region shares it)
        if (frame.zzz) shapes += snoozeBounds(zAt).toAlignedRect();
        if (frame.words) shapes += capsuleRegion(ui::bubbleRect(bubbleStyle(), *frame.words, bubbleAt, bubbleRoom));
        window_.setShapes(shapes);
    }
}

void ElfOutView::show(const ElfPose& pose, double turn, double squash, std::optional<double> zzz,
                       const std::optional<QString>& words, double now) {
    next_.figure.pose = pose;
    next_.figure.turn = turn;
    next_.figure.squash = squash;
    next_.zzz = zzz;
    next_.words = words;
    show(next_, now);
}

void ElfOutView::paint(QPainter& painter, const QRegion&) {
    if (!painted_) return;
    painter.setRenderHint(QPainter::Antialiasing);
    frame_.figure.paint(painter, figureAt, cache_);
    if (frame_.zzz) paintSnooze(painter, *frame_.zzz, zAt);
    const double presence = bubblePresence(now_);
    if (presence > 0 && !bubbleWords_.isEmpty())
        bubble_.paint(painter, bubbleStyle(), bubbleWords_, bubbleAt, bubbleRoom, window_.pixelRatio(), presence, 0.5,
                      true, false);
}

void ElfOutView::input(const StackedPointerEvent& event) {
    switch (event.kind) {
    case StackedPointerEvent::Kind::press:
        if (pressed_) return; // a second button while the first is down
        pressed_ = true;
        // A carry whose release never came ended without this view: this press starts anew.
        carrying_ = false;
        pressAt_ = event.global;
        return;
    case StackedPointerEvent::Kind::move:
        if (!pressed_ || carrying_) return;
        if (std::hypot(event.global.x() - pressAt_.x(), event.global.y() - pressAt_.y()) < 2) return;
        carrying_ = true;
        if (gestures_.pickUp) gestures_.pickUp();
        return;
    case StackedPointerEvent::Kind::release:
        if (!pressed_ || event.buttons != 0) return; // the drag ends with the last button
        pressed_ = false;
        if (carrying_) {
            carrying_ = false;
            if (gestures_.letGo) gestures_.letGo();
        } else if (gestures_.greet) {
            gestures_.greet();
        }
        return;
    }
}

} // namespace tw
