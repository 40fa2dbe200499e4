// One frame of the decoration engine. Most of its shape is about doing little when little
// happens: windows are read only as often as something may have moved, idle chains are stepped
// every other frame, and the frame rate drops to 30 when all is calm, to one frame a beat of the
// glow when steadily glowing chains are all that changes, and to 8 when nothing shows.
#include "engine/Engine.h"

#include "app/OverlayHost.h"
#include "app/Prefs.h"
#include "lights/Audio.h"
#include "lights/DockBough.h"
#include "lights/LightShow.h"
#include "platform/Clock.h"
#include "platform/DisplayLink.h"
#include "platform/Pointer.h"
#include "platform/x11/Overlay.h"

#include <QStringList>
#include <algorithm>
#include <cstdio>

namespace tw {
namespace {

constexpr double firstFrame = 1.0 / 60;
constexpr double shortestFrame = 1.0 / 240;
// A frame after a stall advances by this much, not by the real gap, so nothing leaps.
constexpr double longestFrame = 0.05;
// How long a settings change, a moving window or a new chain keeps the frame busy.
constexpr double busyFor = 2.5;
// A chain this young is still fading in.
constexpr double youngFor = 1.5;
// Unless the window list tells of its changes (then a snapshot follows each change), snapshots
// come every frame this long after a window moved...
constexpr double afterMove = 1.2;
// ...then this often while a button is down (a drag may start any moment)...
constexpr double buttonDown = 0.05;
// ...and this often otherwise.
constexpr double idleSnap = 1.0 / 6;
// The longest interval a snapshot reports: a read after a pause is not a slow move.
constexpr double longestSnap = 0.25;
// Idle chains at the fast rate are stepped once this much frame time has gathered: every other
// frame at 60 frames a second.
constexpr double lightsStep = 1.0 / 31;
// The beat pace: a calm desktop whose chains glow steadily changes on screen only at the glow's
// beats (gfx/Layer.h, SlowPace): a glow by a few levels and a sway by fractions of a pixel wait
// for them, and a frame between two would find nothing to draw. So the frame comes once a glow
// beat instead of six times. (The chains are still stepped in thirtieths of a second: see the
// chains' time below.)
constexpr double beatRate = SlowPace::glowBeats;
// At the beat pace a frame spans a beat, and may advance by this much after a late one.
constexpr double longestBeatFrame = 1.5 / beatRate;
constexpr int decoratedLimit = 8;

void join(std::vector<std::uint32_t>& set, std::uint32_t id) {
    if (std::find(set.begin(), set.end(), id) == set.end()) set.push_back(id);
}

} // namespace

bool Engine::busy(double now) const {
    if (now - lastActive < busyFor) return true;
    for (const auto& [id, c] : lumvines)
        if (now - c.born < youngFor || c.dying) return true;
    return false;
}

void Engine::takeSnapshot(double now) {
    tracker.ignoring.clear();
    if (const std::uint32_t elf = neighbours.elfWindow(); elf > 0) tracker.ignoring.insert(elf);
    lastSnap = tracker.snapshot(screens, decoratedLimit);
    snapAt = now;
}

void Engine::tick(DisplayLink& displayLink) {
    const double now = Clock::shared().media();
    const double cpuAtStart = trace_ ? Clock::shared().cpu() : 0;

    // The frame's time; the first frame has no previous one to measure from.
    const double gap = lastTime == 0 ? 0 : now - lastTime;
    double dt = lastTime == 0 ? firstFrame : gap;
    lastTime = now;

    // What is on.
    const Prefs& p = prefs_;
    const bool tour = neighbours.tourActive();
    const bool active = p.enabled() || tour;
    const bool windowLights = active && (tour || (p.lights() && p.windowLights()));
    const bool dockLights = active && (tour || (p.lights() && p.dock()));
    const bool falling = active && (tour ? neighbours.tourSnowing() : p.snow());
    const bool santaOn = active && (tour || p.santa());

    // Snow in the air or lying, as the frame starts: the snow then reads the pointer (below).
    // Asked now, the server answers while the frame works, and the read takes the answer
    // without waiting on a round trip.
    const bool snowAbout = falling || !snow.piles.empty() || snow.lively();
    if (active && !screens.empty() && snowAbout) Pointer::shared().ask();

    // The clamped frame time; the light show follows the rhythm in force.
    dt = std::max(dt, shortestFrame);
    show.rhythm = p.rhythm();
    const bool paced = displayLink.preferredFrameRateRange().preferred == beatRate;
    dt = std::min(dt, paced || woken_ ? longestBeatFrame : longestFrame);
    woken_ = false;

    // The listener runs only while lights dance to music. setListening acts only on a change
    // of the wish, so a listener that failed to start is not retried every frame.
    show.audio.setListening(show.rhythm == Rhythm::music && (windowLights || dockLights));

    show.update(dt, now);

    // Windows are read while anything lives on them or may soon.
    const bool santaSoon = santaOn && (santa.ride || santa.sent || now >= santa.nextAt - 0.5);
    const bool windowsNeeded = windowLights || falling || !lumvines.empty() || !snow.piles.empty() || santaSoon ||
                               neighbours.elfOutdoors();

    // The pointer, read once: its buttons set the snapshot pace, its place feeds the snow. The
    // snow and Santa follow the pointer wherever it is put, a program's warp included, so for
    // them the server is asked; the buttons and the bough's flick need only what the devices did,
    // which the platform hears without asking while the pointer is still.
    const bool pointerAnywhere = snowAbout || santaOn;
    std::optional<PointerState> pointerState;
    auto pointer = [&]() -> const PointerState& {
        if (!pointerState) pointerState = pointerAnywhere ? Pointer::shared().read() : Pointer::shared().recent();
        return *pointerState;
    };

    // The window snapshot, only as often as something may have changed.
    if (!windowsNeeded) {
        lastSnap = WindowSnapshot{};
        snapAt = -std::numeric_limits<double>::infinity();
    } else {
        // Told of every change, the windows are read once after each (and once at first). Else
        // as often as a change may matter; the buttons are asked only when they decide: between
        // the two paces.
        const double since = now - snapAt;
        const bool due = windowsWatched_ ? windowsChanged_ || snapAt == -std::numeric_limits<double>::infinity()
                                         : now - movedAt < afterMove || since >= idleSnap ||
                                               (since >= buttonDown && pointer().buttons != 0);
        if (due) {
            // A change told of while reading is read in the next frame.
            windowsChanged_ = false;
            takeSnapshot(now);
            lastSnap.interval = std::clamp(since, shortestFrame, longestSnap);
            if (lastSnap.moving) movedAt = now;
        } else {
            lastSnap.moving = false;
            lastSnap.fresh = false;
        }
    }

    // A moving window keeps the lights on the busy path.
    if (lastSnap.moving) lastActive = now;

    // Every decorated window carries snow, front-only or not.
    surfaces_.clear();
    for (const TrackedWindow& w : lastSnap.decorated)
        surfaces_.push_back({w.id, w.frame, w.z, w.screen, 14, 14, nullptr, {}});

    // With front-only on, the chains, the Dock and the snow see only each display's front
    // window (the list is front first).
    const WindowSnapshot* snap = &lastSnap;
    if (p.frontOnly()) {
        handed_.occluders = lastSnap.occluders;
        handed_.standing = lastSnap.standing;
        handed_.fullscreen = lastSnap.fullscreen;
        handed_.moving = lastSnap.moving;
        handed_.fresh = lastSnap.fresh;
        handed_.interval = lastSnap.interval;
        handed_.decorated.clear();
        for (const TrackedWindow& w : lastSnap.decorated) {
            const bool first = std::none_of(handed_.decorated.begin(), handed_.decorated.end(),
                                            [&](const TrackedWindow& f) { return f.screen == w.screen; });
            if (first) handed_.decorated.push_back(w);
        }
        snap = &handed_;
    }

    // The record player and the desk cards, unless their display shows a full-screen window;
    // asked only while snow may settle on them or lies somewhere: the snow model passes over a
    // surface that holds no pile of its own unless snow falls and settles.
    if (active && ((falling && p.snowSettles()) || !snow.piles.empty())) {
        const int covers = static_cast<int>(lastSnap.occluders.size());
        if (const auto card = neighbours.recordCard(screens); card && !lastSnap.fullscreen.count(card->screen))
            surfaces_.push_back({recordPlayerSurfaceID, card->frame, covers, card->screen, 26, 11, nullptr, {}});
        for (const Card& card : neighbours.deskCards(screens))
            if (!lastSnap.fullscreen.count(card.screen))
                surfaces_.push_back({card.id, card.frame, covers, card.screen, 26, 11, nullptr, {}});
    }

    // The Dock.
    const bool dockWanted = dockLights || (falling && p.snowSettles()) || snow.hasSnow(dockSurfaceID);
    const std::optional<DockLayout> layout = layoutDock(*snap, dockWanted, now);

    // The Dock shelf, only on the bottom edge; a bough, which rests on the Dock, raises it to lie
    // a little above the bough's outline.
    if (layout && layout->placement.edge == DockEdge::bottom) {
        QRectF shelf = layout->placement.rect;
        if (dockLumvine && !dockLumvine->dying && dockLumvine->kind.type() == LumvineKind::Case::bough)
            shelf.setTop(DockBough::shelfTop(shelf));
        surfaces_.push_back({dockSurfaceID, shelf, 0, layout->placement.screen, 22, 13, layout->overlay->root(),
                             layout->offset});
    }

    // The pointer, in the top-left coordinates the platform already gives; read (a round trip to
    // the X server) only while something uses it: snow in the air or lying, Santa's choice of
    // display (made in the frame his flight starts), the Dock bough's bulbs that it flicks.
    const bool bough = dockLumvine && dockLumvine->kind.type() == LumvineKind::Case::bough;
    const bool santaChooses = santaOn && !target && !santa.ride && (santa.sent || now >= santa.nextAt);
    const bool pointerUsed = snowAbout || santaChooses || bough;
    std::optional<Snow::Pointer> snowPointer;
    if (active && !screens.empty() && pointerUsed) snowPointer = Snow::Pointer{pointer().position, pointer().option};

    // The window chains: every frame while busy or slow, else once enough time gathered.
    lightsDebt += dt;
    const bool drawn = busy(now) || !fast || lightsDebt >= lightsStep;
    // At the calm paces (30 and the beat pace) the chains are stepped in whole thirtieths of a
    // second and the rest is carried to the next frame: a rope's rest shape depends on the length
    // of its steps (gravity against the links' pull, once a step), so steps that came with the
    // timer's jitter kept a resting rope breathing by an eighth of a pixel and more, and its wire
    // and bulbs were drawn again at every beat. Their time ends the carried rest before now.
    const double chainTime = !fast ? std::round(lightsDebt * 30) / 30 : lightsDebt;
    chainLag_ = lightsDebt - chainTime;
    if (drawn) updateWindows(*snap, windowLights, now, chainTime, lightsUsed);

    // Snow; the displays it draws on join those the chains drew on.
    used_.assign(lightsUsed.begin(), lightsUsed.end());
    const SnowAmount amount = tour ? SnowAmount::snowy : p.snowAmount();
    for (std::uint32_t id : snow.update({.falling = falling,
                                         .settles = p.snowSettles(),
                                         .behind = p.snowBehind(),
                                         .amount = amount,
                                         .surfaces = surfaces_,
                                         .snap = *snap,
                                         .screens = screens,
                                         .roots = roots_,
                                         .pointer = snowPointer,
                                         .wakes = santa.wakes(),
                                         .ploughs = p.snowPlow(),
                                         .now = now,
                                         .dt = dt}))
        join(used_, id);

    // Santa, on the chosen display, else the pointer's.
    std::optional<std::uint32_t> prefer = target;
    if (!prefer && snowPointer) {
        for (const ScreenInfo& s : screens) {
            if (s.quartz.contains(snowPointer->at)) {
                prefer = s.id;
                break;
            }
        }
    }
    if (const auto flown = santa.update(santaOn, screens, lastSnap.fullscreen, roots_, prefer, now, dt))
        join(used_, *flown);

    // Exactly the overlays that carry something are on screen.
    for (auto& [id, o] : overlays) {
        Overlay& window = o.host->overlay();
        const bool wanted = std::find(used_.begin(), used_.end(), id) != used_.end();
        if (wanted && !window.isVisible())
            window.show();
        else if (!wanted && window.isVisible())
            window.hide();
        // Flakes changing all over the display go in fewer, larger boxes than the chains' few
        // changed places do.
        const auto field = snow.fields.find(id);
        const bool snowfall = field != snow.fields.end() && !field->second->hidden() &&
                              (!field->second->flakes.empty() || field->second->far.on());
        window.setBoxCost(snowfall ? snowfallPixelsPerPut : pixelsPerPut);
    }

    // The Dock chain keeps the window chains' pace and shares their time debt.
    const std::optional<QPointF> boughPointer = dockPointer;
    if (drawn) {
        drawDock(layout, dockLights, snowPointer ? std::optional<QPointF>(snowPointer->at) : std::nullopt, now,
                 chainTime);
        lightsDebt -= chainTime;
    }

    // The desk snowman's hat wears the snow.
    neighbours.snowCover(snow.cover());

    // The next frame rate. Busy is asked again: a chain born in this frame makes it lively.
    const bool lively = busy(now) || snow.lively();
    const bool calm = !lively && !santa.ride;
    // Santa asks for frames only from half a second before his flight: while he waits for it
    // (twenty minutes and more) nothing of his shows, and at the idle pace the flight still
    // starts within an eighth of a second of its time, with the sleigh outside the display.
    const bool wanted = windowsNeeded || dockWanted || dockLumvine || !used_.empty() || santaSoon;
    // The beat pace while steadily glowing chains are all that changes, and no button is down
    // (a drag may start any moment; where the pointer is not read for anything else, a watched
    // window list brings the frame at the drag's first move instead) nor the pointer near the
    // bough (it may flick a bulb). Where the pointer's moves are heard, only a pointer that moved
    // near the bough since the last frame counts: the first move of one resting there brings the
    // frame at once (pointerHeard).
    if (pointerState) buttonsDown_ = pointerState->buttons != 0;
    const bool nearBough = bough && dockLumvine && snowPointer && brushRegion(*dockLumvine).contains(snowPointer->at) &&
                           (!pointerWatched_ || !boughPointer || *boughPointer != snowPointer->at);
    const bool slowOnly = show.rhythm == Rhythm::steady && (!lumvines.empty() || dockLumvine) && !falling &&
                          snow.piles.empty() && !tour && !neighbours.elfOutdoors() && !buttonsDown_ && !nearBough;
    const double rate = !wanted ? 8 : !calm ? 60 : slowOnly ? beatRate : 30;
    // A change from 8 to 30 leaves the link at 8: both are the slow path, and the link goes
    // fast again as soon as 60 is chosen. The beat pace is left for 30 or 60 at once.
    if (rate == 8 || (rate == 60) != fast || (rate == beatRate) != paced) {
        fast = rate == 60;
        displayLink.setPreferredFrameRateRange({std::min(30.0, rate), rate, rate});
    }
    // With nothing to show the frame rests until something wakes it (wake(): a setting, the
    // tour, a flight or a present asked for, the elf going out) or Santa's flight comes near.
    // Not while music still fades from the bulbs: the light show's fade moves only in frames.
    // Bulbs drawn elsewhere read the light show's own clock, and twinkle on.
    const bool rests = !wanted && show.presence <= 0.01;
    if (rests) {
        const double santaDue = santaOn ? santa.nextAt - 0.5 - now : std::numeric_limits<double>::infinity();
        displayLink.rest(std::max(santaDue, 0.0));
    }

    if (trace_) {
        // What this frame cost, without the trace line's own cost.
        const Clock& clock = Clock::shared();
        frameCosts_[frameCostCount_++] = {float(gap * 1000), float((clock.media() - now) * 1000),
                                          float((clock.cpu() - cpuAtStart) * 1000)};
        // A resting frame tells how it was left.
        if (now - tracedAt_ >= 0.25 || frameCostCount_ == frameCosts_.size() || rests) traceLine(displayLink, now);
    }
}

void Engine::traceLine(const DisplayLink& displayLink, double now) {
    tracedAt_ = now;
    QStringList chains, drawnLayers;
    for (const auto& [id, c] : lumvines) chains << QString::number(id) + (c.dying ? QStringLiteral("-") : QString());
    for (const auto& [id, l] : layers) drawnLayers << QString::number(id);
    // The Dock chain by its edge, "-" after it while fading out; "none" without one.
    QString dockChain = QStringLiteral("none");
    if (dockLumvine)
        dockChain = rawValue(dockLumvine->kind.edge()) + (dockLumvine->dying ? QStringLiteral("-") : QString());
    // The snow: what is in the air, and each pile's surface number with the snow lying on it
    // (square points) and how full it is.
    const Snow::Census census = snow.census();
    QStringList piles;
    for (const auto& [id, pile] : snow.piles) {
        double room = 0;
        for (std::size_t i = 0; i < pile.count(); ++i) room += double(pile.capacity(i)) * SnowPile::columnWidth;
        const double lying = census.piles.at(id);
        piles << QStringLiteral("%1:%2/%3").arg(id).arg(lying, 0, 'f', 0).arg(room > 0 ? lying / room : 0, 0, 'f', 2);
    }
    // Every frame since the last line, as "gap/wall/cpu" in milliseconds: the time since the frame
    // before it began, and how long the frame's work took and how much processor time it used.
    QStringList frames;
    for (std::size_t i = 0; i < frameCostCount_; ++i) {
        const FrameCost& f = frameCosts_[i];
        frames << QStringLiteral("%1/%2/%3").arg(f.gap, 0, 'f', 2).arg(f.wall, 0, 'f', 3).arg(f.cpu, 0, 'f', 3);
    }
    frameCostCount_ = 0;
    // What the overlays have repainted so far, the Dock's included: frames and device pixels.
    int repaints = 0;
    long long painted = 0;
    for (const auto& [id, o] : overlays) {
        repaints += o.host->repaints();
        painted += o.host->paintedPixels();
    }
    if (dockOverlay) {
        repaints += dockOverlay->host->repaints();
        painted += dockOverlay->host->paintedPixels();
    }
    std::fprintf(stderr,
                 "Tindlewick engine: rate %g chains [%s] layers [%s] shown %zu listening %d presence %.3f dock %s"
                 " flakes %d lumps %d piles [%s] calm %.2f flying %d resting %d carrying %.0f snowmen %d"
                 " presents %d motes %d plough %d santa %s flights %lld repaints %d painted %lld at %.3f frames [%s]\n",
                 displayLink.resting() ? 0.0 : displayLink.preferredFrameRateRange().preferred,
                 qPrintable(chains.join(u',')), qPrintable(drawnLayers.join(u',')), used_.size(),
                 show.audio.listening() ? 1 : 0, show.presence, qPrintable(dockChain), census.flakes, census.chunks,
                 qPrintable(piles.join(u',')), snow.calm(),
                 census.flying, census.resting, census.carrying, census.snowmen, census.gifts, census.motes,
                 census.ploughing ? 1 : 0,
                 santa.ride ? qPrintable(QString::number(santa.ride->screen().id)) : "none",
                 static_cast<long long>(santa.flights), repaints, painted, now, qPrintable(frames.join(u',')));
    std::fflush(stderr);
}

} // namespace tw
