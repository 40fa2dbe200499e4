/*
 * Turns the model's published values into the animated picture of the snowman, both for the screen
 * and for the region a panel is cut to. Subscriptions made in the constructor start tweens or
 * stamp start times, then call changed(), which asks for a repaint and an outline and starts the
 * frame timer if something moves. Each frame works everything out from the current time: figure()
 * gathers the tweens and the wave, tilt and hat curves, and paintAt() draws the result.
 * paintEvent(), outline() and picture() share paintAt(), so they agree on what is shown. The timer
 * stops itself once animating() is false.
 */
#include "toys/SnowmanView.h"

#include "app/L10n.h"
#include "platform/Clock.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tw {
namespace {

using SnowmanArt::Part;

// The wave: five half-swings of 0.19 s up and down, the arm held up until 1 s, then lowered
// over 0.3 s.
constexpr double swing = 0.19, swings = 5, lowerAt = 1.0, lowering = 0.3;
// The knock: the figure springs back upright; the hat jumps in 0.16 s, drops back after 0.8 s.
const Spring tiltSpring{0.3, 0.22};
const Spring hatBack{0.4, 0.5};
constexpr double hatUp = 0.16, hatDown = 0.8;
constexpr double puffTime = 0.6;
// Where the puff of a new piece bursts, by stage (view coordinates).
constexpr double puffY[11] = {226, 226, 158, 106, 106, 106, 106, 158, 142, 128, 70};

// The share is clamped, so a motion that runs past its end can't push a channel out of range.
// Alpha isn't blended: the result is opaque.
QColor mix(const QColor& a, const QColor& b, double k) {
    k = std::clamp(k, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * k), float(a.greenF() + (b.greenF() - a.greenF()) * k),
                            float(a.blueF() + (b.blueF() - a.blueF()) * k));
}

bool tracing() {
    static const bool on = !qEnvironmentVariableIsEmpty("TINDLEWICK_DESK_TRACE");
    return on;
}

} // namespace

// Without a motion the value is simply at its target, whatever `start` says.
double SnowmanView::Tween::at(double now) const {
    if (!motion) return to;
    return from + (to - from) * motion->progress(now - start);
}

bool SnowmanView::Tween::running(double now) const { return motion && now - start < motion->length(); }

// `from` has to be worked out first, since at() reads the very fields replaced below. A tween from
// 0 to 1 that stands at 0.4 when sent back to 0 therefore leaves from 0.4 and doesn't jump.
// Without a motion it lands on `value` at once.
void SnowmanView::Tween::go(double value, double now, const std::optional<Snowman::Motion>& m) {
    from = m ? at(now) : value;
    to = value;
    start = now;
    motion = m;
}

