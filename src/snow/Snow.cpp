// The snow model's state and its frame step, in the order the step must run: a fixed seed replays
// the snow only while every unit draw comes in the same order.
#include "snow/Snow.h"

#include "app/Geometry.h"
#include "platform/Clock.h"
#include "platform/Workspace.h"
#include "snow/SantaArt.h"
#include "snow/SnowArt.h"

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

constexpr double shortestFrame = 1.0 / 240;
constexpr double longestFrame = 0.05;
// Snow deeper than this shows; thinner is a film that counts as nothing.
constexpr float bare = 0.15f;
// A pile's surface may go missing this long while it snows and come back with its snow.
constexpr double keptAway = 900;
// A surface line longer than this is no window anyone has.
constexpr double widestSurface = 65536;
// A surface that moves this far between two snapshots jumped (another Space, a display change).
constexpr double jump = 420;

double length(QPointF v) { return std::hypot(v.x(), v.y()); }

// A rectangle of top-left screen points in a display's layer coordinates.
QRectF toLayer(const QRectF& r, const ScreenInfo& d) {
    // Screen points grow downwards and layer points upwards, so the rectangle's bottom edge gives
    // its new y. On a display 900 high with its top at 0, a rectangle from 100 to 150 lands at y
    // 750 with its height unchanged.
    return QRectF(r.left() - d.quartz.left(), d.quartz.height() - (r.bottom() - d.quartz.top()), r.width(), r.height());
}

// The menu bar's band: what a top panel reserves at the top of the display.
double menuBar(const ScreenInfo& d) { return std::max(d.cocoa.bottom() - d.visible.bottom(), 0.0); }

// The result points into the vector passed in, so it lives no longer than that vector. Null means
// that the display is not in the list.
const ScreenInfo* screenOf(const std::vector<ScreenInfo>& screens, std::uint32_t id) {
    for (const ScreenInfo& s : screens)
        if (s.id == id) return &s;
    return nullptr;
}

bool contains(const std::vector<std::uint32_t>& set, std::uint32_t id) {
    return std::find(set.begin(), set.end(), id) != set.end();
}

} // namespace

// --- Amounts ---

namespace {
struct AmountRow {
    double density;  // flakes per 1,000,000 square points
    double wind;     // points per second
    double fill;     // seconds
};
constexpr AmountRow rows[] = {{30, 12, 210}, {72, 20, 110}, {165, 56, 50}};
const AmountRow& row(SnowAmount a) {
    const auto i = static_cast<std::size_t>(a);
    // An amount outside the table reads the middle row. A negative value turns into a huge index
    // in the cast, so the one comparison covers both ends.
    return rows[i < 3 ? i : 1];
}
} // namespace

double Snow::fillTime(SnowAmount amount) { return row(amount).fill; }

// A display of 1440 by 900 is 1,296,000 square points. At density 72 and calm 1 that gives 93.3,
// so 93 flakes; at calm 0.45 it gives 41.
int Snow::flakeTarget(const QRectF& display, SnowAmount amount, double calm) {
    const double t = display.width() * display.height() * row(amount).density / 1'000'000 * calm;
    // Written as a negated test so that NaN also ends here. With the cap below, the value
    // converted to int is always in range.
    if (!(t > 0)) return 0;
    return int(std::min(t, 1e6));
}

double Snow::landingVolume(SnowAmount amount) {
    // The rate at which flakes land is 35.96 times the density; one flake lays down enough that
    // steady snow fills a pile over the fill time.
    const double landing = 35.96 * row(amount).density;
    // The volume is inverse to the number of flakes expected over the fill time, so heavier snow
    // lays down less per flake. For the middle row, 35.96 * 72 * 110 / 1,000,000 is 0.285, which
    // gives about 18.3 divided by the hurry factor.
    return 5.2 / (SnowFall::hurry(amount) * landing / 1'000'000 * row(amount).fill);
}

// --- Field ---

Snow::Field::Field(Layer& root, std::optional<std::uint64_t> fallSeed)
    : far(root, fallSeed), air(Layer::make()), loose(Layer::make()), flakeSprites(SpriteListLayer::make()),
      chunkSprites(SpriteListLayer::make()), moteSprites(SpriteListLayer::make()) {
    // Both heights lie above those stackPile gives to the piles, 2000 at most, so under a shared
    // root the lumps and the flakes pass in front of the settled snow, and the flakes in front of
    // the lumps.
    air->setZPosition(5000);
    loose->setZPosition(4600);
    // The two are siblings under the root, not one inside the other, so maskAir can clip the
    // falling flakes while the lumps and sparkles stay whole.
    for (const LayerPtr& l : {air, loose}) {
        l->setFrame(root.bounds());
        root.addSublayer(l);
    }
    flakeSprites->setImages({SnowArt::dot(), SnowArt::crystal()});
    chunkSprites->setImages({lumpImage()});
    // Sparkles gold and white, then the exhaust's puff.
    moteSprites->setImages({SantaArt::sparkles()[0], SantaArt::sparkles()[1], puffImage()});
    for (const auto& sprites : {flakeSprites, chunkSprites, moteSprites})
        sprites->setFrame(QRectF(QPointF(0, 0), root.bounds().size()));
    air->addSublayer(flakeSprites);
    loose->addSublayer(chunkSprites);
    loose->addSublayer(moteSprites);
    // Room for the most lumps from the start: a flurry's lumps then never grow the lists mid-frame.
    chunks.reserve(mostChunks);
    chunkSprites->edit().reserve(mostChunks);
}

