/*
 * Turns a line of text into a checked command and keeps commands until they are taken. `words`
 * cuts the text, `command` picks the kind by the first word, and a drop reads its figures through
 * `number`, so bad input ends as an empty result and not an error. `Heard` stands apart from the
 * parsing and holds the only state.
 */
#include "cabin/ElfOutCommand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <utility>

namespace tw::elfcommand {

QStringList words(const QString& text) {
    // Each UTF-16 unit is at least one UTF-8 byte: a longer text is never encoded.
    if (text.size() > maxBytes || text.toUtf8().size() > maxBytes) return {};
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

std::optional<double> number(QStringView word) {
    if (word.isEmpty() || word.size() > maxBytes) return std::nullopt;
    std::string ascii;
    ascii.reserve(std::size_t(word.size()));
    for (const QChar c : word) {
        // Refused before the narrowing to `char`, which could turn another character into a digit.
        if (c.unicode() > 0x7f) return std::nullopt;
        ascii.push_back(char(c.unicode()));
    }
    // from_chars reads the C locale's decimal form whatever the process's locale, but takes no
    // plus sign, which the C reading does.
    const char* first = ascii.data();
    const char* const last = ascii.data() + ascii.size();
    if (*first == '+') {
        ++first;
        // Without this "+-3" would pass, as from_chars takes the minus itself.
        if (first == last || *first == '-') return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars stops at the first character it can't use, so "12px" gives 12 with `end` short of
    // `last`.
    if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<Drop> drop(const QStringList& words) {
    if (words.size() < 5) return std::nullopt;
    double n[5] = {};
    int count = 0;
    // "drop 400 x 300 0 -50" skips the "x" and gives 400, 300, 0, -50 and no spin.
    for (qsizetype i = 1; i < words.size() && count < 5; ++i)
        if (const auto v = number(words[i])) n[count++] = *v;
    if (count < 4) return std::nullopt;
    const auto place = [](double v) { return std::clamp(v, -maxPlace, maxPlace); };
    const auto speed = [](double v) { return std::clamp(v, -maxSpeed, maxSpeed); };
    // The spin too: a finite spin of 1e308 would carry his turn past the largest double within
    // a few frames.
    return Drop{place(n[0]), place(n[1]), speed(n[2]), speed(n[3]), count > 4 ? speed(n[4]) : 0.0};
}

// Words after "venture", "home" or "dump" are ignored.
std::optional<Command> command(const QStringList& words) {
    if (words.isEmpty()) return std::nullopt;
    const QString& first = words.front();
    if (first == QLatin1String("venture")) return Command{Kind::venture, {}};
    if (first == QLatin1String("drop")) {
        if (const auto d = drop(words)) return Command{Kind::drop, *d};
        return std::nullopt;
    }
    if (first == QLatin1String("home")) return Command{Kind::home, {}};
    if (first == QLatin1String("dump")) return Command{Kind::dump, {}};
    return std::nullopt;
}

bool Heard::empty() const {
    return std::none_of(kinds_.begin(), kinds_.end(), [](const std::optional<Command>& c) { return c.has_value(); });
}

void Heard::keep(const Command& command) {
    // The kind is the index, so `Kind` must keep to the values 0 to 3.
    const auto k = std::size_t(command.kind);
    kinds_[k] = command;
    came_[k] = ++count_;
}

std::array<std::optional<Command>, 4> Heard::take() {
    std::array<std::size_t, 4> order{0, 1, 2, 3};
    // Counting starts at 1, so kinds with nothing kept hold 0, sort first and are skipped; the
    // result is packed from the front with the empty places last.
    std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) { return came_[a] < came_[b]; });
    std::array<std::optional<Command>, 4> taken;
    std::size_t n = 0;
    for (std::size_t k : order)
        if (kinds_[k]) taken[n++] = kinds_[k];
    kinds_ = {};
    came_ = {};
    return taken;
}

} // namespace tw::elfcommand
