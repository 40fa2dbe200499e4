#pragma once

#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tw::Snapshot {

// The process arguments as the command-line modes read them (index 0 is the program's path).
// Options match whole arguments exactly; there are no short or joined forms.
class Args {
public:
    explicit Args(QStringList list) : list_(std::move(list)) {}

    const QStringList& list() const { return list_; }
    // A flag counts wherever it stands.
    bool has(const QString& flag) const { return list_.contains(flag); }
    // The index of the first argument equal to `option`, if any.
    std::optional<qsizetype> indexOf(const QString& option) const;
    // The argument right after the first `option`, whatever it looks like.
    std::optional<QString> value(const QString& option) const;
    // The argument two places after the first `option`, unless it begins with "--".
    std::optional<QString> extra(const QString& option) const;
    // The argument at `index`, if the list is that long.
    std::optional<QString> at(qsizetype index) const;

private:
    QStringList list_;
};

// What a mode read from the arguments: what it will do, not yet done.
struct Job {
    Job() = default;
    Job(QString out, std::function<int()> act, QStringList read = {})
        : output(std::move(out)), run(std::move(act)), values(std::move(read)) {}

    QString output;           // the file it writes; empty for a mode that writes none
    std::function<int()> run; // draws, writes and reports; gives the process's exit status
    QStringList values;       // the other values it read, spelled out in order (a group, an amount...)
};

// One mode of the command line: it reads the arguments and either declines (nothing) or gives
// the job it would run. Reading writes nothing and opens nothing.
struct Mode {
    const char* option;
    std::function<std::optional<Job>(const Args&)> read;
};

// The modes in the order they are tested; the first that takes the arguments ends the process.
const std::vector<Mode>& modes();

// What the arguments ask for: the first mode that takes them, else the first unknown option,
// else neither (an ordinary launch).
struct Request {
    const Mode* mode = nullptr;
    Job job;                        // the mode's
    std::optional<QString> unknown; // without a mode
};
Request readArguments(const QStringList& arguments);

// Reads the arguments before any window exists: applies the per-run language, runs at most one
// mode and gives its exit status, or gives 2 after reporting an unknown option on standard
// error. Nothing means an ordinary launch.
std::optional<int> runIfRequested(const QStringList& arguments);

// Whether the arguments ask for a mode (so the run may go without a display).
bool asksForMode(const QStringList& arguments);

// A decimal number as the modes read one: the whole word must be one (1.5, -2, 1e3, .5); "nan",
// "inf", the empty word and words with anything else are none. A number too large to hold reads
// as the infinity of its sign, one too small as zero.
std::optional<double> decimalNumber(const QString& word);

// A whole number as the modes read a step: an optional "+" or "-" and ASCII digits, nothing else
// (no blank, point or exponent), within the 64-bit signed range; any other word is none.
std::optional<long long> integerNumber(const QString& word);

// Prints "wrote " and the path on standard output.
void printWrote(const QString& path);

} // namespace tw::Snapshot
