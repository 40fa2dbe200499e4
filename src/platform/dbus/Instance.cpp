#include "platform/dbus/Instance.h"

#include "platform/Log.h"
#include "platform/MainQueue.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QPointer>

namespace tw {

namespace {
// Long enough for a busy session bus, short enough that a hung first process does not keep the
// second one waiting for the bus's own 25 seconds.
constexpr int handOverTimeoutMs = 5000;
} // namespace

Instance::~Instance() {
    if (!registered_) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(QString::fromLatin1(service));
    bus.unregisterObject(QString::fromLatin1(path));
}

Instance::Role Instance::claim(const QStringList& arguments) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return Role::alone;

    // The object first, so that a launch that finds the name also finds someone to answer.
    if (!bus.registerObject(QString::fromLatin1(path), this, QDBusConnection::ExportScriptableSlots)) {
        error_ = QStringLiteral("the object path is taken");
        return Role::failed;
    }
    if (bus.registerService(QString::fromLatin1(service))) {
        registered_ = true;
        return Role::first;
    }
    bus.unregisterObject(QString::fromLatin1(path));

    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                       QString::fromLatin1(interface), QStringLiteral("Open"));
    call << arguments;
    const QDBusMessage reply = bus.call(call, QDBus::Block, handOverTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        error_ = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
        return Role::failed;
    }
    return Role::handedOver;
}

std::optional<QString> Instance::refusal(const QStringList& arguments) {
    if (arguments.size() > maxArguments)
        return QStringLiteral("%1 arguments, more than %2").arg(arguments.size()).arg(maxArguments);
    for (qsizetype i = 0; i < arguments.size(); ++i)
        if (arguments[i].size() > maxLength)
            return QStringLiteral("argument %1 has %2 characters, more than %3").arg(i + 1).arg(arguments[i].size()).arg(maxLength);
    return std::nullopt;
}

void Instance::Open(const QStringList& arguments) {
    // The bus only delivers calls whose argument is a list of strings; the rest is bounded here.
    if (const auto why = refusal(arguments)) {
        logLine(QStringLiteral("a second launch was ignored: ") + *why);
        return;
    }
    // Answer the caller at once; the work runs on the next turn of the main loop.
    MainQueue::shared().async([self = QPointer<Instance>(this), list = arguments] {
        if (self && self->received) self->received(list);
    });
}

} // namespace tw
