/*
 * Runs the calls to the players one at a time from a queue. poll() and command() add a job and
 * call pump(), which starts the front job when none is in flight and hands the same answer
 * callback to the player and to a timer. Whichever comes first gets through finish(), which
 * reports to the job and pumps again.
 */
#include "toys/PlayerCalls.h"

#include "platform/MainQueue.h"
#include "platform/Players.h"

namespace tw {

PlayerCalls::PlayerCalls(Players& players) : players_(players), self_(std::make_shared<PlayerCalls*>(this)) {}

PlayerCalls::~PlayerCalls() { *self_ = nullptr; }

void PlayerCalls::poll(const QString& name, std::function<void(std::optional<QVariantMap>)> done) {
    // The name stays in the set until the poll finishes or dropAll() runs; a duplicate returns
    // here and its `done` is not called.
    if (!polling_.insert(name).second) return;
    waiting_.push_back(Job{name, {}, [done = std::move(done)](bool ok, const QVariantMap& properties) {
                               if (done) done(ok ? std::optional<QVariantMap>(properties) : std::nullopt);
                           }});
    pump();
}

void PlayerCalls::command(const QString& name, const QString& method, std::function<void(bool ok)> done) {
    waiting_.push_back(Job{name, method, [done = std::move(done)](bool ok, const QVariantMap&) {
                               if (done) done(ok);
                           }});
    pump();
}

void PlayerCalls::dropAll() {
    waiting_.clear();
    polling_.clear();
    // The call in flight still holds the queue until it answers or times out; only its answer
    // goes nowhere.
    if (inFlight_) inFlight_->done = nullptr;
}

void PlayerCalls::pump() {
    if (inFlight_ || waiting_.empty()) return;
    inFlight_ = std::move(waiting_.front());
    waiting_.pop_front();
    // The timer is not cancelled by an answer, so the number tells calls apart: when the timeout
    // of call 5 fires while call 6 is in flight, finish() drops it.
    const unsigned long long serial = ++serial_;
    std::weak_ptr<PlayerCalls*> weak = self_;
    auto answer = [weak, serial](bool ok, const QVariantMap& properties) {
        if (auto self = weak.lock(); self && *self) (*self)->finish(serial, ok, properties);
    };
    MainQueue::shared().after(timeout, [answer] { answer(false, {}); });
    if (inFlight_->method.isEmpty()) players_.getAll(inFlight_->name, timeout, answer);
    else players_.command(inFlight_->name, inFlight_->method, timeout, answer);
}

void PlayerCalls::finish(unsigned long long serial, bool ok, const QVariantMap& properties) {
    // A late answer of a call that already timed out, or the timeout of one that answered.
    if (!inFlight_ || serial != serial_) return;
    // The slot and the poll's name are freed before `done` runs, so `done` may poll the same
    // player again.
    Job job = std::move(*inFlight_);
    inFlight_.reset();
    if (job.method.isEmpty()) polling_.erase(job.name);
    if (job.done) job.done(ok, properties);
    pump();
}

} // namespace tw
