#pragma once

// The words of a developer's command to the outdoor elf, as they come over the session bus:
// anyone on the user's bus may send any text, so everything here is bounded.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

namespace tw::elfcommand {

// A longer text (in UTF-8 bytes) is no command at all.
constexpr qsizetype maxBytes = 4096;
// What "drop" holds its numbers to: a place far beyond any desktop still converts to the whole
// points of his window's place, and a speed far beyond any throw still flies a finite path.
constexpr double maxPlace = 32767;
constexpr double maxSpeed = 100000;

// The text cut at single spaces (U+0020), empty pieces left out; a tab or a line break is part of
// a word. None for a text over `maxBytes`.
QStringList words(const QString& text);

// The word as a finite decimal number in the C locale ("400", "-3.5", "+2", "1e3"), or none:
// "nan", "inf", "1e400" (beyond a double), "0x10", "4,5" and "12px" are no numbers.
std::optional<double> number(QStringView word);

// What "drop x y vx vy [spin]" asks: the words after the first that are numbers, in order,
// the others skipped; none with fewer than five words or fewer than four numbers. A fifth
// number is the spin, any further one ignored. Places are held to ±maxPlace, speeds and the
// spin to ±maxSpeed.
struct Drop {
    double x = 0, y = 0, vx = 0, vy = 0, spin = 0;
};
std::optional<Drop> drop(const QStringList& words);

enum class Kind { venture, drop, home, dump };
struct Command {
    Kind kind = Kind::dump;
    Drop drop; // "drop" only
};
// The command the words give: none for no words, another first word (letter case counts) or a
// "drop" without its numbers.
std::optional<Command> command(const QStringList& words);

// The commands heard since they were last taken, only the newest of each kind: a burst of drops
// is its last one, and whatever is sent, and however fast, it holds four commands at most.
class Heard {
public:
    void keep(const Command& command);
    bool empty() const;
    // What was kept, in the order its commands came (the newest of a kind taking its place in
    // that order: "drop", "home", "drop" is "home" then the last "drop"); nothing is kept after.
    std::array<std::optional<Command>, 4> take();

private:
    // Each kind's newest command and when it came, counted in commands kept.
    std::array<std::optional<Command>, 4> kinds_;
    std::array<unsigned long long, 4> came_{};
    unsigned long long count_ = 0;
};

} // namespace tw::elfcommand
