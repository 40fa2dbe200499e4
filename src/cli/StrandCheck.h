#pragma once

#include <QTextStream>

namespace tw::Snapshot {

// "--strandtest": the strands from end to end, one check line each: the cord and its bulbs, the
// editor's hit test and edits, the saved form, where a strand of a lost display hangs, the
// layers and their twinkle, how the desktop window is placed, and editing by pointer and key
// events handed straight to an edit view (no window is shown for it and the event loop never
// runs). Then "every strand check passed" or "some strand checks failed"; gives the exit
// status. Without a display only the geometry lines, then "FAIL no display to try it on" and 1.
// The store is in scratch: nothing the user saved is written or moved.
int strandTest(QTextStream& out);

} // namespace tw::Snapshot