// Takes over the model's present state with empty motions, so what is already built stands there
// at once; the time of 0 passed to go() has no effect then. Earlier waves and knocks are copied as
// counts and not replayed.
SnowmanView::SnowmanView(Snowman& model, QWidget* parent) : QWidget(parent), model_(model) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(int(Snowman::width), int(Snowman::height));
    stage_ = model_.stage();
    hat_ = model_.hat();
    waves_ = model_.waves();
    knocks_ = model_.knocks();
    puffs_ = model_.puffs();
    said_ = model_.greeting();
    lastSaid_ = said_.value_or(QString());
    scarfFrom_ = scarfTo_ = SnowmanArt::scarfColor(model_.scarf());
    for (int i = 0; i < SnowmanArt::partCount; ++i) parts_[std::size_t(i)].go(stage_ >= SnowmanArt::fromStage(Part(i)), 0, {});
    eyes_.go(model_.blink() ? 0.12 : 1, 0, {});
    hint_.go(stage_ == 0, 0, {});
    bubble_.go(said_ ? 1 : 0, 0, {});
    const double now = Clock::shared().media();
    // A view made again replays the puff of the last piece.
    if (puffs_ >= 1 && stage_ >= 1) {
        puffAt_ = now;
        puffStage_ = stage_;
    }
    frames_.setInterval(16);
    connect(&frames_, &QTimer::timeout, this, [this] { tick(); });
    // A single shot of no delay fires when control is back in the event loop, so a burst of
    // changes ends in one outline.
    outlining_.setSingleShot(true);
    outlining_.setInterval(0);
    connect(&outlining_, &QTimer::timeout, this, [this] {
        if (outlined) outlined();
    });

    auto now_ = [] { return Clock::shared().media(); };
    // `stage_` still holds the old stage here, and the loop needs both. For a part built from
    // stage 4, going from 3 to 5 starts it growing, 5 to 3 starts it fading, and 5 to 6 leaves its
    // tween alone.
    bag_.push_back(model_.stage.subscribe([this, now_](int v) {
        if (v == stage_) return;
        const double now = now_();
        for (int i = 0; i < SnowmanArt::partCount; ++i) {
            const int from = SnowmanArt::fromStage(Part(i));
            const bool was = stage_ >= from, is = v >= from;
            if (was == is) continue;
            growing_[std::size_t(i)] = is;
            parts_[std::size_t(i)].go(is ? 1 : 0, now, model_.motion);
        }
        if ((stage_ == 0) != (v == 0)) hint_.go(v == 0 ? 1 : 0, now, model_.motion);
        stage_ = v;
        changed();
    }));
    bag_.push_back(model_.hat.subscribe([this, now_](int v) {
        if (v == hat_) return;
        oldHat_ = hat_;
        hat_ = v;
        // With both ends at 0, at() gives 0 even if an earlier change is still running, so go()
        // starts the new one from the beginning.
        hatChange_.from = 0;
        hatChange_.to = 0;
        hatChange_.go(1, now_(), model_.motion);
        changed();
    }));
    bag_.push_back(model_.scarf.subscribe([this, now_](int v) {
        const double now = now_();
        const QColor to = SnowmanArt::scarfColor(v);
        // Colours are compared, not numbers: two values that share a colour start no change.
        if (to == scarfTo_) return;
        // A change that interrupts another starts from the blend now on show. This must come
        // before the tween is reset, as it reads its progress.
        scarfFrom_ = mix(scarfFrom_, scarfTo_, scarfChange_.at(now));
        scarfTo_ = to;
        scarfChange_.to = 0;
        scarfChange_.motion.reset();
        scarfChange_.go(1, now, model_.motion);
        changed();
    }));
    bag_.push_back(model_.blink.subscribe([this, now_](bool shut) {
        eyes_.go(shut ? 0.12 : 1, now_(), model_.motion);
        changed();
    }));
    bag_.push_back(model_.waves.subscribe([this, now_](int v) {
        // Only a rise in the count starts a wave; a count that falls is just taken over.
        if (v > waves_) waveAt_ = now_();
        waves_ = v;
        changed();
    }));
    bag_.push_back(model_.knocks.subscribe([this, now_](int v) {
        if (v > knocks_) knockAt_ = now_();
        knocks_ = v;
        changed();
    }));
    bag_.push_back(model_.puffs.subscribe([this, now_](int v) {
        if (v > puffs_) {
            puffAt_ = now_();
            // The stage is stored before the puff is counted.
            puffStage_ = model_.stage();
        }
        puffs_ = v;
        changed();
    }));
    bag_.push_back(model_.greeting.subscribe([this, now_](const std::optional<QString>& v) {
        const double now = now_();
        if (v) {
            lastSaid_ = *v;
            // New words while a bubble is up replace the old ones in place, without growing it
            // again.
            if (!said_ || bubble_.to == 0) bubble_.go(1, now, model_.motion);
        } else if (said_) {
            bubble_.go(0, now, model_.motion);
        }
        said_ = v;
        changed();
    }));
    // These two have no copy here: figure() reads them from the model when the repaint comes.
    bag_.push_back(model_.look.subscribe([this](const QSizeF&) { changed(); }));
    bag_.push_back(model_.snow.subscribe([this](double) { changed(); }));
}

