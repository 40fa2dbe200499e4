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
#include "platform/Pointer.h"
#include "toys/NowPlaying.h"
#include "ui/Bubble.h"

#include <QDateTime>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tw {
namespace {

using Doing = ElfLife::Doing;

// The bubble comes in on a spring and goes out easing over 0.25 s.
const Spring bubbleIn{0.3, 0.62};
constexpr double bubbleOut = 0.25;
// The widest a bubble may be on one line: the scene less 6 units on either side.
constexpr double bubbleRoom = CabinView::sceneWidth - 2 * 6;

// The local hour at `wall`. Asking the calendar costs a time-zone lookup and, without TZ set, a
// read of the zone file with its allocations: it is asked again when the local hour ends and at
// least once a minute, so that a change of time zone shows within a minute.
int localHour(double wall) {
    static double askedAt = -1e300, hourEnds = -1e300;
    static int hour = 0;
    if (!(wall >= askedAt && wall < askedAt + 60 && wall < hourEnds)) {
        const QTime t = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(wall * 1000))).time();
        hour = t.hour();
        askedAt = wall;
        hourEnds = wall + 3600 - (t.minute() * 60 + t.second() + t.msec() / 1000.0);
    }
    return hour;
}

// The whole pixels `r` touches, scaled by `k`: QRectF::toAlignedRect of the scaled rectangle,
// worked out here (a tick asks for a few dozen).
QRect alignedScaled(const QRectF& r, double k) {
    const int left = int(std::floor(r.left() * k)), top = int(std::floor(r.top() * k));
    const int right = int(std::ceil(r.left() * k + r.width() * k)), bottom = int(std::ceil(r.top() * k + r.height() * k));
    return QRect(left, top, right - left, bottom - top);
}

// The scene's areas that change while the elf stands still.
const QRectF smokeArea(191, -6, 56, 72);
const QRectF doorArea(146, 160, 48, 62);
const QRectF candleArea(126, 176, 9, 20);

