/*
 * Runs the elf's outings over the desktop, from leaving the cabin, or being dragged out of it, to
 * coming home. `venture` and `pickUp` set his state, `show` makes sure of a window, a frame link
 * and a watchdog, and the link then calls `step` for each frame. A step reads the pointer and the
 * surroundings, hands over to the handler of the current mode, and then applies what lies over it:
 * the wave, the knock and the squash. `goHome` undoes the set-up and gives him back to the cabin's
 * life. What he needs from the rest of the program comes through `Hooks`, and late callbacks hold
 * weak handles or tokens.
 */
#include "cabin/ElfOut.h"

#include "app/L10n.h"
#include "app/Prefs.h"
#include "cabin/Cabin.h"
#include "cabin/ElfOutView.h"
#include "desk/DeskWidget.h"
#include "elf/ElfStore.h"
#include "platform/Clock.h"
#include "platform/DisplayLink.h"
#include "platform/MainQueue.h"
#include "platform/x11/DeskPanel.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tw {
namespace {

// The words he says when knocked off.
const char* const knockLines[] = {"Oof!", "Hey!", "Whoa!"};

// A number in its shortest exact form, with ".0" on a whole one.
QString outShortest(double v) {
    if (!std::isfinite(v)) return ElfOut::whole(v);
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    QString s = QString::fromLatin1(buf, int(r.ptr - buf));
    // A whole number such as 3 comes out of `to_chars` as "3" and becomes "3.0"; a form with an
    // exponent is left as it is.
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e'))) s += QStringLiteral(".0");
    return s;
}

} // namespace

ElfOut::Hooks ElfOut::Hooks::real() {
    Hooks h;
    h.screens = [](std::vector<ScreenInfo>& out) {
        // The engine keeps the displays as they change; before it runs, they are read.
        Engine& engine = Engine::shared();
        if (engine.started())
            out = engine.screens;
        else
            out = ScreenInfo::all();
    };
    h.windows = [] { return Engine::shared().elfWorld(); };
    h.cards = [](const std::vector<ScreenInfo>& s, std::vector<DeskWidgets::CardEntry>& out) { DeskWidgets::frames(s, out); };
    h.recordPlayer = [](const std::vector<ScreenInfo>& s) { return RecordPlayer::shared().cardFrame(s); };
    h.dock = [](const std::vector<ScreenInfo>& s) { return DockLocator::locate(s); };
    h.dockDress = [] {
        const Prefs& p = Prefs::shared();
        return DockDress{p.enabled(), p.lights(), p.dock(), Engine::shared().neighbours.tourActive(), p.dockLook()};
    };
    // Gives nothing unless the cabin is on the desktop with a visible panel. `venture` and
    // `wantsOuting` then refuse, and a running outing ends at its next step.
    h.cabin = []() -> std::optional<CabinPanel> {
        const DeskWidget* desk = Cabin::shared().desk();
        if (!desk || !desk->visible() || !desk->panel()) return std::nullopt;
        return CabinPanel{QRectF(desk->panel()->geometry())};
    };
    h.pointer = [] {
        // While a button is down (he is being carried, or what he stands on dragged) the pointer
        // is read anew each frame: under another window's grab the heard motion can fail to
        // come, and he would hang where he was picked up.
        const PointerState p = Pointer::shared().recent();
        return p.buttons ? Pointer::shared().read() : p;
    };
    // Outings run on the media clock while the life at home runs on the wall clock, so the two
    // exchange durations, as in `arrive`, and not moments.
    h.now = [] { return Clock::shared().media(); };
    h.window = [] { return realWindow(); };
    h.link = [](std::uint32_t display, std::function<void(DisplayLink&)> tick) {
        return DisplayLink::make(display, std::move(tick));
    };
    h.after = [](double seconds, std::function<void()> job) { MainQueue::shared().after(seconds, std::move(job)); };
    h.away = [] {
        ElfLife& life = Cabin::shared().life;
        life.away = true;
        // The bubble is emptied here at once, so its pending clearing is called off.
        if (life.hush) *life.hush = true;
        life.words = std::nullopt;
    };
    h.arrive = [](std::optional<double> at, double dazedFor, bool inside) {
        Cabin::shared().life.arrive(at, dazedFor, inside);
    };
    h.homeX = [] { return Cabin::shared().life.x; };
    h.greeting = [] { return Cabin::shared().life.line(ElfStore::shared().look().name); };
    h.translate = [](const QString& english) { return localized(english); };
    h.look = [](std::function<void(const ElfLook&)> seen) { return ElfStore::shared().look.subscribe(std::move(seen)); };
    h.enabled = [] { return Prefs::shared().enabled(); };
    return h;
}

