#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <optional>

namespace tw {

// What is known of each MPRIS player on the bus: the connection that owns its name and its
// cached Player properties. Signals are often partial, so each is merged into the cache; only the
// owner's signals count, because any connection may send a signal with any path and interface.
class PlayerCache {
public:
    // The name's owner became `owner` (empty: none). A new owner starts with an empty cache.
    void setOwner(const QString& name, const QString& owner);
    QString owner(const QString& name) const;
    QStringList names() const;

    // A `PropertiesChanged` of org.mpris.MediaPlayer2.Player from connection `sender`, which the
    // bus routed for `name`: merged into the cache when `sender` owns the name. The merged
    // properties when `PlaybackStatus` or `Metadata` changed (a report is due), else nothing.
    // Properties named invalidated are dropped from the cache; the caller fetches them.
    std::optional<QVariantMap> merge(const QString& name, const QString& sender, const QVariantMap& changed,
                                     const QStringList& invalidated);
    // A full answer (`GetAll`) replaces the cache.
    void replace(const QString& name, const QVariantMap& properties);
    QVariantMap properties(const QString& name) const;

    // Every name whose owner is `owner` (a signal carries the sender's unique name only).
    QStringList namesOwnedBy(const QString& owner) const;

    // At most this many players are followed: the bus is outside input.
    static constexpr int maxPlayers = 64;

private:
    struct Entry {
        QString owner;
        QVariantMap properties;
    };
    std::map<QString, Entry> entries_;
};

} // namespace tw