Snow::Field::~Field() = default;

// stepField calls this each frame, so an unchanged state returns before any layer is touched.
void Snow::Field::setHidden(bool h) {
    if (h == hidden_) return;
    hidden_ = h;
    if (far.container()->isHidden() != h) far.container()->setHidden(h);
    air->setHidden(h);
    loose->setHidden(h);
}

void Snow::Field::maskAir(const std::optional<std::vector<QRectF>>& rects) { air->setMaskRects(rects); }

// Only takes the layers out of the tree. The callers erase the field from the map afterwards.
void Snow::Field::remove() {
    far.container()->removeFromSuperlayer();
    air->removeFromSuperlayer();
    loose->removeFromSuperlayer();
}

// --- Model ---

namespace {
std::uint64_t wallSeed() {
    const double ms = Clock::shared().wall() * 1000.0;
    // Converting a double that is negative, NaN or too large to an unsigned integer is undefined,
    // so such a clock reading gives seed 0. The bound lies just under 2^64, which is about
    // 1.845e19.
    if (!(ms >= 0) || !(ms < 1.8e19)) return 0;
    return static_cast<std::uint64_t>(ms);
}
} // namespace

// The generator takes the wall clock when no seed is given, but seed_ keeps the optional as it
// came: makeField must know whether the run is a replay.
Snow::Snow(std::optional<std::uint64_t> seed) : rng(seed ? *seed : wallSeed()), seed_(seed) {
    // The pointer's scratch lists hold a few entries each (the beds under it, the reversals of
    // the last 0.6 s, the stirs of the air): room from the start, so the first sweep grows none.
    constexpr std::size_t few = 16;
    urgent_.reserve(few);
    handBeds_.reserve(few);
    reversals_.reserve(few);
    stirs_.reserve(few);
}

Snow::~Snow() = default;

// Looks up without creating. Null is a normal answer: the display is in full screen, has no snow
// yet, or its field was taken down once it was idle.
Snow::Field* Snow::fieldOn(std::uint32_t display) {
    const auto it = fields.find(display);
    return it == fields.end() ? nullptr : it->second.get();
}

Snow::Field* Snow::makeField(std::uint32_t display, Layer& root) {
    // A seeded model seeds its snowfalls from its own seed, so a replay repaints the same pixels;
    // the model's generator is left alone.
    std::optional<std::uint64_t> fallSeed;
    // Multiplying by an odd constant is reversible in 64 bits, so two displays never get the same
    // seed from one model seed.
    if (seed_) fallSeed = *seed_ ^ (std::uint64_t(display) * 0x9E3779B97F4A7C15ULL);
    // Call this only when fieldOn has returned null. An existing entry would be kept, but the
    // Field built for the call would already have put its layers into the root.
    return fields.emplace(display, std::make_unique<Field>(root, fallSeed)).first->second.get();
}

// Creates the field on demand from the roots that takeInputs stored this frame, for steps that
// have only a display number. Null if the display has no root layer.
Snow::Field* Snow::fieldFor(std::uint32_t display) {
    if (Field* f = fieldOn(display)) return f;
    const auto r = roots_.find(display);
    if (r == roots_.end() || !r->second) return nullptr;
    return makeField(display, *r->second);
}

const Snow::PileLayers* Snow::pileLayers(std::uint32_t id) const {
    const auto it = pileLayers_.find(id);
    return it == pileLayers_.end() ? nullptr : &it->second;
}

// The settings are read again only after more than 2 s, so a change shows with that delay. The two
// factors multiply: reduced motion together with low power gives 0.45 * 0.55, about 0.25.
void Snow::breathe(double now) {
    if (!(now - calmAt_ > 2)) return;
    calmAt_ = now;
    const Workspace& w = Workspace::shared();
    calm_ = (w.reduceMotion() ? 0.45 : 1.0) * (w.lowPower() ? 0.55 : 1.0);
}

// The surfaces are met first because the fields need this frame's beds, and the piles are drawn
// last so that they show what flakes, hand, balls and toys did to them. The returned list is
// sorted without repeats, belongs to the model and is overwritten by the next call. A time that is
// not finite leaves the snow as it was and returns an empty list.
const std::vector<std::uint32_t>& Snow::update(const Frame& input) {
    requests_.clear();
    if (!std::isfinite(input.now)) return requests_;
    Frame frame = input;
    takeInputs(frame);
    gatherCover(frame);
    // One transaction for every layer change of the step.
    Transaction transaction;
    // A borrowed pointer to the local frame, which shake reads to place its lumps. It must be null
    // again before this function returns, since the frame goes with it.
    screens_ = &frame.screens;
    const Hand hand = followPointer(frame);
    // Must follow followPointer, which has just updated the smoothed velocity.
    const double speed = length(pointerV_);
    meetSurfaces(frame, dustClock(frame.now, fillTime(frame.amount)));
    dropAbsentPiles(frame);
    // While snow settles, a bare pile has to stay so that it can grow; otherwise nothing would
    // come of it again.
    if (!(frame.falling && frame.settles)) dropEmptyPiles();
    stepFields(frame, hand, speed);
    dropGoneFields(frame.screens);
    playHand(hand, speed, frame.now);
    stepBalls(frame.snap, frame.screens, frame.dt);
    stepToys(frame.ploughs, frame.screens, frame.now, frame.dt);
    keepLively();
    drawPiles(frame);
    requestBalls();
    screens_ = nullptr;
    return requests_;
}

