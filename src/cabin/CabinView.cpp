#include "cabin/CabinView.h"

#include "app/L10n.h"
#include "app/Prefs.h"
#include "cabin/Cabin.h"
#include "cabin/CabinArt.h"
#include "engine/Engine.h"
#include "gfx/Animation.h"
#include "gfx/Blur.h"
#include "lights/LightShow.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Pointer.h"
#include "toys/NowPlaying.h"
#include "ui/Bubble.h"

#include <QDateTime>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tw {
namespace {

using Doing = ElfLife::Doing;

// The bubble comes in on a spring and goes out easing over 0.25 s.
const Spring bubbleIn{0.3, 0.62};
constexpr double bubbleOut = 0.25;
// The widest a bubble may be on one line: the scene less 6 units on either side.
constexpr double bubbleRoom = CabinView::sceneWidth - 2 * 6;

int localHour(double wall) {
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(wall * 1000))).time().hour();
}

// The scene's areas that change while the elf stands still.
const QRectF smokeArea(191, -6, 56, 72);
const QRectF doorArea(146, 160, 48, 62);
const QRectF candleArea(126, 176, 9, 20);

QRgb bulbColour(int k, int n, std::span<const RGB> colours, bool lightsOn) {
    double b = 0.12;
    if (lightsOn) {
        const double level = LightShow::shared().level(k, k % n, n, 1.9 * k, 0.8 + 0.3 * (k % 4));
        b = std::isnan(level) ? 0 : std::clamp(level, 0.0, 1.1);
    }
    const RGB c = colours.empty() ? RGB{1, 1, 1} : colours[std::size_t(k % n)];
    // Quantised as drawn: a bulb whose drawn colour and glow do not change is not repainted.
    return qRgba(int(c.r * 255), int(c.g * 255), int(c.b * 255), int(std::lround(b * 200)));
}

} // namespace

const ui::BubbleStyle& CabinView::bubbleStyle() {
    static const ui::BubbleStyle style = [] {
        ui::BubbleStyle s;
        s.font = ui::roundedFont(11.5, QFont::DemiBold);
        s.padX = 10;
        s.padY = 5.5;
        s.tail = 8;
        s.tailDrop = 3.6;
        s.ink = Brand::ink();
        s.shadowRadius = 4;
        s.shadowAlpha = 0.2;
        s.shadowDrop = 2;
        return s;
    }();
    return style;
}

