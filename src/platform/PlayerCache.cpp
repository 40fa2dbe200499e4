#include "platform/PlayerCache.h"

namespace tw {

void PlayerCache::setOwner(const QString& name, const QString& owner) {
    if (owner.isEmpty()) {
        entries_.erase(name);
        return;
    }
    auto it = entries_.find(name);
    if (it == entries_.end()) {
        if (int(entries_.size()) >= maxPlayers) return;
        entries_[name] = Entry{owner, {}};
    } else if (it->second.owner != owner) {
        it->second = Entry{owner, {}};
    }
}

QString PlayerCache::owner(const QString& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? QString() : it->second.owner;
}

QStringList PlayerCache::names() const {
    QStringList out;
    for (const auto& [name, entry] : entries_) out << name;
    return out;
}

QStringList PlayerCache::namesOwnedBy(const QString& owner) const {
    QStringList out;
    if (owner.isEmpty()) return out;
    for (const auto& [name, entry] : entries_)
        if (entry.owner == owner) out << name;
    return out;
}

std::optional<QVariantMap> PlayerCache::merge(const QString& name, const QString& sender, const QVariantMap& changed,
                                              const QStringList& invalidated) {
    auto it = entries_.find(name);
    if (it == entries_.end() || sender.isEmpty() || it->second.owner != sender) return std::nullopt;
    QVariantMap& cached = it->second.properties;
    for (auto c = changed.begin(); c != changed.end(); ++c) cached.insert(c.key(), c.value());
    for (const QString& key : invalidated) cached.remove(key);
    static const QString status = QStringLiteral("PlaybackStatus");
    static const QString metadata = QStringLiteral("Metadata");
    // An invalidated property comes with no value: the caller fetches it, and the fetch reports.
    if (!changed.contains(status) && !changed.contains(metadata)) return std::nullopt;
    return cached;
}

void PlayerCache::replace(const QString& name, const QVariantMap& properties) {
    auto it = entries_.find(name);
    if (it != entries_.end()) it->second.properties = properties;
}

QVariantMap PlayerCache::properties(const QString& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? QVariantMap() : it->second.properties;
}

} // namespace tw