// Even half-swings raise the arm and odd ones lower it. At 0.25 s, `cycle` is 1 and the arm is
// about a third of the way through its first lowering. Five is odd, so the swings end at 0.95 s
// with the arm up, which meets the hold at 1 without a jump; it is down at 1.3 s.
double SnowmanView::wave(double now) const {
    const double t = now - waveAt_;
    if (t < 0) return 0;
    if (t < swing * swings) {
        const double cycle = std::floor(t / swing);
        const double e = timingCurve(Timing::easeInEaseOut, (t - cycle * swing) / swing);
        return int(cycle) % 2 == 0 ? e : 1 - e;
    }
    if (t < lowerAt) return 1;
    if (t < lowerAt + lowering) return 1 - timingCurve(Timing::easeOut, (t - lowerAt) / lowering);
    return 0;
}

// Starts at 9 degrees at the moment of the knock and is exactly 0 once the spring has settled.
double SnowmanView::tilt(double now) const {
    const double t = now - knockAt_;
    if (t < 0 || t >= tiltSpring.settlingDuration()) return 0;
    return 9 * (1 - tiltSpring.progress(t));
}

double SnowmanView::hatOff(double now) const {
    const double t = now - knockAt_;
    if (t < 0) return 0;
    // The cap at 1 holds the hat up from 0.16 s until it starts to drop at 0.8 s.
    if (t < hatDown) return timingCurve(Timing::easeOut, std::min(t / hatUp, 1.0));
    if (t - hatDown >= hatBack.settlingDuration()) return 0;
    return 1 - hatBack.progress(t - hatDown);
}

bool SnowmanView::animating(double now) const {
    for (const Tween& t : parts_)
        if (t.running(now)) return true;
    for (const Tween* t : {&eyes_, &hatChange_, &scarfChange_, &hint_, &bubble_})
        if (t->running(now)) return true;
    // The start times begin at -1e9, so a reaction that never happened counts as long over.
    return now - waveAt_ < lowerAt + lowering || now - knockAt_ < hatDown + hatBack.settlingDuration() ||
           now - puffAt_ < puffTime;
}

SnowmanArt::Figure SnowmanView::figure(double now) const {
    SnowmanArt::Figure f;
    f.stage = stage_;
    f.hat = hat_;
    // At rest the exact target colour is used, so that successive figures compare equal and the
    // kept picture can be reused.
    f.scarf = scarfChange_.running(now) ? mix(scarfFrom_, scarfTo_, scarfChange_.at(now)) : scarfTo_;
    f.snow = model_.snow();
    f.look = model_.look();
    f.eyeHeight = eyes_.at(now);
    // Without arms the wave is held at 0, except while they are still fading out.
    f.wave = stage_ >= SnowmanArt::fromStage(Part::arms) || parts_[std::size_t(Part::arms)].running(now) ? wave(now) : 0;
    f.tilt = tilt(now);
    f.hatOff = hatOff(now);
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        f.presence[i] = parts_[i].at(now);
        f.growing[i] = growing_[i] && parts_[i].running(now);
    }
    if (oldHat_ && hatChange_.running(now)) {
        f.oldHat = oldHat_;
        f.hatChange = hatChange_.at(now);
    }
    return f;
}

// Call this after the tweens and start times are set, since animating() reads them. A change that
// moves nothing, such as a new look, gets its one repaint and no frames.
void SnowmanView::changed() {
    update();
    outlineLater();
    if (!frames_.isActive() && animating(Clock::shared().media())) frames_.start();
}

void SnowmanView::tick() {
    // The repaint below still follows the stop, so the last frame shows the state at rest.
    if (!animating(Clock::shared().media())) frames_.stop();
    update();
    outlineLater();
}

void SnowmanView::outlineLater() {
    // The model's subscribers hear of a change before it is stored: the outline waits for it.
    if (outlined && !outlining_.isActive()) outlining_.start();
}

