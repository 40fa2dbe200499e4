#include "platform/dbus/DBusBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

namespace tw {
namespace {

// One subscription: a receiver of the bus's signals that lives as long as the subscription.
class DBusSubscription final : public QObject, public Bus::Subscription {
    Q_OBJECT
public:
    DBusSubscription(QString member, Bus::Heard heard) : member_(std::move(member)), heard_(std::move(heard)) {}
    ~DBusSubscription() override {
        if (connected_)
            QDBusConnection::sessionBus().disconnect(QString(), QString(), QString::fromLatin1(Bus::interface), member_, this,
                                                     SLOT(signalled(QDBusMessage)));
    }

    bool connect() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return false;
        // An empty service and path: any sender, any object path. A slot that takes the message
        // takes the signal whatever its arguments; their types are sorted out in `Bus::text`.
        connected_ = bus.connect(QString(), QString(), QString::fromLatin1(Bus::interface), member_, this,
                                 SLOT(signalled(QDBusMessage)));
        return connected_;
    }

private Q_SLOTS:
    // Delivered on the main thread, where the connection's receivers live.
    void signalled(const QDBusMessage& message) {
        if (heard_) heard_(Bus::text(message.arguments()));
    }

private:
    QString member_;
    Bus::Heard heard_;
    bool connected_ = false;
};

} // namespace

std::unique_ptr<Bus::Subscription> DBusBus::subscribe(const QString& member, Heard heard) {
    auto subscription = std::make_unique<DBusSubscription>(member, std::move(heard));
    if (!subscription->connect()) return nullptr;
    return subscription;
}

} // namespace tw

#include "DBusBus.moc"
