#pragma once

#include <QString>
#include <QTextStream>

namespace tw::Snapshot {

// The check line of the self-checks: "ok   " or "FAIL " and the check's text, so that passing
// and failing texts start in the same column. A failure sets `failed`, which nothing clears;
// the run goes on either way.
void report(bool passed, const QString& text, bool& failed, QTextStream& out);

} // namespace tw::Snapshot
