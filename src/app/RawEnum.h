#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <optional>

namespace tw {

// Enumerations persisted by raw strings. Each specialises RawNames with its strings in case
// order; rawValue() and fromRaw() then match the whole string exactly and case-sensitively.
template <class E>
struct RawNames;

template <class E>
QString rawValue(E e) {
    return QString::fromLatin1(RawNames<E>::names[static_cast<std::size_t>(e)]);
}

template <class E>
std::optional<E> fromRaw(const QString& text) {
    const auto& names = RawNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (text == QLatin1String(names[i])) return static_cast<E>(i);
    return std::nullopt;
}

template <class E>
constexpr auto allCases() {
    constexpr std::size_t n = RawNames<E>::names.size();
    std::array<E, n> cases{};
    for (std::size_t i = 0; i < n; ++i) cases[i] = static_cast<E>(i);
    return cases;
}

} // namespace tw
