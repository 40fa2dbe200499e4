// What the snowballs can hit and how the desktop things answer them, the little snowmen and the
// presents: the desk snowman, Santa's sleigh and the elf, at home or outdoors. They live in
// subsystems after the engine, so every answer goes through the neighbour hooks.
#include "engine/Engine.h"

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Pointer.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

// The desk snowman's owner tag: the ball he throws back never hits him.
constexpr std::uint64_t snowmanOwner = 1;
// The throw-back leaves this long after the hit.
constexpr double throwBackDelay = 0.7;

// While home, peeking or napping the elf keeps quiet about little snowmen and presents. The
// default hook answers `home`, so without a cabin nothing is said either.
bool indoors(Engine::ElfDoing d) {
    return d == Engine::ElfDoing::home || d == Engine::ElfDoing::peek || d == Engine::ElfDoing::nap;
}

} // namespace

void Engine::installAnswers() {
    std::weak_ptr<Engine*> weak = self_;
    // Each answer reaches the engine through this instead of capturing `this`. It gives null once
    // the shared cell is gone or cleared, so every answer tests it before touching anything.
    auto live = [weak]() -> Engine* {
        const auto self = weak.lock();
        return self ? *self : nullptr;
    };
    snow.targets = [live] {
        Engine* e = live();
        return e ? e->snowTargets() : std::vector<Snow::Target>{};
    };
    snow.onLittleSnowman = [live] {
        Engine* e = live();
        if (!e) return;
        e->neighbours.snowmanCheer(QStringLiteral("A little friend!"));
        if (!indoors(e->neighbours.cabinElfDoing())) e->neighbours.cabinElfSay(QStringLiteral("Oh, a little snowman!"));
    };
    snow.onCaught = [live] {
        Engine* e = live();
        // He answers only while his panel shows and at least three of his ten pieces are built.
        if (!e || !e->neighbours.snowmanShown() || e->neighbours.snowmanStage() < 3) return;
        e->neighbours.snowmanWave();
        e->neighbours.snowmanSay(QStringLiteral("Gotcha!"));
    };
    snow.onGiftOpened = [live] {
        Engine* e = live();
        if (!e) return;
        e->neighbours.snowmanCheer(QStringLiteral("A present!"));
        if (!indoors(e->neighbours.cabinElfDoing())) e->neighbours.cabinElfSay(QStringLiteral("Ooh, what was in it?"));
    };
    santa.onGift = [live](QPointF at, QPointF velocity, std::uint32_t display) {
        if (Engine* e = live()) e->snow.dropGift(at, velocity, display);
    };
}

// Built afresh on each call from what the neighbours report now, at most one target each for the
// snowman, the sleigh and the elf. The hits hold weak handles, because a target may outlive the
// engine.
std::vector<Snow::Target> Engine::snowTargets() {
    std::vector<Snow::Target> out;
    const double h = screens.empty() ? 0 : screens.front().cocoa.height();
    std::weak_ptr<Engine*> weak = self_;
    if (const auto box = neighbours.snowmanTarget(h)) {
        Snow::Target t;
        t.rect = *box;
        t.behindWindows = true;
        t.owner = snowmanOwner;
        t.hit = [weak](QPointF from, bool byHand) {
            if (const auto self = weak.lock(); self && *self) (*self)->snowmanHit(from, byHand);
        };
        out.push_back(std::move(t));
    }
    if (const auto sleigh = santa.target()) {
        out.push_back(Snow::Target{*sleigh, false,
                                   [weak](QPointF, bool) {
                                       const auto self = weak.lock();
                                       // The ride may have ended between listing the target and
                                       // the hit.
                                       if (!self || !*self || !(*self)->santa.ride) return;
                                       (*self)->santa.ride->cheer(Clock::shared().media());
                                   },
                                   0});
    }
    const ElfMode mode = neighbours.elfMode();
    // Standing, dazed or climbing, the elf is hit at his outdoor body. In the other modes, held
    // and airborne included, only the cabin's box counts, if the hook gives one.
    if (mode != ElfMode::stand && mode != ElfMode::dazed && mode != ElfMode::climb) {
        if (const auto box = neighbours.cabinElfTarget(h)) {
            Snow::Target t;
            t.rect = *box;
            t.behindWindows = true;
            t.hit = [weak](QPointF, bool) {
                const auto self = weak.lock();
                if (!self || !*self) return;
                Neighbours& n = (*self)->neighbours;
                const ElfDoing d = n.cabinElfDoing();
                // Asked at the moment of the hit, not when the target was listed. A second ball on
                // a dazed elf does not restart his daze.
                if (d == ElfDoing::home || d == ElfDoing::peek || d == ElfDoing::dazed || d == ElfDoing::nap ||
                    n.cabinElfAway())
                    return;
                // The daze is timed from the cabin's own last frame, or from 0 before it has drawn
                // one.
                n.cabinElfStart(ElfDoing::dazed, n.cabinElfLast().value_or(0), 3.2);
                n.cabinElfSay(QStringLiteral("Oof!"));
            };
            out.push_back(std::move(t));
        }
    } else {
        const QPointF body = neighbours.elfPosition();
        // Flips the centre to top-left coordinates. With h = 1080 and a body at (500, 100), the
        // centre is at y 980 and the box spans x 480 to 520 and y 936 to 1014: 44 points above the
        // centre, 34 below.
        const QRectF box(body.x() - 20, h - body.y() - 44, 40, 78);
        Snow::Target t;
        t.rect = box;
        t.behindWindows = neighbours.elfPlane() == ElfPlane::desk;
        t.hit = [weak, middle = box.center().x()](QPointF from, bool) {
            const auto self = weak.lock();
            // The push leads away from the thrower: with the middle at 500, a ball from x = 200
            // pushes by +300, one from 500 or beyond by -300.
            if (!self || !*self) return;
            (*self)->neighbours.elfBonk(from.x() < middle ? QPointF(300, 280) : QPointF(-300, 280));
        };
        out.push_back(std::move(t));
    }
    return out;
}