ElfOut& ElfOut::shared() {
    // Kept for the life of the program: his window must not outlive the application object.
    static ElfOut* const elf = new ElfOut;
    return *elf;
}

// The floor of zero matters because converting a negative number to an unsigned integer is
// undefined.
ElfOut::ElfOut() : ElfOut(Hooks::real(), std::uint64_t(std::max(0.0, std::trunc(Clock::shared().wall() * 1000)))) {}

ElfOut::ElfOut(Hooks h, std::uint64_t seed) : rng(seed), hooks(std::move(h)), self_(std::make_shared<ElfOut*>(this)) {
    // Holds back the outings he chooses himself for the first 75 s. Only `wantsOuting` looks at
    // this; a direct call of `venture` or `pickUp` does not wait for it.
    nextOuting = hooks.now() + 75;
    trail.reserve(64);
    ledgeTrail.reserve(64);
    plan.reserve(16);
    listen();
}

ElfOut::~ElfOut() {
    // Jobs already handed to `hooks.after` cannot be taken back. Their tokens tell them to do
    // nothing, and the link is stopped so that no more frames come.
    if (hush) *hush = true;
    if (watchdog) *watchdog = false;
    if (link) link->invalidate();
}

// The height of the first display, used to turn a y that grows downward into one that grows
// upward: with 1000, a pointer at y 300 is at 700. It relies on `screensNow_`, so callers refresh
// that first.
double ElfOut::H() const { return screensNow_.empty() ? 0 : screensNow_.front().cocoa.height(); }

ElfOut::Vec ElfOut::pointerAt(const PointerState& p) const {
    return {p.position.x(), H() - p.position.y()};
}

std::uint32_t ElfOut::panelWindow() const { return panel ? panel->number() : 0; }

void ElfOut::joinEngine(Engine& engine) {
    Engine::Neighbours& n = engine.neighbours;
    // These callbacks hold a plain `this`, so the elf must live as long as the engine may call
    // them. The shared one is never destroyed.
    n.elfOutdoors = [this] { return mode != Mode::home; };
    n.elfWindow = [this] { return panelWindow(); };
    // Converted by number, so both enums must list their modes in the same order. The plane below
    // is matched case by case instead.
    n.elfMode = [this] { return Engine::ElfMode(int(mode)); };
    n.elfPosition = [this] { return QPointF(pos.x, pos.y); };
    n.elfPlane = [this] {
        if (!plane) return Engine::ElfPlane::none;
        switch (plane->kind) {
        case Plane::Case::window: return Engine::ElfPlane::window;
        case Plane::Case::top: return Engine::ElfPlane::top;
        case Plane::Case::front: return Engine::ElfPlane::front;
        case Plane::Case::desk: return Engine::ElfPlane::desk;
        }
        return Engine::ElfPlane::none;
    };
    n.elfBonk = [this](QPointF push) { bonk(push); };
}

// Drops what ties him to a place and what he meant to do there. The mode, position and speed stay
// as they are; the caller sets those.
void ElfOut::loseFooting() {
    ledge.reset();
    climbKey.reset();
    climbMove.reset();
    plan.clear();
    act = Act::idle;
    pendingHop.reset();
    pendingDrop.reset();
    pendingClimb.reset();
}

const char* ElfOut::name(Intent i) {
    switch (i) {
    case Intent::explore: return "explore";
    case Intent::linger: return "linger";
    case Intent::home: return "home";
    }
    return "home";
}

