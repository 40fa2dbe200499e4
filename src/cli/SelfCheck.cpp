/*
 * Prints one check's result and flushes at once, so finished lines survive a later crash.
 */
#include "cli/SelfCheck.h"

namespace tw::Snapshot {

void report(bool passed, const QString& text, bool& failed, QTextStream& out) {
    out << (passed ? "ok   " : "FAIL ") << text << '\n';
    out.flush();
    if (!passed) failed = true;
}

} // namespace tw::Snapshot
