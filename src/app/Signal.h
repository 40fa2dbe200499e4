#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tw {

// A subscription that ends when it is destroyed or cancelled. Keep it (or put it in a Bag) for as
// long as the callback should run.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        if (auto c = std::exchange(cancel_, nullptr)) c();
    }

private:
    std::function<void()> cancel_;
};

using Bag = std::vector<Subscription>;

// A plain signal: callbacks run synchronously, in the order they subscribed. A callback may
// subscribe or cancel (itself included) while the signal is being emitted.
template <class... Args>
class Signal {
public:
    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Subscription subscribe(std::function<void(Args...)> fn) {
        auto slot = std::make_shared<Slot>(Slot{std::move(fn), true});
        slots_->push_back(slot);
        std::weak_ptr<Slots> weakSlots = slots_;
        std::weak_ptr<Slot> weakSlot = slot;
        return Subscription([weakSlots, weakSlot] {
            auto slots = weakSlots.lock();
            auto s = weakSlot.lock();
            if (!slots || !s) return;
            s->alive = false;
            std::erase(*slots, s);
        });
    }

    void emit(Args... args) const {
        if (slots_->empty()) return;
        // Copy so that (un)subscribing from inside a callback cannot disturb this walk.
        const Slots snapshot = *slots_;
        for (const auto& slot : snapshot)
            if (slot->alive) slot->fn(args...);
    }

    std::size_t subscriberCount() const { return slots_->size(); }

private:
    struct Slot {
        std::function<void(Args...)> fn;
        bool alive;
    };
    using Slots = std::vector<std::shared_ptr<Slot>>;
    std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
};

} // namespace tw
