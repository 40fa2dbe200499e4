// Text signals: what counts as a signal's text, and the in-memory bus the other tests post to.
#include "platform/memory/MemoryBus.h"

#include <QDBusObjectPath>
#include <QDBusVariant>

#include <gtest/gtest.h>

#include <memory>

namespace tw {

// A table checks the static rule that turns a signal's arguments into text, without any bus. The
// two tests after it take a MemoryBus through subscribe, post and reset, where the handle that
// subscribe returns decides how long its receiver is called.
TEST(Bus, OnlyAFirstArgumentThatIsAStringIsText) {
    struct Case {
        const char* name;
        QVariantList arguments;
        QString text;
    } cases[] = {
        {"a string", {QStringLiteral("drop 1 2 3 4")}, QStringLiteral("drop 1 2 3 4")},
        {"an empty string", {QString()}, QString()},
        {"a string, then more", {QStringLiteral("dump"), 4}, QStringLiteral("dump")},
        {"no argument", {}, QString()},
        {"an integer", {42}, QString()},
        {"a double", {4.5}, QString()},
        {"a boolean", {true}, QString()},
        {"bytes", {QByteArray("venture")}, QString()},
        {"an array of strings", {QStringList{QStringLiteral("venture")}}, QString()},
        {"an object path", {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/venture")))}, QString()},
        {"a variant holding a string", {QVariant::fromValue(QDBusVariant(QStringLiteral("venture")))}, QString()},
        {"a number, then a string", {1, QStringLiteral("venture")}, QString()},
    };
    // A null and an empty QString compare equal, so a row expecting QString() accepts either.
    for (const Case& c : cases) EXPECT_EQ(Bus::text(c.arguments), c.text) << c.name;
}

TEST(Bus, MemorySignalsReachTheirMembersSubscribersWhileTheyLast) {
    MemoryBus bus;
    QStringList heard;
    auto elf = bus.subscribe(QStringLiteral("elf"), [&](const QString& t) { heard << QStringLiteral("elf:") + t; });
    auto other = bus.subscribe(QStringLiteral("other"), [&](const QString& t) { heard << QStringLiteral("other:") + t; });
    EXPECT_EQ(bus.subscribers(QStringLiteral("elf")), 1);

    bus.post(QStringLiteral("elf"), {QStringLiteral("dump")});
    // An argument that is no text still reaches the receiver, as an empty string: 42 is heard as
    // "elf:". The post to "nobody" adds nothing.
    bus.post(QStringLiteral("elf"), {42});
    bus.post(QStringLiteral("nobody"), {QStringLiteral("dump")});
    EXPECT_EQ(heard, (QStringList{QStringLiteral("elf:dump"), QStringLiteral("elf:")}));

    heard.clear();
    elf.reset();
    EXPECT_EQ(bus.subscribers(QStringLiteral("elf")), 0);
    bus.post(QStringLiteral("elf"), {QStringLiteral("dump")});
    bus.post(QStringLiteral("other"), {QStringLiteral("x")});
    EXPECT_EQ(heard, QStringList{QStringLiteral("other:x")});
}

TEST(Bus, AReceiverMayEndSubscriptionsWhileItHears) {
    MemoryBus bus;
    int first = 0, second = 0;
    // Declared before the first subscribe because its receiver captures both by reference; b is
    // filled before anything is posted.
    std::unique_ptr<Bus::Subscription> a, b;
    a = bus.subscribe(QStringLiteral("elf"), [&](const QString&) {
        ++first;
        // This ends the subscription whose receiver is running, and the next line still reads b
        // through the captures, so the callable must outlive its own subscription until it
        // returns.
        a.reset();
        b.reset();
    });
    b = bus.subscribe(QStringLiteral("elf"), [&](const QString&) { ++second; });
    bus.post(QStringLiteral("elf"), {QStringLiteral("home")});
    bus.post(QStringLiteral("elf"), {QStringLiteral("home")});
    EXPECT_EQ(first, 1);
    // Holds only if post calls a first and then notices that b has ended, rather than calling
    // everyone subscribed when it began.
    EXPECT_EQ(second, 0) << "ended before its turn";

    // A subscription that outlives its bus ends quietly.
    auto late = std::make_unique<MemoryBus>();
    auto kept = late->subscribe(QStringLiteral("elf"), [](const QString&) {});
    late.reset();
    // Nothing is asserted here: the handle is destroyed with its bus already gone, so ending it
    // must not need the bus.
    kept.reset();
}

} // namespace tw