const char* ElfOut::name(Mode m) {
    switch (m) {
    case Mode::home: return "home";
    case Mode::held: return "held";
    case Mode::air: return "air";
    case Mode::stand: return "stand";
    case Mode::dazed: return "dazed";
    case Mode::climb: return "climb";
    }
    return "home";
}

const char* ElfOut::name(Act a) {
    switch (a) {
    case Act::idle: return "idle";
    case Act::walk: return "walk";
    case Act::look: return "look";
    case Act::prep: return "prep";
    case Act::crouch: return "crouch";
    case Act::sit: return "sit";
    case Act::nap: return "nap";
    }
    return "idle";
}

// Gives the steps in brackets, for example "[walk(120.0), hop(window(7), 88.5)]".
QString ElfOut::text(const std::vector<Step>& plan) {
    QString s = QStringLiteral("[");
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (i) s += QStringLiteral(", ");
        s += plan[i].text();
    }
    return s + QLatin1Char(']');
}

QString ElfOut::text(const std::optional<Key>& key) {
    return key ? QStringLiteral("Optional(") + key->text() + QLatin1Char(')') : QStringLiteral("nil");
}

QString ElfOut::Key::text() const {
    switch (kind) {
    case Case::window: return QStringLiteral("window(%1)").arg(id);
    case Case::card: return QStringLiteral("card(%1)").arg(id);
    case Case::dock: return QStringLiteral("dock");
    case Case::floor: return QStringLiteral("floor(%1)").arg(index);
    case Case::cabin: return QStringLiteral("cabin");
    }
    return {};
}

QString ElfOut::Plane::text() const {
    switch (kind) {
    case Case::window: return QStringLiteral("window(%1, %2)").arg(id).arg(z);
    case Case::top: return QStringLiteral("top");
    case Case::front: return QStringLiteral("front");
    case Case::desk: return QStringLiteral("desk");
    }
    return {};
}

QString ElfOut::Step::text() const {
    switch (kind) {
    case Case::walk: return QStringLiteral("walk(") + outShortest(x) + QLatin1Char(')');
    case Case::hop: return QStringLiteral("hop(") + key.text() + QStringLiteral(", ") + outShortest(x) + QLatin1Char(')');
    case Case::climb:
        // The `arg` calls belong to the last literal alone, so the text of the key is not searched
        // for placeholders.
        return QStringLiteral("climb(") + key.text() + QStringLiteral(", %1, %2)").arg(side).arg(up ? "true" : "false");
    case Case::drop: return QStringLiteral("drop(") + outShortest(x) + QLatin1Char(')');
    case Case::sit: return QStringLiteral("sit(") + outShortest(x) + QLatin1Char(')');
    case Case::nap: return QStringLiteral("nap(") + outShortest(x) + QLatin1Char(')');
    case Case::look: return QStringLiteral("look(") + outShortest(x) + QLatin1Char(')');
    case Case::enter: return QStringLiteral("enter");
    }
    return {};
}

ElfOut::Vec ElfOut::velocity(const Trail& trail, double window) {
    if (trail.empty()) return {};
    const TrailPoint& newest = trail.back();
    // Goes back from the newest point to the first one at least `window` old. With points at 0,
    // 0.03, 0.05 and 0.10 s and a window of 0.06, it stops at 0.03 and averages over 0.07 s. A
    // shorter trail is used from its oldest point.
    std::size_t i = trail.size() - 1;
    while (i > 0 && newest.t - trail[i].t < window) --i;
    const TrailPoint& old = trail[i];
    const double span = newest.t - old.t;
    // Points this close together in time would give wild speeds. A trail of one point has a span
    // of zero and also counts as standing still.
    if (!(span > 0.004)) return {};
    return (newest.p - old.p) / span;
}

void ElfOut::extend(Trail& trail, double now, Vec p, double age) {
    trail.push_back({now, p});
    if (trail.size() < 3) return;
    // Drops points of `age` or older but keeps the last two, so that a speed can still be worked
    // out after a long gap between frames.
    std::size_t drop = 0;
    while (drop + 2 < trail.size() && now - trail[drop].t >= age) ++drop;
    trail.erase(trail.begin(), trail.begin() + std::ptrdiff_t(drop));
}