QRgb bulbColour(const LightShow& show, double when, int k, int n, std::span<const RGB> colours, bool lightsOn) {
    double b = 0.12;
    if (lightsOn) {
        const double level = show.levelAt(when, k, k % n, n, 1.9 * k, 0.8 + 0.3 * (k % 4));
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
    : QWidget(parent), life_(life), look_(look), awake_(awake), invite_(invite), frozen_(std::move(frozen)) {
    setAttribute(Qt::WA_TranslucentBackground);
    bubbleShown_ = life_.words().has_value();
    bubbleWords_ = life_.words().value_or(QString());
    bag_.push_back(life_.words.subscribe([this](const std::optional<QString>& w) { bubbleChanged(w); }));
    bag_.push_back(Lang::shared().willChange.subscribe([this] { update(); }));
    arm();
}

CabinView::~CabinView() {
    if (link_) link_->invalidate();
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
    printKey_.reset();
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
        if (link_) link_->invalidate();
    } else {
        arm();
    }
    if (ticked) ticked();
}

void CabinView::arm() {
    if (!awake_ || frozen_) return;
    if (!link_ || !link_->valid()) {
        stoppedLink_ = std::move(link_);
        link_ = DisplayLink::make(0, [this](DisplayLink&) {
            tick(ElfLife::clock());
            arm();
        });
    }
    const double pace = life_.brisk() || bubbleMoving(Clock::shared().media()) ? 24 : 10;
    if (link_->preferredFrameRateRange().preferred != pace) link_->setPreferredFrameRateRange({pace, pace, pace});
}

double CabinView::bubbleX(double x, double width) {
    const double c = std::clamp(x, 70.0, 270.0);
    // The whole bubble stays 6 units inside the scene; one wider than the room wraps instead.
    const double half = std::min(width, bubbleRoom) / 2;
    return std::clamp(c, half + 6, sceneWidth - half - 6);
}

std::optional<QString> CabinView::bubbleText() const {
    if (life_.words()) return life_.words();
    if (invite_) return invitation();
    return std::nullopt;
}

const QString& CabinView::invitation() const {
    const int language = int(Lang::shared().current());
    if (language != invitationLanguage_) {
        invitation_ = localized(QStringLiteral("Design your elf"), Language(language));
        invitationLanguage_ = language;
    }
    return invitation_;
}

QSizeF CabinView::bubbleSize(const QString& text) const {
    // Measuring lays the text out; the words stay the same for seconds.
    if (text != measuredText_ || measuredSize_.isEmpty()) {
        measuredSize_ = ui::bubbleRect(bubbleStyle(), text, {0, 0}, bubbleRoom).size();
        measuredText_ = text;
    }
    return measuredSize_;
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
    // Onto the fast pace at once for the bubble's move.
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
    const auto around = [](QPointF c, QSizeF size) {
        return QRectF(c.x() - size.width() / 2, c.y() - size.height() / 2, size.width(), size.height());
    };
    if (words && !bubbleWords_.isEmpty() && !(frozen_ && !life_.words())) {
        const QSizeF size = bubbleSize(bubbleWords_);
        return around({bubbleX(state_.x, size.width()), 140}, size);
    }
    if (invite_) return around({70, 168}, bubbleSize(invitation()));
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

std::pair<ElfPose, QRectF> CabinView::drawnElf(const State& s, double pps) {
    constexpr double w = 55.05882352941177;
    // Drawn from kept pieces, each kept for where it falls between pixels and for the turn of
    // each limb: placed on whole pixels and with the walk's stride in 16 steps a cycle (about a
    // step a frame at his pace), a walk is drawn from a few dozen pieces instead of new ones
    // every frame.
    ElfPose pose = s.pose;
    constexpr double strideStep = 2 * std::numbers::pi / 16;
    if (s.doing == Doing::walk && std::isfinite(pose.stride)) {
        pose.stride = std::round(pose.stride / strideStep) * strideStep;
        pose.bob = ElfLife::walkBob(pose.stride);
    }
    // The turns in steps of 1/256 radian, which moves the edge of his head by a tenth of a pixel
    // at two pixels a point: a slow sway (a doze nods his head for half a minute) comes back to
    // the same pieces each swing instead of new ones every tick.
    const auto turn = [](double& a) {
        if (std::isfinite(a)) a = std::round(a * 256) / 256;
    };
    turn(pose.tilt);
    turn(pose.lean);
    turn(pose.armLeft);
    turn(pose.armRight);
    const double left = std::round((s.x - 27.529411764705884) * pps) / pps;
    return {pose, QRectF(left, 163, w, 78)};
}

const ElfSprites::Footprint& CabinView::elfFootprint(const State& s, double pps) {
    static const ElfSprites::Footprint none;
    if (s.away || s.doing == Doing::home || s.doing == Doing::nap) return none;
    const bool peek = s.doing == Doing::peek;
    const auto [pose, rect] = peek ? std::pair{s.pose, peekRect} : drawnElf(s, pps);
    // A still elf (or one whose drawn pose comes back to the same steps) lands where he did:
    // laying out his pieces again would give the same footprint.
    const PrintKey key{pose, rect, pps, peek};
    if (key == printKey_) return print_;
    const QTransform device = QTransform::fromScale(pps, pps);
    print_ = peek ? sprites_.footprint(look_, pose, rect, device, ElfArt::Part::head) : sprites_.footprint(look_, pose, rect, device);
    printKey_ = key;
    return print_;
}

void CabinView::damage(const QRectF& scene) {
    if (scene.isEmpty()) return;
    // The whole points it touches and one more all round.
    mark(alignedScaled(scene, scale()).adjusted(-1, -1, 1, 1));
}

void CabinView::damagePixels(const QRect& pixels, double ratio) {
    if (pixels.isEmpty()) return;
    mark(QRectF(pixels.left() / ratio, pixels.top() / ratio, pixels.width() / ratio, pixels.height() / ratio).toAlignedRect());
}

void CabinView::mark(QRect r) {
    r = QRect(QPoint(std::max(r.left(), 0), std::max(r.top(), 0)),
              QPoint(std::min(r.right(), width() - 1), std::min(r.bottom(), height() - 1)));
    if (r.isEmpty()) return;
    for (int i = 0; i < damageCount_; ++i) {
        const QRect& d = damage_[std::size_t(i)];
        if (d.left() <= r.left() && d.top() <= r.top() && d.right() >= r.right() && d.bottom() >= r.bottom()) return;
    }
    if (damageCount_ < int(damage_.size()))
        damage_[std::size_t(damageCount_++)] = r;
    else
        damage_.back() |= r;
}

QRect CabinView::figuresArea() const {
    const State& s = state_;
    QRectF scene = elfBox(s) | zBox(s);
    if (const std::optional<QRectF> b = bubbleRect()) scene |= b->adjusted(-8, -8, 8, 14);
    if (scene.isEmpty()) return {};
    return alignedScaled(scene, scale()) & rect();
}

QRegion CabinView::lastDamage() const {
    QRegion region;
    for (const QRect& r : lastDamageRects()) region += r;
    return region;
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
    const LightShow& show = LightShow::shared();
    const double when = s.lightsOn ? show.time() : 0;
    for (int k = 0; k < 16; ++k) bulbs[std::size_t(k)] = bulbColour(show, when, k, n, colours, s.lightsOn);

    // The ratio the last paint had: asking the widget allocates.
    const double ratio = ratio_;
    const ElfSprites::Footprint& elf = elfFootprint(s, scale() * ratio);
    const bool whole = !ticked_ || s.night != state_.night || s.lit != state_.lit || s.snow != state_.snow ||
                       s.palette != state_.palette || s.lightsOn != state_.lightsOn;
    // What an earlier call marked without a tick (a bubble that changed) stays marked.
    if (whole) {
        damage_[0] = rect();
        damageCount_ = rect().isEmpty() ? 0 : 1;
    } else {
        if (elf.live || elfPrint_.live || printRatio_ != ratio) {
            // The broom and the stars are drawn as they are, and a footprint taken at another
            // pixel ratio says nothing of this one: the box with room for all of him.
            if (s.pose != state_.pose || s.x != state_.x || s.doing != state_.doing || s.away != state_.away) {
                damage(elfBox(state_));
                damage(elfBox(s));
            }
        } else if (!(elf == elfPrint_)) {
            // Only where his pictures lay and now lie: an idle elf's breath moves them only now
            // and then, a sitting one's not at all.
            damagePixels(elfPrint_.bounds, ratio);
            damagePixels(elf.bounds, ratio);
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
    // What a desktop without a compositor cuts the panel to follows the figures: anything of
    // them that may have moved.
    figuresMoved_ = whole || !(elf == elfPrint_) || ((elf.live || printRatio_ != ratio) && s.pose != state_.pose) ||
                    s.x != state_.x || s.doing != state_.doing || s.away != state_.away || !zBox(s).isEmpty() ||
                    !zBox(state_).isEmpty() || asleepInside(s) != asleepInside(state_) || bubble != lastBubble_ ||
                    bubbleMoving(media);
    lastBubble_ = bubble;
    elfPrint_ = elf;
    printRatio_ = ratio;
    bulbs_ = bulbs;
    state_ = s;
    ticked_ = true;
    lastDamage_ = damage_;
    lastDamageCount_ = std::exchange(damageCount_, 0);
    if (isVisible() && lastDamageCount_ > 0) {
        // One region for the widget system: a rectangle at a time, each would be merged into
        // the widget's dirty region with allocations of its own.
        const std::span<const QRect> rects = lastDamageRects();
        repaintRects_.assign(rects.begin(), rects.end());
        repaint_.setUnion(repaintRects_);
        update(repaint_.toQRegion());
    }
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

void CabinView::paintScene(QPainter& p, double pps, std::span<const QRect> areas) {
    const State& s = state_;
    // The painter's state is put back by hand (save() and restore() cost an allocation a frame):
    // only the smoothing changes here, the rest is put back by what changes it.
    const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage& back = backImage(pps);
    double device = 0;
    QPoint shift;
    if (CabinArt::pixelAligned(p, &device, &shift) && std::abs(device - pps) < 1e-9) {
        // The back was drawn for these very pixels: copied as it is, not resampled, and only
        // where the repaint reaches.
        if (areas.empty()) {
            CabinArt::blit(p, shift, back, back.rect());
        } else {
            const double k = pps / scale();
            for (const QRect& r : areas) {
                const QRect pixels = alignedScaled(r, k);
                CabinArt::blit(p, shift + pixels.topLeft(), back, pixels);
            }
        }
    } else {
        p.drawImage(QRectF(0, 0, sceneWidth, sceneHeight), back);
    }
    CabinArt::front(p, s.time, s.night, s.lightsOn, s.palette, asleepInside(s), s.door);
    paintFigures(p, pps, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

bool CabinView::asleepInside(const State& s) {
    return ((s.doing == Doing::home && s.world.hour < 6) || s.doing == Doing::nap) && !s.away;
}

void CabinView::paintFigures(QPainter& p, double pps, bool sleepingZs) {
    const State& s = state_;
    if (sleepingZs && asleepInside(s)) CabinArt::zs(p, s.time, QPointF(236, 164));
    if (!s.away && s.doing == Doing::peek) {
        p.save();
        p.setClipRect(QRectF(203, 171, 24, 23), Qt::IntersectClip);
        sprites_.draw(p, look_, s.pose, peekRect, ElfArt::Part::head);
        p.restore();
    } else if (!s.away && s.doing != Doing::home && s.doing != Doing::nap) {
        const auto [pose, rect] = drawnElf(s, pps);
        sprites_.draw(p, look_, pose, rect);
        if (s.doing == Doing::snooze) CabinArt::zs(p, s.time, QPointF(s.x + 12, 174));
    }

    // The bubble: his words, else the invitation.
    const double media = Clock::shared().media();
    if (const double shown = bubblePresence(media); shown > 0 && !bubbleWords_.isEmpty()) {
        const QPointF centre(bubbleX(s.x, bubbleSize(bubbleWords_).width()), 140);
        kept_.paint(p, bubbleStyle(), bubbleWords_, centre, bubbleRoom, pps, shown, 0.5, true);
    } else if (invite_) {
        kept_.paint(p, bubbleStyle(), invitation(), QPointF(70, 168), bubbleRoom, pps, 1, 1, true);
    }
}

void CabinView::paintEvent(QPaintEvent* event) {
    if (!ticked_) tick(frozen_ ? frozen_->first : ElfLife::clock());
    // A change of screen repaints the whole window, and the next tick places the elf anew.
    ratio_ = devicePixelRatioF();
    QPainter p(this);
    const double k = scale();
    p.scale(k, k);
    const QRegion& region = event->region();
    paintScene(p, k * ratio_, std::span<const QRect>(region.begin(), region.end()));
}

QImage CabinView::picture(QSizeF points, double pps) {
    if (!ticked_) tick(frozen_ ? frozen_->first : ElfLife::clock());
    QImage image(QSize(int(std::ceil(points.width() * pps)), int(std::ceil(points.height() * pps))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const double k = points.width() / sceneWidth;
    p.scale(pps * k, pps * k);
    paintScene(p, pps * k);
    p.end();
    return image;
}

} // namespace tw
