/*
 * Keeps JSON values in one in-memory object, where setting nothing or an undefined value removes
 * the key.
 */
#include "cli/ScratchStore.h"

namespace tw {

std::optional<QJsonValue> ScratchStore::object(const QString& key) const {
    // A missing key reads as undefined, whereas a stored JSON null is returned as a value.
    const QJsonValue v = values.value(key);
    if (v.isUndefined()) return std::nullopt;
    return v;
}

void ScratchStore::set(const std::optional<QJsonValue>& value, const QString& key) {
    if (value && !value->isUndefined())
        values.insert(key, *value);
    else
        values.remove(key);
}

} // namespace tw