void ElfOut::follow(double now, double dt) {
    extend(trail, now, pointerAt(pointerNow_), 0.3);
    const Vec v = velocity(trail, 0.06);
    // The acceleration is smoothed over about 0.06 s: at 60 frames a second each new value counts
    // for some 28 %. It needs the previous `handV`, so that is replaced afterwards. `dt` must not
    // be zero, which the lower bound in `step` ensures.
    handA = handA + ((v - handV) / dt - handA) * std::min(dt / 0.06, 1.0);
    handV = v;
}

bool ElfOut::wantsOuting() {
    if (mode != Mode::home || !(hooks.now() >= nextOuting) || !hooks.enabled()) return false;
    const auto c = hooks.cabin();
    if (!c) return false;
    std::vector<ScreenInfo> screens;
    hooks.screens(screens);
    if (screens.empty()) return true;
    // The cabin's door, in the points he walks in (y up).
    const double H = screens.front().cocoa.height();
    // The same mapping as in `venture`, for the door at scene x 170: 52.8 + (170 - 44) * 1.2 =
    // 204.
    const double x = c->frame.left() + 204, y = H - c->frame.top() - 283.2 + 10;
    const Engine::ElfWorld windows = hooks.windows();
    for (const ScreenInfo& s : screens) {
        const QRectF& f = s.cocoa;
        // He does not come out onto a display that a full-screen window covers. The right and top
        // edges are left out, so a point on a border shared by two displays belongs to one of
        // them.
        if (windows.fullscreen.count(s.id) && f.left() <= x && x < f.right() && f.top() <= y && y < f.bottom()) return false;
    }
    return true;
}

void ElfOut::venture(double fromCabinX) {
    // The request may have waited in the main queue, and he may have been picked up or sent out
    // since then.
    if (mode != Mode::home) return;
    const auto c = hooks.cabin();
    if (!c) return;
    const double now = hooks.now();
    // Read before `pos` is worked out, because `H()` takes the height from this list.
    hooks.screens(screensNow_);
    hooks.away();
    pos = {c->frame.left() + 52.8 + (fromCabinX - 44) * 1.2, H() - c->frame.top() - 283.2 + sole};
    vel = {};
    vx = 0;
    turn = 0;
    spin = 0;
    squash = 1;
    squashV = 0;
    mode = Mode::stand;
    // Nothing of an earlier outing is pending: a hop, drop or climb cut short by going home
    // would otherwise follow the first look.
    pendingHop.reset();
    pendingDrop.reset();
    pendingClimb.reset();
    walkTo.reset();
    aimed = false;
    airPlane.reset();
    survey(now, world);
    segsMade = false;
    settle(Key::cabin());
    act = Act::look;
    lookAt.reset();
    since = now;
    until = now + 1.3;
    intent = Intent::explore;
    plan.clear();
    fails = boxed = visits = 0;
    // One, two or three visits: one and two are about equally likely, and three needs a draw above
    // 0.909, roughly one time in eleven.
    wantVisits = std::int64_t(std::trunc(2.2 * rng.unit())) + 1;
    outingStarted = now;
    // The outing is given 55 to 120 s. The next one is put off without limit, and `goHome` sets
    // the real time for it.
    outingEnds = now + 55 + 65 * rng.unit();
    nextOuting = std::numeric_limits<double>::infinity();
    show();
    // The first frame is made at once, without waiting for the link to call.
    step();
}

