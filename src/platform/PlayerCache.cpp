/*
 * Holds the current owner and a trimmed copy of the Player properties for each followed bus name.
 * setOwner has to come first, since merge and replace ignore a name without an entry. Both pass
 * incoming maps through kept, which copies known keys of the expected types, so what properties
 * returns is already bounded. merge adds a partial change and tells whether a report is due, while
 * replace swaps the whole map. The shared state is entries_, which takes no lock.
 */
#include "platform/PlayerCache.h"

#include <QDBusObjectPath>

#include <algorithm>

namespace tw {

namespace {

const QString status = QStringLiteral("PlaybackStatus");
const QString metadata = QStringLiteral("Metadata");
const QString position = QStringLiteral("Position");

// An invalid result means the value is left out. Callers test isValid, so an empty string is still
// kept.
QVariant text(const QVariant& value, qsizetype max) {
    if (value.typeId() != QMetaType::QString) return {};
    return value.toString().left(max);
}

// Artists as a list, cut where their joining with ", " passes the text bound: the joined list
// begins as the whole one's does for as long as a report reads it.
QStringList artists(const QStringList& all) {
    QStringList out;
    qsizetype at = 0;
    for (const QString& artist : all) {
        if (out.size() >= PlayerCache::maxArtists || at >= PlayerCache::maxText) break;
        if (!out.isEmpty()) at += 2;
        // QString::left returns the whole string for a negative count, hence the floor at 0. After
        // a first artist of 8191 characters the separator brings the count to 8193, and the second
        // artist is added as an empty string.
        out << artist.left(std::max<qsizetype>(PlayerCache::maxText - at, 0));
        at += out.back().size();
    }
    return out;
}

QVariantMap keptMetadata(const QVariantMap& meta) {
    QVariantMap out;
    for (const char* key : {"xesam:title", "xesam:album"})
        if (QVariant v = text(meta.value(QLatin1String(key)), PlayerCache::maxText); v.isValid())
            out.insert(QLatin1String(key), v);
    const QVariant artist = meta.value(QStringLiteral("xesam:artist"));
    // A single text in place of a list is accepted below and stays a text; other types are
    // dropped.
    if (artist.typeId() == QMetaType::QStringList) out.insert(QStringLiteral("xesam:artist"), artists(artist.toStringList()));
    else if (QVariant v = text(artist, PlayerCache::maxText); v.isValid()) out.insert(QStringLiteral("xesam:artist"), v);
    if (const QVariant length = meta.value(QStringLiteral("mpris:length")); PlayerCache::isNumber(length))
        out.insert(QStringLiteral("mpris:length"), length);
    const QVariant id = meta.value(QStringLiteral("mpris:trackid"));
    // An object path and a plain text are both stored as text, so a reader meets one type.
    if (id.userType() == qMetaTypeId<QDBusObjectPath>())
        out.insert(QStringLiteral("mpris:trackid"), id.value<QDBusObjectPath>().path().left(PlayerCache::maxTrackId));
    else if (QVariant v = text(id, PlayerCache::maxTrackId); v.isValid())
        out.insert(QStringLiteral("mpris:trackid"), v);
    const QVariant art = meta.value(QStringLiteral("mpris:artUrl"));
    if (art.typeId() == QMetaType::QString && art.toString().size() <= PlayerCache::maxText)
        out.insert(QStringLiteral("mpris:artUrl"), art);
    return out;
}

} // namespace

bool PlayerCache::isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QVariantMap PlayerCache::kept(const QVariantMap& properties) {
    QVariantMap out;
    if (QVariant v = text(properties.value(status), maxStatus); v.isValid()) out.insert(status, v);
    // An empty metadata map is inserted too, so merge counts it as a change and the old track's
    // entries go.
    if (const QVariant meta = properties.value(metadata); meta.typeId() == QMetaType::QVariantMap)
        out.insert(metadata, keptMetadata(meta.toMap()));
    if (const QVariant p = properties.value(position); isNumber(p)) out.insert(position, p);
    return out;
}

void PlayerCache::setOwner(const QString& name, const QString& owner) {
    if (owner.isEmpty()) {
        // Drops the cached properties along with the owner and frees a place under maxPlayers.
        entries_.erase(name);
        return;
    }
    auto it = entries_.find(name);
    if (it == entries_.end()) {
        // Only new names are refused at the limit; known ones can still change owner. A refused
        // name has no entry until setOwner is called for it again when there is room.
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
    const QVariantMap news = kept(changed);
    // Replaces whole values: a new Metadata map takes the place of the old one, so a title the new
    // track lacks does not linger.
    for (auto c = news.begin(); c != news.end(); ++c) cached.insert(c.key(), c.value());
    // Runs after the inserts, so a key both changed and invalidated ends up absent.
    for (const QString& key : invalidated) cached.remove(key);
    // An invalidated property comes with no value: the caller fetches it, and the fetch reports.
    if (!news.contains(status) && !news.contains(metadata)) return std::nullopt;
    // The whole cached map, not just the change. A change of Position alone is stored but does not
    // get this far.
    return cached;
}

void PlayerCache::replace(const QString& name, const QVariantMap& properties) {
    auto it = entries_.find(name);
    // The owner stays; a property missing from the answer is gone from the cache.
    if (it != entries_.end()) it->second.properties = kept(properties);
}

QVariantMap PlayerCache::properties(const QString& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? QVariantMap() : it->second.properties;
}

} // namespace tw