QRegion SnowmanView::outline(double now) {
    ++outlines;
    // Drawn at the scale the view paints at, so that the figure's kept picture serves both.
    const double scale = devicePixelRatioF();
    const QSize pixels(int(std::ceil(Snowman::width * scale)), int(std::ceil(Snowman::height * scale)));
    if (outlineImage_.size() != pixels) outlineImage_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    // The image is reused between calls, and painting blends onto what is there, so the last
    // outline must be cleared.
    outlineImage_.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&outlineImage_);
        p.scale(scale, scale);
        paintAt(p, now, scale);
    }
    // Row by row, the runs of points whose pixel is more than half opaque; rows alike are one
    // band.
    const int w = int(Snowman::width), h = int(Snowman::height);
    // Samples the middle of a point: at scale 2, point 3 reads pixel 7. The cap keeps the index
    // inside the image.
    const auto pixel = [&](double v, int size) { return std::min(int((v + 0.5) * scale), size - 1); };
    std::vector<QRect> rects, band, row;
    const auto flush = [&] { rects.insert(rects.end(), band.begin(), band.end()); };
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(outlineImage_.constScanLine(pixel(y, pixels.height())));
        row.clear();
        // `x` runs one past the last column, which counts as empty and so closes a run that
        // touches the right edge.
        for (int x = 0, start = -1; x <= w; ++x) {
            const bool solid = x < w && qAlpha(line[pixel(x, pixels.width())]) > 128;
            if (solid && start < 0) start = x;
            if (!solid && start >= 0) {
                row.push_back(QRect(start, y, x - start, 1));
                start = -1;
            }
        }
        // An empty band never matches, so a blank row ends the band above it. If rows 10 to 12 are
        // alike, their rectangles start at 10 and are stretched to a bottom of 12.
        const bool same = !band.empty() && row.size() == band.size() &&
                          std::equal(row.begin(), row.end(), band.begin(), [](const QRect& a, const QRect& b) {
                              return a.left() == b.left() && a.width() == b.width();
                          });
        if (same) {
            for (QRect& r : band) r.setBottom(y);
            continue;
        }
        flush();
        band = row;
    }
    // The last band has no differing row after it to push it out.
    flush();
    QRegion region;
    // setRects() relies on the order built here: top to bottom, left to right, no overlaps, and
    // one height within a band.
    region.setRects(rects.data(), int(rects.size()));
    return region;
}

void SnowmanView::paintBubble(QPainter& p, const QString& text, QPointF centre, double presence, bool fromBottom,
                              double scale) {
    // It grows from half its size about its bottom (a greeting) or from 0.6 about its centre
    // (the hint), fading in.
    kept_.paint(p, SnowmanArt::bubbleStyle(), text, centre, SnowmanArt::bubbleRoom(), scale, presence, fromBottom ? 0.5 : 0.6,
                fromBottom);
}

// The painter must already be scaled to points; `scale` tells the kept pictures how finely to be
// drawn. Later drawing covers earlier: figure, puff, hint, greeting.
void SnowmanView::paintAt(QPainter& p, double now, double scale) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    art_.paint(p, QPointF(0, Snowman::figureTop), figure(now), scale);
    if (puffs_ >= 1 && stage_ >= 1 && now - puffAt_ < puffTime) {
        // The clamp keeps the index within the table's eleven entries.
        const double y = puffY[std::clamp(puffStage_, 0, 10)];
        SnowmanArt::drawPuff(p, QPointF(110, y), timingCurve(Timing::easeOut, (now - puffAt_) / puffTime));
    }
    paintBubble(p, localized(QStringLiteral("Click to build a snowman")), QPointF(110, 218), hint_.at(now), false, scale);
    // `lastSaid_` is drawn because `said_` is already empty while the bubble fades out. The bubble
    // sits higher once the figure is complete.
    if (stage_ >= 1) paintBubble(p, lastSaid_, QPointF(110, stage_ < Snowman::complete ? 62 : 14), bubble_.at(now), true, scale);
}

void SnowmanView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Compared afterwards to tell a paint that drew the figure anew from one that reused it. Draws
    // made by outline() between paints raise the total but aren't marked new.
    const int before = art_.draws;
    paintAt(p, Clock::shared().media(), devicePixelRatioF());
    if (tracing()) {
        static long long paints = 0;
        std::fprintf(stderr, "Tindlewick desk: snowman paints %lld draws %d%s\n", ++paints, art_.draws,
                     art_.draws != before ? " new" : "");
    }
}

QImage SnowmanView::picture(double scale) {
    // Rounded up so that a fractional scale doesn't cut off the last row or column.
    QImage image(QSize(int(std::ceil(Snowman::width * scale)), int(std::ceil(Snowman::height * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(scale, scale);
    paintAt(p, Clock::shared().media(), scale);
    p.end();
    return image;
}

} // namespace tw
