#pragma once

#include <QString>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace tw {

class Players;

// The bus calls of the now-playing monitor, first in first out: one call in flight at a time, in
// the order asked, so that commands reach a player in the order issued. Every call ends within
// `timeout`: a player that never answers fails its own call and frees the queue for the rest.
class PlayerCalls {
public:
    static constexpr double timeout = 2.0;

    explicit PlayerCalls(Players& players);
    ~PlayerCalls();

    // Asks the player for its Player properties. Nothing happens when a poll of that player is
    // already queued or in flight. `done` gets the properties, or nothing when the call failed.
    void poll(const QString& name, std::function<void(std::optional<QVariantMap>)> done);
    // Sends a method ("Play", "Pause", "Next", "Previous"); `done` tells whether it was accepted.
    void command(const QString& name, const QString& method, std::function<void(bool ok)> done);
    // Forgets every call asked so far: queued ones are never sent, the answer of the one in flight
    // is dropped.
    void dropAll();

    std::size_t queued() const { return waiting_.size(); }
    bool inFlight() const { return inFlight_.has_value(); }

private:
    struct Job {
        QString name;
        QString method; // empty: a poll
        std::function<void(bool ok, const QVariantMap& properties)> done;
    };
    void pump();
    void finish(unsigned long long serial, bool ok, const QVariantMap& properties);

    Players& players_;
    std::deque<Job> waiting_;
    std::optional<Job> inFlight_;
    unsigned long long serial_ = 0;
    std::set<QString> polling_;
    // Answers and timeouts hold this weakly: they may come after the queue is gone.
    std::shared_ptr<PlayerCalls*> self_;
};

} // namespace tw
