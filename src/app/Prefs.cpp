#include "app/Prefs.h"

#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/LoginItem.h"

#include <string_view>

namespace tw {

namespace {

// Beside the key table below: a stored number is held to the range its control gives it, so
// that a hand-edited or damaged settings file cannot swing the bulbs off the screen or make them
// glow beyond what the panel offers. Assignments are not held to it.
constexpr Prefs::NumberRange numberRanges[] = {
    {"brightness", 0.4, 1.3}, // the "Glow" slider
    {"swing", 0.0, 1.0},      // the "Swing" slider
};

consteval const Prefs::NumberRange& rangeOf(std::string_view key) {
    for (const Prefs::NumberRange& r : numberRanges)
        if (key == r.key) return r;
    throw "a numeric setting without a range";
}

} // namespace

Prefs::Prefs(Defaults& defaults, LoginItem& loginItem) : d(defaults), loginItem_(loginItem) {
    migrate(d);
    // "dockLook" alone is not registered: an absent value means the default look.
    d.registerDefaults(QJsonObject{
        {"enabled", true},      {"style", "classic"},    {"palette", "classic"},   {"rhythm", "twinkle"},
        {"drape", "swags"},     {"brightness", 1.0},     {"swing", 0.4},           {"lights", true},
        {"windowLights", true}, {"frontOnly", true},     {"dock", true},           {"breeze", true},
        {"snow", false},        {"snowAmount", "light"}, {"snowSettles", true},    {"snowBehind", false},
        {"snowPlow", true},     {"santa", true},         {"recordPlayer", true},   {"snowman", true},
        {"cabin", true},        {"notesCard", true},     {"clockCard", true},      {"adventCard", true},
        {"clockHands", false},  {"welcomed", false},
    });

    bindBool(enabled, "enabled");
    bindEnum(style, "style", BulbStyle::classic);
    bindEnum(palette, "palette", Palette::classic);
    bindEnum(rhythm, "rhythm", Rhythm::twinkle);
    bindEnum(drape, "drape", Drape::swags);
    bindDouble(brightness, rangeOf("brightness"));
    bindDouble(swing, rangeOf("swing"));
    bindBool(lights, "lights");
    bindBool(windowLights, "windowLights");
    bindBool(frontOnly, "frontOnly");
    bindBool(dock, "dock");
    bindEnum(dockLook, "dockLook", DockLook::lumvine);
    bindBool(breeze, "breeze");
    bindBool(snow, "snow");
    bindEnum(snowAmount, "snowAmount", SnowAmount::light);
    bindBool(snowSettles, "snowSettles");
    bindBool(snowBehind, "snowBehind");
    bindBool(snowPlow, "snowPlow");
    bindBool(santa, "santa");
    bindBool(recordPlayer, "recordPlayer");
    bindBool(snowman, "snowman");
    bindBool(cabin, "cabin");
    bindBool(notes, "notesCard");
    bindBool(clock, "clockCard");
    bindBool(advent, "adventCard");
    bindBool(clockHands, "clockHands");
    bindBool(welcomed, "welcomed");

    readLoginItem();
    openAtLogin.setWillChange(&willChange);
    openAtLogin.didSet = [this](const bool& old) { loginItemChanged(old); };
}

Prefs& Prefs::shared() {
    static Prefs prefs(Defaults::shared(), LoginItem::shared());
    return prefs;
}

void Prefs::bindBool(Published<bool>& property, const char* key) {
    const QString k = QString::fromLatin1(key);
    property.setQuietly(d.boolValue(k));
    property.setWillChange(&willChange);
    property.didSet = [this, &property, k](const bool&) { d.set(k, property()); };
}

void Prefs::bindDouble(Published<double>& property, const NumberRange& range) {
    const QString k = QString::fromLatin1(range.key);
    property.setQuietly(d.doubleValue(k, range.low, range.high));
    property.setWillChange(&willChange);
    property.didSet = [this, &property, k](const double&) { d.set(k, property()); };
}

template <class E>
void Prefs::bindEnum(Published<E>& property, const char* key, E fallback) {
    const QString k = QString::fromLatin1(key);
    std::optional<E> stored;
    if (auto raw = d.string(k)) stored = fromRaw<E>(*raw);
    property.setQuietly(stored.value_or(fallback));
    property.setWillChange(&willChange);
    property.didSet = [this, &property, k](const E&) { d.set(k, rawValue(property())); };
}

void Prefs::migrate(Defaults& d) {
    if (d.integerValue(QStringLiteral("prefsVersion")) > 1) return;
    const QJsonValue swingValue = d.stored(QStringLiteral("swing"));
    if (swingValue.isDouble() && swingValue.toDouble() > 0.4) d.set(QStringLiteral("swing"), 0.4);
    const QJsonValue drapeValue = d.stored(QStringLiteral("drape"));
    if (drapeValue.isString() && drapeValue.toString() == QLatin1String("drape"))
        d.set(QStringLiteral("drape"), QStringLiteral("swags"));
    // Too bright a glow falls back to the standard 1.0, not to the 1.1 limit.
    const QJsonValue brightnessValue = d.stored(QStringLiteral("brightness"));
    if (brightnessValue.isDouble() && brightnessValue.toDouble() > 1.1) d.set(QStringLiteral("brightness"), 1.0);
    d.set(QStringLiteral("prefsVersion"), 2);
}

void Prefs::readLoginItem() { openAtLogin.setQuietly(loginItem_.status() == LoginItem::Status::enabled); }

void Prefs::loginItemChanged(bool old) {
    const bool wanted = openAtLogin();
    if (wanted == old) return;
    const auto error = wanted ? loginItem_.enable() : loginItem_.disable();
    if (!error) return;
    logLine(QStringLiteral("login item change failed: ") + *error);
    // An ordinary assignment: it publishes, and asks the service again if the state it reports
    // differs from what failed.
    openAtLogin = loginItem_.status() == LoginItem::Status::enabled;
}

} // namespace tw
