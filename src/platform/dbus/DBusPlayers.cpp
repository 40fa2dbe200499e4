/*
 * Follows the media players on the session bus and sends them commands. Listening subscribes to
 * the signals first and then asks the bus daemon for the names already there; both routes end in
 * seen(), which records each name's owner in the cache and reports arrivals and departures.
 * Property signals are matched to players by their sender, merged into the cache and reported,
 * while values that were only invalidated are fetched anew. Requests to players go through call()
 * and answer later from the event loop; only the questions to the daemon block.
 */
#include "platform/dbus/DBusPlayers.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QStandardPaths>

#include <gio/gio.h>

#include <cmath>

namespace tw {

namespace {

const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
// Calls to the bus daemon itself (names and owners).
constexpr int daemonTimeoutMs = 2000;

// The prefix is 23 characters long, so a name needs at least 24 to name a player, and the bare
// prefix is refused. D-Bus itself allows names of at most 255.
bool isPlayer(const QString& name) { return name.startsWith(prefix) && name.size() > prefix.size() && name.size() < 256; }

QVariantMap metadata(const QDBusArgument& arg) {
    QVariantMap out;
    // The signature is tested before extracting, since the stream operator reads the type it is
    // told to and not the one that is there.
    if (arg.currentSignature() != QLatin1String("a{sv}")) return out;
    QVariantMap raw;
    arg >> raw;
    for (auto it = raw.begin(); it != raw.end(); ++it) {
        const QVariant& v = it.value();
        if (v.userType() != qMetaTypeId<QDBusArgument>()) {
            out.insert(it.key(), v);
            continue;
        }
        const QDBusArgument inner = v.value<QDBusArgument>();
        // Other values still in wire form, such as arrays of structures, match nothing here and so
        // are left out.
        if (inner.currentSignature() == QLatin1String("as")) {
            QStringList list;
            inner >> list;
            out.insert(it.key(), list);
        }
    }
    return out;
}

} // namespace

// Example: from a Metadata that is a string, a PlaybackStatus that is the number 3 and a Rate of
// 1.0, only Rate comes through.
QVariantMap DBusPlayers::plain(const QVariantMap& properties) {
    QVariantMap out;
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        const QVariant& v = it.value();
        if (it.key() == QLatin1String("Metadata")) {
            if (v.userType() == qMetaTypeId<QDBusArgument>()) {
                const QDBusArgument arg = v.value<QDBusArgument>();
                // Tested here although metadata() tests it too: there a wrong type gives an empty
                // map, and inserting that would read as a track without details instead of as no
                // change.
                if (arg.currentSignature() == QLatin1String("a{sv}")) out.insert(it.key(), metadata(arg));
            } else if (v.typeId() == QMetaType::QVariantMap) {
                out.insert(it.key(), v);
            }
        } else if (it.key() == QLatin1String("PlaybackStatus")) {
            if (v.typeId() == QMetaType::QString) out.insert(it.key(), v);
        } else if (v.userType() != qMetaTypeId<QDBusArgument>()) {
            out.insert(it.key(), v);
        }
    }
    return out;
}

void DBusPlayers::listen(Events events) {
    // Listening again starts over: the old subscriptions and cached players go first, so no signal
    // is connected twice.
    if (listening_) unlisten();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    events_ = std::move(events);
    listening_ = true;
    // Subscribing comes before listing the names: a player starting between the two steps would
    // otherwise be missed. One that turns up by both routes is reported once, because seen()
    // ignores an owner it already knows.
    bus.connect(busService, busPath, busService, QStringLiteral("NameOwnerChanged"), this,
                SLOT(ownerChanged(QString, QString, QString)));
    // Any sender: the owner check below decides which signals count.
    bus.connect(QString(), objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                SLOT(propertiesChanged(QDBusMessage)));
    bus.connect(QString(), objectPath, playerInterface, QStringLiteral("Seeked"), this, SLOT(seeked(QDBusMessage)));

    // The players already running. The bus daemon answers these itself, never a player.
    QDBusMessage list = QDBusMessage::createMethodCall(busService, busPath, busService, QStringLiteral("ListNames"));
    const QDBusMessage names = bus.call(list, QDBus::Block, daemonTimeoutMs);
    // Without a list the subscriptions still stand, so players that start later are found.
    if (names.type() != QDBusMessage::ReplyMessage || names.arguments().isEmpty()) return;
    for (const QString& name : names.arguments().first().toStringList()) {
        if (!isPlayer(name)) continue;
        QDBusMessage ask = QDBusMessage::createMethodCall(busService, busPath, busService, QStringLiteral("GetNameOwner"));
        ask << name;
        const QDBusMessage owner = bus.call(ask, QDBus::Block, daemonTimeoutMs);
        // A player that quit after the list was made gives an error reply here and is passed over.
        if (owner.type() == QDBusMessage::ReplyMessage && !owner.arguments().isEmpty())
            seen(name, owner.arguments().first().toString());
    }
}

