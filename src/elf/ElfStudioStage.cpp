#include "app/SplitMix.h"
#include "elf/ElfChoices.h"
#include "elf/ElfStudioParts.h"
#include "gfx/RoundedRect.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "ui/Colors.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>
#include <numbers>

namespace tw {

namespace {

// Seconds from 1 January 1970 to 1 January 2001, the idle timeline's origin.
constexpr double since2001 = 978307200.0;
constexpr double cornerRadius = 26;
const RGB navy = ElfChoices::cloth[6];

} // namespace

ElfPose ElfStudioView::idle(double t) {
    if (!std::isfinite(t)) t = 0;
    ElfPose pose;
    double phase = std::fmod(t, 4.3);
    if (phase < 0) phase += 4.3;
    pose.blink = phase < 0.14;
    const double look = std::sin(t / 2);
    if (look > 0.7)
        pose.gaze = {0.7, 0};
    else if (look < -0.7)
        pose.gaze = {-0.7, 0};
    pose.bob = (std::sin(2.2 * t) * 0.5 + 0.5) * 0.9;
    return pose;
}

double ElfStudioView::bounceScale(double since) {
    if (std::isnan(since) || since <= 0) return 0.94;
    if (!std::isfinite(since)) return 1;
    // An underdamped spring released from 0.94: response 0.3 s, damping fraction 0.42.
    constexpr double zeta = 0.42;
    const double omega = 2 * std::numbers::pi / 0.3;
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    return 1 - 0.06 * std::exp(-zeta * omega * since) *
                   (std::cos(damped * since) + (zeta * omega / damped) * std::sin(damped * since));
}

std::array<ElfStudioStage::Dot, 26> ElfStudioStage::dots(QSizeF size) {
    std::array<Dot, 26> out{};
    SplitMix rng(31);
    // Four draws a dot, in this order: they are the picture.
    for (Dot& d : out) {
        const double x = rng.unit() * size.width();
        const double y = rng.unit() * size.height() * 0.8;
        d.centre = QPointF(x, y);
        d.radius = 1 + 1.6 * rng.unit();
        d.opacity = 0.5 + 0.4 * rng.unit();
    }
    return out;
}

QPainterPath ElfStudioStage::bank(QSizeF size) {
    const double w = size.width(), h = size.height();
    QPainterPath path;
    path.moveTo(0, h);
    path.lineTo(0, h - 46);
    path.quadTo(0.22 * w, h - 78, 0.5 * w, h - 60);
    path.quadTo(0.8 * w, h - 44, w, h - 50);
    path.lineTo(w, h);
    path.closeSubpath();
    return path;
}

QRectF ElfStudioStage::figureFrame() {
    constexpr double w = 236, h = 334, below = 22;
    return QRectF((stageWidth - w) / 2, stageHeight - below - h, w, h);
}

ElfStudioStage::ElfStudioStage(QWidget* parent) : QWidget(parent) {
    setFixedSize(stageWidth, stageHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    pose_ = ElfStudioView::idle(Clock::shared().wall() - since2001);
}

ElfStudioStage::~ElfStudioStage() = default;

void ElfStudioStage::setLook(const ElfLook& look, bool bounce) {
    look_ = look;
    if (bounce) {
        bounceFrom_ = Clock::shared().media();
        if (!link_ || !link_->valid()) {
            QPointer<ElfStudioStage> self(this);
            link_ = DisplayLink::make(0, [self](DisplayLink&) {
                if (self) self->frame();
            });
        }
    }
    update(figureDamage());
}

void ElfStudioStage::frame() {
    if (bounceFrom_ && Clock::shared().media() - *bounceFrom_ >= bounceSeconds) bounceFrom_.reset();
    // The last frame paints him at rest; then the link stops (it is replaced at the next bounce,
    // never destroyed from inside its own call).
    if (!bounceFrom_ && link_) link_->invalidate();
    update(figureDamage());
}

double ElfStudioStage::scale() const {
    if (!bounceFrom_) return 1;
    return ElfStudioView::bounceScale(Clock::shared().media() - *bounceFrom_);
}

void ElfStudioStage::tick() {
    const ElfPose next = ElfStudioView::idle(Clock::shared().wall() - since2001);
    if (next == pose_) return;
    pose_ = next;
    update(figureDamage());
}

void ElfStudioStage::schedule() {
    ticking_ = true;
    const unsigned generation = generation_;
    QPointer<ElfStudioStage> self(this);
    MainQueue::shared().after(tickSeconds, [self, generation] {
        if (!self || self->generation_ != generation) return;
        self->tick();
        self->schedule();
    });
}

void ElfStudioStage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!ticking_) {
        tick();
        schedule();
    }
}

void ElfStudioStage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    ++generation_;
    ticking_ = false;
}

// The elf's frame, with room for the bounce's overshoot (1.4 % of his size, upward and out).
QRect ElfStudioStage::figureDamage() const {
    return figureFrame().adjusted(-6, -8, 6, 2).toAlignedRect().intersected(rect());
}

// The plate, its border and the backdrop, cut to the rounded outline with smooth edges: made
// once for a size, a pixel ratio and a text colour, then copied.
const QImage& ElfStudioStage::backdrop(double ratio) {
    const QColor border = ui::Colors::of(*this).primaryAt(0.12);
    const QSize pixels(int(std::ceil(stageWidth * ratio)), int(std::ceil(stageHeight * ratio)));
    if (backdrop_.size() == pixels && backdrop_.devicePixelRatio() == ratio &&
        backdrop_.text(QStringLiteral("border")) == border.name(QColor::HexArgb))
        return backdrop_;

    ++backdropsMade_;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF size(stageWidth, stageHeight);
    const QRectF whole(QPointF(), size);
    p.fillPath(continuousRoundedRect(whole, cornerRadius), navy.color());
    p.setPen(QPen(border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(continuousRoundedRect(whole.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));
    // What follows lands only on the plate, so its rounded corners cut it smoothly.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.setPen(Qt::NoPen);
    for (const Dot& d : dots(size)) {
        p.setBrush(QColor::fromRgbF(1, 1, 1, float(d.opacity)));
        p.drawEllipse(d.centre, d.radius, d.radius);
    }
    p.fillPath(bank(size), Qt::white);
    p.end();
    image.setText(QStringLiteral("border"), border.name(QColor::HexArgb));
    backdrop_ = image;
    return backdrop_;
}

void ElfStudioStage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The ratio of what is painted into: the screen's, or a picture's when the stage is rendered
    // into one (the painter's device is then still the widget; its engine's is the picture).
    const QPaintDevice* target = p.paintEngine() ? p.paintEngine()->paintDevice() : p.device();
    const double ratio = target ? target->devicePixelRatioF() : devicePixelRatioF();
    p.drawImage(QPointF(0, 0), backdrop(ratio));

    const QRectF frame = figureFrame();
    const double s = scale();
    if (s == 1) {
        // At rest the cache composes him from pictures of his pieces.
        sprites_.draw(p, look_, pose_, frame);
        return;
    }
    // Bouncing, about the middle of his feet; every frame has another scale, so the pieces are
    // not worth keeping and the painter draws him directly.
    const QPointF feet(frame.center().x(), frame.bottom());
    p.translate(feet);
    p.scale(s, s);
    p.translate(-feet);
    ElfArt::draw(p, look_, pose_, frame);
}

} // namespace tw