void Snow::takeInputs(Frame& frame) {
    // NaN has to go before the clamp, which would pass it through because every comparison with
    // NaN is false.
    if (std::isnan(frame.dt)) frame.dt = 1.0 / 60;
    frame.dt = std::clamp(frame.dt, shortestFrame, longestFrame);
    // A pointer that is not a finite point is no pointer.
    if (frame.pointer && !(std::isfinite(frame.pointer->at.x()) && std::isfinite(frame.pointer->at.y())))
        frame.pointer.reset();
    // Cleared here once per frame; the later steps only ever set it, so its value is complete
    // after keepLively.
    lively_ = false;
    roots_ = frame.roots;
    hand_ = frame.pointer ? std::optional<QPointF>(frame.pointer->at) : std::nullopt;
}

void Snow::gatherCover(const Frame& frame) {
    const double fill = fillTime(frame.amount);
    // Cover climbs from 0 to 1 over the fill time, 110 s for the middle amount, and sinks back in
    // 50 s whatever the amount.
    cover_ = std::clamp(cover_ + (frame.falling ? frame.dt / fill : -frame.dt / 50), 0.0, 1.0);
    breathe(frame.now);
}

// Updates the smoothed velocity and finds the display under the pointer. The Hand keeps a null
// screen when the pointer is missing, off every display or over a full-screen one, and playHand
// then lets go of a carried ball.
Snow::Hand Snow::followPointer(const Frame& frame) {
    Hand context;
    if (!frame.pointer) {
        // Forgetting the last place means that a pointer coming back elsewhere starts at rest
        // instead of with one huge step.
        lastPointer_.reset();
        pointerV_ = QPointF();
        return context;
    }
    const Pointer& pointer = *frame.pointer;
    if (lastPointer_) {
        // The new reading weighs 0.55 and the past 0.45. From rest, a steady 1000 points per
        // second reads 550 after one frame and 797.5 after two.
        const QPointF raw = (pointer.at - *lastPointer_) / frame.dt;
        // A jump between displays is no motion.
        pointerV_ = length(raw) < 24000 ? 0.45 * pointerV_ + 0.55 * raw : QPointF();
    }
    lastPointer_ = pointer.at;
    for (const ScreenInfo& s : frame.screens) {
        if (s.quartz.contains(pointer.at)) {
            if (!frame.snap.fullscreen.count(s.id)) context = Hand{&s, pointer.at, pointer.option};
            break;
        }
    }
    return context;
}

// Returns the share of a full pile to dust on now, or 0 between ticks, which come more than 0.2 s
// apart. A tick after 0.25 s at a fill time of 110 s gives 0.25 / 110 * 0.6, about 0.0014. A long
// pause counts as 1 s, so a pile is not buried at once.
double Snow::dustClock(double now, double fill) {
    // The dusting clock runs whether or not snow falls.
    if (!(now - dustAt_ > 0.2)) return 0;
    const double fraction = std::min(now - dustAt_, 1.0) / fill * 0.6;
    dustAt_ = now;
    return fraction;
}

void Snow::meetSurfaces(const Frame& frame, double dustFraction) {
    // In the order given: the present set keeps that order, so every later walk of the beds
    // (landings, scoops, the flurry) goes front to back the same way every run.
    present_.clear();
    urgent_.clear();
    for (const Surface& surface : frame.surfaces) {
        // A surface refused here or below never enters the present set, so an existing pile of its
        // number is treated as absent and gets hidden.
        if (!finite(surface.frame) || !std::isfinite(surface.inset) || !std::isfinite(surface.height) ||
            surface.inset < 0 || surface.height < 0)
            continue;
        const ScreenInfo* d = screenOf(frame.screens, surface.screen);
        if (!d) continue;
        // A surface may bring its own host layer; without one its pile hangs in the display's
        // root.
        Layer* host = surface.root.get();
        if (!host) {
            const auto r = frame.roots.find(surface.screen);
            if (r == frame.roots.end() || !r->second) continue;
            host = r->second.get();
        }
        const double w = surface.frame.width() - 2 * surface.inset;
        // The width is what is left inside both insets: a window 60 wide with an inset of 12
        // leaves 36 and gets no snow. The negated test also refuses NaN.
        if (!(w >= 40) || w > widestSurface) continue;
        if (contains(present_, surface.id)) continue;   // a number handed in twice counts once
        // New piles start only while snow falls and settles. Known ones are still met after that,
        // since they melt in meetSurface.
        if (!piles.count(surface.id) && !(frame.falling && frame.settles)) continue;
        meetSurface(frame, surface, *d, *host, dustFraction);
    }
}

