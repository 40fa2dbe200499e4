#pragma once

#include <QTextStream>

namespace tw::Snapshot {

// The desk check: remembered places moved between made-up displays (a laptop, a monitor, the
// monitor beside the laptop, a tiny screen) in a store kept in memory, then the Dock locator's
// plausibility test and fitting. One check line each, then "all good" or "SOME CHECKS FAILED";
// gives the exit status. Needs no display and never touches the user's settings.
int deskTest(QTextStream& out);

} // namespace tw::Snapshot
