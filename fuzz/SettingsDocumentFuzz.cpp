// The settings document as it comes from disk: bytes -> the JSON store's parse (out-of-range
// numbers nulled, the rest as Qt reads it) -> the typed settings (Prefs reading every key after
// the migration) -> saved -> read back. Holds: nothing non-finite comes out of a typed read, what
// was read is what a save writes back, and bytes Qt takes as they are pass the number pre-pass
// untouched (the pre-pass is also idempotent).
#include "app/Prefs.h"
#include "platform/linux/JsonFileDefaults.h"
#include "platform/linux/StoreJson.h"
#include "platform/memory/Memory.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace tw;

namespace {

void require(bool holds) {
    if (!holds) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    // Log lines (a failed login item, say) go nowhere.
    static MemoryLog log;
    Log::install(&log);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const QByteArray nulled = StoreJson::nullOutOfRangeNumbers(bytes);
    require(StoreJson::nullOutOfRangeNumbers(nulled) == nulled);
    QJsonParseError error{};
    QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError) require(nulled == bytes);

    const JsonFileDefaults::Parsed parsed = JsonFileDefaults::parse(bytes);
    require(parsed.values.has_value() == parsed.error.isEmpty());
    if (!parsed.values) return 0;

    // What was read is what a save writes back.
    const QJsonObject& values = *parsed.values;
    const auto again = JsonFileDefaults::parse(JsonFileDefaults::serialize(values));
    require(again.values && *again.values == values);

    MemoryDefaults defaults;
    for (auto it = values.begin(); it != values.end(); ++it) defaults.set(it.key(), it.value());
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (auto n = defaults.number(it.key())) require(std::isfinite(*n));
        const long long whole = defaults.integerValue(it.key());
        require(whole >= -9'200'000'000'000'000'000LL && whole <= 9'200'000'000'000'000'000LL);
    }

    const bool migrates = defaults.integerValue(QStringLiteral("prefsVersion")) <= 1;
    MemoryLoginItem login;
    Prefs prefs(defaults, login);
    require(std::isfinite(prefs.brightness()) && std::isfinite(prefs.swing()));
    require(defaults.integerValue(QStringLiteral("prefsVersion")) >= 2);
    // The migration's own rules hold after it, whatever was stored.
    if (migrates) {
        if (auto swing = defaults.number(QStringLiteral("swing"))) require(*swing <= 0.4);
        if (auto brightness = defaults.number(QStringLiteral("brightness"))) require(*brightness <= 1.1);
        require(defaults.string(QStringLiteral("drape")) != QStringLiteral("drape"));
    }
    // Assigning every setting what it read and saving gives a document that reads back the same.
    prefs.brightness = prefs.brightness();
    prefs.swing = prefs.swing();
    prefs.style = prefs.style();
    prefs.snow = prefs.snow();
    const QJsonObject after = defaults.all();
    const auto saved = JsonFileDefaults::parse(JsonFileDefaults::serialize(after));
    require(saved.values && *saved.values == after);
    return 0;
}
