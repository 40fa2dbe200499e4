#pragma once

#include "platform/Http.h"
#include "platform/PlayerCache.h"
#include "platform/Players.h"

#include <QUrl>

#include <deque>
#include <map>
#include <vector>

namespace tw {

// Players kept in memory for tests and the command-line modes: the test adds and removes players,
// sends their signals and answers the calls, which wait until it does.
class MemoryPlayers final : public Players {
public:
    void listen(Events events) override;
    void unlisten() override;
    QStringList running() const override;
    QString identity(const QString& name) const override;
    void getAll(const QString& name, double timeout, Answer done) override;
    void command(const QString& name, const QString& method, double timeout, Answer done) override;
    void openPlayer() override { ++opened; }

    // A player's name gets the owner `owner` (a unique connection name) and these properties.
    void add(const QString& name, const QVariantMap& properties, const QString& owner = {},
             const QString& identity = {});
    void remove(const QString& name);
    // The properties a `GetAll` answers with.
    void setProperties(const QString& name, const QVariantMap& properties);
    // A `PropertiesChanged` sent by connection `sender` (the name's owner when empty).
    void signal(const QString& name, const QVariantMap& changed, const QString& sender = {});
    void seek(const QString& name);

    struct Call {
        QString name;
        QString method; // "GetAll" or the command
        double timeout;
        Answer done;
    };
    // Calls asked and not yet answered, oldest first.
    std::deque<Call> pending;
    // Every call asked, as "name method".
    QStringList log;
    // Answers the oldest pending call: a `GetAll` with the player's properties.
    bool answer(bool ok = true);
    bool listening() const { return listening_; }
    // What the cache holds of a player while listening.
    QVariantMap cached(const QString& name) const { return cache_.properties(name); }
    // The bytes a property value stands for, counted as if nothing in it were shared (a player
    // may send the same megabyte under a thousand names; each is a copy of its own on the bus).
    static qsizetype footprint(const QVariant& value);
    int opened = 0;

private:
    struct Player {
        QString owner;
        QString identity;
        QVariantMap properties;
    };
    std::map<QString, Player> players_;
    PlayerCache cache_;
    Events events_;
    bool listening_ = false;
    int serial_ = 0;
};

// Web answers kept in memory: requests wait until the test answers them.
class MemoryHttp final : public Http {
public:
    void get(const QUrl& url, qint64 maxBytes, Done done, double timeout = Http::timeout) override;
    struct Request {
        QUrl url;
        qint64 maxBytes;
        Done done;
        double timeout = Http::timeout;
    };
    std::deque<Request> pending;
    QList<QUrl> log;
    // The bodies served by `answerAll` by fully encoded URL; a URL not listed fails.
    std::map<QString, QByteArray> bodies;
    // Answers every pending request (also those the answers ask), in order; returns how many.
    int answerAll();
};

} // namespace tw