CabinView::CabinView(ElfLife& life, const ElfLook& look, bool awake, bool invite, std::optional<Frozen> frozen,
                     QWidget* parent)
    : QWidget(parent), life_(life), look_(look), awake_(awake), invite_(invite), frozen_(std::move(frozen)),
      self_(std::make_shared<CabinView*>(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    bubbleShown_ = life_.words().has_value();
    bubbleWords_ = life_.words().value_or(QString());
    bag_.push_back(life_.words.subscribe([this](const std::optional<QString>& w) { bubbleChanged(w); }));
    bag_.push_back(Lang::shared().willChange.subscribe([this] { update(); }));
    arm();
}

CabinView::~CabinView() {
    if (timerCancel_) *timerCancel_ = true;
}

int CabinView::snowLevel(double cover) {
    if (!std::isfinite(cover)) return 0;
    return int(std::clamp(std::round(std::clamp(cover, 0.0, 1.0) * 4), 0.0, 4.0));
}

ElfLife::World CabinView::world() {
    ElfLife::World w;
    const Prefs& prefs = Prefs::shared();
    Engine& engine = Engine::shared();
    w.music = NowPlaying::shared().playing();
    w.snowing = (prefs.snow() && prefs.enabled()) || engine.neighbours.tourSnowing();
    w.santa = engine.santa.ride.has_value();
    w.hour = localHour(Clock::shared().wall());
    if (const std::optional<QRectF> frame = Cabin::shared().shownFrame()) {
        // Top-left points: scene y grows downward as the screen's does.
        const QPointF m = Pointer::shared().recent().position;
        if (std::isfinite(m.x()) && std::isfinite(m.y()))
            w.pointer = QPointF((m.x() - frame->left()) / 1.2, (m.y() - frame->top()) / 1.2);
    }
    return w;
}

void CabinView::setLook(const ElfLook& look) {
    look_ = look;
    update();
}

void CabinView::setInvite(bool invite) {
    if (invite == invite_) return;
    invite_ = invite;
    update();
}

void CabinView::setAwake(bool awake) {
    if (awake == awake_) return;
    awake_ = awake;
    if (!awake_) {
        if (timerCancel_) *timerCancel_ = true;
        timerCancel_.reset();
        timerArmed_ = false;
    } else {
        arm();
    }
    if (ticked) ticked();
}

void CabinView::arm() {
    if (!awake_ || frozen_ || timerArmed_) return;
    const double media = Clock::shared().media();
    const double every = life_.brisk() || bubbleMoving(media) ? 1.0 / 24 : 0.1;
    timerArmed_ = true;
    timerCancel_ = std::make_shared<bool>(false);
    std::weak_ptr<CabinView*> weak = self_;
    MainQueue::shared().after(every, [weak, cancelled = timerCancel_] {
        if (*cancelled) return;
        const auto self = weak.lock();
        if (!self) return;
        CabinView& view = **self;
        view.timerArmed_ = false;
        view.tick(ElfLife::clock());
        view.arm();
    });
}

double CabinView::bubbleX(double x, double width) {
    const double c = std::clamp(x, 70.0, 270.0);
    // The whole bubble stays 6 units inside the scene; one wider than the room wraps instead.
    const double half = std::min(width, bubbleRoom) / 2;
    return std::clamp(c, half + 6, sceneWidth - half - 6);
}

std::optional<QString> CabinView::bubbleText() const {
    if (life_.words()) return life_.words();
    if (invite_) return localized(QStringLiteral("Design your elf"));
    return std::nullopt;
}

void CabinView::bubbleChanged(const std::optional<QString>& words) {
    const double media = Clock::shared().media();
    if (words) {
        if (!bubbleShown_) {
            bubbleShown_ = true;
            bubbleSince_ = media;
        }
        bubbleWords_ = *words;
    } else if (bubbleShown_) {
        bubbleShown_ = false;
        bubbleSince_ = media;
    }
    if (lastBubble_) damage(*lastBubble_);
    if (timerArmed_ && !life_.brisk()) {
        // Onto the fast pace at once for the bubble's move.
        if (timerCancel_) *timerCancel_ = true;
        timerArmed_ = false;
    }
    arm();
}

double CabinView::bubblePresence(double media) const {
    if (frozen_) return life_.words() ? 1 : 0;
    const double t = media - bubbleSince_;
    if (bubbleShown_) return t >= bubbleIn.settlingDuration() ? 1 : bubbleIn.progress(std::max(t, 0.0));
    if (t >= bubbleOut) return 0;
    return 1 - timingCurve(Timing::easeOut, std::max(t, 0.0) / bubbleOut);
}

bool CabinView::bubbleMoving(double media) const {
    if (frozen_) return false;
    const double t = media - bubbleSince_;
    return bubbleShown_ ? t < bubbleIn.settlingDuration() : t < bubbleOut;
}

std::optional<QRectF> CabinView::bubbleRect() const {
    const double media = Clock::shared().media();
    const bool words = bubbleShown_ || bubblePresence(media) > 0;
    if (words && !bubbleWords_.isEmpty() && !(frozen_ && !life_.words())) {
        const QRectF r0 = ui::bubbleRect(bubbleStyle(), bubbleWords_, {0, 0}, bubbleRoom);
        return ui::bubbleRect(bubbleStyle(), bubbleWords_, {bubbleX(state_.x, r0.width()), 140}, bubbleRoom);
    }
    if (invite_) {
        const QString text = localized(QStringLiteral("Design your elf"));
        return ui::bubbleRect(bubbleStyle(), text, {70, 168}, bubbleRoom);
    }
    return std::nullopt;
}

QRectF CabinView::elfBox(const State& s) const {
    if (s.away || s.doing == Doing::home || s.doing == Doing::nap) return {};
    if (s.doing == Doing::peek) return QRectF(201, 169, 28, 27);
    // The figure's box with room for a hop, raised arms, the broom and the stars.
    return QRectF(s.x - 40, 140 - s.pose.hop, 80, 106 + s.pose.hop);
}

QRectF CabinView::zBox(const State& s) const {
    std::optional<QPointF> at;
    if (!s.away && s.doing == Doing::snooze) at = QPointF(s.x + 12, 174);
    if ((s.doing == Doing::home && s.world.hour < 6) || s.doing == Doing::nap) {
        if (!at) at = QPointF(236, 164);
    }
    if (!at) return {};
    return QRectF(at->x() - 14, at->y() - 48, 44, 62);
}

void CabinView::damage(const QRectF& scene) {
    if (scene.isEmpty()) return;
    const double k = scale();
    pending_ += QRectF(scene.left() * k, scene.top() * k, scene.width() * k, scene.height() * k).toAlignedRect().adjusted(-1, -1, 1, 1);
}

void CabinView::tick(double time) {
    ElfLife::World w;
    double t = time;
    if (frozen_) {
        t = frozen_->first;
        w = frozen_->second;
    } else {
        w = world();
    }
    State s;
    s.time = t;
    s.world = w;
    s.pose = life_.pose(t, w);
    s.doing = life_.doing;
    s.away = life_.away;
    s.x = life_.x;
    s.night = night(w.hour);
    s.lit = s.night || ElfLife::indoors(s.doing);
    s.snow = frozen_ ? (w.snowing ? 4 : 0) : snowLevel(Engine::shared().snow.cover());
    s.door = life_.door(t);
    if (frozen_) {
        // A still for a render or an export: the lights as a new user has them, and the user's
        // settings never read (reading them would store their current version).
        s.lightsOn = true;
        s.palette = Palette::classic;
    } else {
        const Prefs& prefs = Prefs::shared();
        s.lightsOn = prefs.enabled();
        s.palette = prefs.palette();
    }

    const std::span<const RGB> colours = colors(s.palette);
    const int n = std::max<int>(1, int(colours.size()));
    std::array<QRgb, 16> bulbs{};
    for (int k = 0; k < 16; ++k) bulbs[std::size_t(k)] = bulbColour(k, n, colours, s.lightsOn);

    const bool whole = !ticked_ || s.night != state_.night || s.lit != state_.lit || s.snow != state_.snow ||
                       s.palette != state_.palette || s.lightsOn != state_.lightsOn;
    if (whole) {
        pending_ = QRegion(rect());
    } else {
        if (s.pose != state_.pose || s.x != state_.x || s.doing != state_.doing || s.away != state_.away) {
            damage(elfBox(state_));
            damage(elfBox(s));
        }
        damage(smokeArea);
        for (int k = 0; k < 16; ++k) {
            if (bulbs[std::size_t(k)] == bulbs_[std::size_t(k)]) continue;
            const QPointF b = CabinArt::bulb(k);
            damage(QRectF(b.x() - 7.5, b.y() - 5.5, 15, 15));
        }
        if (s.door > 0 || state_.door > 0) damage(doorArea);
        if (s.night) damage(candleArea);
        damage(zBox(state_));
        damage(zBox(s));
    }
    const double media = Clock::shared().media();
    const std::optional<QRectF> bubble = bubbleRect();
    if (bubble != lastBubble_ || bubbleMoving(media) || (bubble && s.x != state_.x)) {
        // The bubble with its tail and shadow.
        if (lastBubble_) damage(lastBubble_->adjusted(-8, -8, 8, 14));
        if (bubble) damage(bubble->adjusted(-8, -8, 8, 14));
    }
    lastBubble_ = bubble;
    bulbs_ = bulbs;
    state_ = s;
    ticked_ = true;
    lastDamage_ = pending_ & QRegion(rect());
    if (!pending_.isEmpty()) update(lastDamage_);
    pending_ = QRegion();
    if (ticked) ticked();
}

const QImage& CabinView::backImage(double pps) {
    const BackKey key{state_.night, state_.lit, state_.snow, look_.name, pps};
    if (key == backKey_ && !back_.isNull()) return back_;
    backKey_ = key;
    ++backDraws_;
    const QSize pixels(int(std::ceil(sceneWidth * pps)), int(std::ceil(sceneHeight * pps)));
    QImage art(pixels, QImage::Format_ARGB32_Premultiplied);
    ui::textResolution(art);
    art.fill(Qt::transparent);
    {
        QPainter p(&art);
        p.scale(pps, pps);
        CabinArt::back(p, key.night, key.lit, key.snow * 0.25, key.name);
    }
    int margin = 0;
    const QImage shadow = shadowImage(art, 6 * pps / 2, QColor(27, 42, 74, int(std::lround(0.3 * 255))), &margin);
    back_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    back_.fill(Qt::transparent);
    QPainter p(&back_);
    p.drawImage(QPointF(-margin, -margin + 3 * pps), shadow);
    p.drawImage(QPointF(0, 0), art);
    p.end();
    return back_;
}

void CabinView::paintScene(QPainter& p, double pps, bool) {
    const State& s = state_;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, sceneWidth, sceneHeight), backImage(pps));
    const bool asleep = (s.doing == Doing::home && s.world.hour < 6) || s.doing == Doing::nap;
    CabinArt::front(p, s.time, s.night, s.lightsOn, s.palette, asleep && !s.away, s.door);
    if (!s.away && s.doing == Doing::peek) {
        p.save();
        p.setClipRect(QRectF(203, 171, 24, 23), Qt::IntersectClip);
        sprites_.draw(p, look_, s.pose, QRectF(194, 168, 42, 47), ElfArt::Part::head);
        p.restore();
    } else if (!s.away && s.doing != Doing::home && s.doing != Doing::nap) {
        constexpr double w = 55.05882352941177;
        sprites_.draw(p, look_, s.pose, QRectF(s.x - 27.529411764705884, 163, w, 78));
        if (s.doing == Doing::snooze) CabinArt::zs(p, s.time, QPointF(s.x + 12, 174));
    }

    // The bubble: his words, else the invitation.
    const double media = Clock::shared().media();
    QString text;
    QPointF centre;
    double presence = 1;
    bool fromBottom = false;
    if (const double shown = bubblePresence(media); shown > 0 && !bubbleWords_.isEmpty()) {
        text = bubbleWords_;
        const QRectF r0 = ui::bubbleRect(bubbleStyle(), text, {0, 0}, bubbleRoom);
        centre = QPointF(bubbleX(s.x, r0.width()), 140);
        presence = shown;
        fromBottom = true;
    } else if (invite_) {
        text = localized(QStringLiteral("Design your elf"));
        centre = QPointF(70, 168);
    }
    if (!text.isEmpty()) {
        kept_.paint(p, bubbleStyle(), text, centre, bubbleRoom, pps, presence, fromBottom ? 0.5 : 1, true);
    }
    p.restore();
}

void CabinView::paintEvent(QPaintEvent*) {
    if (!ticked_) tick(frozen_ ? frozen_->first : ElfLife::clock());
    QPainter p(this);
    const double k = scale();
    p.scale(k, k);
    paintScene(p, k * devicePixelRatioF(), false);
}

QImage CabinView::picture(QSizeF points, double pps) {
    if (!ticked_) tick(frozen_ ? frozen_->first : ElfLife::clock());
    QImage image(QSize(int(std::ceil(points.width() * pps)), int(std::ceil(points.height() * pps))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const double k = points.width() / sceneWidth;
    p.scale(pps * k, pps * k);
    paintScene(p, pps * k, true);
    p.end();
    return image;
}

} // namespace tw
