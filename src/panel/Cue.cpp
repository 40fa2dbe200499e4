#include "panel/Cue.h"

#include "app/Prefs.h"
#include "cabin/Cabin.h"
#include "elf/ElfStore.h"
#include "engine/Engine.h"
#include "platform/MainQueue.h"

namespace tw::Cue {

namespace {

void switchOn(Published<bool>& setting) {
    if (!setting()) setting = true;
}

// Schedules an action on the main queue; nothing cancels it.
void after(double seconds, std::function<void()> action) { MainQueue::shared().after(seconds, std::move(action)); }

void dust(Engine& engine, double amount) {
    for (auto& [id, pile] : engine.snow.piles)
        if (!engine.target || pile.screen == *engine.target) pile.dust(amount);
}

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
    if (amount && *amount != prefs.snowAmount()) prefs.snowAmount = *amount;
}

void nextStyle(Prefs& prefs) {
    lights(prefs);
    prefs.style = following(prefs.style());
}

void nextPalette(Prefs& prefs) {
    lights(prefs);
    prefs.palette = following(prefs.palette());
}

void pile(Engine& engine, double amount) {
    dust(engine, amount);
    after(0.15, [&engine, amount] { dust(engine, amount / 2); });
    after(0.5, [&engine, amount] { dust(engine, amount / 2); });
}

void plough(Prefs& prefs, Engine& engine) {
    snow(prefs, std::nullopt);
    pile(engine, 0.75);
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

void elf(Prefs& prefs, ElfLife& life, ElfLife::Doing doing, double seconds, const std::optional<QString>& line) {
    switchOn(prefs.enabled);
    switchOn(prefs.cabin);
    life.perform(doing, seconds, line);
}

void elfSays(Prefs& prefs, ElfLife& life, const QString& name) {
    const QString line = life.line(name);
    elf(prefs, life, ElfLife::Doing::wave, 1.6, line);
}

const Table& names() {
    static const Table table{
        {QStringLiteral("snow"), [] { snow(Prefs::shared(), std::nullopt); }},
        {QStringLiteral("flurries"), [] { snow(Prefs::shared(), SnowAmount::light); }},
        {QStringLiteral("snowfall"), [] { snow(Prefs::shared(), SnowAmount::snowy); }},
        {QStringLiteral("blizzard"), [] { snow(Prefs::shared(), SnowAmount::blizzard); }},
        // Falling snow stops; what lies stays.
        {QStringLiteral("nosnow"), [] { Prefs::shared().snow = false; }},
        {QStringLiteral("pile"), [] { pile(Engine::shared(), 0.7); }},
        {QStringLiteral("plough"), [] { plough(Prefs::shared(), Engine::shared()); }},
        {QStringLiteral("present"), [] { present(Prefs::shared(), Engine::shared()); }},
        {QStringLiteral("santa"), [] { santa(Prefs::shared(), Engine::shared()); }},
        // Every flake, pile and ball goes; no setting changes, so snow that falls keeps falling.
        {QStringLiteral("clear"), [] { Engine::shared().snow.reset(); }},
        // The elf at home, where he stands.
        {QStringLiteral("wave"), [] { elf(Prefs::shared(), Cabin::shared().life, ElfLife::Doing::wave, 1.6, std::nullopt); }},
        {QStringLiteral("dance"), [] { elf(Prefs::shared(), Cabin::shared().life, ElfLife::Doing::dance, 9, std::nullopt); }},
        {QStringLiteral("cheer"), [] { elf(Prefs::shared(), Cabin::shared().life, ElfLife::Doing::cheer, 2.5, std::nullopt); }},
        {QStringLiteral("sweep"), [] { elf(Prefs::shared(), Cabin::shared().life, ElfLife::Doing::sweep, 7, std::nullopt); }},
        {QStringLiteral("cocoa"), [] { elf(Prefs::shared(), Cabin::shared().life, ElfLife::Doing::cocoa, 6, std::nullopt); }},
        {QStringLiteral("talk"), [] { elfSays(Prefs::shared(), Cabin::shared().life, ElfStore::shared().look().name); }},
        {QStringLiteral("lights"), [] { toggleLights(Prefs::shared()); }},
        {QStringLiteral("style"), [] { nextStyle(Prefs::shared()); }},
        {QStringLiteral("colors"), [] { nextPalette(Prefs::shared()); }},
    };
    return table;
}

} // namespace tw::Cue
