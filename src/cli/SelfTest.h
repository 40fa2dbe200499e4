#pragma once

#include <QTextStream>

namespace tw::Snapshot {

// The now-playing self-test: prints the model's lines and answers 0, or answers 1 when it has
// not finished within 30 seconds.
int selfTest(QTextStream& out);

} // namespace tw::Snapshot
