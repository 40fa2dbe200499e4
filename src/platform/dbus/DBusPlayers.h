#pragma once

#include "platform/PlayerCache.h"
#include "platform/Players.h"

#include <QDBusMessage>
#include <QObject>

#include <map>
#include <set>

namespace tw {

// The MPRIS players on the session bus, through QtDBus.
class DBusPlayers final : public QObject, public Players {
    Q_OBJECT
public:
    void listen(Events events) override;
    void unlisten() override;
    QStringList running() const override;
    QString identity(const QString& name) const override;
    void getAll(const QString& name, double timeout, Answer done) override;
    void command(const QString& name, const QString& method, double timeout, Answer done) override;
    void openPlayer() override;

    // A Player property map as the bus delivers it, made plain: `Metadata` of the type a{sv}
    // becomes a map (its string lists kept, nested structures dropped); a `Metadata` or
    // `PlaybackStatus` of another type is dropped, so it changes nothing.
    static QVariantMap plain(const QVariantMap& properties);

private Q_SLOTS:
    void ownerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void propertiesChanged(const QDBusMessage& message);
    void seeked(const QDBusMessage& message);

private:
    void call(const QDBusMessage& message, double timeout, std::function<void(bool, const QDBusMessage&)> done);
    void seen(const QString& name, const QString& owner);
    void fetchIdentity(const QString& name);

    Events events_;
    bool listening_ = false;
    PlayerCache cache_;
    std::map<QString, QString> identities_;
    // Players whose invalidated properties are being fetched.
    std::set<QString> fetching_;
};

} // namespace tw