void DBusPlayers::unlisten() {
    if (!listening_) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The arguments repeat those of the connects in listen(), because QtDBus finds the
    // subscription to remove by them; change both together.
    bus.disconnect(busService, busPath, busService, QStringLiteral("NameOwnerChanged"), this,
                   SLOT(ownerChanged(QString, QString, QString)));
    bus.disconnect(QString(), objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                   SLOT(propertiesChanged(QDBusMessage)));
    bus.disconnect(QString(), objectPath, playerInterface, QStringLiteral("Seeked"), this, SLOT(seeked(QDBusMessage)));
    listening_ = false;
    // The players are dropped without a `vanished` for each. Calls underway are not cancelled, but
    // an answer that arrives while not listening leaves the cache alone.
    events_ = {};
    cache_ = {};
    fetching_.clear();
}

QStringList DBusPlayers::running() const {
    if (!listening_) return {};
    return spotifyFirst(cache_.names());
}

// Empty until the player has answered fetchIdentity(), so a caller must cope with a running player
// that has no identity yet.
QString DBusPlayers::identity(const QString& name) const {
    auto it = identities_.find(name);
    return it == identities_.end() ? QString() : it->second;
}

// An empty `owner` means the name left the bus. When a name passes straight from :1.5 to :1.9, the
// old player is reported vanished and then the new one appeared, so nothing cached from the first
// carries over to the second.
void DBusPlayers::seen(const QString& name, const QString& owner) {
    const QString before = cache_.owner(name);
    if (before == owner) return;
    if (!before.isEmpty()) {
        // The cache changes before the event goes out, so a handler that asks back meets the new
        // state.
        cache_.setOwner(name, {});
        if (events_.vanished) events_.vanished(name);
    }
    if (owner.isEmpty()) {
        identities_.erase(name);
        return;
    }
    cache_.setOwner(name, owner);
    if (cache_.owner(name) != owner) return; // too many players
    fetchIdentity(name);
    if (events_.appeared) events_.appeared(name);
}

// The answer comes from the event loop, so `appeared` is reported before the identity is known.
void DBusPlayers::fetchIdentity(const QString& name) {
    QDBusMessage ask = QDBusMessage::createMethodCall(name, objectPath, propertiesInterface, QStringLiteral("Get"));
    ask << QStringLiteral("org.mpris.MediaPlayer2") << QStringLiteral("Identity");
    call(ask, 2.0, [this, name](bool ok, const QDBusMessage& reply) {
        if (!ok || reply.arguments().isEmpty() || !listening_) return;
        // Get wraps its value in a variant, hence the two steps. Only a string is accepted, and at
        // most 64 UTF-16 units of it are kept.
        const QVariant v = reply.arguments().first().value<QDBusVariant>().variant();
        if (v.typeId() == QMetaType::QString) identities_[name] = v.toString().left(64);
    });
}

// `oldOwner` is not needed: seen() compares with the owner in the cache.
void DBusPlayers::ownerChanged(const QString& name, const QString& oldOwner, const QString& newOwner) {
    if (!listening_ || !isPlayer(name)) return;
    seen(name, newOwner);
}

