/*
 * Shows a stage scene as a cached picture of its still layers with the moving layers painted over
 * it. While the widget can be seen a display link asks for repaints, and each paint reads the
 * clock, fetches the still picture by its key, draws the live layers and lays the fading old scene
 * on top. Changing the scene or the layout height only alters state; the next paint finds or draws
 * the picture that fits. Pictures drawn ahead wait in a short list that the same lookup searches.
 */
#include "tour/Stage.h"

#include "app/Look.h"
#include "app/Prefs.h"
#include "elf/ElfStore.h"
#include "tour/Art.h"
#include "panel/OnScreen.h"
#include "platform/DisplayLink.h"
#include "ui/Colors.h"
#include "ui/SpringValue.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace tw {

namespace {
constexpr double tickRate = 24;
} // namespace

WelcomeStage::WelcomeStage(QWidget* parent)
    : QWidget(parent), fade_(std::make_unique<ui::SpringValue>(*this, Spring{0.4, 0.85}, 1)) {
    // Without this Qt reports pointer moves only while a button is held, and the flakes would not
    // give way to a passing pointer.
    setMouseTracking(true);
    // Qt no longer clears the widget before a paint, so the still picture with its sky fill has to
    // cover the last frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A picture only: nothing in it for accessibility.
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
    state_.snowFrom = StageLayers::now();
    onScreen_ = new OnScreen(*this, [this](bool seen) { tickWhile(seen); });
}

WelcomeStage::~WelcomeStage() {
    // The link's callback holds `this`, so it is stopped before the members go.
    if (link_) link_->invalidate();
}

void WelcomeStage::setScene(const StageScene& scene) {
    if (scene == scene_) return;
    if (scene.kind != scene_.kind) {
        // The old scene fades out over the new one, which starts afresh.
        if (isVisible() && width() > 0 && height() > 0) {
            // Taken before the scene and state are replaced, because it paints from both. During
            // an earlier fade it captures the blend on show, so a quick second change does not
            // jump.
            fadeFrom_ = picture(StageLayers::now(), devicePixelRatioF());
            fade_->jumpTo(0);
            fade_->moveTo(1, true);
        }
        // This forgets the pointer as well; its next move brings it back.
        state_ = StageState{};
        state_.snowFrom = StageLayers::now();
    } else if (scene.snow && !scene_.snow) {
        // The snow starts from nothing each time it is turned on.
        state_.snowFrom = StageLayers::now();
    }
    scene_ = scene;
    update();
}

void WelcomeStage::setLayoutHeight(double height) {
    if (height == layoutHeight_) return;
    layoutHeight_ = height;
    update();
}

QSizeF WelcomeStage::layoutSize() const {
    return {double(width()), layoutHeight_ > 0 ? layoutHeight_ : double(height())};
}

bool WelcomeStage::ticking() const { return link_ && link_->valid(); }

void WelcomeStage::tickWhile(bool seen) {
    if (seen && !ticking()) {
        // A tick only asks for a repaint. The time is read when painting, so dropped ticks make
        // the motion coarser but not slower.
        link_ = DisplayLink::make(0, [this](DisplayLink&) { update(); });
        link_->setPreferredFrameRateRange({tickRate, tickRate, tickRate});
    } else if (!seen && link_) {
        link_->invalidate();
        link_.reset();
    }
    // What was drawn ahead waits for a stage that can be seen.
    if (!seen) ready_.clear();
}

// Has to name whatever StageLayers::still draws from, or a stale picture would be reused. Snow,
// music and the three cards are left out because only the live layers draw them.
QString WelcomeStage::stillKey(const StageScene& scene, QSizeF size, double scale) const {
    QString key = QStringLiteral("%1x%2 %3 %4 %5 %6 %7 %8%9%10")
                      .arg(size.width())
                      .arg(size.height())
                      .arg(scale)
                      .arg(ui::Colors::of(*this).dark())
                      .arg(int(scene.kind))
                      .arg(rawValue(Prefs::shared().palette()))
                      .arg(scene.wallpaper.value_or(QString()))
                      .arg(int(scene.things.record))
                      .arg(int(scene.things.snowman))
                      .arg(int(scene.things.cabin));
    // The desk scene's cabin wears the elf's look.
    if (scene.kind == StageScene::Kind::desk) key += QString::fromUtf8(ElfStore::shared().look().encodeText());
    return key;
}

