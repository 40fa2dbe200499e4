#pragma once

#include <QString>
#include <QTextStream>

#include <cstdint>
#include <optional>
#include <vector>

namespace tw::Snapshot {

// The 32-bit words of a window's property on the X server (atoms, cardinals), at most 64; none
// without the property or an X server.
std::vector<std::uint32_t> windowWords(std::uint32_t window, const char* name);

// How long "--strandlive" lets the strands show, from the word after it: 1.5 s when there is
// none or it is no number (NaN included), 0 for a negative number, at most 10.
double liveSeconds(const std::optional<QString>& word);

// "--strandlive": hangs the three sample strands on the first display for `seconds`, then lists
// the desktop's windows from the X server's stacking order, top first (this program's as "ours",
// others only when they lie in the desktop's band below every ordinary window), before, with and
// after the strand editor, and whether an edit panel has the input focus. Without a display it
// says so and ends with status 1. The store is in scratch: nothing the user saved is written.
int strandLive(double seconds, QTextStream& out);

} // namespace tw::Snapshot