void DBusPlayers::propertiesChanged(const QDBusMessage& message) {
    if (!listening_) return;
    const QVariantList args = message.arguments();
    // The signal covers every interface of the object, and only the Player one matters here. Its
    // arguments are the interface, the changed values and the names of the invalidated ones.
    if (args.size() < 2 || args[0].toString() != playerInterface) return;
    const QVariantMap changed = plain(qdbus_cast<QVariantMap>(args[1]));
    QStringList invalidated;
    if (args.size() >= 3 && args[2].typeId() == QMetaType::QStringList) invalidated = args[2].toStringList();
    // The sender is a unique name such as :1.42, not the player's own name, so the cache
    // translates it. One connection may own several player names; a sender that owns none is
    // ignored.
    for (const QString& name : cache_.namesOwnedBy(message.service())) {
        if (auto merged = cache_.merge(name, message.service(), changed, invalidated); merged && events_.changed)
            events_.changed(name, *merged);
        if ((invalidated.contains(QLatin1String("PlaybackStatus")) || invalidated.contains(QLatin1String("Metadata"))) &&
            fetching_.insert(name).second) {
            // The new values came without their contents: fetch them, and the answer reports.
            // One fetch at a time: the answer carries whatever was invalidated meanwhile.
            getAll(name, 2.0, [this, name](bool ok, const QVariantMap& properties) {
                // Erased on failure too, or this player's invalidated values would never be
                // fetched again.
                fetching_.erase(name);
                if (ok && listening_ && events_.changed) events_.changed(name, properties);
            });
        }
    }
}

void DBusPlayers::seeked(const QDBusMessage& message) {
    if (!listening_) return;
    for (const QString& name : cache_.namesOwnedBy(message.service()))
        if (events_.seeked) events_.seeked(name);
}

// `timeout` is in seconds: 2.0 becomes 2000 ms. An error or a timeout also reaches `done`, with
// false. The watcher is a child of this object and the connection is bound to it, so `done` does
// not run once this object is destroyed.
void DBusPlayers::call(const QDBusMessage& message, double timeout,
                       std::function<void(bool, const QDBusMessage&)> done) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, int(std::lround(timeout * 1000))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
        // Deleted later because this runs inside the watcher's own signal, and the reply is still
        // read from it below.
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        done(reply.type() == QDBusMessage::ReplyMessage, reply);
    });
}

void DBusPlayers::getAll(const QString& name, double timeout, Answer done) {
    QDBusMessage ask = QDBusMessage::createMethodCall(name, objectPath, propertiesInterface, QStringLiteral("GetAll"));
    ask << playerInterface;
    call(ask, timeout, [this, name, done = std::move(done)](bool ok, const QDBusMessage& reply) {
        QVariantMap properties;
        if (ok && !reply.arguments().isEmpty())
            properties = PlayerCache::kept(plain(qdbus_cast<QVariantMap>(reply.arguments().first())));
        // Stored before `done` runs, so cache and answer agree. A failed call leaves the cached
        // values as they were and hands over an empty map.
        if (ok && listening_) cache_.replace(name, properties);
        done(ok, properties);
    });
}

// The answer tells only whether the player accepted the call; its map is always empty.
void DBusPlayers::command(const QString& name, const QString& method, double timeout, Answer done) {
    call(QDBusMessage::createMethodCall(name, objectPath, playerInterface, method), timeout,
         [done = std::move(done)](bool ok, const QDBusMessage&) { done(ok, {}); });
}

void DBusPlayers::openPlayer() {
    // Spotify's own entry when installed, else the desktop's default for audio; GIO splits the
    // entry's command into arguments itself, no shell is involved.
    GAppInfo* app = nullptr;
    GList* all = g_app_info_get_all();
    for (GList* it = all; it; it = it->next) {
        const char* id = g_app_info_get_id(G_APP_INFO(it->data));
        // Takes a reference of its own, because freeing the list below releases every entry. The
        // defaults further down also come with a reference for the caller, so the single unref at
        // the end fits each way of finding `app`.
        if (!app && id && qstrcmp(id, "spotify.desktop") == 0) app = G_APP_INFO(g_object_ref(it->data));
    }
    g_list_free_full(all, g_object_unref);
    if (!app) app = g_app_info_get_default_for_type("audio/mpeg", FALSE);
    if (!app) app = g_app_info_get_default_for_type("audio/ogg", FALSE);
    if (!app) return;
    g_app_info_launch(app, nullptr, nullptr, nullptr);
    g_object_unref(app);
}

} // namespace tw