void ElfOut::pickUp() {
    if (mode == Mode::held) return;
    const double now = hooks.now();
    hooks.screens(screensNow_);
    pointerNow_ = hooks.pointer();
    const Vec g = pointerAt(pointerNow_);
    // Restarted from a single point, so that earlier pointer movement does not count towards the
    // speed of a throw.
    trail.clear();
    trail.push_back({now, g});
    handV = handA = {};
    if (mode == Mode::home) {
        hooks.away();
        swing = 0;
    } else {
        // He keeps his sideways offset from the pointer as the angle he hangs at, so grabbing him
        // off-centre does not snap him upright. Half of `reach` to the right gives 0.5; anything
        // beyond one `reach` is cut to 1.
        swing = std::clamp((pos.x - g.x) / reach, -1.0, 1.0);
        if (!std::isfinite(swing)) swing = 0;
    }
    swingV = 0;
    mode = Mode::held;
    since = now;
    loseFooting();
    aimed = false;
    airPlane.reset();
    releasedFrames_ = 0;
    if (hush) *hush = true;
    hush.reset();
    words = std::nullopt;
    show();
    step();
}

void ElfOut::letGo() {
    if (mode != Mode::held) return;
    const double now = hooks.now();
    Vec v = velocity(trail, 0.1);
    // A gentle release drops him rather than throws him.
    if (velocity(trail, 0.035).length() < 140) v = v * 0.3;
    // Most of the hand's speed, plus half the speed of his own swing, taken along the arc:
    // straight sideways when he hangs straight down.
    v = v * 0.8 + Vec{std::cos(swing), std::sin(swing)} * (reach * swingV * 0.5);
    const double speed = v.length();
    // Speeds bend toward a ceiling of 1500 points a second.
    if (speed > 1) v = v / speed * (1500 * std::tanh(speed / 1500));
    vel = v;
    // The body turns against its swing, and a fast throw adds a turn towards its direction: 1040
    // points a second to the right adds 4. From here on `v` is the bent speed, at which 1500 has
    // become about 1142, so the shout below needs roughly 1800 before bending.
    spin = std::clamp(-0.8 * swingV + (v.length() > 700 ? v.x / 260 : 0), -8.0, 8.0);
    noteTakeOff(v, QString());
    mode = Mode::air;
    aimed = false;
    bounces = 0;
    lookAt.reset();
    since = now;
    intent = Intent::linger;
    plan.clear();
    // A flight from the hand starts in front of everything, whatever an earlier flight kept.
    airPlane.reset();
    if (v.length() > 1250) say(QStringLiteral("Wheee!"));
}

void ElfOut::greet() {
    if (mode != Mode::stand) return;
    const double now = hooks.now();
    if (act == Act::nap) {
        // Must leave the nap at once, because `step` does not draw the wave while he naps.
        act = Act::idle;
        until = now + 1.2;
        waveUntil = now + 1.4;
        say(QStringLiteral("Mm? I'm up, I'm up."));
        return;
    }
    waveUntil = now + 1.5;
    // The greeting comes translated and filled with his name.
    sayTranslated(hooks.greeting());
}

void ElfOut::bonk(QPointF push) {
    if (mode != Mode::stand && mode != Mode::dazed && mode != Mode::climb) return;
    const double now = hooks.now();
    // A flick or a push can last several frames; for 0.6 s after one knock the others are ignored.
    if (!(now - knockedAt > 0.6)) return;
    knockedAt = now;
    // He keeps the speed of what he stood on and goes up at 260 or more. A flick at 2000 points a
    // second to the right arrives here as a push of (700, 300).
    takeOff({ledgeV.x + push.x(), std::max(push.y(), 260.0)}, now, QString());
    spin = push.x() >= 0 ? 6 : -6;
    intent = Intent::linger;
    say(QLatin1String(knockLines[std::size_t(std::trunc(3 * rng.unit())) % 3]));
}

void ElfOut::say(const QString& english) { sayTranslated(hooks.translate(english)); }

void ElfOut::sayTranslated(const QString& line) {
    // Each line has its own token. If a second line comes 1 s after the first, the first job finds
    // its token set at 2.2 s and leaves the new words alone, and the second clears them at 3.2 s.
    if (hush) *hush = true;
    words = line;
    hush = std::make_shared<bool>(false);
    std::weak_ptr<ElfOut*> weak = self_;
    hooks.after(2.2, [weak, token = hush] {
        const auto self = weak.lock();
        if (!self || *token) return;
        (*self)->words = std::nullopt;
    });
}