void Snow::meetSurface(const Frame& frame, const Surface& surface, const ScreenInfo& d, Layer& host,
                       double dustFraction) {
    auto it = piles.find(surface.id);
    if (it == piles.end()) {
        // The seed wraps in 64 bits, as the product of unsigned numbers does.
        const std::uint64_t seed = std::uint64_t(surface.id) * 2654435769ULL;
        auto hostInfo = std::make_shared<SnowPile::Host>();
        hostInfo->bounds = host.bounds();
        it = piles.emplace(std::piecewise_construct, std::forward_as_tuple(surface.id),
                           std::forward_as_tuple(seed, surface.height, surface.screen, hostInfo))
                 .first;
        // piles and pileLayers_ get their entries together here and lose them together in discard;
        // other steps index both by the same number. The host must be set before makePileLayers,
        // because placePile writes through it.
        pileLayers_[surface.id].host = hostInfo;
        makePileLayers(surface.id, it->second, host);
    } else if (pileLayers_[surface.id].hostLayer != &host) {
        // The surface now hangs under another layer, so its existing layers move over with the
        // snow kept.
        placePile(surface.id, it->second, host);
    }
    SnowPile& pile = it->second;
    PileLayers& layers = pileLayers_[surface.id];
    // The pile was built with this same shared object, so writing the bounds here tells the pile
    // as well.
    layers.host->bounds = host.bounds();

    present_.push_back(surface.id);
    pile.screen = surface.screen;
    pile.offset = surface.offset;
    pile.z = surface.z;
    pile.limit = surface.height;
    pile.seenAt = frame.now;
    if (layers.container->isHidden()) layers.container->setHidden(false);
    const double w = surface.frame.width() - 2 * surface.inset;
    pile.resize(w);

    const QPointF origin(surface.frame.left() + surface.inset, surface.frame.top());
    // Has to come before pile.origin is overwritten: the plough's shift below is the difference
    // between the new origin and the old one.
    feelMotion(frame, surface.id, pile, origin);
    // The plough stays where it was along a pile whose window moved.
    if (plow && plow->pile == surface.id && !plow->fall && std::isfinite(origin.x() - pile.origin.x()))
        plow->blade += origin.x() - pile.origin.x();
    pile.origin = origin;
    // Reads the origin, width and limit set above, so it comes after them.
    openStretches(pile, surface, d, frame.snap, pile.exposed);

    if (frame.falling && frame.settles) {
        if (dustFraction > 0) pile.dust(dustFraction);
    } else {
        // The amounts add up to the full limit in 50 s when the snow has merely stopped, and in
        // 2.2 s when settling is switched off. With a limit of 20 and a dt of 0.02 the slow melt
        // takes 0.008 per step.
        pile.melt(pile.limit * frame.dt / (frame.settles ? 50 : 2.2));
    }
}

// The container carries the mask and the strip inside it the position, so the snow can shift under
// a mask that stays put. Shade, body and perch are added in that order, which draws the body over
// the shade and the perch over both. Anchors at zero make each position name a corner, not the
// centre.
void Snow::makePileLayers(std::uint32_t id, SnowPile& pile, Layer& host) {
    PileLayers& l = pileLayers_[id];
    l.container = Layer::make();
    l.strip = Layer::make();
    l.shade = ShapeLayer::make();
    l.body = ShapeLayer::make();
    l.perch = Layer::make();
    l.shade->setFillColor(SnowPile::Look::shade());
    l.shade->setPosition(SnowPile::Look::shadePosition);
    l.shade->setAnchorPoint({0, 0});
    l.shade->setShadowColor(SnowPile::Look::shadowColor());
    l.shade->setShadowOpacity(SnowPile::Look::shadowOpacity);
    l.shade->setShadowRadius(SnowPile::Look::shadowRadius);
    l.shade->setShadowOffset(SnowPile::Look::shadowOffset);
    l.body->setFillColor(SnowPile::Look::white());
    l.body->setAnchorPoint({0, 0});
    l.strip->setAnchorPoint({0, 0});
    l.perch->setAnchorPoint({0, 0});
    l.strip->addSublayer(l.shade);
    l.strip->addSublayer(l.body);
    l.strip->addSublayer(l.perch);
    l.container->addSublayer(l.strip);
    placePile(id, pile, host);
}

// Velocity is taken only between fresh snapshots. A pile seen for the first time, or back from
// being absent, has no last origin and so feels no motion on that frame.
void Snow::feelMotion(const Frame& frame, std::uint32_t id, SnowPile& pile, QPointF origin) {
    const WindowSnapshot& snap = frame.snap;
    if (snap.fresh && pile.lastOrigin) {
        const QPointF moved = origin - *pile.lastOrigin;
        if (length(moved) >= jump) {
            pile.velocity = QPointF();
            pile.jolt = 0;
        } else {
            // The frame time is a floor under the snapshot interval, so a zero or tiny interval
            // cannot blow up the speed.
            const double span = std::max(snap.interval, frame.dt);
            const QPointF v = moved / span;
            const double s = length(v), s0 = length(pile.velocity);
            // Speed alone sheds nothing up to 800 points per second. At 2000 it gives 1200 / 2400
            // + 0.06 = 0.56, and from 2096 on it stays at 0.6. A reversal adds 0.3 to that, and
            // also sheds by itself at lower speeds.
            double a = s > 800 ? std::min((s - 800) / 2400 + 0.06, 0.6) : 0;
            const double dot = pile.velocity.x() * v.x() + pile.velocity.y() * v.y();
            if (s > 260 && s0 > 260 && dot < 0) a += 0.3;   // shaken back and forth
            // The sideways change in velocity over the span. It needs the old velocity, so it
            // stands before the assignment below.
            pile.jolt = (v.x() - pile.velocity.x()) / span;
            if (a > 0) {
                shake(pile, id, a, v);
                markUrgent(id);
            }
            pile.velocity = v;
        }
    } else if (!snap.fresh) {
        // Between snapshots the jolt dies away at a rate that does not depend on the frame length;
        // after 1/60 s about 61 percent is left.
        pile.jolt *= std::exp(-30 * frame.dt);
    }
    pile.lastOrigin = origin;
}

