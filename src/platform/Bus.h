#pragma once

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

namespace tw {

// Signals on the session bus that carry a text: the application's own interface, the member a
// subscription names, from any sender to any object path. The session bus is the user's own, so
// nothing here asks who sent a signal.
class Bus {
public:
    static constexpr const char* interface = "org.tindlewick.Tindlewick";

    using Heard = std::function<void(const QString& text)>;
    // Ends its subscription when destroyed.
    class Subscription {
    public:
        virtual ~Subscription() = default;
    };

    virtual ~Bus() = default;
    // From now until the subscription is destroyed, every signal `member` of the interface runs
    // `heard` on the main thread with the signal's text. None when the bus cannot be reached.
    virtual std::unique_ptr<Subscription> subscribe(const QString& member, Heard heard) = 0;

    // The text a signal carries: its first argument when that is a string, else the empty text
    // (no argument, a number, an array, a structure).
    static QString text(const QVariantList& arguments);

    static Bus& shared();
    static void install(Bus* bus);
};

} // namespace tw
