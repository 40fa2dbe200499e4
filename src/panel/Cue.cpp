/*
 * Carries out the named cues. A cue first switches on the settings it relies on, then acts on the
 * engine, the snowman or the elf, at once or through timed actions on the main queue. Larger cues
 * are put together from smaller ones, so a change to `snow` or `pile` also changes the cues built
 * on them. The functions take their models as arguments, and the table behind `names` and `order`
 * hands them the shared ones when a cue runs. Timed actions hold those models by reference, so the
 * models must outlive the longest delay.
 */
#include "panel/Cue.h"

#include "app/Prefs.h"
#include "cabin/Cabin.h"
#include "cabin/ElfOut.h"
#include "elf/ElfStore.h"
#include "engine/Engine.h"
#include "panel/Director.h"
#include "platform/MainQueue.h"
#include "toys/Snowman.h"

#include <utility>
#include <vector>

namespace tw::Cue {

namespace {

// Writes only when the setting is off, so a cue run again with everything on stores nothing here.
void switchOn(Published<bool>& setting) {
    if (!setting()) setting = true;
}

// Schedules an action on the main queue; nothing cancels it.
void after(double seconds, std::function<void()> action) { MainQueue::shared().after(seconds, std::move(action)); }

// The piles are bound by reference, since the engine's own piles must gain the snow and not
// copies. Without a target display every pile matches.
void dust(Engine& engine, double amount) {
    for (auto& [id, pile] : engine.snow.piles)
        if (!engine.target || pile.screen == *engine.target) pile.dust(amount);
}

// Steps through the cases of an enum and wraps: of five cases, value 4 gives (4 + 1) % 5 = 0, the
// first again. The value serves as an index, so the enumerators must count from 0 without gaps, in
// the order of `allCases`.
template <class E>
E following(E value) {
    constexpr auto cases = allCases<E>();
    return cases[(static_cast<std::size_t>(value) + 1) % cases.size()];
}

} // namespace

void lights(Prefs& prefs) {
    switchOn(prefs.enabled);
    switchOn(prefs.lights);
}

void snow(Prefs& prefs, std::optional<SnowAmount> amount) {
    switchOn(prefs.enabled);
    switchOn(prefs.snow);
    switchOn(prefs.snowSettles);
    // No amount leaves the stored one alone; `pile` and `present` ask for snow this way without
    // changing how much falls.
    if (amount && *amount != prefs.snowAmount()) prefs.snowAmount = *amount;
}

// The style moves on even when the lights were off, so they come on already showing the next one.
void nextStyle(Prefs& prefs) {
    lights(prefs);
    prefs.style = following(prefs.style());
}

void nextPalette(Prefs& prefs) {
    lights(prefs);
    prefs.palette = following(prefs.palette());
}

void pile(Prefs& prefs, Engine& engine, double amount) {
    // Without falling, settling snow no new pile is made and the ones lying melt within seconds.
    snow(prefs, std::nullopt);
    // Twice `amount` is asked for in all: 0.6 gives 0.6 now, then 0.3 and 0.3.
    dust(engine, amount);
    after(0.15, [&engine, amount] { dust(engine, amount / 2); });
    after(0.5, [&engine, amount] { dust(engine, amount / 2); });
}

void plough(Prefs& prefs, Engine& engine) {
    // The last dusting of `pile` comes at 0.5 s, 0.2 s before the plough is asked for.
    pile(prefs, engine, 0.75);
    // Sent once the fresh snow lies; a burst of cues still sends one plough, the flag being one.
    after(0.7, [&engine] { sendPlough(engine); });
}

void sendPlough(Engine& engine) { engine.snow.plowSent = true; }

void present(Prefs& prefs, Engine& engine) {
    snow(prefs, std::nullopt);
    engine.dropPresent();
}

void santa(Prefs& prefs, Engine& engine) {
    switchOn(prefs.enabled);
    switchOn(prefs.santa);
    engine.santa.send();
}

void toggleLights(Prefs& prefs) {
    prefs.lights = !prefs.lights();
    // Turning the lights off leaves the master switch alone.
    if (prefs.lights()) switchOn(prefs.enabled);
}

void snowmanPiece(Prefs& prefs, Snowman& snowman) {
    switchOn(prefs.enabled);
    snowman.poke();
}

void snowmanHi(Snowman& snowman) { snowman.cheer(QStringLiteral("Ho ho ho!")); }

void snowmanStartOver(Snowman& snowman) { snowman.startOver(); }

void buildSnowman(Prefs& prefs, Snowman& snowman) {
    switchOn(prefs.enabled);
    switchOn(prefs.snowman);
    double first = 0.2;
    // Only a complete snowman starts over; a half-built one keeps his pieces and is built on from
    // there.
    if (snowman.stage() >= Snowman::complete) {
        snowmanStartOver(snowman);
        // The knock-down's 0.3 s, then a pause before the first piece.
        first = 0.9;
    }
    // All ten steps are queued now, at 0.2, 0.75 and so on to 0.2 + 0.55 * 9 = 5.15 s, or from 0.9
    // to 5.85 s after a knock-down.
    for (int i = 0; i < 10; ++i)
        after(first + 0.55 * i, [&snowman] {
            // The stage is read when the step runs, not when it is queued, so steps left over from
            // this or an overlapping build do nothing once he is complete.
            if (snowman.stage() < Snowman::complete) snowman.poke();
        });
}

void elf(Prefs& prefs, const ElfCalls& elf, ElfLife::Doing doing, double seconds, const std::optional<QString>& line) {
    switchOn(prefs.enabled);
    switchOn(prefs.cabin);
    elf.perform(doing, seconds, line);
}

// The parameter is named `calls` because `elf` would hide the function called below.
void elfSays(Prefs& prefs, const ElfCalls& calls) {
    const QString line = calls.line();
    elf(prefs, calls, ElfLife::Doing::wave, 1.6, line);
}

void elfOut(Prefs& prefs, const ElfCalls& elf) {
    switchOn(prefs.enabled);
    switchOn(prefs.cabin);
    elf.goOut();
}

// Asks where he is first, so callers such as `reset` need not know.
void callHome(const ElfCalls& elf) {
    if (elf.outdoors()) elf.goHome();
}

void reset(Engine& engine, Snowman& snowman, const ElfCalls& elf) {
    engine.snow.reset();
    snowmanStartOver(snowman);
    callHome(elf);
}

void everything(Prefs& prefs, Engine& engine, Snowman& snowman, const ElfCalls& calls) {
    lights(prefs);
    snow(prefs, SnowAmount::snowy);
    // The elf's dance would switch the cabin on too, but only at 2.4 s; here it stands from the
    // start.
    switchOn(prefs.cabin);
    // Passes no amount on to `snow`, so the snowy amount set above stays.
    pile(prefs, engine, 0.6);
    after(0.6, [&prefs, &engine] { santa(prefs, engine); });
    after(1.8, [&prefs, &engine] { present(prefs, engine); });
    // `calls` is copied, since the table passes a temporary that is gone long before 2.4 s; the
    // models are captured by reference.
    after(2.4, [&prefs, calls] { elf(prefs, calls, ElfLife::Doing::dance, 9); });
    // Whether he greets or is built is settled at 3 s, by his stage then. A build started here
    // makes its last step at 3 + 5.15 = 8.15 s, after the plough.
    after(3.0, [&prefs, &snowman] {
        if (snowman.stage() >= Snowman::complete)
            snowmanHi(snowman);
        else
            buildSnowman(prefs, snowman);
    });
    after(6.5, [&engine] { sendPlough(engine); });
}

// Each call looks up the shared objects when it is made, so copies hold no state, and a new name
// for the elf shows in his next line.
ElfCalls ElfCalls::shared() {
    return ElfCalls{
        [](ElfLife::Doing doing, double seconds, const std::optional<QString>& line) {
            Cabin::shared().life.perform(doing, seconds, line);
        },
        [] { return Cabin::shared().life.line(ElfStore::shared().look().name); },
        [] { Cabin::shared().life.goOut(); },
        [] { return ElfOut::shared().mode != ElfOut::Mode::home; },
        [] { ElfOut::shared().goHome(0, std::nullopt, false); },
    };
}

namespace {

using Row = std::pair<const char*, Action>;

// The one list of the cues, in the order they are listed to the user; the table and its order
// are both made from it.
const std::vector<Row>& rows() {
    // Built once, at first use. The small getters defer the lookup of the shared models until a
    // cue runs, so building the list touches none of them.
    static const std::vector<Row> list = [] {
        auto prefs = [] () -> Prefs& { return Prefs::shared(); };
        auto engine = [] () -> Engine& { return Engine::shared(); };
        auto snowman = [] () -> Snowman& { return Snowman::shared(); };
        // Copies the activity and its length into the action, as both arguments are gone by the
        // time it runs.
        auto elfAt = [=](ElfLife::Doing doing, double seconds) -> Action {
            return [=] { elf(prefs(), ElfCalls::shared(), doing, seconds); };
        };
        using D = ElfLife::Doing;
        return std::vector<Row>{
            {"everything", [=] { everything(prefs(), engine(), snowman(), ElfCalls::shared()); }},
            {"santa", [=] { santa(prefs(), engine()); }},
            {"plough", [=] { plough(prefs(), engine()); }},
            {"reset", [=] { reset(engine(), snowman(), ElfCalls::shared()); }},
            {"snow", [=] { snow(prefs(), std::nullopt); }},
            {"flurries", [=] { snow(prefs(), SnowAmount::light); }},
            {"snowfall", [=] { snow(prefs(), SnowAmount::snowy); }},
            {"blizzard", [=] { snow(prefs(), SnowAmount::blizzard); }},
            // Falling snow stops; what lies stays.
            {"nosnow", [=] { prefs().snow = false; }},
            {"pile", [=] { pile(prefs(), engine(), 0.7); }},
            {"present", [=] { present(prefs(), engine()); }},
            // Every flake, pile and ball goes; no setting changes, so snow that falls keeps falling.
            {"clear", [=] { engine().snow.reset(); }},
            {"snowman", [=] { buildSnowman(prefs(), snowman()); }},
            {"snowmanpiece", [=] { snowmanPiece(prefs(), snowman()); }},
            {"snowmanhi", [=] { snowmanHi(snowman()); }},
            {"hat", [=] { snowman().nextHat(); }},
            {"scarf", [=] { snowman().nextScarf(); }},
            {"snowmanreset", [=] { snowmanStartOver(snowman()); }},
            {"wave", elfAt(D::wave, 1.6)},
            {"dance", elfAt(D::dance, 9)},
            {"cheer", elfAt(D::cheer, 2.5)},
            {"sweep", elfAt(D::sweep, 7)},
            {"cocoa", elfAt(D::cocoa, 6)},
            {"talk", [=] { elfSays(prefs(), ElfCalls::shared()); }},
            {"out", [=] { elfOut(prefs(), ElfCalls::shared()); }},
            {"home", [] { callHome(ElfCalls::shared()); }},
            {"lights", [=] { toggleLights(prefs()); }},
            {"style", [=] { nextStyle(prefs()); }},
            {"colors", [=] { nextPalette(prefs()); }},
            {"director", [] { Director::shared().show(); }},
        };
    }();
    return list;
}

} // namespace

const Table& names() {
    static const Table table = [] {
        Table t;
        // A name listed twice would keep its later action here, yet stand twice in `order()`.
        for (const auto& [name, action] : rows()) t.insert(QString::fromLatin1(name), action);
        return t;
    }();
    return table;
}

// A hash keeps no order, so the listing order needs this list of its own.
const QStringList& order() {
    static const QStringList list = [] {
        QStringList l;
        for (const auto& row : rows()) l << QString::fromLatin1(row.first);
        return l;
    }();
    return list;
}

} // namespace tw::Cue
