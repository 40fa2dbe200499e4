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
// Only what a report reads is kept, each part bounded (`kept`): a player may announce properties
// of any name and size, as often as it likes, for as long as it runs.
class PlayerCache {
public:
    // The longest text kept: a title, an album, the artists joined, an artwork address.
    static constexpr qsizetype maxText = 1 << 13;
    // The longest track id kept.
    static constexpr qsizetype maxTrackId = 1024;
    // The longest playback status kept.
    static constexpr qsizetype maxStatus = 32;
    // At most this many artists of a list are read.
    static constexpr qsizetype maxArtists = 64;

    // Of a Player property map (`Metadata` already a plain map), `PlaybackStatus`, `Metadata` and
    // `Position` only, of their types: texts cut to the bounds above (an artwork address that
    // does not fit is dropped, a cut one would name another file), numbers as given, the
    // metadata's own entries only those a report reads, a track id as text. A report of the
    // kept map reads the same as one of the whole map.
    static QVariantMap kept(const QVariantMap& properties);
    // Whether a value is a number of one of the types a player may give (finite or not).
    static bool isNumber(const QVariant& value);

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
    // A full answer (`GetAll`) replaces the cache (what of it is kept).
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