QImage WelcomeStage::drawStill(const StageScene& scene, QSizeF size, double scale) {
    QImage image((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    StageLayers::still(p, size, scene, ui::Colors::of(*this).dark());
    ++stillDraws_;
    return image;
}

// Tries the current picture, then those drawn ahead, then draws anew. The result refers to
// `still_` itself, so the next call may change what it shows.
const QImage& WelcomeStage::stillImage(double scale) {
    const QString key = stillKey(scene_, layoutSize(), scale);
    if (key == stillKey_ && !still_.isNull()) return still_;
    const auto ready = std::find_if(ready_.begin(), ready_.end(), [&](const Still& s) { return s.key == key; });
    if (ready != ready_.end()) {
        // Drawn ahead: the old one is kept in its place, for a step back.
        std::swap(ready->key, stillKey_);
        std::swap(ready->image, still_);
        // Before the first paint there is no old picture to keep, and the swap leaves an empty
        // entry.
        if (ready->image.isNull()) ready_.erase(ready);
        return still_;
    }
    still_ = drawStill(scene_, layoutSize(), scale);
    stillKey_ = key;
    return still_;
}

void WelcomeStage::prepare(const StageScene& scene, double layoutHeight) {
    // Written as a negated comparison so that a height that is not a number is refused too.
    if (!isVisible() || width() <= 0 || !(layoutHeight > 0)) return;
    const QSizeF size(width(), layoutHeight);
    const double scale = devicePixelRatioF();
    const QString key = stillKey(scene, size, scale);
    if (key == stillKey_ || std::any_of(ready_.begin(), ready_.end(), [&](const Still& s) { return s.key == key; }))
        return;
    // The steps on either side of the one shown, at most.
    if (ready_.size() >= 2) ready_.erase(ready_.begin());
    ready_.push_back({key, drawStill(scene, size, scale)});
}

// The clip matters when the layout is taller than the widget, as while the stage grows. Saving and
// restoring keeps the clip and the fade's opacity from reaching the caller.
void WelcomeStage::paintAt(QPainter& p, double t, double scale) {
    p.save();
    p.setClipRect(rect());
    p.drawImage(QPointF(), stillImage(scale));
    p.setRenderHint(QPainter::Antialiasing);
    StageLayers::live(p, layoutSize(), scene_, state_, t);
    const double fade = fade_->value();
    // At a fade of 0.3 the old picture is drawn at 0.7 over the new scene. A spring can pass its
    // target, hence the clamp, and the old picture is released only once the spring rests.
    if (fade < 1 && !fadeFrom_.isNull()) {
        p.setOpacity(std::clamp(1 - fade, 0.0, 1.0));
        p.drawImage(QPointF(), fadeFrom_);
    } else if (!fadeFrom_.isNull() && !fade_->moving()) {
        fadeFrom_ = QImage();
    }
    p.restore();
}

void WelcomeStage::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter p(this);
    paintAt(p, StageLayers::now(), devicePixelRatioF());
}

// Measures the widget as it is, not the layout height; the sky fill covers what the still picture
// may not reach.
QImage WelcomeStage::picture(double t, double scale) {
    QImage image((QSizeF(size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Art::sky.color());
    QPainter p(&image);
    paintAt(p, t, scale);
    return image;
}

void WelcomeStage::mouseMoveEvent(QMouseEvent* event) {
    // Kept for the next tick to read; nothing is drawn or rebuilt now.
    state_.hover.point = event->position();
    QWidget::mouseMoveEvent(event);
}

void WelcomeStage::leaveEvent(QEvent* event) {
    // Otherwise the flakes would go on parting around the place where the pointer left.
    state_.hover.point.reset();
    QWidget::leaveEvent(event);
}

void WelcomeStage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    update();
}

} // namespace tw