// May be called at any time, since each part is made only if it is absent. The window survives
// `goHome`, which merely hides it, while the link and the watchdog are made anew for each outing.
// If no window can be had, the next call tries again.
void ElfOut::show() {
    const double now = hooks.now();
    if (!panel) {
        if (std::unique_ptr<StackedWindow> w = hooks.window()) {
            panel = std::make_unique<Panel>(std::move(w));
            std::weak_ptr<ElfOut*> weak = self_;
            auto call = [weak](void (ElfOut::*gesture)()) {
                return [weak, gesture] {
                    if (const auto self = weak.lock()) ((*self)->*gesture)();
                };
            };
            view = std::make_unique<ElfOutView>(panel->window(),
                                                ElfOutView::Gestures{call(&ElfOut::greet), call(&ElfOut::pickUp), call(&ElfOut::letGo)});
            if (hooks.look)
                lookWatch_ = hooks.look([this](const ElfLook& look) {
                    if (view) view->setLook(look);
                });
        }
    }
    if (!link && panel) {
        // Starts the frame time afresh; otherwise the watchdog could take the time spent at home
        // for a stalled link.
        last = now;
        // The link follows the display he is on, or the first one if he is on none.
        std::uint32_t display = screensNow_.empty() ? 0 : screensNow_.front().id;
        for (const ScreenInfo& s : screensNow_)
            if (s.cocoa.contains(QPointF(pos.x, pos.y))) display = s.id;
        std::weak_ptr<ElfOut*> weak = self_;
        link = hooks.link(display, [weak](DisplayLink&) {
            if (const auto self = weak.lock()) (*self)->step();
        });
        rate = 0;
    }
    if (!watchdog) {
        watchdog = std::make_shared<bool>(true);
        watchdogTick(watchdog);
    }
}

void ElfOut::watchdogTick(std::weak_ptr<bool> alive) {
    std::weak_ptr<ElfOut*> weak = self_;
    hooks.after(2.0, [weak, alive] {
        const auto self = weak.lock();
        const auto on = alive.lock();
        // `goHome` drops the token, which ends this chain. A later outing starts its own, so two
        // do not run side by side.
        if (!self || !on || !*on) return;
        ElfOut& elf = **self;
        // A frame clock on no display stops calling: this brings such an elf home.
        if (elf.mode != Mode::home && elf.hooks.now() - elf.last > 1.5 && elf.panel) {
            const QRectF f = elf.panel->frame();
            std::vector<ScreenInfo> screens;
            elf.hooks.screens(screens);
            bool onAny = false;
            for (const ScreenInfo& s : screens) onAny = onAny || s.quartz.intersects(f);
            // Both signs are needed: no frame for 1.5 s, and a window that touches no display. A
            // stall while he is still on a display is left alone.
            if (!onAny) {
                elf.goHome(0, std::nullopt, false);
                return;
            }
        }
        elf.watchdogTick(alive);
    });
}

// Ends an outing from any mode, often from inside `step`. `mode` changes first, so whatever runs
// afterwards finds him at home; `arrive` then wakes the cabin's life, and the next outing of his
// own choosing is 210 to 450 s away.
void ElfOut::goHome(double dazedFor, std::optional<double> at, bool inside) {
    const double now = hooks.now();
    mode = Mode::home;
    if (link) link->invalidate();
    link.reset();
    if (watchdog) *watchdog = false;
    watchdog.reset();
    if (panel) panel->orderOut();
    plane.reset();
    airPlane.reset();
    if (hush) *hush = true;
    hush.reset();
    words = std::nullopt;
    ledge.reset();
    climbKey.reset();
    climbMove.reset();
    plan.clear();
    nextOuting = now + 210 + 240 * rng.unit();
    hooks.arrive(at, dazedFor, inside);
    present(now);
    // Commands heard while a frame clock that no longer calls was still his.
    awaitObeying();
}

