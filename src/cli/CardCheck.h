#pragma once

#include <QTextStream>

namespace tw::Snapshot {

// The card check: the real notes card in its panel far off every display, on a scratch store
// that never reads or writes the user's notes, driven by synthetic clicks and a Return key sent
// through Qt's own event path: a tick leaves the keyboard alone, the add field takes it, a typed
// line becomes the last note and the card grows to fit. Six check lines and a closing line;
// gives the exit status.
int cardTest(QTextStream& out);

} // namespace tw::Snapshot