// An absent pile is hidden at once and discarded only when it has been away too long or snow no
// longer settles. The numbers are gathered first because discard erases from the map this loop
// walks.
void Snow::dropAbsentPiles(const Frame& frame) {
    // Kept a while only while it snows.
    gone_.clear();
    for (auto& [id, pile] : piles) {
        if (contains(present_, id)) continue;
        PileLayers& l = pileLayers_[id];
        if (!l.container->isHidden()) l.container->setHidden(true);
        // Without this, a window that comes back somewhere else would seem to have raced there and
        // would shed its snow.
        pile.lastOrigin.reset();
        if (!(frame.falling && frame.settles && frame.now - pile.seenAt <= keptAway)) gone_.push_back(id);
    }
    for (std::uint32_t id : gone_) discard(id);
}

// A pile that holds a ball stays even when bare, since discard would remove the ball with it.
void Snow::dropEmptyPiles() {
    for (std::size_t i = 0; i < present_.size();) {
        const std::uint32_t id = present_[i];
        const SnowPile& pile = piles.at(id);
        if (std::none_of(pile.heights.begin(), pile.heights.end(), [](float h) { return h > bare; }) &&
            !holdsBall(id)) {
            discard(id);
            // Must go along with the pile: stepField looks up every present number with at(),
            // which throws for one that is missing. The index stays, as the next number has moved
            // into this place.
            present_.erase(present_.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

void Snow::stepFields(const Frame& frame, const Hand& hand, double speed) {
    for (const ScreenInfo& d : frame.screens) {
        const auto r = frame.roots.find(d.id);
        if (r == frame.roots.end() || !r->second) continue;
        stepField(frame, d, *r->second, hand, speed);
    }
}

void Snow::stepField(const Frame& frame, const ScreenInfo& d, Layer& root, const Hand& hand, double speed) {
    const bool full = frame.snap.fullscreen.count(d.id) > 0;
    // Plain pointers into piles, filled anew for each display in the order of present_. They are
    // good only while no pile is erased.
    beds_.clear();
    if (!full)
        for (std::uint32_t id : present_) {
            SnowPile& p = piles.at(id);
            if (p.screen == d.id) beds_.push_back(&p);
        }
    const bool snowing = frame.falling && !full;

    Field* field = fieldOn(d.id);
    if (!field) {
        // (A carried ball or a flying one on this display will need a field too.)
        if (full || !(snowing || !beds_.empty() || ballsNeed(d.id))) return;
        // Fields are made late, when snow, a bed or a loose ball first needs one, so a display
        // without any of these costs no layers.
        field = makeField(d.id, root);
    }
    field->setHidden(full);
    const QRectF bounds = root.bounds();
    field->air->setFrame(bounds);
    field->loose->setFrame(bounds);
    const QRectF inner(QPointF(0, 0), bounds.size());
    field->flakeSprites->setFrame(inner);
    field->chunkSprites->setFrame(inner);
    field->moteSprites->setFrame(inner);
    // Runs in full screen too, with snowing false, so the far snowfall is told to stop while the
    // rest of the field stands still.
    field->far.update(bounds, frame.amount, calm_, snowing, frame.now);

    if (!full) {
        maskField(*field, d, frame.snap, frame.behind);
        stirAir(d, hand, speed, frame.wakes);
        stepFlakes(*field, d, snowing, frame.amount, beds_, frame.now, frame.dt);
        stepChunks(*field, d, beds_, frame.dt);
        stepMotes(*field, d, frame.dt);
    }

    // Three stages of winding down: anything still in the air keeps the model lively, then the far
    // snowfall gets 5.5 s after its stop, and only then does a field with no beds or balls go.
    if (!field->flakes.empty() || !field->chunks.empty() || !field->motes.empty()) {
        lively_ = true;
        if (!full) request(d.id);
    } else if (field->far.on() || frame.now - field->far.stoppedAt() < 5.5) {
        if (!full) request(d.id);
    } else if (!(snowing || !beds_.empty() || ballsNeed(d.id))) {
        field->remove();
        // The field pointer dangles from here on, so nothing may use it after this.
        fields.erase(d.id);
    }
}

// Cuts the windows out of the snowfall. The far snow is clipped always, the near flakes only when
// they are to fall behind the windows. Nothing is rebuilt while the holes and the choice are the
// same as last time.
void Snow::maskField(Field& field, const ScreenInfo& d, const WindowSnapshot& snap, bool behind) {
    holes_.clear();
    for (const QRectF& o : snap.occluders)
        if (finite(o) && o.intersects(d.quartz)) holes_.push_back(o);
    if (field.holes && *field.holes == holes_ && field.behind == behind) return;
    field.holes = holes_;
    field.behind = behind;
    // Empty means no mask at all. A display wholly covered by windows gives a list with no
    // rectangles, which is something else.
    std::optional<std::vector<QRectF>> open;
    if (!holes_.empty()) {
        subtract(d.quartz, holes_, open_);
        std::vector<QRectF> rects;
        rects.reserve(open_.size());
        for (const QRectF& o : open_) rects.push_back(toLayer(o, d));
        open = std::move(rects);
    }
    field.far.setMask(open);
    field.maskAir(behind ? open : std::nullopt);
}

// Gathers what pushes the flakes of one display: the pointer when it moves faster than 40 points
// per second, and wakes up to 140 points beyond the edges, so one that passes just outside is
// still felt.
void Snow::stirAir(const ScreenInfo& d, const Hand& hand, double speed, const std::vector<AirWake>& wakes) {
    stirs_.clear();
    if (hand.screen && hand.screen->id == d.id && speed > 40)
        stirs_.push_back({hand.at.x(), hand.at.y(), pointerV_.x(), pointerV_.y()});
    const QRectF reach = d.quartz.adjusted(-140, -140, 140, 140);
    for (const AirWake& wake : wakes)
        if (reach.contains(wake.at)) stirs_.push_back({wake.at.x(), wake.at.y(), wake.velocity.x(), wake.velocity.y()});
}

void Snow::dropGoneFields(const std::vector<ScreenInfo>& screens) {
    for (auto it = fields.begin(); it != fields.end();) {
        if (!screenOf(screens, it->first)) {
            it->second->remove();
            it = fields.erase(it);
        } else {
            ++it;
        }
    }
}

// A ball in the hand needs a field under the pointer. When there is none, the ball joins the
// others with its velocity set to zero.
void Snow::playHand(const Hand& hand, double speed, double now) {
    if (hand.screen) {
        if (Field* field = fieldOn(hand.screen->id)) play(hand, *field, speed, now);
    }
    if (carried && !(hand.screen && fieldOn(hand.screen->id))) {
        // Without a pointer over a display with snow the carried ball drops where it is.
        BallPtr b = std::move(carried);
        b->vx = b->vy = 0;
        balls.push_back(std::move(b));
    }
}

// A ball resting on a pile counts only while its lean is still moving.
void Snow::keepLively() {
    if (carried || plow) lively_ = true;
    for (const BallPtr& b : balls)
        if (!b->pile || b->leanV != 0) lively_ = true;
}

void Snow::drawPiles(const Frame& frame) {
    const bool shadowed = piles.empty() || composited();
    for (auto& [id, pile] : piles) {
        if (!contains(present_, id)) continue;
        const ScreenInfo* d = screenOf(frame.screens, pile.screen);
        if (!d) continue;
        // Settling comes before masking and drawing, and syncPile comes last because it copies to
        // the layers what draw has just worked out.
        pile.settle();
        stackPile(id, pile, *d, frame.snap);
        const QPointF left(pile.origin.x() - d->quartz.left() - pile.offset.x(),
                           d->quartz.height() - (pile.origin.y() - d->quartz.top()) - pile.offset.y());
        pile.draw(left, d->scale, frame.now, contains(urgent_, id));
        syncPile(id, pile, shadowed);
        // The Dock overlay is the engine's to show.
        if (id != dockSurfaceID &&
            (std::any_of(pile.heights.begin(), pile.heights.end(), [](float h) { return h > bare; }) ||
             holdsBall(id) || (plow && plow->pile == id)))
            request(pile.screen);
    }
}

// Resting balls are left out here: drawPiles already requests the display of a pile that holds
// one.
void Snow::requestBalls() {
    if (carried) request(carried->display);
    for (const BallPtr& b : balls)
        if (!b->pile) request(b->display);
}

bool Snow::holdsBall(std::uint32_t id) const {
    return std::any_of(balls.begin(), balls.end(), [&](const BallPtr& b) { return b->pile == id; });
}

bool Snow::ballsNeed(std::uint32_t display) const {
    if (carried && carried->display == display) return true;
    return std::any_of(balls.begin(), balls.end(), [&](const BallPtr& b) { return !b->pile && b->display == display; });
}

void Snow::markUrgent(std::uint32_t id) {
    if (!contains(urgent_, id)) urgent_.push_back(id);
}

// Inserts at the sorted place and skips repeats: asking for 3 with 2 and 5 in the list gives 2, 3,
// 5.
void Snow::request(std::uint32_t display) {
    const auto at = std::lower_bound(requests_.begin(), requests_.end(), display);
    if (at == requests_.end() || *at != display) requests_.insert(at, display);
}

void Snow::placePile(std::uint32_t id, SnowPile& pile, Layer& host) {
    PileLayers& l = pileLayers_[id];
    // Kept to notice a change of host: meetSurface compares it with the layer handed in each
    // frame.
    l.hostLayer = &host;
    l.host->bounds = host.bounds();
    l.container->removeFromSuperlayer();
    l.container->setFrame(host.bounds());
    host.addSublayer(l.container);
    (void)pile;
}

void Snow::stackPile(std::uint32_t id, SnowPile& pile, const ScreenInfo& d, const WindowSnapshot& snap) {
    PileLayers& l = pileLayers_[id];
    if (id == dockSurfaceID) {
        l.container->setZPosition(2000);
        return;
    }
    // Piles of windows further back lie lower.
    l.container->setZPosition(1000 - pile.z + 0.5);
    const double menu = menuBar(d);
    const double top = d.quartz.top() + menu;
    // A ball or the plough on the pile stands well above the snow.
    const double headroom = pile.limit + 8 + (holdsBall(id) || (plow && plow->pile == id) ? 130 : 0);
    const QRectF zone = QRectF(pile.origin.x() - 30, pile.origin.y() - headroom, pile.width + 60, headroom + 8)
                            .intersected(QRectF(d.quartz.left(), top, d.quartz.width(), d.quartz.height() - menu));
    if (zone.isNull() || zone.isEmpty()) {
        // The whole zone is under the menu bar or off the display, so the list is empty and not
        // nullopt, which would lift the mask.
        pile.setMask(std::vector<QRectF>{});
        return;
    }
    holes_.clear();
    // pile.z is the number of occluders in front of this window, so only that many from the start
    // of the list can cover it. The minimum guards against a z larger than the list.
    const std::size_t z = std::size_t(std::max(pile.z, 0));
    for (std::size_t i = 0; i < std::min(z, snap.occluders.size()); ++i) {
        const QRectF& o = snap.occluders[i];
        if (finite(o) && o.intersects(zone)) holes_.push_back(o);
    }
    // No mask is needed only if nothing covers the zone and it stays clear of the menu bar. A zone
    // cut off at the bar starts exactly at its lower edge and still needs one.
    if (holes_.empty() && zone.top() > top) {
        pile.setMask(std::nullopt);
        return;
    }
    subtract(zone, holes_, zone_);
    // Compared first, so an unchanged mask is neither built nor copied again.
    bool same = pile.maskRects && pile.maskRects->size() == zone_.size();
    for (std::size_t i = 0; same && i < zone_.size(); ++i) same = (*pile.maskRects)[i] == toLayer(zone_[i], d);
    if (same) return;
    std::vector<QRectF> rects;
    rects.reserve(zone_.size());
    for (const QRectF& r : zone_) rects.push_back(toLayer(r, d));
    pile.setMask(rects);
}

// Copies the pile's plain description to the real layers. Masks, scales and outlines go over only
// when their version or value differs from the last one copied, so a pile at rest costs little.
void Snow::syncPile(std::uint32_t id, SnowPile& pile, bool shadowed) {
    PileLayers& l = pileLayers_[id];
    const double shadow = shadowed ? SnowPile::Look::shadowOpacity : 0;
    if (l.shade->shadowOpacity() != shadow) l.shade->setShadowOpacity(shadow);
    const SnowPile::Layers& plain = pile.layers();
    // A null frame is passed over, which leaves the one placePile gave. After a move to another
    // host this comparison also restores the pile's own frame.
    if (l.container->frame() != plain.frame && !plain.frame.isNull()) l.container->setFrame(plain.frame);
    l.strip->setPosition(plain.stripPosition);
    if (l.maskVersion != plain.maskVersion) {
        l.maskVersion = plain.maskVersion;
        l.container->setMaskRects(pile.maskRects);
    }
    if (l.contentsScale != plain.contentsScale) {
        l.contentsScale = plain.contentsScale;
        l.shade->setContentsScale(plain.contentsScale);
        l.body->setContentsScale(plain.contentsScale);
    }
    if (l.outlineVersion != plain.outlineVersion) {
        l.outlineVersion = plain.outlineVersion;
        l.shade->setPath(plain.outline, plain.outlineParts);
        l.shade->setShadowPath(plain.outline, plain.outlineParts);
        l.body->setPath(plain.outline, plain.outlineParts);
    }
}

// Works out which parts of the surface line are in the open, in screen points from left to right.
// A pile from 100 to 500 under a window from 200 to 300 keeps 100 to 200 and 300 to 500. The
// Dock's line is never cut.
void Snow::openStretches(const SnowPile& pile, const Surface& surface, const ScreenInfo& d, const WindowSnapshot& snap,
                         std::vector<ClosedRange>& out) const {
    out.clear();
    if (!(pile.width > 0)) return;
    const double x0 = pile.origin.x(), y0 = pile.origin.y();
    const bool dock = surface.id == dockSurfaceID;
    if (!dock && y0 - 2 < d.quartz.top() + menuBar(d)) return;   // under the menu bar
    out.push_back({x0, x0 + pile.width});
    if (dock) return;
    const std::size_t z = std::size_t(std::max(surface.z, 0));
    for (std::size_t i = 0; i < std::min(z, snap.occluders.size()) && !out.empty(); ++i) {
        const QRectF& o = snap.occluders[i];
        if (!finite(o)) continue;
        // Only windows that meet the band of the snow count: from the limit plus 2 above the line
        // to 2 below it.
        if (!(o.top() < y0 + 2 && o.bottom() > y0 - pile.limit - 2)) continue;
        // Each range keeps what lies left and right of the window (both may be empty).
        const std::size_t n = out.size();
        for (std::size_t k = 0; k < n; ++k) {
            // A copy, not a reference: the push_back calls below may move the vector's storage.
            const ClosedRange range = out[k];
            if (o.right() <= range.lower || o.left() >= range.upper) {
                out.push_back(range);
                continue;
            }
            if (range.lower < o.left()) out.push_back({range.lower, o.left()});
            if (range.upper > o.right()) out.push_back({o.right(), range.upper});
        }
        // The first n entries are the ranges before this window; the pieces appended behind them
        // take their place, still in order.
        out.erase(out.begin(), out.begin() + std::ptrdiff_t(n));
    }
}

// Throws lumps and balls off a pile. Without a field on the pile's display it returns at once and
// takes no draws.
void Snow::shake(SnowPile& pile, std::uint32_t id, double fraction, QPointF moving) {
    Field* field = fieldOn(pile.screen);
    if (!field) return;
    const ScreenInfo* d = screens_ ? screenOf(*screens_, pile.screen) : nullptr;
    pieces_ = pile.shed(fraction, 3, true);
    // A lump takes part of the window's speed plus some scatter: at 1000 points per second
    // sideways it gets 150 to 400, give or take 50. Negative y is up, so the second term throws it
    // upwards by 20 to 150.
    for (const SnowPile::Piece& piece : pieces_) {
        // Four draws per piece whether or not a lump is made, so the draws after stay in step.
        const double u1 = rng.unit(), u2 = rng.unit(), u3 = rng.unit(), u4 = rng.unit();
        if (d)
            makeChunk(*field, *d, piece.x, piece.y, moving.x() * (0.15 + 0.25 * u1) + (-50 + 100 * u2),
                      moving.y() * (0.1 + 0.2 * u3) - (20 + 130 * u4), piece.volume);
    }
    // Every ball resting on the snow of this pile is thrown off, two draws each.
    touched_.clear();
    // The balls are listed before the first one is toppled, so what topple changes cannot disturb
    // this walk.
    for (const BallPtr& b : balls)
        if (b->pile == id && !b->under) touched_.push_back(b);
    for (const BallPtr& b : touched_) {
        // The draws are named one after the other because C++ does not fix the order in which
        // function arguments are evaluated, and a replay depends on it.
        const double u1 = rng.unit(), u2 = rng.unit();
        topple(*b, u1 * 80 - 40 + 0.35 * moving.x(), -(u2 * 100 + 40));
    }
}

// Removes a pile with its layers, its plough and all balls on it. It leaves present_ alone and
// erases from piles, so a caller must not be looping over that map and must drop the number from
// the present set itself.
void Snow::discard(std::uint32_t id) {
    if (const auto l = pileLayers_.find(id); l != pileLayers_.end()) {
        l->second.container->removeFromSuperlayer();
        pileLayers_.erase(l);
    }
    if (plow && plow->pile == id) retirePlow();
    piles.erase(id);
    std::erase_if(balls, [&](const BallPtr& b) {
        if (b->pile != id) return false;
        b->layer->removeFromSuperlayer();
        return true;
    });
}

// Layers leave the tree before the containers that lead to them are cleared. The generator and the
// cover are not set back, so a run after this goes on with the later draws and does not repeat the
// first.
void Snow::reset() {
    Transaction transaction;
    for (auto& [id, field] : fields) field->remove();
    for (auto& [id, l] : pileLayers_) l.container->removeFromSuperlayer();
    for (const BallPtr& b : balls) b->layer->removeFromSuperlayer();
    if (carried) carried->layer->removeFromSuperlayer();
    retirePlow();
    balls.clear();
    carried.reset();
    fields.clear();
    piles.clear();
    pileLayers_.clear();
    lastPointer_.reset();
}

// Spreads the flakes that already exist over the whole height, so that the snow seems to have been
// falling for a while. Each flake takes three draws and a display without a field takes none, so a
// replay must call this at the same point.
void Snow::prewarm(const std::vector<ScreenInfo>& screens) {
    for (const ScreenInfo& d : screens) {
        Field* field = fieldOn(d.id);
        if (!field) continue;
        for (Flake& f : field->flakes) {
            const double u1 = rng.unit(), u2 = rng.unit(), u3 = rng.unit();
            // Flakes may start up to 60 points beyond either side: on a display 1440 wide at 0
            // they lie from -60 to 1500.
            f.x = (d.quartz.left() - 60) + u1 * (d.quartz.width() + 120);
            f.y = d.quartz.top() + u2 * d.quartz.height();
            f.vx = 0;
            f.vy = f.fall;
            f.phase = u3 * 6.28;
        }
    }
}

Snow::Census Snow::census() const {
    Census c;
    for (const auto& [id, field] : fields) {
        c.flakes += int(field->flakes.size());
        c.chunks += int(field->chunks.size());
        c.motes += int(field->motes.size());
    }
    for (const BallPtr& b : balls) {
        if (!b->pile) ++c.flying;
        else if (!b->gift) {
            ++c.resting;
            // The radius shown is the root of the volume over 2 pi, kept within 3.5 and 26. A
            // volume of 628 gives about 10.
            c.lying.push_back({b->x, b->y, std::clamp(std::sqrt(b->volume / (2 * M_PI)), 3.5, 26.0), b->level});
        }
        // Only the dressed ball at level 2 counts, so the other balls of a stack do not add to the
        // number.
        if (b->dressed && b->level == 2) ++c.snowmen;
        if (b->gift) ++c.gifts;
        c.leaning = std::max(c.leaning, std::abs(b->lean));
    }
    c.carrying = carried ? carried->volume : 0;
    c.thrown = throwsSoFar;
    c.ploughing = plow != nullptr;
    for (const auto& [id, pile] : piles) {
        float sum = 0;
        for (float h : pile.heights) sum += h;
        c.piles[id] = double(sum) * 4;
    }
    return c;
}

// A hidden pile has no snow to show, whatever its heights. On a visible one the plough or a ball
// is enough even when the surface is bare, the same rule by which drawPiles asks for frames.
bool Snow::hasSnow(std::uint32_t id) const {
    const auto it = piles.find(id);
    if (it == piles.end()) return false;
    if (const PileLayers* l = pileLayers(id); l && l->container->isHidden()) return false;
    if ((plow && plow->pile == id) || holdsBall(id)) return true;
    return std::any_of(it->second.heights.begin(), it->second.heights.end(), [](float h) { return h > bare; });
}

} // namespace tw
