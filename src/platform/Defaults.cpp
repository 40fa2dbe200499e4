/*
 * Reads settings in two layers: the stored document, which a subclass supplies, and then the
 * values held in registered_. The typed readers share one template, typed, which takes a type
 * check and a conversion and tries them on each layer in turn. The double and integer readers
 * build on number and turn absence into 0.
 */
#include "platform/Defaults.h"

#include <algorithm>
#include <cmath>

namespace tw {

void Defaults::registerDefaults(const QJsonObject& values) {
    for (auto it = values.begin(); it != values.end(); ++it) registered_.insert(it.key(), it.value());
}

QJsonValue Defaults::value(const QString& key) const {
    QJsonValue v = stored(key);
    // A stored JSON null is not undefined, so it is returned here and hides the registered value;
    // the typed readers pass over it.
    if (!v.isUndefined()) return v;
    return registered_.value(key);
}

template <class T, class Check, class Get>
std::optional<T> Defaults::typed(const QString& key, Check check, Get get) const {
    QJsonValue v = stored(key);
    if (check(v)) return get(v);
    v = registered_.value(key);
    if (check(v)) return get(v);
    return std::nullopt;
}

std::optional<bool> Defaults::boolean(const QString& key) const {
    return typed<bool>(key, [](const QJsonValue& v) { return v.isBool(); },
                       [](const QJsonValue& v) { return v.toBool(); });
}

std::optional<double> Defaults::number(const QString& key) const {
    // A stored NaN or infinity cannot come from JSON, but guard anyway: it is no usable number.
    return typed<double>(key, [](const QJsonValue& v) { return v.isDouble() && std::isfinite(v.toDouble()); },
                         [](const QJsonValue& v) { return v.toDouble(); });
}

std::optional<QString> Defaults::string(const QString& key) const {
    return typed<QString>(key, [](const QJsonValue& v) { return v.isString(); },
                          [](const QJsonValue& v) { return v.toString(); });
}

double Defaults::doubleValue(const QString& key, double low, double high) const {
    // Needs low <= high, as std::clamp does. Absence becomes 0 before the clamp, so with [0.5, 2]
    // a missing key reads as 0.5.
    return std::clamp(doubleValue(key), low, high);
}

long long Defaults::integerValue(const QString& key) const {
    double d = number(key).value_or(0.0);
    // Clamp before converting: a huge stored number must not overflow the conversion.
    if (d >= 9.2e18) return 9'200'000'000'000'000'000LL;
    if (d <= -9.2e18) return -9'200'000'000'000'000'000LL;
    // Drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<long long>(d);
}

} // namespace tw
