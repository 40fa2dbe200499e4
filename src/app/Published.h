#pragma once

#include "app/Signal.h"

#include <optional>
#include <tuple>
#include <utility>

namespace tw {

// A published property. Every assignment, equal values included, first fires the owner's
// will-change signal and hands the new value to the subscribers, then stores it, then runs the
// property's own observer (`didSet`, given the old value). So a subscriber that reads the
// property itself still sees the old value; it must use the value it is given.
template <class T>
class Published {
public:
    explicit Published(T initial = T{}, Signal<>* willChange = nullptr)
        : value_(std::move(initial)), willChange_(willChange) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    const T& operator()() const { return value_; }
    operator const T&() const { return value_; }

    void set(T value) {
        if (willChange_) willChange_->emit();
        changes_.emit(value);
        T old = std::exchange(value_, std::move(value));
        if (didSet) didSet(old);
    }
    Published& operator=(T value) {
        set(std::move(value));
        return *this;
    }

    // Sets the value without any event: for initialisation only.
    void setQuietly(T value) { value_ = std::move(value); }
    void setWillChange(Signal<>* willChange) { willChange_ = willChange; }

    // The callback receives the current value at once, then every assigned value.
    [[nodiscard]] Subscription subscribe(std::function<void(const T&)> fn) {
        fn(value_);
        return changes_.subscribe(std::move(fn));
    }

    // Runs after each assignment with the value held before it.
    std::function<void(const T& old)> didSet;

private:
    T value_;
    Signal<>* willChange_;
    Signal<const T&> changes_;
};

// Calls `fn` with the latest value of every property: once all have delivered their current
// value (so once at subscription), then on every assignment of any of them.
template <class F, class... Ts>
void combineLatest(Bag& bag, F fn, Published<Ts>&... props) {
    using Latest = std::tuple<std::optional<Ts>...>;
    auto latest = std::make_shared<Latest>();
    auto fire = [latest, fn]() {
        std::apply(
            [&](const auto&... v) {
                if ((v.has_value() && ...)) fn(*v...);
            },
            *latest);
    };
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (bag.push_back(props.subscribe([latest, fire](const Ts& v) {
             std::get<I>(*latest) = v;
             fire();
         })),
         ...);
    }(std::index_sequence_for<Ts...>{});
}

} // namespace tw
