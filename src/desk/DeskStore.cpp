/*
 * Gives typed reads over one generic lookup, and backs that lookup with the program's settings.
 */
#include "desk/DeskStore.h"

#include "platform/Defaults.h"

namespace tw {

std::optional<QJsonObject> DeskStore::dictionary(const QString& key) const {
    const std::optional<QJsonValue> v = object(key);
    // A value of another type, JSON null included, reads as if nothing were stored.
    if (!v || !v->isObject()) return std::nullopt;
    return v->toObject();
}

std::optional<QJsonArray> DeskStore::array(const QString& key) const {
    const std::optional<QJsonValue> v = object(key);
    if (!v || !v->isArray()) return std::nullopt;
    return v->toArray();
}

std::optional<QJsonValue> SettingsDeskStore::object(const QString& key) const {
    const QJsonValue v = Defaults::shared().stored(key);
    if (v.isUndefined()) return std::nullopt;
    return v;
}

void SettingsDeskStore::set(const std::optional<QJsonValue>& value, const QString& key) {
    // An undefined value is treated as none and removes the key, matching `object`, which reports
    // undefined as nothing stored.
    if (value && !value->isUndefined())
        Defaults::shared().set(key, *value);
    else
        Defaults::shared().remove(key);
}

} // namespace tw