void Engine::snowmanHit(QPointF from, bool byHand) {
    // Read before the pelting, which may change it: what counts is how complete he was when
    // struck.
    const int stage = neighbours.snowmanStage();
    neighbours.snowmanPelted();
    if (stage < 10) return;
    std::weak_ptr<Engine*> weak = self_;
    MainQueue::shared().after(throwBackDelay, [weak, from, byHand] {
        if (const auto self = weak.lock(); self && *self) (*self)->throwBack(from, byHand);
    });
}

// Runs after the delay, so the displays, his hand and the snow field are looked up again, and the
// throw is dropped if one of them is missing.
void Engine::throwBack(QPointF from, bool byHand) {
    if (screens.empty()) return;
    const double h = screens.front().cocoa.height();
    const auto hand = neighbours.snowmanHand(h);
    if (!hand) return;
    const ScreenInfo* d = nullptr;
    for (const ScreenInfo& s : screens)
        if (s.quartz.contains(*hand)) {
            d = &s;
            break;
        }
    if (!d) return;
    QPointF aim = from;
    // A ball thrown by hand is answered toward where the pointer is now, not where it was at the
    // throw.
    if (byHand) aim = Pointer::shared().read().position;
    neighbours.snowmanWave();
    Snow::Field* field = snow.fieldFor(d->id);
    if (!field) return;
    auto ball = std::make_shared<Snow::Ball>(110, d->id, std::nullopt);
    ball->x = hand->x();
    ball->y = hand->y();
    const QPointF delta = aim - *hand;
    // A lob that comes down on the aim after t seconds under the balls' gravity.
    const double t = std::clamp(std::hypot(delta.x(), delta.y()) / 480, 0.7, 1.3);
    // For an aim 480 points to the right and level, t = 1, vx = 480 and vy = -750: upward, as y
    // grows downward. The fall of 750 * t * t then cancels the rise on arrival. At 240 points t is
    // held at 0.7, at 960 at 1.3.
    ball->vx = delta.x() / t;
    ball->vy = (delta.y() - 750 * t * t) / t;
    if (!(std::isfinite(ball->vx) && std::isfinite(ball->vy))) return;
    ball->friendly = !byHand;
    ball->hunting = byHand;
    ball->from = *hand;
    ball->owner = snowmanOwner;
    ball->fit();
    field->loose->addSublayer(ball->layer);
    // The move empties `ball`, so its layer has to be attached first.
    snow.balls.push_back(std::move(ball));
    ++snow.throwsSoFar;
}

void Engine::dropPresent() {
    // Read afresh, not taken from `screens`.
    const std::vector<ScreenInfo> all = ScreenInfo::all();
    if (all.empty()) return;
    wake();
    const QPointF pointer = Pointer::shared().read().position;
    const ScreenInfo* d = nullptr;
    // A target display that is no longer connected matches nothing, and the choice falls to the
    // pointer's display, then to the first.
    if (target)
        for (const ScreenInfo& s : all)
            if (s.id == *target) d = &s;
    if (!d)
        for (const ScreenInfo& s : all)
            if (s.quartz.contains(pointer)) {
                d = &s;
                break;
            }
    if (!d) d = &all.front();
    QRandomGenerator& random = *QRandomGenerator::global();
    const double x = d->quartz.center().x() + random.bounded(520.0 + 1e-9) - 260;   // both ends included
    // A whole number from -90 to 90.
    const double vx = double(random.bounded(181)) - 90;
    // The tiny excess that lets the random offset reach 260 could also overshoot it, hence the
    // cap.
    snow.dropGift(QPointF(std::min(x, d->quartz.center().x() + 260), d->quartz.top() + 40), QPointF(vx, 0), d->id);
}

} // namespace tw
