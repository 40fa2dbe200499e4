#pragma once

#include <QString>
#include <QTextStream>

namespace tw::Snapshot {

// The snow check's printer: one line per check ("ok   " or "FAIL ", the title, ": ", the detail)
// and a closing line, with the count of failed checks.
class SnowReport {
public:
    explicit SnowReport(QTextStream& out) : out_(out) {}
    void check(const QString& title, bool passed, const QString& detail);
    // "All snow checks passed." or the count and " snow check(s) failed.".
    void summary();
    int failures() const { return failures_; }
    // The process's exit status: 1 when any check failed, else 0.
    int status() const { return failures_ > 0 ? 1 : 0; }

private:
    QTextStream& out_;
    int failures_ = 0;
};

// Plays the snow's scenarios on snow stages, prints a line for each and a summary on standard
// output, and gives the exit status.
int snowTest();

} // namespace tw::Snapshot