void ElfOut::step() {
    const double now = hooks.now();
    // What the developer's channel heard since the last frame acts first; this frame goes on
    // from there.
    if (!heard_.empty()) obey(now);
    double dt = now - last;
    last = now;
    if (mode == Mode::home) return;
    if (!hooks.cabin()) {
        goHome(0, std::nullopt, false);
        return;
    }
    // A stall or a clock that went back leaps nowhere.
    dt = std::isfinite(dt) ? std::clamp(dt, 1.0 / 240, 0.05) : 1.0 / 240;
    // The order matters: the hand's speed is worked out from this frame's pointer, and the
    // surroundings are read anew before anything is decided about where he stands.
    pointerNow_ = hooks.pointer();
    follow(now, dt);
    survey(now, world);
    segsMade = false;
    // With every display gone there is nothing to stand on or fall onto: he would fall for as
    // long as they are gone.
    if (world.screens.empty()) {
        goHome(0, std::nullopt, false);
        return;
    }
    if (mode != Mode::held) {
        for (const World::Screen& s : world.screens) {
            // Checked for the mode he is in except when held: while carried he may pass over a
            // full-screen window.
            if (s.full && s.frame.minX <= pos.x && pos.x < s.frame.maxX && s.frame.minY <= pos.y && pos.y < s.frame.maxY) {
                note([&] { return QStringLiteral("full screen under him at ") + whole(pos.x) + QLatin1Char(',') + whole(pos.y) + QStringLiteral(": home"); });
                goHome(0, std::nullopt, false);
                return;
            }
        }
    } else {
        // A release the window never heard (a grab taken elsewhere, his window hidden mid-drag)
        // would leave him hanging from the pointer for good: two frames running without a
        // button let him go as the release would.
        releasedFrames_ = pointerNow_.buttons == 0 ? releasedFrames_ + 1 : 0;
        // `letGo` puts him in the air, so the switch below already flies him in this same frame.
        if (releasedFrames_ >= 2) letGo();
    }

    ElfPose pose;
    if (now >= blinkAt) {
        pose.blink = now < blinkAt + 0.13;
        if (now >= blinkAt + 0.13) blinkAt = now + 2.4 + 3.6 * rng.unit();
    }
    // The shape he springs back to; 1 is his normal height. The handlers for the air and for
    // standing are given it as well.
    double target = 1;
    std::optional<double> zzz;
    switch (mode) {
    case Mode::held: hold(dt, now, pose); break;
    case Mode::air: fly(dt, now, pose, target); break;
    case Mode::stand: stand(dt, now, pose, target, zzz); break;
    case Mode::dazed: dazed(dt, now, pose); break;
    case Mode::climb: climb(dt, now, pose); break;
    case Mode::home: break;
    }
    // A handler may have ended the outing, and `goHome` has then already hidden the window and
    // presented that state. Going on would place him again.
    if (mode == Mode::home) return;

    if (waveUntil > now && mode == Mode::stand && act != Act::nap) {
        // Laid over the pose the handler gave, so he can wave while he walks or sits.
        pose.armRight = 2.35 + 0.34 * std::sin(13 * now);
        pose.mouth = 1;
    }
    // A fast flick of the pointer across him knocks him off.
    if ((mode == Mode::stand || mode == Mode::dazed || mode == Mode::climb) && pointerNow_.buttons == 0 &&
        handV.length() > 1500 && !trail.empty() && (trail.back().p - pos).length() <= 34)
        bonk(QPointF(0.35 * handV.x, 300));
    // A damped spring. The damping is under half of what would stop it without overshoot, so he
    // wobbles briefly after a landing. The speed is updated before the shape, which keeps the
    // spring steady at the longest `dt` of 0.05 s, and the clamp limits how flat or tall he gets.
    squashV += (-19 * squashV - 420 * (squash - target)) * dt;
    squash = std::clamp(squash + squashV * dt, 0.72, 1.18);
    const Shown now_{pose, turn, squash, zzz};
    // Assigned only on a difference, so a still elf does not announce a change every frame.
    // Placing and presenting go on regardless.
    if (!(now_ == shown())) shown = now_;
    place();
    present(now);
}

} // namespace tw
