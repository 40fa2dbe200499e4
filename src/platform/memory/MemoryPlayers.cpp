/*
 * Simulates media players and web requests whose answers wait in a queue until the test releases
 * them. Each request is logged and put in `pending`; `answer` settles the oldest player call,
 * `answerAll` empties the web queue. Players may be added before `listen`, which then loads their
 * owners into the cache; from then until `unlisten`, additions, removals and signals reach both
 * the cache and the events.
 */
#include "platform/memory/MemoryPlayers.h"

#include <QDBusObjectPath>

namespace tw {

void MemoryPlayers::listen(Events events) {
    events_ = std::move(events);
    listening_ = true;
    for (const auto& [name, player] : players_) cache_.setOwner(name, player.owner);
}

void MemoryPlayers::unlisten() {
    events_ = {};
    listening_ = false;
    // Pending calls stay queued; answering one later still calls its `done` but no longer fills
    // the cache.
    cache_ = {};
}

QStringList MemoryPlayers::running() const {
    if (!listening_) return {};
    QStringList names;
    for (const auto& [name, player] : players_) names << name;
    return spotifyFirst(names);
}

QString MemoryPlayers::identity(const QString& name) const {
    auto it = players_.find(name);
    return it == players_.end() ? QString() : it->second.identity;
}

void MemoryPlayers::getAll(const QString& name, double timeout, Answer done) {
    log << name + QStringLiteral(" GetAll");
    pending.push_back(Call{name, QStringLiteral("GetAll"), timeout, std::move(done)});
}

void MemoryPlayers::command(const QString& name, const QString& method, double timeout, Answer done) {
    log << name + QLatin1Char(' ') + method;
    pending.push_back(Call{name, method, timeout, std::move(done)});
}

bool MemoryPlayers::answer(bool ok) {
    if (pending.empty()) return false;
    // Taken off the queue before `done` runs, because `done` may ask for another call and so
    // change `pending`.
    Call call = std::move(pending.front());
    pending.pop_front();
    auto it = players_.find(call.name);
    // A player removed after the call was asked makes it fail, whatever the test passed.
    if (it == players_.end()) ok = false;
    QVariantMap properties;
    if (ok && call.method == QLatin1String("GetAll")) {
        properties = PlayerCache::kept(it->second.properties);
        if (listening_) cache_.replace(call.name, properties);
    }
    if (call.done) call.done(ok, properties);
    return true;
}

void MemoryPlayers::add(const QString& name, const QVariantMap& properties, const QString& owner,
                        const QString& identity) {
    // Without a given owner the first player gets ":1.1", the next ":1.2".
    const QString unique = owner.isEmpty() ? QStringLiteral(":1.%1").arg(++serial_) : owner;
    const bool had = players_.count(name) > 0;
    // Adding a known name again is heard as `vanished`, then `appeared`.
    if (had) remove(name);
    players_[name] = Player{unique, identity, properties};
    if (!listening_) return;
    cache_.setOwner(name, unique);
    if (events_.appeared) events_.appeared(name);
}

void MemoryPlayers::remove(const QString& name) {
    if (!players_.erase(name)) return;
    if (!listening_) return;
    cache_.setOwner(name, {});
    if (events_.vanished) events_.vanished(name);
}

// Sends no event and leaves the cache alone: listeners see the new values when a later `GetAll` is
// answered.
void MemoryPlayers::setProperties(const QString& name, const QVariantMap& properties) {
    auto it = players_.find(name);
    if (it != players_.end()) it->second.properties = properties;
}

void MemoryPlayers::signal(const QString& name, const QVariantMap& changed, const QString& sender) {
    if (!listening_) return;
    auto it = players_.find(name);
    const QString from = sender.isEmpty() && it != players_.end() ? it->second.owner : sender;
    if (auto merged = cache_.merge(name, from, changed, {}); merged && events_.changed) events_.changed(name, *merged);
}

void MemoryPlayers::seek(const QString& name) {
    if (listening_ && players_.count(name) && events_.seeked) events_.seeked(name);
}

// Containers are summed recursively: the list "ab", "c" counts 16 + 4 + 16 + 2 = 38, and a map
// from "k" to a number 2 + 16 = 18.
qsizetype MemoryPlayers::footprint(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().size() * 2;
    case QMetaType::QStringList: {
        qsizetype n = 0;
        for (const QString& s : value.toStringList()) n += 16 + s.size() * 2;
        return n;
    }
    case QMetaType::QVariantMap: {
        qsizetype n = 0;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) n += it.key().size() * 2 + footprint(it.value());
        return n;
    }
    case QMetaType::QByteArray:
        return value.toByteArray().size();
    default:
        if (value.userType() == qMetaTypeId<QDBusObjectPath>()) return value.value<QDBusObjectPath>().path().size() * 2;
        return 16;
    }
}

void MemoryHttp::get(const QUrl& url, qint64 maxBytes, Done done, double timeout) {
    log << url;
    pending.push_back(Request{url, maxBytes, std::move(done), timeout});
}

int MemoryHttp::answerAll() {
    int count = 0;
    // Requests made inside `done` are answered and counted in the same run, so a `done` that asks
    // again each time keeps this going.
    while (!pending.empty()) {
        Request request = std::move(pending.front());
        pending.pop_front();
        ++count;
        std::optional<QByteArray> body;
        if (auto it = bodies.find(request.url.toString(QUrl::FullyEncoded)); it != bodies.end() && Http::allowed(request.url) &&
                                                           it->second.size() <= request.maxBytes)
            body = it->second;
        if (request.done) request.done(body);
    }
    return count;
}

} // namespace tw
